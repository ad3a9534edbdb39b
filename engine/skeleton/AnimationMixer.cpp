/*
 * Plays animation clips on numbered tracks and writes the blended result into a Rig. Setting or
 * adding a clip makes an entry that a track or its queue owns. The update call advances entries,
 * starts queued ones and collects events; apply poses the rig from the entries' current times
 * without moving them on. An entry that replaces a started one owns it through mixingFrom_, so a
 * fade is a chain from newest to oldest, applied oldest first. Events go through pending_, which
 * holds raw entry pointers, so dropped entries wait in retired_ until an update outside a flush
 * destroys them.
 */
#include "engine/skeleton/AnimationMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace eng::skel {
namespace {

constexpr const char* kTag = "skeleton";
// Tracks 0 to 63 are accepted. The bound matters because trackSlot grows the arrays to whatever
// index it is given.
constexpr int kMaxTracks = 64;
// At most this many fading entries stay linked behind a newly set one.
constexpr int kMaxMixChain = 8;

// Brings an angle into the range from -180 up to but not including 180, so a difference of two
// angles becomes the shorter turn. 270 gives fmod(450, 360) = 90, then -90; -190 gives -10, lifted
// to 350, then 170.
float wrapDegrees(float degrees) {
    float r = std::fmod(degrees + 180.0f, 360.0f);
    if (r < 0) r += 360.0f;
    return r - 180.0f;
}

// Index of the last key at or before `time`; -1 when time is before the first key.
int keyBefore(const std::vector<float>& times, float time) {
    // The times must be sorted. upper_bound finds the first key strictly later, so of several keys
    // at the same time the last one wins: with 0, 1, 1, 2 and time 1 it stops at index 3 and the
    // result is 2.
    const auto it = std::upper_bound(times.begin(), times.end(), time);
    return static_cast<int>(it - times.begin()) - 1;
}

// The eased fraction between key i and key i + 1.
float fractionBetween(const std::vector<float>& times, const std::vector<KeyCurve>& curves, int i, float time) {
    // Reads key i + 1, so callers must rule out the last key first. Two keys at the same time have
    // no span to divide by and count as fully passed.
    const float span = times[static_cast<size_t>(i) + 1] - times[static_cast<size_t>(i)];
    const float t = span > 0 ? std::clamp((time - times[static_cast<size_t>(i)]) / span, 0.0f, 1.0f) : 1.0f;
    return curves[static_cast<size_t>(i)].apply(t);
}

// Moves one property of a bone from its present value towards the keyed one by alpha. Rotation,
// translation and shear keys are offsets from the setup pose, while scale keys are factors on it.
// Before the first key the bone is left as earlier timelines or tracks set it.
void applyBoneTimeline(const BoneTimeline& tl, Rig& rig, float time, float alpha) {
    const int i = keyBefore(tl.times, time);
    if (i < 0) return;
    RigBone& bone = rig.bones()[static_cast<size_t>(tl.bone)];
    const BoneSetup& setup = *bone.data;
    // After the last key its value is held, and nothing past the end of the arrays is read.
    const bool last = i + 1 >= static_cast<int>(tl.times.size());
    const float f = last ? 0.0f : fractionBetween(tl.times, tl.curves, i, time);
    if (tl.property == BoneTimeline::Rotate) {
        const float v0 = tl.values[static_cast<size_t>(i)];
        // Turns the short way between keys: from 170 to -170 the difference of -340 wraps to 20,
        // so halfway is 180 and not 0.
        const float value = last ? v0 : v0 + wrapDegrees(tl.values[static_cast<size_t>(i) + 1] - v0) * f;
        const float target = setup.rotation + value;
        // At full alpha the target is taken as it is, even beyond 180 degrees. A partial blend
        // takes the shorter arc from the bone's present angle.
        if (alpha >= 1.0f) bone.rotation = target;
        else bone.rotation += wrapDegrees(target - bone.rotation) * alpha;
        return;
    }
    // These properties store two numbers per key, x at 2i and y at 2i + 1, so key 3 starts at
    // index 6.
    const size_t k = static_cast<size_t>(i) * 2;
    float vx = tl.values[k], vy = tl.values[k + 1];
    if (!last) {
        vx += (tl.values[k + 2] - vx) * f;
        vy += (tl.values[k + 3] - vy) * f;
    }
    float* px;
    float* py;
    float tx, ty;
    switch (tl.property) {
        case BoneTimeline::Translate:
            px = &bone.x, py = &bone.y, tx = setup.x + vx, ty = setup.y + vy;
            break;
        case BoneTimeline::Scale:
            // A setup scale of 2 with a key of 1.5 aims at 3; from a present scale of 2, an alpha
            // of 0.5 gives 2.5.
            px = &bone.scaleX, py = &bone.scaleY, tx = setup.scaleX * vx, ty = setup.scaleY * vy;
            break;
        default:
            px = &bone.shearX, py = &bone.shearY, tx = setup.shearX + vx, ty = setup.shearY + vy;
            break;
    }
    *px += (tx - *px) * alpha;
    *py += (ty - *py) * alpha;
}

// Colour keys hold the whole colour, not an offset from the slot's setup colour, so the setup is
// not read here. The slot's present colour moves towards the interpolated key by alpha.
void applyColorTimeline(const ColorTimeline& tl, Rig& rig, float time, float alpha) {
    const int i = keyBefore(tl.times, time);
    if (i < 0) return;
    Color4F c = tl.colors[static_cast<size_t>(i)];
    if (i + 1 < static_cast<int>(tl.times.size())) {
        const float f = fractionBetween(tl.times, tl.curves, i, time);
        const Color4F& n = tl.colors[static_cast<size_t>(i) + 1];
        c = Color4F(c.r + (n.r - c.r) * f, c.g + (n.g - c.g) * f, c.b + (n.b - c.b) * f, c.a + (n.a - c.a) * f);
    }
    Color4F& s = rig.slots()[static_cast<size_t>(tl.slot)].color;
    s = Color4F(s.r + (c.r - s.r) * alpha, s.g + (c.g - s.g) * alpha, s.b + (c.b - s.b) * alpha,
                s.a + (c.a - s.a) * alpha);
}

// The property has to match as well as the bone: a clip that keys a bone's rotation does not count
// as keying its translation.
bool keysBone(const AnimationClip& clip, int bone, BoneTimeline::Property property) {
    for (const BoneTimeline& tl : clip.bones) {
        if (tl.bone == bone && tl.property == property) return true;
    }
    return false;
}

template <class Timeline>
bool keysSlot(const std::vector<Timeline>& timelines, int slot) {
    for (const Timeline& tl : timelines) {
        if (tl.slot == slot) return true;
    }
    return false;
}

// Offsets belong to one attachment's shape, so the timeline does nothing while the slot shows
// another one.
void applyDeformTimeline(const DeformTimeline& tl, Rig& rig, float time, float alpha) {
    RigSlot& slot = rig.slots()[static_cast<size_t>(tl.slot)];
    if (slot.attachment != tl.attachment) return;
    const int i = keyBefore(tl.times, time);
    if (i < 0) return;
    const std::vector<float>& a = tl.offsets[static_cast<size_t>(i)];
    const bool last = i + 1 >= static_cast<int>(tl.times.size());
    const float f = last ? 0.0f : fractionBetween(tl.times, tl.curves, i, time);
    // Offsets left by another attachment, or of another length, cannot be blended with these.
    // After the reset a key offset of 8 at alpha 0.25 gives 2.
    if (slot.deformed != tl.attachment || slot.deform.size() != a.size()) {
        slot.deform.assign(a.size(), 0.0f);  // starts from the undeformed shape
        slot.deformed = tl.attachment;
    }
    for (size_t k = 0; k < a.size(); ++k) {
        // Both keys are read with the same index, so the next key needs at least as many offsets
        // as this one.
        const float value = last ? a[k] : a[k] + (tl.offsets[static_cast<size_t>(i) + 1][k] - a[k]) * f;
        slot.deform[k] += (value - slot.deform[k]) * alpha;
    }
}

void applyIkTimeline(const IkTimeline& tl, Rig& rig, float time, float alpha) {
    const int i = keyBefore(tl.times, time);
    if (i < 0) return;
    float mix = tl.mixes[static_cast<size_t>(i)];
    if (i + 1 < static_cast<int>(tl.times.size())) {
        mix += (tl.mixes[static_cast<size_t>(i) + 1] - mix) * fractionBetween(tl.times, tl.curves, i, time);
    }
    RigIk& ik = rig.iks()[static_cast<size_t>(tl.constraint)];
    ik.mix += (mix - ik.mix) * alpha;
    // The bend direction is a flag with no halfway value. It switches as soon as the entry has any
    // weight and comes from key i without regard to the next key.
    if (alpha > 0) ik.bendPositive = tl.bendPositive[static_cast<size_t>(i)];
}

}  // namespace

