/*
 * Plays key-frame tracks on a shared frame axis. step() advances a fractional position,
 * showFrame() hands it to the tracks in turn, and each track finds the key frame at or before it,
 * enters that frame once and then tweens towards the next. Which key frame a track last entered is
 * remembered, so a jump or a new lap must reset the tracks before showing a frame, or values and
 * events of an already entered frame would not be applied again.
 */
#include "engine/timeline/ActionTimeline.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace eng::timeline {

// ---- track ----

Track* Track::create() {
    auto* track = new Track();
    track->autorelease();
    return track;
}

void Track::setNode(Node* node) {
    node_ = node;
    // Forgetting the entered key frame makes the next apply() enter it again, which gives the new
    // node its values.
    current_ = kNone;
}

void Track::addFrame(Frame* frame) {
    if (!frame) return;
    frame->setTrack(this);
    // upper_bound puts a frame after those with the same index, so among equals the one added last
    // is the one apply() enters.
    auto at = std::upper_bound(frames_.begin(), frames_.end(), frame->getFrameIndex(),
                               [](int index, const RefPtr<Frame>& f) { return index < f->getFrameIndex(); });
    frames_.insert(at, RefPtr<Frame>(frame));
    // Inserting shifts the indices that current_ refers to, so the old value can't be kept.
    current_ = kNone;
}

void Track::removeFrame(Frame* frame) {
    auto at = std::find_if(frames_.begin(), frames_.end(), [frame](const RefPtr<Frame>& f) { return f.get() == frame; });
    if (at == frames_.end()) return;
    (*at)->setTrack(nullptr);
    frames_.erase(at);
    current_ = kNone;
}

void Track::apply(float frame) {
    if (frames_.empty() || !node_) return;
    const int currentFrame = static_cast<int>(std::floor(frame));
    if (frame < static_cast<float>(frames_.front()->getFrameIndex())) {
        // Before the first key frame the node shows that frame's values.
        if (current_ != kBeforeFirst) {
            // Set before onEnter(), because an event listener may reset the tracks from inside it
            // and that reset must not be overwritten.
            current_ = kBeforeFirst;
            // A null next frame means no tween. The first frame is entered again, with its
            // successor, once the position reaches it.
            frames_.front()->onEnter(nullptr, currentFrame);
        }
        return;
    }
    // Finds the first key frame after the position; the one before it is current. With keys at 0,
    // 10 and 20, position 15 gives slot 1 and a percent of 0.5. Keys jumped over in between are
    // not entered.
    auto after = std::upper_bound(frames_.begin(), frames_.end(), frame,
                                  [](float at, const RefPtr<Frame>& f) { return at < float(f->getFrameIndex()); });
    const int slot = static_cast<int>(after - frames_.begin()) - 1;
    Frame* from = frames_[size_t(slot)].get();
    Frame* next = after == frames_.end() ? nullptr : after->get();
    if (slot != current_) {
        current_ = slot;
        from->onEnter(next, currentFrame);
    }
    if (!next) return;
    const float span = float(next->getFrameIndex() - from->getFrameIndex());
    if (span > 0.0f) from->apply((frame - float(from->getFrameIndex())) / span);
}

// The copy has the tag and cloned frames but no node and no timeline; addTrack() sets the latter.
Track* Track::clone() const {
    Track* copy = create();
    copy->actionTag_ = actionTag_;
    for (const RefPtr<Frame>& frame : frames_) copy->addFrame(frame->clone());
    return copy;
}

// ---- timeline ----

ActionTimeline* ActionTimeline::create() {
    auto* timeline = new ActionTimeline();
    timeline->autorelease();
    return timeline;
}

void ActionTimeline::addTrack(Track* track) {
    if (!track) return;
    track->setTimeline(this);
    tracks_.emplace_back(track);
}

void ActionTimeline::removeTrack(Track* track) {
    auto at = std::find_if(tracks_.begin(), tracks_.end(), [track](const RefPtr<Track>& t) { return t.get() == track; });
    if (at == tracks_.end()) return;
    (*at)->setTimeline(nullptr);
    tracks_.erase(at);
}

