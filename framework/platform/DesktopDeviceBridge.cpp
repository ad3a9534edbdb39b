/*
 * Carries out numbered device actions on a desktop with SDL dialogs, files in the writable folder
 * and log lines. actionVoid acts without handing back a result, and actionRetString replies at
 * once. actionVoidCallback puts its results in answers_, which poll() must be called regularly to
 * deliver through YRUtils::onDeviceCallback. In headless mode no dialog opens and questions take
 * the scripted answer. A rating request passes through a start count, a check for a grown-up and a
 * confirmation before an address is opened.
 */
#include "framework/platform/DesktopDeviceBridge.h"

#include <SDL.h>

#include <cstdlib>
#include <fstream>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "framework/platform/DeviceActionNames.h"
#include "framework/platform/ParentsCheck.h"
#include "framework/platform/YRUtils.h"

namespace {

// "title|text" or "text" -> (title, text)
std::pair<std::string, std::string> titleAndText(const std::string& message) {
    // Only the first bar splits: "A|B|C" gives the title "A" and the text "B|C".
    const size_t bar = message.find('|');
    if (bar == std::string::npos) return {"Pelmora", message};
    return {message.substr(0, bar), message.substr(bar + 1)};
}

// "title,message,url,flag": the message may hold commas, the address and flag do not.
struct RatingText {
    std::string title, message, url;
};
// Cuts from both ends so that the message may hold commas: "T,a,b,u,1" gives the title "T", the
// message "a,b" and the url "u". The flag only marks the end of the url and is dropped.
RatingText ratingFromText(const std::string& text) {
    RatingText rating;
    const size_t first = text.find(',');
    const size_t flag = text.rfind(',');
    // With the last comma at position 0, flag - 1 would wrap round to npos and search the whole
    // text, so that case is excluded first.
    const size_t url = flag == std::string::npos || flag == 0 ? std::string::npos : text.rfind(',', flag - 1);
    // With fewer than two commas the whole text becomes the message; the empty url later keeps
    // requestRating from opening anything.
    if (first == std::string::npos || url == std::string::npos || url < first) {
        rating.message = text;
        return rating;
    }
    rating.title = text.substr(0, first);
    rating.message = text.substr(first + 1, url - first - 1);
    rating.url = text.substr(url + 1, flag - url - 1);
    return rating;
}

constexpr int kStartsBeforeRating = 3;
constexpr const char* kRatingStartsFile = "rating-starts.txt";  // a count, or "asked"

}  // namespace

DesktopDeviceBridge::DesktopDeviceBridge(Options options) : options_(std::move(options)) {}

DesktopDeviceBridge::Options DesktopDeviceBridge::optionsFromEnvironment(bool headless) {
    Options options;
    options.headless = headless;
    if (const char* photo = std::getenv("PELMORA_PHOTO")) options.photoFile = photo;
    if (const char* answer = std::getenv("PELMORA_ANSWER")) {
        const std::string text = answer;
        // These are the codes of askQuestion's buttons, so "2" scripts the answer "Later". Text
        // that is neither a word known here nor a number gives 0.
        options.scriptedAnswerCode = text == "no" ? 0 : text == "yes" ? 1 : std::atoi(answer);
    }
    return options;
}

std::string DesktopDeviceBridge::folder(const char* name) const {
    // The path ends in a slash, so callers append a file name directly.
    const std::string path = eng::FileUtils::getInstance()->getWritablePath() + name + "/";
    eng::FileUtils::getInstance()->createDirectory(path);
    return path;
}

void DesktopDeviceBridge::writeOutbox(const std::string& kind, const std::string& text) {
    // One counter serves every kind, so a mail followed by a share get consecutive numbers.
    const std::string path = folder("outbox") + kind + "-" + std::to_string(++outboxCounter_) + ".txt";
    eng::FileUtils::getInstance()->writeStringToFile(path, text + "\n");
    eng::logInfo("YRUtils", "%s: %s %s", "device", kind.c_str(), path.c_str());
}