// Moves what `from` keys and `to` does not back towards the setup pose by alpha. applyChain calls
// it between the two clips; without it, a bone that just the outgoing clip moves would keep that
// clip's pose all through the fade and jump once the clip is dropped. Properties that `to` keys
// too are skipped, since its own timelines blend them.
void returnToSetup(const AnimationClip& from, const AnimationClip& to, Rig& rig, float alpha) {
    for (const BoneTimeline& tl : from.bones) {
        if (keysBone(to, tl.bone, tl.property)) continue;
        RigBone& bone = rig.bones()[static_cast<size_t>(tl.bone)];
        const BoneSetup& setup = *bone.data;
        switch (tl.property) {
            case BoneTimeline::Rotate:
                bone.rotation += wrapDegrees(setup.rotation - bone.rotation) * alpha;
                break;
            case BoneTimeline::Translate:
                bone.x += (setup.x - bone.x) * alpha;
                bone.y += (setup.y - bone.y) * alpha;
                break;
            case BoneTimeline::Scale:
                bone.scaleX += (setup.scaleX - bone.scaleX) * alpha;
                bone.scaleY += (setup.scaleY - bone.scaleY) * alpha;
                break;
            case BoneTimeline::Shear:
                bone.shearX += (setup.shearX - bone.shearX) * alpha;
                bone.shearY += (setup.shearY - bone.shearY) * alpha;
                break;
        }
    }
    for (const ColorTimeline& tl : from.colors) {
        if (keysSlot(to.colors, tl.slot)) continue;
        RigSlot& slot = rig.slots()[static_cast<size_t>(tl.slot)];
        const Color4F& c = slot.data->color;
        Color4F& s = slot.color;
        s = Color4F(s.r + (c.r - s.r) * alpha, s.g + (c.g - s.g) * alpha, s.b + (c.b - s.b) * alpha,
                    s.a + (c.a - s.a) * alpha);
    }
    for (const IkTimeline& tl : from.iks) {
        bool keyed = false;
        for (const IkTimeline& other : to.iks) keyed = keyed || other.constraint == tl.constraint;
        if (keyed) continue;
        RigIk& ik = rig.iks()[static_cast<size_t>(tl.constraint)];
        ik.mix += (ik.data->mix - ik.mix) * alpha;
        // The outgoing clip's bend direction is kept until the fade is complete, then the setup's
        // is restored.
        if (alpha >= 1.0f) ik.bendPositive = ik.data->bendPositive;
    }
    for (const DeformTimeline& tl : from.deforms) {
        bool keyed = false;
        for (const DeformTimeline& other : to.deforms) keyed = keyed || other.slot == tl.slot;
        RigSlot& slot = rig.slots()[static_cast<size_t>(tl.slot)];
        // If the slot's offsets were written for another attachment, they are not this timeline's
        // to fade.
        if (keyed || slot.deformed != tl.attachment) continue;
        // The undeformed shape is all zero offsets, so fading means shrinking: 8 at alpha 0.25
        // becomes 6.
        for (float& d : slot.deform) d -= d * alpha;
    }
    // What follows has no in-between state, so the outgoing clip's attachments and draw order stay
    // until the fade has finished.
    if (alpha < 1.0f) return;
    for (const AttachmentTimeline& tl : from.attachments) {
        if (keysSlot(to.attachments, tl.slot)) continue;
        RigSlot& slot = rig.slots()[static_cast<size_t>(tl.slot)];
        // An empty name in the setup data means the slot shows nothing at first.
        slot.setAttachment(slot.data->attachment.empty() ? nullptr : rig.getAttachment(tl.slot, slot.data->attachment));
    }
    if (!from.drawOrder.empty() && to.drawOrder.empty()) {
        // The setup draw order is the slots' own order, so position i gets slot i again.
        for (size_t i = 0; i < rig.drawOrder().size(); ++i) rig.drawOrder()[i] = &rig.slots()[i];
    }
}

