/*
 * Extends the engine's skeleton node with creation from files, reverse play, position queries,
 * slot fades, nodes bound to bones, and cloning. The create functions all end in createOn, which
 * builds a node on a rig asset; they differ in what the node remembers about its data, and clone
 * picks its route by those fields. Each update advances the animation first, then places the bound
 * nodes from the new bone positions, then steps the fades. The binding and fade calls only fill
 * two lists, which update works through.
 */
#include "framework/animation/YRSkeletonAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/skeleton/RigReader.h"
#include "framework/animation/YRSkeletonDataCache.h"

namespace skel = eng::skel;

namespace {

constexpr const char* kTag = "YRUtils";
constexpr float kRadiansPerDegree = 0.017453292222222222f;

// Sum of rotations and product of scales of a node and all its ancestors.
struct ChainTransform {
    float rotation = 0;
    float scaleX = 1;
    float scaleY = 1;
};

// Starts with the node itself; a null node gives rotation 0 and scale 1. A node turned by 30 and
// scaled by 2, under a parent turned by 15 and scaled by 0.5, gives rotation 45 and scale 1.
ChainTransform chainOf(const eng::Node* node) {
    ChainTransform total;
    for (; node; node = node->getParent()) {
        total.rotation += node->getRotation();
        total.scaleX *= node->getScaleX();
        total.scaleY *= node->getScaleY();
    }
    return total;
}

}  // namespace