int DesktopDeviceBridge::askQuestion(const std::string& message, int buttons) {
    if (options_.headless) return options_.scriptedAnswerCode;
    const auto [title, body] = titleAndText(message);
    // The order matters: the count passed in takes buttons from the front, so 2 shows Yes and No
    // and 3 adds Later. It must not exceed 3. The middle value is the code the game receives, not
    // the position.
    SDL_MessageBoxButtonData data[3] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
        {0, 2, "Later"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.title = title.c_str();
    box.message = body.c_str();
    box.numbuttons = buttons;
    box.buttons = data;
    int chosen = 0;
    // If the box cannot be shown, the scripted answer is used as in headless mode.
    if (SDL_ShowMessageBox(&box, &chosen) != 0) return options_.scriptedAnswerCode;
    return chosen;
}

bool DesktopDeviceBridge::actionVoid(int action, const std::string& text) {
    switch (action) {
        case 2: writeOutbox("mail", text); break;
        case 8: writeOutbox("share", text); break;
        // The request is only queued, so the game is called back from poll() and not from inside
        // its own call.
        case 16: answers_.push_back({0, "", 16}); break;  // the desktop exits when asked
        case 17: eng::logInfo("YRUtils", "%s: %s", "photo saved to album", text.c_str()); break;
        case 22:
        case 23: requestRating(action, text); break;
        default: {
            // Nothing for the desktop to do: a note for whoever is debugging.
            const std::string what = std::string(deviceActionName(action)) + " (" + std::to_string(action) + ")" +
                                     (text.empty() ? "" : ": " + text);
            eng::logDebug("YRUtils", "%s: %s", "device action", what.c_str());
            break;
        }
    }
    return true;
}

void DesktopDeviceBridge::requestRating(int action, const std::string& text) {
    const RatingText rating = ratingFromText(text);
    // Returns before the start count is touched, so headless runs do not bring the automatic
    // request any nearer.
    if (options_.headless) {
        const std::string what = options_.scriptedAnswerCode == 1 ? "a grown-up chose to rate (scripted answer): " + rating.url
                                                                  : std::string("declined (scripted answer)");
        eng::logDebug("YRUtils", "%s: %s", "rating request", what.c_str());
        return;
    }
    // Action 22 waits for the start count, while 23 goes straight on. The order of the test
    // matters, because ratingDueAtThisStart also counts a start and must not run for 23.
    if (action == 22 && !ratingDueAtThisStart()) return;
    // The game is for children: only a grown-up gets to the rating page.
    const ParentsCheck check = ParentsCheck::make(&YRUtils::randomInt);
    std::vector<std::string> buttons;
    // The buttons keep the order of the choices, since choose reports a position and not the
    // number shown.
    for (int choice : check.choices()) buttons.push_back(std::to_string(choice));
    // Cancel has to come last, because choose gives the Escape key to the last button.
    buttons.push_back("Cancel");
    const std::string title = rating.title.empty() ? "Pelmora" : rating.title;
    if (!check.passes(choose(title, check.question(), buttons))) {
        eng::logDebug("YRUtils", "%s: %s", "rating request", "the parents' check was not passed");
        return;
    }
    // Position 0 is "Rate"; "Not now" and the -1 of a failed dialog both end the request here.
    if (choose(title, rating.message, {"Rate", "Not now"}) != 0 || rating.url.empty()) return;
    if (options_.openUrl) {
        options_.openUrl(rating.url);
    } else if (SDL_OpenURL(rating.url.c_str()) != 0) {
        eng::logWarn("YRUtils", "%s: cannot open %s (%s)", "rating request", rating.url.c_str(), SDL_GetError());
    }
}

// Each call counts as one start, so it should run once per start. With no file the count goes to
// 1, then 2; the third call reaches the limit, writes "asked" and returns true, and later calls
// return false. "asked" is stored before any dialog appears, so declining still uses up the
// automatic request.
bool DesktopDeviceBridge::ratingDueAtThisStart() {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    const std::string path = files->getWritablePath() + kRatingStartsFile;
    std::string count;
    if (files->isFileExist(path)) files->getStringFromFile(path, &count);
    // rfind with position 0 only tests whether the text starts with "asked", so the trailing
    // newline does not matter.
    if (count.rfind("asked", 0) == 0) return false;
    const int starts = std::atoi(count.c_str()) + 1;
    const bool due = starts >= kStartsBeforeRating;
    files->writeStringToFile(path, due ? "asked\n" : std::to_string(starts) + "\n");
    return due;
}

int DesktopDeviceBridge::choose(const std::string& title, const std::string& text,
                                const std::vector<std::string>& buttons) {
    // A supplied dialog replaces SDL entirely and must keep the same contract: the position of the
    // chosen button, or a negative value for none.
    if (options_.dialog) return options_.dialog(title, text, buttons);
    std::vector<SDL_MessageBoxButtonData> data;
    // Each button's id is its position. SDL gets pointers into the caller's strings, which outlive
    // the call because the dialog blocks.
    for (size_t i = 0; i < buttons.size(); ++i) data.push_back({0, int(i), buttons[i].c_str()});
    // The last button is the way out.
    if (!data.empty()) data.back().flags = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.title = title.c_str();
    box.message = text.c_str();
    box.numbuttons = int(data.size());
    box.buttons = data.data();
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
        eng::logWarn("YRUtils", "%s: %s", "cannot show a dialog", SDL_GetError());
        return -1;
    }
    return chosen;
}