// Lays one clip's pose at `time` over whatever the rig holds, so the order of calls decides what
// shows on top. Timelines that have not reached their first key change nothing.
void applyAnimation(const AnimationClip& clip, Rig& rig, float time, float alpha) {
    for (const BoneTimeline& tl : clip.bones) applyBoneTimeline(tl, rig, time, alpha);
    for (const ColorTimeline& tl : clip.colors) applyColorTimeline(tl, rig, time, alpha);
    for (const IkTimeline& tl : clip.iks) applyIkTimeline(tl, rig, time, alpha);
    if (alpha <= 0.0f) return;  // attachments and draw order cannot blend: a faded-out entry leaves them
    for (const AttachmentTimeline& tl : clip.attachments) {
        const int i = keyBefore(tl.times, time);
        if (i < 0) continue;
        // A key without a name hides the slot's attachment.
        const auto& name = tl.names[static_cast<size_t>(i)];
        rig.slots()[static_cast<size_t>(tl.slot)].setAttachment(name ? rig.getAttachment(tl.slot, *name) : nullptr);
    }
    if (!clip.drawOrder.empty()) {
        int i = -1;
        // Finds the last key at or before `time`, stopping at the first later one, so the keys
        // must be in time order.
        for (size_t k = 0; k < clip.drawOrder.size() && clip.drawOrder[k].time <= time; ++k) i = static_cast<int>(k);
        if (i >= 0) {
            const std::vector<int>& order = clip.drawOrder[static_cast<size_t>(i)].order;
            std::vector<RigSlot*>& drawOrder = rig.drawOrder();
            for (size_t k = 0; k < drawOrder.size(); ++k) {
                // An empty order stands for the setup order. Otherwise it needs a slot index for
                // each draw position: 2, 0, 1 puts slot 2 first.
                const size_t slot = order.empty() ? k : static_cast<size_t>(order[k]);
                drawOrder[k] = &rig.slots()[slot];
            }
        }
    }
    // After attachments: a deform keys the attachment the slot shows now.
    for (const DeformTimeline& tl : clip.deforms) applyDeformTimeline(tl, rig, time, alpha);
}

