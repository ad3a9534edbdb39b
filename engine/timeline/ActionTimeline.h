#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/timeline/KeyFrames.h"
#include "engine/base/RefPtr.h"
#include "engine/base/WeakRef.h"

namespace eng {

class Node;

namespace timeline {

class ActionTimeline;

// The key frames of one property of one node, in frame order. The node is
// found by the track's action tag when the timeline starts.
class Track : public Ref {
public:
    static Track* create();

    int getActionTag() const { return actionTag_; }
    void setActionTag(int tag) { actionTag_ = tag; }
    Node* getNode() const { return node_.get(); }
    void setNode(Node* node);
    ActionTimeline* getTimeline() const { return timeline_; }
    void setTimeline(ActionTimeline* timeline) { timeline_ = timeline; }

    const std::vector<RefPtr<Frame>>& getFrames() const { return frames_; }
    void addFrame(Frame* frame);  // kept in frame order
    void removeFrame(Frame* frame);

    // Shows the track at `frame` (fractional between key frames); entering a
    // key frame again after reset() re-applies it.
    void apply(float frame);
    void reset() { current_ = kNone; }

    Track* clone() const;

private:
    Track() = default;
    int actionTag_ = 0;
    WeakRef<Node> node_;
    ActionTimeline* timeline_ = nullptr;
    std::vector<RefPtr<Frame>> frames_;
    // Which key frame the track last entered: kNone, kBeforeFirst or an index.
    static constexpr int kNone = -2, kBeforeFirst = -1;
    int current_ = kNone;
};

// A named range of frames.
struct AnimationInfo {
    std::string name;
    int startIndex = 0;
    int endIndex = 0;
};

// Key-frame animation of a node tree on a common frame axis at 60 frames a
// second times `speed`. Run it on a node, then play a range or all frames.
class ActionTimeline : public Action {
public:
    static constexpr float kFrameInterval = 1.0f / 60.0f;
    using FrameEventListener = std::function<void(EventFrame*)>;

    static ActionTimeline* create();

    // ---- the timeline ----
    int getDuration() const { return duration_; }  // frames
    void setDuration(int frames) { duration_ = frames; }
    float getTimeSpeed() const { return speed_; }
    void setTimeSpeed(float speed) { speed_ = speed; }
    void addTrack(Track* track);
    void removeTrack(Track* track);
    const std::vector<RefPtr<Track>>& getTracks() const { return tracks_; }
    void addAnimationInfo(const AnimationInfo& info);
    bool hasAnimationInfo(const std::string& name) const { return ranges_.count(name) != 0; }
    const AnimationInfo* getAnimationInfo(const std::string& name) const;
    const std::map<std::string, AnimationInfo>& getAnimationInfos() const { return ranges_; }

    // ---- playing ----
    void gotoFrameAndPlay(int start, bool loop);
    void gotoFrameAndPlay(int start, int end, bool loop);
    void gotoFrameAndPause(int frame);
    // The named range; an unknown name does not start (logged).
    void play(const std::string& name, bool loop);
    void pause() { playing_ = false; }
    void resume() { playing_ = true; }
    bool isPlaying() const { return playing_; }
    bool isLooping() const { return loop_; }
    int getStartFrame() const { return startFrame_; }
    int getEndFrame() const { return endFrame_; }
    int getCurrentFrame() const { return static_cast<int>(position_); }
    void setFrameEventListener(FrameEventListener listener) { frameEventListener_ = std::move(listener); }
    void emitFrameEvent(EventFrame* frame);

    // ---- Action ----
    ActionTimeline* clone() const override;
    Action* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float) override {}
    bool isDone() const override;

protected:
    ActionTimeline() = default;
    void copyTimelineInto(ActionTimeline* to) const;
    void showFrame(float frame);
    void resetTracks();

    int duration_ = 0;
    float speed_ = 1.0f;
    std::vector<RefPtr<Track>> tracks_;
    std::map<std::string, AnimationInfo> ranges_;

    int startFrame_ = 0;
    int endFrame_ = 0;
    float position_ = 0.0f;  // frames, fractional
    bool loop_ = false;
    bool playing_ = false;
    bool reachedEnd_ = false;
    FrameEventListener frameEventListener_;
};

}  // namespace timeline
}  // namespace eng