YRSkeletonAnimation::YRSkeletonAnimation() : YRBase(this) {
    // Opacity and colour set on the skeleton also reach the nodes attached under it.
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

YRSkeletonAnimation::~YRSkeletonAnimation() {
    // No slot may keep pointing at a picture that dies with us.
    for (const SlotAttachment& pair : slotAttachments_) {
        // The attachments are still alive in the destructor's body, since members are destroyed
        // after it. Only slots that still show one of them are emptied; a slot that has moved on
        // to another attachment keeps it.
        for (skel::RigSlot& slot : getSkeleton().slots())
            if (slot.attachment == pair.attachment.get()) slot.attachment = nullptr;
    }
}

// ---- creation ----

YRSkeletonAnimation* YRSkeletonAnimation::createOn(skel::RigAsset* asset) {
    // Accepting null here lets callers pass on the result of a failed load without a check of
    // their own.
    if (!asset) return nullptr;
    auto* node = new YRSkeletonAnimation();
    if (!node->initWithAsset(asset)) {
        delete node;
        return nullptr;
    }
    // The caller gets no reference of its own: the node must be retained or added to a parent to
    // outlive the autorelease pool.
    node->autorelease();
    return node;
}

YRSkeletonAnimation* YRSkeletonAnimation::createWithFile(const std::string& path, float scale) {
    // For example, "dog" reads dog.json and dog.atlas.
    return createWithFile(path + ".json", path + ".atlas", scale);
}

YRSkeletonAnimation* YRSkeletonAnimation::createWithFile(const std::string& json, const std::string& atlas,
                                                         float /*scale*/) {
    YRSkeletonAnimation* node = createWithData(YRSkeletonDataCache::getInstance()->addSkeletonData(json, atlas));
    if (!node) {
        eng::logWarn(kTag, "skeleton %s not created: its data could not be read", json.c_str());
        return nullptr;
    }
    // Recorded only once the node exists. A clone copies both paths.
    node->skeletonDataFile_ = json;
    node->atlasFile_ = atlas;
    return node;
}

YRSkeletonAnimation* YRSkeletonAnimation::createWithFile(const std::string& json,
                                                         std::unique_ptr<skel::ImageAtlas> atlas, float scale) {
    if (!atlas) return nullptr;
    std::string error;
    std::unique_ptr<skel::RigData> data = skel::readRigFile(json, atlas.get(), scale, &error);
    if (!data) {
        eng::logWarn(kTag, "skeleton %s not created: %s", json.c_str(), error.c_str());
        return nullptr;
    }
    // Data and atlas go into one asset so that they live and die together. If createOn fails
    // below, this reference is the last one and frees both on return.
    eng::RefPtr<skel::RigAsset> asset(skel::RigAsset::adopt(std::move(data), std::move(atlas)));
    asset->release();  // adopt's own reference; `asset` holds one now
    YRSkeletonAnimation* node = createOn(asset.get());
    // Marks data that did not come from the cache. No path is recorded here, so until one is set
    // clone shares this asset instead of reading the files again.
    if (node) node->ownsSkeletonData_ = true;
    return node;
}

YRSkeletonAnimation* YRSkeletonAnimation::createWithData(YRSkeletonData* data) {
    if (!data) return nullptr;
    YRSkeletonAnimation* node = createOn(data->getAsset());
    // clone looks at this field first and, when it is set, builds the copy on the same cache
    // entry.
    if (node) node->skeletonData_ = data;
    return node;
}

YRSkeletonAnimation* YRSkeletonAnimation::createWithData(skel::RigAsset* data) { return createOn(data); }

// ---- playing ----

skel::PlayEntry* YRSkeletonAnimation::playAnimation(const std::string& name, bool loop, int track) {
    // Reverse play leaves a negative time scale behind. Flipping the sign plays forwards again at
    // the same speed: -0.5 becomes 0.5.
    if (getTimeScale() < 0) setTimeScale(-getTimeScale());
    return setAnimation(track, name, loop);
}

skel::PlayEntry* YRSkeletonAnimation::addAnimation(const std::string& name, bool loop, int track, float delay) {
    return eng::SkeletonNode::addAnimation(track, name, loop, delay);
}

skel::PlayEntry* YRSkeletonAnimation::playAnimationReverse(const std::string& name, bool loop) {
    skel::PlayEntry* entry = playAnimation(name, loop, 0);
    if (!entry || !entry->animation()) return entry;
    // Reverse play starts the clip forwards, jumps close to its end and then lets time run
    // backwards. A 2 second clip jumps to 1.99; when looped it jumps to 19999.99, which leaves
    // about 10000 passes to play back.
    float duration = entry->animation()->duration;
    if (loop) duration *= 10000.0f;  // far enough from the start for any scene to play it backwards
    // The jump needs a scale of exactly 1, because playAnimation only fixes the sign: a scale left
    // at 2 would jump twice as far.
    setTimeScale(1.0f);
    // Calls the base update directly, so the jump does not also advance the slot fades by the
    // whole duration.
    eng::SkeletonNode::update(duration - 0.01f);
    setTimeScale(-1.0f);
    return entry;
}

void YRSkeletonAnimation::pauseAnimation(skel::PlayEntry* entry) {
    // Stops this entry alone and leaves the node's own time scale as it was. The old speed is not
    // saved, so resumeAnimation has to be given one.
    if (entry) entry->setTimeScale(0);
}

void YRSkeletonAnimation::resumeAnimation(skel::PlayEntry* entry, float timeScale) {
    if (entry) entry->setTimeScale(timeScale);
}

void YRSkeletonAnimation::seekAnimation(skel::PlayEntry* entry, float time) {
    if (entry) entry->setTrackTime(time);
}

void YRSkeletonAnimation::setAnimationMix(const std::string& from, const std::string& to, float duration, int) {
    setMix(from, to, duration);
}

void YRSkeletonAnimation::setAnimationMix(const std::string* names, int count, float duration, int) {
    if (!names) return;
    // Sets a mix for both directions of each pair: three different names give six mixes. Repeated
    // names are skipped, so no animation is mixed with itself.
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j)
            if (i != j && names[i] != names[j]) setMix(names[i], names[j], duration);
}

void YRSkeletonAnimation::onAnimationStateEvent(skel::PlayEntry* entry, skel::PlayEventType type,
                                                const skel::EventKey* key) {
    if (type == skel::PlayEventType::Start && entry) {
        const skel::PlayEntry* current = getCurrent(entry->trackIndex());
        // Stored before the base class handles the event, so code it calls already gets the new
        // name from getAnimationName.
        if (current && current->animation()) animationNames_[entry->trackIndex()] = current->animation()->name;
    }
    eng::SkeletonNode::onAnimationStateEvent(entry, type, key);
}