// Maps the unbounded track time to a position in the clip. With a duration of 2, a loop at 5 shows
// 1 and at -0.5 shows 1.5; a one-shot at 5 holds its end pose at 2. A loop of zero length falls
// through to the clamp, which avoids fmod by zero.
float PlayEntry::animationTime() const {
    const float duration = animation_->duration;
    if (loop_ && duration > 0) {
        float t = std::fmod(trackTime_, duration);
        if (t < 0) t += duration;
        return t;
    }
    return std::clamp(trackTime_, 0.0f, duration);
}

// Keeps a pointer to the data, which must outlive the mixer; entries point at its clips too.
AnimationMixer::AnimationMixer(const RigData& data) : data_(&data) {}

AnimationMixer::~AnimationMixer() = default;

// Grows tracks_ and queues_ together, so a track index valid for one is valid for the other.
// Callers have already refused negative tracks.
std::unique_ptr<PlayEntry>& AnimationMixer::trackSlot(int track) {
    if (static_cast<int>(tracks_.size()) <= track) {
        tracks_.resize(static_cast<size_t>(track) + 1);
        queues_.resize(static_cast<size_t>(track) + 1);
    }
    return tracks_[static_cast<size_t>(track)];
}

// The mix time is looked up here, once, so a later setMix does not change entries already made.
// With no previous clip there is nothing to fade from and it is 0.
std::unique_ptr<PlayEntry> AnimationMixer::makeEntry(int track, const AnimationClip* clip, bool loop,
                                                     const AnimationClip* previous) {
    auto entry = std::make_unique<PlayEntry>();
    entry->animation_ = clip;
    entry->track_ = track;
    entry->loop_ = loop;
    entry->mixDuration_ = previous ? getMix(previous, clip) : 0.0f;
    return entry;
}

