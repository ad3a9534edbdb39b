#pragma once
#include <functional>
#include <optional>
#include <string>

#include "SessionRecording.h"

namespace eng {
class EventDispatcher;
class View;
}  // namespace eng

namespace app {

// Records the session the view sees into a recording, replays one into the
// view, or both at once (a replay recorded again gives the same file). The
// runner calls beginFrame before a frame's input and endFrame after its step.
class SessionTape {
public:
    SessionTape(eng::View& view, eng::EventDispatcher& dispatcher);
    ~SessionTape();  // detaches from the view and the dispatcher

    void startRecording(long seed, int windowWidth, int windowHeight);
    void startReplay(SessionRecording recording);
    bool isReplaying() const { return replay_.has_value(); }
    const SessionRecording* replay() const { return replay_ ? &*replay_ : nullptr; }

    // Feeds the replay's input for `frame` into the view.
    void beginFrame(int frame);
    // How long `frame` lasts: the recorded step while replaying, else `seconds`.
    double stepFor(int frame, double seconds) const;
    void endFrame(int frame, double seconds);

    // The first frame where a replayed touch went to another node, or "".
    const std::string& divergence() const { return divergence_; }
    bool saveRecording(const std::string& path, std::string* error);
    // Also told who took each touch at its start (the autoplay bot checks its own).
    void setClaimListener(std::function<void(const std::string& claimer)> listener) {
        claimListener_ = std::move(listener);
    }

private:
    void onClaim(const std::string& name);
    void checkClaims();

    eng::View& view_;
    eng::EventDispatcher& dispatcher_;
    std::optional<SessionRecording> recording_;  // being written
    std::optional<SessionRecording> replay_;     // being read
    size_t nextReplayEntry_ = 0;
    int frame_ = 0;
    // The replayed begin whose claims are being collected, and what took it.
    const SessionRecording::Entry* pendingBegin_ = nullptr;
    std::vector<std::string> observedClaims_;
    std::string divergence_;
    std::function<void(const std::string&)> claimListener_;
};

}  // namespace app