// ---- queries ----

bool YRSkeletonAnimation::isSkeletonAniCompleted(int track) const {
    const skel::PlayEntry* entry = getCurrent(track);
    // An empty track counts as completed, so code that waits for the end does not hang when
    // nothing is playing.
    if (!entry || !entry->animation()) return true;
    return entry->trackTime() >= entry->animation()->duration;
}

bool YRSkeletonAnimation::isAnimationLoop(int track) const {
    auto* self = const_cast<YRSkeletonAnimation*>(this);
    // The track is checked against the number of tracks before its entry is asked for; a track
    // outside the range is simply not looping.
    if (track < 0 || track >= self->getState().trackCount()) return false;
    const skel::PlayEntry* entry = getCurrent(track);
    return entry && entry->isLoop();
}

std::string YRSkeletonAnimation::getPlayingAnimationName(int track) const {
    const skel::PlayEntry* entry = getCurrent(track);
    return entry && entry->animation() ? entry->animation()->name : std::string();
}

std::string YRSkeletonAnimation::getAnimationName(int track) const {
    // Gives the name stored at the track's last start event, while getPlayingAnimationName asks
    // the entry that is current now. The two can differ once a track has run empty.
    auto found = animationNames_.find(track);
    return found == animationNames_.end() ? std::string() : found->second;
}

const skel::AnimationClip* YRSkeletonAnimation::getAnimation(const std::string& name) const {
    return getSkeleton().data().findAnimation(name);
}

const skel::EventSetup* YRSkeletonAnimation::getEvent(const std::string& name) const {
    return getSkeleton().data().findEvent(name);
}

float YRSkeletonAnimation::getAnimationEventTime(const std::string& animation, const std::string& event,
                                                 const char* text, int timelineIndex) const {
    const skel::AnimationClip* clip = getAnimation(animation);
    // A clip keeps all its event keys in its one event timeline.
    if (!clip || (timelineIndex != -1 && timelineIndex != 0)) return -1;
    const skel::RigData& data = getSkeleton().data();
    for (const skel::EventKey& key : clip->events) {
        // Keys refer to events by index, so an index outside the data is skipped before it is used
        // for the lookup.
        if (key.event < 0 || key.event >= int(data.events.size())) continue;
        if (data.events[key.event].name != event) continue;
        // A null text matches any key of the event, while an empty one matches only keys whose
        // string is empty. The first match in list order wins.
        if (text && key.stringValue != text) continue;
        return key.time;
    }
    return -1;
}

eng::Vec2 YRSkeletonAnimation::getBonePosition(const std::string& name) {
    skel::RigBone* bone = findBone(name);
    skel::RigBone* root = getSkeleton().rootBone();
    // An unknown bone gives (0, 0), which a caller cannot tell from a real position there.
    // getBoneWorldPosition then returns the node's own origin in the world.
    if (!bone || !root) return {};
    return {root->worldX + bone->worldX, root->worldY + bone->worldY};
}

eng::Vec2 YRSkeletonAnimation::getSlotPosition(const std::string& name) {
    skel::RigSlot* slot = findSlot(name);
    skel::RigBone* root = getSkeleton().rootBone();
    if (!slot || !slot->bone || !root) return {};
    return {root->worldX + slot->bone->worldX, root->worldY + slot->bone->worldY};
}

eng::Vec2 YRSkeletonAnimation::getSlotWorldPosition(const std::string& slot) {
    return convertToWorldSpace(getSlotPosition(slot));
}

eng::Vec2 YRSkeletonAnimation::getBoneWorldPosition(const std::string& bone) {
    return convertToWorldSpace(getBonePosition(bone));
}