// Puts off destruction, because pending events and a running listener may still point at the
// entry.
void AnimationMixer::retire(std::unique_ptr<PlayEntry> entry) {
    if (entry) retired_.push_back(std::move(entry));
}

// Makes the entry current and queues the old one's End ahead of the new one's Start. Nothing is
// sent from here; the callers flush once the track is in its new state. An old entry that never
// started gets no End and is not faded from.
void AnimationMixer::setCurrent(int track, std::unique_ptr<PlayEntry> entry) {
    std::unique_ptr<PlayEntry>& slot = trackSlot(track);
    std::unique_ptr<PlayEntry> old = std::move(slot);
    if (old) {
        if (old->started_) send(old.get(), PlayEventType::End);
        // Kept even without a mix: one apply returns what only it keyed to the setup pose.
        if (old->started_) entry->mixingFrom_ = std::move(old);
        else retire(std::move(old));
        // Rapid replacing (without applies) must not grow the chain without end.
        PlayEntry* link = entry.get();
        // Depth 0 is the new entry itself, so at depth 8 eight fading entries are behind it.
        // Retiring the next one takes the rest of the chain along, as each entry owns the one
        // before it.
        for (int depth = 0; link->mixingFrom_; ++depth, link = link->mixingFrom_.get()) {
            if (depth == kMaxMixChain) {
                retire(std::move(link->mixingFrom_));
                break;
            }
        }
    }
    slot = std::move(entry);
    // An entry with a delay left becomes current but stays unstarted: apply skips it, and step
    // starts it when the delay runs out.
    if (slot->delay_ <= 0) {
        slot->started_ = true;
        send(slot.get(), PlayEventType::Start);
    }
}

PlayEntry* AnimationMixer::setAnimation(int track, const std::string& name, bool loop) {
    const AnimationClip* clip = data_->findAnimation(name);
    if (!clip) {
        logWarn(kTag, "no animation \"%s\"", name.c_str());
        return nullptr;
    }
    return setAnimation(track, clip, loop);
}

// Replaces the current entry at once and drops the queue; queued entries never started, so no
// events are sent for them. The mixer owns the returned entry, which survives a listener replacing
// it during the flush because retired entries are not freed there.
PlayEntry* AnimationMixer::setAnimation(int track, const AnimationClip* clip, bool loop) {
    if (!clip || track < 0 || track >= kMaxTracks) return nullptr;
    std::unique_ptr<PlayEntry>& current = trackSlot(track);
    for (auto& queued : queues_[static_cast<size_t>(track)]) retire(std::move(queued));
    queues_[static_cast<size_t>(track)].clear();
    auto entry = makeEntry(track, clip, loop, current ? current->animation_ : nullptr);
    PlayEntry* raw = entry.get();
    setCurrent(track, std::move(entry));
    flush();
    return raw;
}

PlayEntry* AnimationMixer::addAnimation(int track, const std::string& name, bool loop, float delay) {
    const AnimationClip* clip = data_->findAnimation(name);
    if (!clip) {
        logWarn(kTag, "no animation \"%s\"", name.c_str());
        return nullptr;
    }
    return addAnimation(track, clip, loop, delay);
}