bool DesktopDeviceBridge::actionVoidCallback(int action, int /*tag*/, const std::string& text) {
    switch (action) {
        // The dialog blocks, yet its result still goes through the queue, so the game gets it from
        // poll() like the other answers.
        case 3: answers_.push_back({askQuestion(text, 2), "", action}); break;
        case 27: answers_.push_back({askQuestion(text, 3), "", action}); break;
        case 7:
            // A plain message queues no answer, so nothing should wait for a callback after action
            // 7.
            if (!options_.headless) {
                const auto [title, body] = titleAndText(text);
                SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), body.c_str(),
                                         nullptr);
            } else {
                eng::logInfo("YRUtils", "%s: %s", "message", text.c_str());
            }
            break;
        case 30: {
            // Without a configured photo the answer is code 0 with empty text, the same as when
            // the copy fails.
            if (options_.photoFile.empty()) {
                answers_.push_back({0, "", action});
                break;
            }
            // The answer names a copy in the tmp folder, so changes the game makes to it leave the
            // source photo alone.
            const std::string copy = folder("tmp") + YRUtils::getFileName(options_.photoFile);
            const bool ok = YRUtils::copyFile(options_.photoFile, copy);
            answers_.push_back({ok ? 1 : 0, ok ? copy : "", action});
            break;
        }
        default:
            // Recording and video are not available on the desktop.
            answers_.push_back({0, "", action});
            break;
    }
    return true;
}

std::optional<std::string> DesktopDeviceBridge::actionRetString(int action,
                                                                const std::string& text) {
    switch (action) {
        case 5: return folder("album");
        case 18: return options_.version;
        case 28: {
            // "folder|suffix": names in the packaged folder ending with the suffix.
            const size_t bar = text.find('|');
            // Without a bar, npos makes the whole text the folder.
            const std::string dir = text.substr(0, bar);
            const std::string suffix = bar == std::string::npos ? "" : text.substr(bar + 1);
            std::string names;
            // A bar follows every name, including the last: two matches give "a.png|b.png|" and no
            // match gives an empty string.
            for (const std::string& name : eng::FileUtils::getInstance()->listFiles(dir))
                if (YRUtils::endWith(name, suffix)) names += name + "|";
            return names;
        }
        case 32: return std::string("0");
        case 33: return options_.deviceType;
        case 40: return folder("tmp");
        case 64:
        case 104: return std::string("N");
        case 80: {
            // On Linux the first number in this file is the seconds since boot. Elsewhere the read
            // fails and the result is "0"; a fraction is cut, so 351.78 gives "351".
            std::ifstream uptime("/proc/uptime");
            double seconds = 0;
            uptime >> seconds;
            return std::to_string(static_cast<long>(seconds));
        }
        // An unlisted action gives an empty string, which is still a present value and not
        // nullopt.
        default: return std::string();
    }
}

void DesktopDeviceBridge::poll() {
    // One answer per frame, as a device would deliver them.
    if (answers_.empty()) return;
    // Copied and removed before the call, so a callback that queues another action or polls again
    // cannot receive this answer twice.
    Answer answer = answers_.front();
    answers_.pop_front();
    YRUtils::onDeviceCallback(answer.code, answer.text, answer.action);
}