namespace {

const skel::QuadAttachment* quadOf(const skel::RigSlot* slot) {
    // The kind is checked before the cast, which is valid for quads only. Null slots pass through,
    // so the result of findSlot can be handed in directly.
    if (!slot || !slot->attachment || slot->attachment->kind != skel::AttachmentKind::Quad) return nullptr;
    return static_cast<const skel::QuadAttachment*>(slot->attachment);
}

eng::Vec2 anchorOf(const skel::QuadAttachment& quad) {
    const float r = quad.rotation * kRadiansPerDegree;
    const float c = std::cos(r), s = std::sin(r);
    const float w = quad.width * quad.scaleX, h = quad.height * quad.scaleY;
    // Finds where the bone's origin falls on the picture, as a fraction of its size. The quad's x
    // and y place its centre, so the way back to the bone is turned into the picture's axes,
    // divided by the scaled size and counted from the middle. Unrotated, x 20 on a width of 100
    // gives -0.2 + 0.5 = 0.3. A zero size has no fraction and gives 0.5.
    return {w != 0 ? (-quad.x * c - quad.y * s) / w + 0.5f : 0.5f,
            h != 0 ? (-quad.y * c + quad.x * s) / h + 0.5f : 0.5f};
}

}  // namespace

eng::Vec2 YRSkeletonAnimation::getSlotAnchorPoint(const std::string& slot) {
    const skel::QuadAttachment* quad = quadOf(findSlot(slot));
    return quad ? anchorOf(*quad) : eng::Vec2();
}

bool YRSkeletonAnimation::getSlotInfo(const std::string& name, eng::Vec2* anchor, eng::Vec2* position,
                                      eng::Size* size, float* rotation) {
    skel::RigSlot* slot = findSlot(name);
    const skel::QuadAttachment* quad = quadOf(slot);
    skel::RigBone* root = getSkeleton().rootBone();
    // A non-null quad also proves that slot is not null, so slot->bone can be read. On false the
    // outputs are left untouched; on true, those passed as null are skipped.
    if (!quad || !slot->bone || !root) return false;
    if (anchor) *anchor = anchorOf(*quad);
    if (size) *size = eng::Size(quad->width, quad->height);
    if (position)
        *position = getPosition() + eng::Vec2(root->worldX + slot->bone->worldX, root->worldY + slot->bone->worldY);
    if (rotation) *rotation = slot->bone->rotation;
    return true;
}

uint8_t YRSkeletonAnimation::getSlotOpacity(const std::string& name) {
    skel::RigSlot* slot = findSlot(name);
    // The clamp keeps the cast within a byte, and the cast cuts off the fraction: alpha 0.5 gives
    // 127. An unknown slot reads as fully opaque.
    return slot ? uint8_t(std::clamp(slot->color.a, 0.0f, 1.0f) * 255.0f) : 255;
}

// ---- fades ----

void YRSkeletonAnimation::setSlotOpacity(const std::string& name, uint8_t opacity) {
    if (skel::RigSlot* slot = findSlot(name)) slot->color.a = opacity / 255.0f;
}

void YRSkeletonAnimation::slotFadeTo(const std::string& name, float duration, uint8_t opacity) {
    skel::RigSlot* slot = findSlot(name);
    // A duration of zero or less starts no fade, which also keeps the division below from dividing
    // by zero. For an instant change there is setSlotOpacity.
    if (!slot || duration <= 0) return;
    if (uint8_t(std::clamp(slot->color.a, 0.0f, 1.0f) * 255.0f) == opacity) return;
    // Keeps one fade per slot; two at once would pull the same alpha towards different targets.
    stopSlotFadeTo(name);
    SlotFade fade;
    fade.slot = slot;
    fade.target = opacity / 255.0f;
    // Signed change of alpha per second: from 1 to 0 in 2 seconds is -0.5, so a step of 0.1
    // seconds takes off 0.05.
    fade.speed = (fade.target - slot->color.a) / duration;
    slotFades_.push_back(fade);
}

void YRSkeletonAnimation::stopSlotFadeTo(const std::string& name) {
    skel::RigSlot* slot = findSlot(name);
    if (!slot) return;
    slotFades_.erase(std::remove_if(slotFades_.begin(), slotFades_.end(),
                                    [slot](const SlotFade& fade) { return fade.slot == slot; }),
                     slotFades_.end());
}