// Queues a clip behind the last entry of the track. A positive delay counts from that entry's
// start, in its own scaled time. On an empty track the clip becomes current at once, waiting out
// any positive delay.
PlayEntry* AnimationMixer::addAnimation(int track, const AnimationClip* clip, bool loop, float delay) {
    if (!clip || track < 0 || track >= kMaxTracks) return nullptr;
    std::unique_ptr<PlayEntry>& current = trackSlot(track);
    auto& queue = queues_[static_cast<size_t>(track)];
    PlayEntry* last = queue.empty() ? current.get() : queue.back().get();
    if (!last) {
        auto entry = makeEntry(track, clip, loop, nullptr);
        entry->delay_ = std::max(0.0f, delay);
        PlayEntry* raw = entry.get();
        setCurrent(track, std::move(entry));
        flush();
        return raw;
    }
    auto entry = makeEntry(track, clip, loop, last->animation_);
    // Zero or less is relative to the end of the previous clip's first pass, less the mix, so the
    // fade ends as that pass does. With a duration of 2 and a mix of 0.25, a delay of 0 becomes
    // 1.75 and -0.5 becomes 1.25.
    if (delay <= 0) delay = std::max(0.0f, last->animation_->duration - entry->mixDuration_ + delay);
    entry->delay_ = delay;
    PlayEntry* raw = entry.get();
    queue.push_back(std::move(entry));
    return raw;
}

// Stops the track without a fade. The rig is not touched, so it keeps the pose last applied until
// something else changes it.
void AnimationMixer::clearTrack(int track) {
    if (track < 0 || track >= static_cast<int>(tracks_.size())) return;
    for (auto& queued : queues_[static_cast<size_t>(track)]) retire(std::move(queued));
    queues_[static_cast<size_t>(track)].clear();
    std::unique_ptr<PlayEntry>& current = tracks_[static_cast<size_t>(track)];
    if (current) {
        if (current->started_) send(current.get(), PlayEventType::End);
        retire(std::move(current));
    }
    flush();
}

void AnimationMixer::clearTracks() {
    for (int i = 0; i < static_cast<int>(tracks_.size()); ++i) clearTrack(i);
}

// May return an entry that is still waiting out its delay; null for an empty or unknown track.
PlayEntry* AnimationMixer::getCurrent(int track) const {
    if (track < 0 || track >= static_cast<int>(tracks_.size())) return nullptr;
    return tracks_[static_cast<size_t>(track)].get();
}

// The pair is ordered: a mix set for walk to run says nothing about run to walk, which falls back
// to the default.
void AnimationMixer::setMix(const std::string& from, const std::string& to, float seconds) {
    const AnimationClip* a = data_->findAnimation(from);
    const AnimationClip* b = data_->findAnimation(to);
    if (!a || !b) {
        logWarn(kTag, "mix %s -> %s: no such animation", from.c_str(), to.c_str());
        return;
    }
    mixes_[{a, b}] = seconds;
}

float AnimationMixer::getMix(const AnimationClip* from, const AnimationClip* to) const {
    const auto it = mixes_.find({from, to});
    return it == mixes_.end() ? defaultMix_ : it->second;
}

// Queues the event so that listeners run after the mixer has finished changing its tracks, and may
// call back into it.
void AnimationMixer::send(PlayEntry* entry, PlayEventType type, const EventKey* key) {
    pending_.push_back({entry, type, key});
}

void AnimationMixer::flush() {
    if (flushing_) return;  // a listener started something: the running flush sends it
    flushing_ = true;
    // Goes by index and reads the size anew each time, since a listener's calls may append events,
    // which this same loop then sends.
    for (size_t i = 0; i < pending_.size(); ++i) {
        // A copy, because an append during the calls below may move the vector's storage.
        const Pending p = pending_[i];
        if (p.entry->listener_) {
            const PlayListener listener = p.entry->listener_;  // the entry may replace its listener
            listener(p.entry, p.type, p.key);
        }
        if (listener_) {
            const PlayListener listener = listener_;
            listener(p.entry, p.type, p.key);
        }
    }
    pending_.clear();
    flushing_ = false;
}

