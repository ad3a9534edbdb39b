#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/skeleton/Rig.h"

namespace eng::skel {

// Poses `rig` with `clip` at `time` (seconds into the clip), blended over the
// current pose by `alpha` (1: replace). Values are relative to the setup pose
// (rotation and translation added, scale multiplied).
void applyAnimation(const AnimationClip& clip, Rig& rig, float time, float alpha);
// Moves what `from` keys and `to` does not back towards the setup pose by
// `alpha`; attachments and draw order switch back once alpha reaches 1.
void returnToSetup(const AnimationClip& from, const AnimationClip& to, Rig& rig, float alpha);

class PlayEntry;

enum class PlayEventType { Start, End, Complete, Event };

// `key` is set only for Event. The entry stays valid during the call (and
// until the next update), so a listener may start other animations.
using PlayListener = std::function<void(PlayEntry* entry, PlayEventType type, const EventKey* key)>;

// One animation played on one track.
class PlayEntry {
public:
    const AnimationClip* animation() const { return animation_; }
    int trackIndex() const { return track_; }
    bool isLoop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }
    // Seconds since the entry started, in the entry's own time (negative
    // scales count it down). seekAnimation sets it.
    float trackTime() const { return trackTime_; }
    void setTrackTime(float time) { trackTime_ = time; }
    // Where in the clip the pose is taken: wrapped for loops, clamped otherwise.
    float animationTime() const;
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale; }
    float mixDuration() const { return mixDuration_; }
    void setMixDuration(float seconds) { mixDuration_ = seconds; }
    float delay() const { return delay_; }
    void setListener(PlayListener listener) { listener_ = std::move(listener); }

private:
    friend class AnimationMixer;
    const AnimationClip* animation_ = nullptr;
    int track_ = 0;
    bool loop_ = false;
    float trackTime_ = 0;
    float elapsed_ = 0;  // real seconds played, for queued entries' delays
    float timeScale_ = 1;
    float delay_ = 0;
    float mixDuration_ = 0;
    float mixTime_ = 0;
    bool started_ = false;    // its start event was sent
    bool advanced_ = false;   // has been updated at least once
    mutable bool mixShownWhole_ = false;  // apply has shown the finished mix once
    std::unique_ptr<PlayEntry> mixingFrom_;
    PlayListener listener_;
};

// Plays animations on numbered tracks; higher tracks are applied over lower ones.
//
// Events, in the order they are sent (the entry's listener first, then the
// mixer's):
//   setAnimation on a busy track -> End (old entry), Start (new), at once
//   update: an entry's event keys passed, in play order; then Complete when
//     a loop wraps or a one-shot reaches its end (once per update at most);
//     then, when a queued entry's delay has passed: End (old), Start (new),
//     and the new entry plays the rest of the step
//   clearTrack -> End
// An entry added to an empty track with a delay sends Start once it begins.
//
// A negative time scale plays backwards: an entry that has not yet moved
// starts from its end, and a one-shot completes (and stays) at time 0.
//
// Replacing an entry fades it out over the mix duration (at once without
// one). On track 0 what only the old animation keyed returns to the setup
// pose; on higher tracks the old entry's influence fades, uncovering the
// tracks below.
class AnimationMixer {
public:
    explicit AnimationMixer(const RigData& data);
    ~AnimationMixer();
    AnimationMixer(const AnimationMixer&) = delete;
    AnimationMixer& operator=(const AnimationMixer&) = delete;

    // Null when the rig has no animation of that name.
    PlayEntry* setAnimation(int track, const std::string& name, bool loop);
    PlayEntry* setAnimation(int track, const AnimationClip* clip, bool loop);
    // Queued after the track's last entry. A delay <= 0 means: when the
    // previous entry ends (its duration, less the mix, plus the delay).
    PlayEntry* addAnimation(int track, const std::string& name, bool loop, float delay);
    PlayEntry* addAnimation(int track, const AnimationClip* clip, bool loop, float delay);
    void clearTrack(int track);
    void clearTracks();
    PlayEntry* getCurrent(int track) const;
    int trackCount() const { return static_cast<int>(tracks_.size()); }

    // Cross-fade durations, seconds; pairs not set use the default.
    void setMix(const std::string& from, const std::string& to, float seconds);
    float getMix(const AnimationClip* from, const AnimationClip* to) const;
    void setDefaultMix(float seconds) { defaultMix_ = seconds; }
    float defaultMix() const { return defaultMix_; }

    void setTimeScale(float scale) { timeScale_ = scale; }
    float timeScale() const { return timeScale_; }
    void setListener(PlayListener listener) { listener_ = std::move(listener); }

    void update(float dt);
    void apply(Rig& rig) const;

private:
    struct Pending {
        PlayEntry* entry;
        PlayEventType type;
        const EventKey* key;
    };
    std::unique_ptr<PlayEntry>& trackSlot(int track);
    std::unique_ptr<PlayEntry> makeEntry(int track, const AnimationClip* clip, bool loop,
                                         const AnimationClip* previous);
    void setCurrent(int track, std::unique_ptr<PlayEntry> entry);
    void step(PlayEntry* entry, float delta);
    void stepQueue(int track, float delta);
    void advanceMix(PlayEntry* entry, float delta);
    static void applyChain(const PlayEntry* entry, Rig& rig, bool baseTrack, float weight);
    void queueEvents(PlayEntry* entry, float from, float to, bool includeFrom);
    void send(PlayEntry* entry, PlayEventType type, const EventKey* key = nullptr);
    void flush();
    void retire(std::unique_ptr<PlayEntry> entry);

    const RigData* data_;
    std::vector<std::unique_ptr<PlayEntry>> tracks_;
    std::vector<std::deque<std::unique_ptr<PlayEntry>>> queues_;
    std::map<std::pair<const AnimationClip*, const AnimationClip*>, float> mixes_;
    float defaultMix_ = 0;
    float timeScale_ = 1;
    PlayListener listener_;
    std::vector<Pending> pending_;
    bool flushing_ = false;
    // Entries that ended; kept until the next update so pointers handed to
    // listeners stay valid.
    std::vector<std::unique_ptr<PlayEntry>> retired_;
};

}  // namespace eng::skel