void YRSkeletonAnimation::updateSlotFades(float dt) {
    for (SlotFade& fade : slotFades_) {
        float& alpha = fade.slot->color.a;
        alpha += fade.speed * dt;
        // The sign of the speed tells from which side the target is reached. A step that
        // overshoots is set back to the target exactly.
        const bool arrived = fade.speed >= 0 ? alpha >= fade.target : alpha <= fade.target;
        if (arrived) {
            alpha = fade.target;
            fade.slot = nullptr;  // removed after the pass
        }
    }
    slotFades_.erase(std::remove_if(slotFades_.begin(), slotFades_.end(),
                                    [](const SlotFade& fade) { return fade.slot == nullptr; }),
                     slotFades_.end());
}

// ---- bone bindings ----

bool YRSkeletonAnimation::bindNodeToBone(eng::Node* node, const std::string& boneName, const eng::Vec2& offset,
                                         bool followRotation, float rotationOffset, bool followScale,
                                         float scaleFactor) {
    skel::RigBone* bone = findBone(boneName);
    if (!node || !bone) return false;
    // A node has one binding at most, so binding it again replaces the old bone and settings. A
    // failed call returns earlier and leaves the old binding in place.
    removeBindNode(node);
    BoundNode binding;
    binding.node = node;
    binding.bone = bone;
    binding.offset = offset;
    binding.followRotation = followRotation;
    binding.rotationOffset = rotationOffset;
    binding.followScale = followScale;
    binding.scaleFactor = scaleFactor;
    boundNodes_.push_back(std::move(binding));
    return true;
}

void YRSkeletonAnimation::removeBindNode(eng::Node* node) {
    // Bindings whose node has died are dropped in the same pass. The binding does not keep its
    // node alive, so it has to be tested for that.
    boundNodes_.erase(std::remove_if(boundNodes_.begin(), boundNodes_.end(),
                                     [node](const BoundNode& b) { return b.node.refersTo(node) || b.node.expired(); }),
                      boundNodes_.end());
}

void YRSkeletonAnimation::updateBoundNodes() {
    if (boundNodes_.empty()) return;
    skel::RigBone* root = getSkeleton().rootBone();
    if (!root) return;
    const ChainTransform mine = chainOf(this);  // once per frame
    bool expired = false;
    for (const BoundNode& binding : boundNodes_) {
        eng::Node* node = binding.node.get();
        if (!node) {
            expired = true;
            continue;
        }
        eng::Node* parent = node->getParent();
        // Without a parent there is no space to place the node in. The binding stays and takes
        // effect again once the node has a parent.
        if (!parent) continue;
        const eng::Vec2 local(root->worldX + binding.bone->worldX + binding.offset.x,
                              root->worldY + binding.bone->worldY + binding.offset.y);
        // Goes through world space because the bound node may sit anywhere in the scene and need
        // not be a child of this skeleton.
        node->setPosition(parent->convertToNodeSpace(convertToWorldSpace(local)));
        if (binding.followRotation || binding.followScale) {
            // The parent's chain is taken out again because the node inherits it when drawn. With
            // unturned bones and no offset, a skeleton chain of 30 and a parent chain of 10 set
            // 20, which shows as 30. For a direct child of this skeleton the two chains cancel
            // out.
            const ChainTransform theirs = chainOf(parent);
            if (binding.followRotation) {
                // Bones turn counter-clockwise, nodes clockwise.
                node->setRotation(-binding.bone->worldRotationX() - root->worldRotationX() + binding.rotationOffset +
                                  mine.rotation - theirs.rotation);
            }
            if (binding.followScale) {
                // Scales divide where rotations subtract: a skeleton chain of 2 and a parent chain
                // of 0.5 set 4, which shows as 2 with unscaled bones and a factor of 1.
                node->setScaleX(binding.bone->worldScaleX() * root->worldScaleX() * mine.scaleX / theirs.scaleX *
                                binding.scaleFactor);
                node->setScaleY(binding.bone->worldScaleY() * root->worldScaleY() * mine.scaleY / theirs.scaleY *
                                binding.scaleFactor);
            }
        }
    }
    // Erased after the loop, because erasing inside it would invalidate the iteration.
    if (expired) {
        boundNodes_.erase(std::remove_if(boundNodes_.begin(), boundNodes_.end(),
                                         [](const BoundNode& b) { return b.node.expired(); }),
                          boundNodes_.end());
    }
}