// Queues the keys passed between two clip positions, in playing order. The start is left out and
// the end included, so a key on the boundary of two steps is sent once: from 0.5 to 1, a key at
// 0.5 was sent by the step before. includeFrom closes the start for a first step or a fresh loop
// pass.
void AnimationMixer::queueEvents(PlayEntry* entry, float from, float to, bool includeFrom) {
    const std::vector<EventKey>& keys = entry->animation_->events;
    if (to >= from) {
        for (const EventKey& key : keys) {
            if ((key.time > from || (includeFrom && key.time == from)) && key.time <= to) {
                send(entry, PlayEventType::Event, &key);
            }
        }
    } else {
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
            if ((it->time < from || (includeFrom && it->time == from)) && it->time >= to) {
                send(entry, PlayEventType::Event, &*it);
            }
        }
    }
}

// Advances one entry and queues what it passed on the way: Start, event keys and Complete.
void AnimationMixer::step(PlayEntry* e, float delta) {
    if (!e->started_) {  // added to an empty track with a delay
        // The delay runs in the mixer's time, before the entry's own scale. With 0.25 left and a
        // step of 0.5, the entry starts and plays the remaining 0.25.
        e->delay_ -= std::fabs(delta);
        if (e->delay_ > 0) return;
        const float over = -e->delay_;
        e->delay_ = 0;
        e->started_ = true;
        send(e, PlayEventType::Start);
        delta = delta < 0 ? -over : over;
    }
    const float d = delta * e->timeScale_;
    const float duration = e->animation_->duration;
    const bool first = !e->advanced_;
    float prev = e->trackTime_;
    // With a duration of 2, a first step of -0.1 lands on 1.9.
    if (d < 0 && first && prev == 0) prev = duration;  // backwards from the end
    float now = prev + d;
    if (!e->loop_ && d < 0 && now < 0) now = 0;  // a one-shot played backwards rests at its start
    e->trackTime_ = now;
    e->advanced_ = true;
    // Counts up in both directions, so queue delays work for entries played backwards as well.
    e->elapsed_ += std::fabs(d);

    // A clip without length completes on each step if looped and once if not. Returning here also
    // keeps the divisions below from dividing by zero.
    if (duration <= 0) {
        if (e->loop_ || first) send(e, PlayEventType::Complete);
        return;
    }
    if (!e->loop_) {
        if (d >= 0) {
            queueEvents(e, std::clamp(prev, 0.0f, duration), std::min(now, duration), first);
            // Sent on the step that crosses the end: with a duration of 2, going from 1.9 to 2.1
            // completes, and the next step starts at 2.1 and does not.
            if ((first || prev < duration) && now >= duration) send(e, PlayEventType::Complete);
        } else {
            queueEvents(e, std::min(prev, duration), std::max(now, 0.0f), first);
            if ((first || prev > 0) && now <= 0) send(e, PlayEventType::Complete);
        }
        return;
    }
    if (d >= 0) {
        // p and n number the loop passes. With a duration of 2, going from 1.8 to 2.3 changes pass
        // 0 to 1: keys after 1.8 up to 2 are sent, then Complete, then those from 0 to 0.3.
        const float p = std::floor(prev / duration), n = std::floor(now / duration);
        const float from = prev - p * duration, to = now - n * duration;
        if (n > p) {
            queueEvents(e, from, duration, first);
            send(e, PlayEventType::Complete);
            queueEvents(e, 0, to, true);
        } else {
            queueEvents(e, from, to, first);
        }
    } else {
        // Positions in (0, duration]: a loop played backwards wraps as it passes 0.
        const float p = std::ceil(prev / duration), n = std::ceil(now / duration);
        // With a duration of 2, going from 0.2 to -0.3 gives p = 1 and n = 0, so the keys from 0.2
        // down to 0 are sent, then Complete, then those from 2 down to 1.7.
        const float from = prev - (p - 1) * duration, to = now - (n - 1) * duration;
        if (n < p) {
            queueEvents(e, from, 0, first);
            send(e, PlayEventType::Complete);
            queueEvents(e, duration, to, true);
        } else {
            queueEvents(e, from, to, first);
        }
    }
}

