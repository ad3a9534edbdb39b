#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "framework/platform/DeviceBridge.h"

// The device layer on a desktop, answering each action the way a desktop
// player would expect:
//   message boxes and questions  a window dialog, or headless the scripted answer
//   photo album                  <writable>/album/
//   camera / album pick          the image file given by the photo option, if any
//   e-mail and sharing           written to <writable>/outbox/ and logged
//   temporary folder             <writable>/tmp/
//   rating request               behind a parents' check; on start-up only the
//                                third time, once (headless: the scripted answer)
// Late answers are queued and handed to the game from poll(), on a later frame.
class DesktopDeviceBridge : public DeviceBridge {
public:
    struct Options {
        bool headless = true;
        // Headless answers: code for yes/no and three-button questions.
        int scriptedAnswerCode = 1;
        std::string photoFile;  // answers a camera or album pick; empty: cancelled
        std::string version = "1.0";
        std::string deviceType = "Desktop";
        // A window dialog: the index of the chosen button, -1 when closed.
        // Unset: an SDL message box.
        std::function<int(const std::string& title, const std::string& text, const std::vector<std::string>& buttons)>
            dialog;
        std::function<void(const std::string& url)> openUrl;  // unset: the system's browser
    };

    explicit DesktopDeviceBridge(Options options);

    bool actionVoid(int action, const std::string& text) override;
    bool actionVoidCallback(int action, int tag, const std::string& text) override;
    std::optional<std::string> actionRetString(int action, const std::string& text) override;
    void poll() override;

    // Reads the photo file and the scripted answer from the environment
    // (PELMORA_PHOTO, PELMORA_ANSWER = yes|no|<code>).
    static Options optionsFromEnvironment(bool headless);

private:
    struct Answer {
        int code;
        std::string text;
        int action;
    };
    int askQuestion(const std::string& text, int buttons);
    void requestRating(int action, const std::string& text);
    bool ratingDueAtThisStart();
    int choose(const std::string& title, const std::string& text, const std::vector<std::string>& buttons);
    void writeOutbox(const std::string& kind, const std::string& text);
    std::string folder(const char* name) const;

    Options options_;
    std::deque<Answer> answers_;
    int outboxCounter_ = 0;
};