void YRSkeletonAnimation::update(float dt) {
    eng::RefPtr<eng::Node> hold(this);  // a listener may remove this node
    eng::SkeletonNode::update(dt);
    // Must follow the base update, which moves the bones; run before it, bound nodes would trail
    // the skeleton by a frame.
    updateBoundNodes();
    if (dt > 0) updateSlotFades(dt);
}

// ---- geometry and touch ----

eng::Rect YRSkeletonAnimation::getContentRectInNode() { return getSkeletonBounds(); }

eng::Rect YRSkeletonAnimation::getContentRectInWorld() {
    // The bounding box is already in the parent's space, so the parent's transform is the one to
    // apply. A node without a parent returns the box as it is.
    const eng::Rect box = getBoundingBox();
    return getParent() ? getParent()->getNodeToWorldTransform().applyToRect(box) : box;
}

void YRSkeletonAnimation::setTouchAbleSize(const eng::Size& size) {
    const eng::Vec2 anchor = getAnchorPoint();
    // Shifts the rectangle so that the anchor point falls on the origin: 200 by 100 with an anchor
    // of (0.5, 0.5) starts at (-100, -50).
    setCustomizeTouchRect(eng::Rect(-size.width * anchor.x, -size.height * anchor.y, size.width, size.height), true);
}

// ---- cloning ----

void YRSkeletonAnimation::copyLooksTo(YRSkeletonAnimation* copy, bool copyTouch, bool clonePlainChildren) {
    copyProperties(this, copy, copyTouch);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    cloneSubNodes(this, copy, copyTouch, clonePlainChildren);
}

YRBase* YRSkeletonAnimation::clone(bool copyTouch, bool clonePlainChildren) {
    YRSkeletonAnimation* copy = nullptr;
    // Tries the cheapest source first: the cache entry this node already holds. Data of its own is
    // read again by path through the cache, so that copy does not depend on this node's asset.
    if (skeletonData_) {
        copy = createWithData(skeletonData_.get());
    } else if (ownsSkeletonData_ && !skeletonDataFile_.empty()) {
        copy = createWithFile(skeletonDataFile_, atlasFile_);
    }
    // Without a usable path the copy shares our parsed data (held by its node).
    if (!copy) copy = createWithData(getAsset());
    if (!copy) return nullptr;
    // Copied whichever route was taken, since creation from data leaves both paths empty.
    copy->skeletonDataFile_ = skeletonDataFile_;
    copy->atlasFile_ = atlasFile_;
    copyLooksTo(copy, copyTouch, clonePlainChildren);
    return copy;
}

YRSkeletonAnimation* YRSkeletonAnimation::cloneWithSkeletonData(bool withProperties, bool copyTouch) {
    // Shares the asset in every case and reads no files, unlike clone. Child nodes are not copied,
    // even with withProperties set.
    YRSkeletonAnimation* copy = createWithData(getAsset());
    if (!copy) return nullptr;
    copy->skeletonData_ = skeletonData_;  // keeps the cache entry in use while the copy lives
    copy->skeletonDataFile_ = skeletonDataFile_;
    copy->atlasFile_ = atlasFile_;
    if (withProperties) {
        copyProperties(this, copy, copyTouch);
        copy->setOpacity(getOpacity());
        copy->setColor(getColor());
    }
    return copy;
}

// ---- lifecycle ----

void YRSkeletonAnimation::onEnter() {
    doOnEnter();  // touch listeners before the engine's own enter
    eng::SkeletonNode::onEnter();
}

void YRSkeletonAnimation::onExit() {
    doOnExit();
    eng::SkeletonNode::onExit();
}
