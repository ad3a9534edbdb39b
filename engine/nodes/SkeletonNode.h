#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/render/GLTypes.h"
#include "engine/scene/Node.h"
#include "engine/skeleton/AnimationMixer.h"
#include "engine/skeleton/Rig.h"
#include "engine/skeleton/RigAsset.h"

namespace eng {

class GLProgram;
class Texture2D;

// Shows one live skeleton and plays its animations, advancing them every
// frame (scaled by its time scale). Skeleton space is the node's space, y up,
// the root at the node's origin.
//
// Slots draw back to front in the skeleton's draw order: quads for region
// attachments, one degenerate quad per triangle for meshes, so everything
// batches with sprites. Colours multiply: skeleton x slot x attachment x the
// node's displayed colour and opacity, premultiplied when the page is.
// Blend modes, for premultiplied pages:
//   normal    ONE,       ONE_MINUS_SRC_ALPHA
//   additive  ONE,       ONE
//   multiply  DST_COLOR, ONE_MINUS_SRC_ALPHA
//   screen    ONE,       ONE_MINUS_SRC_COLOR
// (straight-alpha pages use SRC_ALPHA as the source factor of normal and additive).
class SkeletonNode : public Node {
public:
    // Reads its own asset (atlas, then JSON at `scale`); null and a log line on failure.
    static SkeletonNode* createWithFile(const std::string& json, const std::string& atlas, float scale = 1.0f);
    // Shares `asset`, which stays alive while the node does.
    static SkeletonNode* createWithAsset(skel::RigAsset* asset);

    bool initWithAsset(skel::RigAsset* asset);

    // Page textures through the texture cache: retained per page, released
    // with the atlas. Installed as the default hook on first use of this class.
    static skel::AtlasTextureHook textureCacheHook();
    static void installTextureHook();
    // For hooks of one's own: stores a retained `texture` and its pixel size in `page`.
    static void attachPageTexture(skel::AtlasPage* page, Texture2D* texture);
    static void releasePageTexture(skel::AtlasPage* page);

    skel::RigAsset* getAsset() const { return asset_.get(); }
    skel::Rig& getSkeleton() { return *rig_; }
    const skel::Rig& getSkeleton() const { return *rig_; }
    skel::AnimationMixer& getState() { return *mixer_; }

    // ---- playing (see AnimationMixer for the event order) ----
    skel::PlayEntry* setAnimation(int track, const std::string& name, bool loop);
    skel::PlayEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0);
    skel::PlayEntry* getCurrent(int track = 0) const { return mixer_->getCurrent(track); }
    void clearTrack(int track = 0) { mixer_->clearTrack(track); }
    void clearTracks() { mixer_->clearTracks(); }
    void setMix(const std::string& from, const std::string& to, float seconds) { mixer_->setMix(from, to, seconds); }
    // Scales the time this node feeds its animations; negative plays backwards.
    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    // ---- listeners (the mixer's events, for every track) ----
    using EntryListener = std::function<void(skel::PlayEntry* entry)>;
    using EventListener = std::function<void(skel::PlayEntry* entry, const skel::EventKey& event)>;
    void setStartListener(EntryListener listener) { startListener_ = std::move(listener); }
    void setEndListener(EntryListener listener) { endListener_ = std::move(listener); }
    void setCompleteListener(EntryListener listener) { completeListener_ = std::move(listener); }
    void setEventListener(EventListener listener) { eventListener_ = std::move(listener); }
    // A listener for one entry only; it hears that entry's events before the node's.
    void setTrackListener(skel::PlayEntry* entry, skel::PlayListener listener);

    // ---- skeleton shortcuts ----
    skel::RigBone* findBone(const std::string& name) { return rig_->findBone(name); }
    skel::RigSlot* findSlot(const std::string& name) { return rig_->findSlot(name); }
    bool setSkin(const std::string& name) { return rig_->setSkin(name); }
    bool setAttachment(const std::string& slot, const std::string& name) { return rig_->setAttachment(slot, name); }
    void setToSetupPose() { rig_->setToSetupPose(); rig_->updateWorldTransform(); }
    void setBonesToSetupPose() { rig_->setBonesToSetupPose(); rig_->updateWorldTransform(); }
    void setSlotsToSetupPose() { rig_->setSlotsToSetupPose(); }
    // The box around what is drawn, in the node's space...
    Rect getSkeletonBounds() const { return rig_->bounds(); }
    // ...and in the parent's (position, scale and rotation applied, then boxed).
    Rect getSkeletonBoundsInParent() const { return getNodeToParentTransform().applyToRect(rig_->bounds()); }
    Rect getBoundingBox() const override { return rig_ ? getSkeletonBoundsInParent() : Node::getBoundingBox(); }

    // Advances the animations by dt x time scale, poses the skeleton and
    // recomputes its world transforms.
    void update(float dt) override;
    void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;

protected:
    SkeletonNode();
    ~SkeletonNode() override;
    friend struct Creator;
    using Node::init;

    // Every event of the mixer; sends it to the listeners above.
    virtual void onAnimationStateEvent(skel::PlayEntry* entry, skel::PlayEventType type, const skel::EventKey* key);

private:
    RefPtr<skel::RigAsset> asset_;
    std::unique_ptr<skel::Rig> rig_;
    std::unique_ptr<skel::AnimationMixer> mixer_;
    float timeScale_ = 1.0f;
    EntryListener startListener_;
    EntryListener endListener_;
    EntryListener completeListener_;
    EventListener eventListener_;
    std::vector<Quad> quads_;       // reused each draw
    std::vector<float> vertices_;  // reused each draw
};

}  // namespace eng