void ActionTimeline::addAnimationInfo(const AnimationInfo& info) { ranges_[info.name] = info; }

const AnimationInfo* ActionTimeline::getAnimationInfo(const std::string& name) const {
    auto found = ranges_.find(name);
    return found == ranges_.end() ? nullptr : &found->second;
}

void ActionTimeline::resetTracks() {
    for (const RefPtr<Track>& track : tracks_) track->reset();
}

void ActionTimeline::showFrame(float frame) {
    // A listener may stop this timeline: keep it alive through the pass.
    RefPtr<ActionTimeline> keep(this);
    // Indexing and rereading the size keeps the loop valid if a listener changes tracks_, and the
    // RefPtr holds the current track meanwhile.
    for (size_t i = 0; i < tracks_.size(); ++i) {
        RefPtr<Track> track = tracks_[i];
        track->apply(frame);
    }
}

void ActionTimeline::gotoFrameAndPlay(int start, bool loop) { gotoFrameAndPlay(start, duration_, loop); }

void ActionTimeline::gotoFrameAndPlay(int start, int end, bool loop) {
    startFrame_ = start;
    // An end before the start collapses the range to the single start frame.
    endFrame_ = std::max(start, end);
    position_ = float(start);
    loop_ = loop;
    playing_ = true;
    reachedEnd_ = false;
    resetTracks();
    // Comes last, so a listener that calls pause() during this pass is not overruled by the
    // assignments above.
    showFrame(position_);
}

void ActionTimeline::gotoFrameAndPause(int frame) {
    // Also moves the start of the range, while endFrame_ and loop_ keep their values for a later
    // resume().
    startFrame_ = frame;
    position_ = float(frame);
    playing_ = false;
    reachedEnd_ = false;
    resetTracks();
    showFrame(position_);
}

void ActionTimeline::play(const std::string& name, bool loop) {
    const AnimationInfo* info = getAnimationInfo(name);
    if (!info) {
        logWarn("timeline", "no animation named \"%s\"; nothing plays", name.c_str());
        // Returns before touching any state, so a range that is already playing goes on.
        return;
    }
    gotoFrameAndPlay(info->startIndex, info->endIndex, loop);
}

void ActionTimeline::emitFrameEvent(EventFrame* frame) {
    if (frameEventListener_) frameEventListener_(frame);
}

// Playback state is not copied: a new clone stands at frame 0, not playing. The listener is copied
// and the tracks are cloned.
void ActionTimeline::copyTimelineInto(ActionTimeline* to) const {
    to->duration_ = duration_;
    to->speed_ = speed_;
    to->ranges_ = ranges_;
    to->frameEventListener_ = frameEventListener_;
    for (const RefPtr<Track>& track : tracks_) to->addTrack(track->clone());
}

ActionTimeline* ActionTimeline::clone() const {
    ActionTimeline* copy = create();
    copyTimelineInto(copy);
    return copy;
}

void ActionTimeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    resetTracks();
}

void ActionTimeline::step(float dt) {
    if (!playing_ || !target_) return;
    // At speed 1, a dt of 0.5 s moves 30 frames.
    position_ += dt * speed_ * 60.0f;
    if (position_ >= float(endFrame_)) {
        const float span = float(endFrame_ - startFrame_);
        if (loop_ && span > 0.0f) {
            showFrame(float(endFrame_));  // the last frame is shown once per lap
            // Carries the overshoot into the next lap: for the range 10 to 40, position 46 becomes
            // 10 + fmod(36, 30) = 16.
            position_ = float(startFrame_) + std::fmod(position_ - float(startFrame_), span);
            resetTracks();
        } else {
            // A looping range of zero length also ends up here: it stays on its frame and keeps
            // playing.
            position_ = float(endFrame_);
            if (!loop_) {
                playing_ = false;
                reachedEnd_ = true;
            }
        }
    }
    showFrame(position_);
}

// Pausing does not finish the action; only reaching the end without looping does, until a goto
// call clears the flag.
bool ActionTimeline::isDone() const { return !loop_ && reachedEnd_; }

}  // namespace eng::timeline
