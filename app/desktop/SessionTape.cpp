/*
 * Records input as it passes through the view, or feeds a stored recording back into it. While
 * recording, the input tap appends events stamped with the current frame, and the claim observer
 * adds names to the last one. In a replay, beginFrame sends the frame's events and compares who
 * claimed a touch with the recorded names. beginFrame has to come before the frame's input, and
 * endFrame after it with the frame's length.
 */
#include "SessionTape.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/View.h"

namespace app {
namespace {

constexpr const char* kTag = "replay";
constexpr double kStandardStep = 1.0 / 60.0;

std::string joined(const std::vector<std::string>& names) {
    if (names.empty()) return "nothing";
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace

SessionTape::SessionTape(eng::View& view, eng::EventDispatcher& dispatcher) : view_(view), dispatcher_(dispatcher) {
    dispatcher_.setTouchClaimObserver(
        [this](const eng::Touch&, eng::EventListener& listener) { onClaim(claimerName(listener)); });
    view_.setInputTap([this](const eng::RawInput& input) {
        if (!recording_) return;
        recording_->entries.push_back({frame_, input, {}});
    });
}

SessionTape::~SessionTape() {
    // Both callbacks hold this, so they are taken off before the tape goes; the view and the
    // dispatcher must outlive it.
    view_.setInputTap(nullptr);
    dispatcher_.setTouchClaimObserver(nullptr);
}

void SessionTape::startRecording(long seed, int windowWidth, int windowHeight) {
    recording_.emplace();
    recording_->seed = seed;
    recording_->windowWidth = windowWidth;
    recording_->windowHeight = windowHeight;
}

void SessionTape::startReplay(SessionRecording recording) {
    replay_ = std::move(recording);
    nextReplayEntry_ = 0;
}

void SessionTape::onClaim(const std::string& name) {
    // Expects the tap to have stored the begin already; the frame check keeps a late claim from
    // landing on an older touch.
    if (recording_ && !recording_->entries.empty() &&
        recording_->entries.back().input.kind == eng::RawInput::Kind::TouchBegin &&
        recording_->entries.back().frame == frame_)
        recording_->entries.back().claims.push_back(name);
    if (pendingBegin_) observedClaims_.push_back(name);
    if (claimListener_) claimListener_(name);
}

void SessionTape::beginFrame(int frame) {
    frame_ = frame;
    if (!replay_) return;
    while (nextReplayEntry_ < replay_->entries.size() && replay_->entries[nextReplayEntry_].frame <= frame) {
        const SessionRecording::Entry& entry = replay_->entries[nextReplayEntry_++];
        if (entry.frame < frame) continue;  // cannot happen in a well-formed file
        const bool begins = entry.input.kind == eng::RawInput::Kind::TouchBegin;
        if (begins) {
            // From here onClaim collects names; checkClaims ends that right after the replay call,
            // so claims have to arrive during the call.
            pendingBegin_ = &entry;
            observedClaims_.clear();
        }
        view_.replay(entry.input);
        if (begins) checkClaims();
    }
}

// Only the first divergence is reported: after it, the game's state differs
// and later mismatches say nothing new.
void SessionTape::checkClaims() {
    const SessionRecording::Entry* entry = pendingBegin_;
    pendingBegin_ = nullptr;
    // The lists must agree in order as well as in names.
    if (!entry || !divergence_.empty() || observedClaims_ == entry->claims) return;
    divergence_ = "frame " + std::to_string(entry->frame) + ": the touch went to " + joined(observedClaims_) +
                  ", recorded " + joined(entry->claims);
    eng::logError(kTag, "the replay diverged at %s", divergence_.c_str());
}

double SessionTape::stepFor(int frame, double seconds) const {
    if (!replay_) return seconds;
    auto found = replay_->frameSteps.find(frame);
    // endFrame leaves out frames of standard length, so a missing one means 1/60 s. The seconds
    // passed in are ignored during a replay.
    return found == replay_->frameSteps.end() ? kStandardStep : found->second;
}

void SessionTape::endFrame(int frame, double seconds) {
    if (!recording_) return;
    recording_->endFrame = frame;
    // The tolerance matches the six decimals of the text: 0.0213 s is stored, 0.016667 s is not.
    if (std::fabs(seconds - kStandardStep) > 1e-6) recording_->frameSteps[frame] = seconds;
}

bool SessionTape::saveRecording(const std::string& path, std::string* error) {
    // Having no recording counts as success, and no file is written.
    if (!recording_) return true;
    return recording_->save(path, error);
}

}  // namespace app