// Walks the chain from newest to oldest, advancing each fade. Fade time ignores the entries' own
// time scales, while the fading poses move at theirs.
void AnimationMixer::advanceMix(PlayEntry* entry, float delta) {
    for (PlayEntry* e = entry; e && e->mixingFrom_; e = e->mixingFrom_.get()) {
        e->mixTime_ += std::fabs(delta);
        PlayEntry* from = e->mixingFrom_.get();
        from->trackTime_ += delta * from->timeScale_;  // fading out: poses move on, events are not sent
        // Dropped once a finished mix has been applied, so its end pose was shown.
        if (e->mixShownWhole_ && e->mixTime_ >= e->mixDuration_) {
            // The older links go with this one, so there is nothing left to walk.
            retire(std::move(e->mixingFrom_));
            break;
        }
    }
}

void AnimationMixer::stepQueue(int track, float delta) {
    PlayEntry* current = tracks_[static_cast<size_t>(track)].get();
    if (!current) return;
    advanceMix(current, delta);
    step(current, delta);
    auto& queue = queues_[static_cast<size_t>(track)];
    // One long step may start several queued entries in turn, each getting what its predecessor
    // left over.
    while (!queue.empty() && current->started_) {
        PlayEntry* next = queue.front().get();
        if (current->elapsed_ < next->delay_) break;
        // The part of this step that belongs to the next entry, in real seconds.
        const float scale = std::fabs(current->timeScale_);
        // elapsed_ is in scaled time, so the excess is divided back: at scale 2, an elapsed 1.5
        // against a delay of 1 leaves 0.25 seconds.
        const float over = scale > 0 ? (current->elapsed_ - next->delay_) / scale : 0.0f;
        // Cleared so that setCurrent starts the entry at once and does not wait out the delay
        // again.
        next->delay_ = 0;
        std::unique_ptr<PlayEntry> entry = std::move(queue.front());
        queue.pop_front();
        setCurrent(track, std::move(entry));
        current = next;
        // An entry queued long after its delay had passed would otherwise jump ahead: with 5
        // elapsed, a delay of 1 and a step of 0.1, it gets 0.1.
        const float rest = std::min(over, std::fabs(delta));
        advanceMix(current, delta < 0 ? -rest : rest);
        step(current, delta < 0 ? -rest : rest);
    }
}

void AnimationMixer::update(float dt) {
    // During a flush the events being sent may still point at retired entries, so a listener
    // calling update must not free them.
    if (!flushing_) retired_.clear();
    const float delta = dt * timeScale_;
    for (int i = 0; i < static_cast<int>(tracks_.size()); ++i) stepQueue(i, delta);
    flush();
}

// Track 0 is the base, and higher tracks are laid over it in index order.
void AnimationMixer::apply(Rig& rig) const {
    for (size_t i = 0; i < tracks_.size(); ++i) {
        const PlayEntry* entry = tracks_[i].get();
        if (entry && entry->started_) applyChain(entry, rig, i == 0, 1.0f);
    }
}

// Older entries first, then each newer one blended over them by its mix
// fraction. `weight` is how much of this entry a newer one still lets show.
void AnimationMixer::applyChain(const PlayEntry* e, Rig& rig, bool baseTrack, float weight) {
    // On a higher track with weight 1 and mix 0.25, the older entry is applied at 0.75 and this
    // one at 0.25. On the base track the older one is posed in full and this one blended over it:
    // rotations of 40 and 80 give 50. Without a mix duration the fraction stays 1.
    float mix = 1.0f;
    if (const PlayEntry* from = e->mixingFrom_.get()) {
        if (e->mixDuration_ > 0) mix = std::min(1.0f, e->mixTime_ / e->mixDuration_);
        applyChain(from, rig, baseTrack, baseTrack ? weight : weight * (1 - mix));
        if (baseTrack) returnToSetup(*from->animation_, *e->animation_, rig, mix);
        // Tells advanceMix that the finished fade has reached a rig, so the older entry can be
        // dropped on a later update.
        if (mix >= 1.0f) e->mixShownWhole_ = true;
    }
    applyAnimation(*e->animation_, rig, e->animationTime(), baseTrack ? mix : weight * mix);
}

}  // namespace eng::skel
