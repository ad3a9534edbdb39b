#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Create.h"
#include "engine/base/RefPtr.h"
#include "engine/base/WeakRef.h"
#include "engine/nodes/SkeletonNode.h"
#include "framework/animation/YRSkeletonData.h"
#include "framework/nodes/YRBase.h"

namespace eng {
class Image;
class Texture2D;
}  // namespace eng

// The framework's skeleton node: the engine's skeleton animation with the
// touch behaviour of every framework node, plus what scenes ask of their
// characters and props: play, queue and reverse by name, remember what each
// track last started, retexture slots, fade slots, pin nodes to bones, and
// slot and bone geometry. Track 0 is the default everywhere.
class YRSkeletonAnimation : public eng::SkeletonNode, public YRBase {
public:
    // ---- creation (autoreleased; null when the skeleton cannot be read) ----
    // `path` + ".json" and `path` + ".atlas", through the data cache.
    static YRSkeletonAnimation* createWithFile(const std::string& path, float scale = 1.0f);
    // Through the data cache; `scale` is not used (the cache reads at 1).
    static YRSkeletonAnimation* createWithFile(const std::string& json, const std::string& atlas,
                                               float scale = 1.0f);
    // Reads its own data with `atlas` at `scale`; the node owns both.
    static YRSkeletonAnimation* createWithFile(const std::string& json, std::unique_ptr<eng::skel::ImageAtlas> atlas,
                                               float scale = 1.0f);
    // Shares `data`, holding a reference while the node lives.
    static YRSkeletonAnimation* createWithData(YRSkeletonData* data);
    // Shares parsed data (the engine node keeps the asset alive).
    static YRSkeletonAnimation* createWithData(eng::skel::RigAsset* data);

    int getYRInstanceType() const override { return kTypeSkeleton; }

    // ---- playing ----
    using eng::SkeletonNode::addAnimation;
    // Replaces what plays on `track`; null when there is no such animation.
    eng::skel::PlayEntry* playAnimation(const std::string& name, bool loop, int track = 0);
    eng::skel::PlayEntry* addAnimation(const std::string& name, bool loop, int track, float delay);
    // Plays `name` backwards from its end (loops from far past their end).
    eng::skel::PlayEntry* playAnimationReverse(const std::string& name, bool loop);
    void stopAnimation(int track = 0) { clearTrack(track); }
    void stopAllAnimation() { clearTracks(); }
    void pauseAllAnimation() { setTimeScale(0); }
    void resumeAllAnimation(float timeScale = 1.0f) { setTimeScale(timeScale); }
    void pauseAnimation(eng::skel::PlayEntry* entry);
    void resumeAnimation(eng::skel::PlayEntry* entry, float timeScale = 1.0f);
    void seekAnimation(eng::skel::PlayEntry* entry, float time);
    void setAnimationMix(const std::string& from, const std::string& to, float duration, int unused = 0);
    // The mix for every ordered pair of different names among `names`.
    void setAnimationMix(const std::string* names, int count, float duration, int unused = 0);

    // ---- queries ----
    bool isSkeletonAniCompleted(int track = 0) const;
    bool isAnimationLoop(int track = 0) const;
    std::string getPlayingAnimationName(int track = 0) const;
    // The last animation started on `track`, even after it ended.
    std::string getAnimationName(int track = 0) const;
    const eng::skel::AnimationClip* getAnimation(const std::string& name) const;
    const eng::skel::EventSetup* getEvent(const std::string& name) const;
    // Seconds of the first key of `event` (with string value `text` when
    // given) in `animation`; timeline -1 searches them all. -1 when none.
    float getAnimationEventTime(const std::string& animation, const std::string& event, const char* text = nullptr,
                                int timelineIndex = -1) const;
    // Node space (root bone + the bone); world space variants.
    eng::Vec2 getSlotPosition(const std::string& slot);
    eng::Vec2 getBonePosition(const std::string& bone);
    eng::Vec2 getSlotWorldPosition(const std::string& slot);
    eng::Vec2 getBoneWorldPosition(const std::string& bone);
    // The point of the slot's picture (0..1 each way) that sits on its bone; (0, 0) without one.
    eng::Vec2 getSlotAnchorPoint(const std::string& slot);
    // False when the slot does not show a picture; outputs may be null.
    bool getSlotInfo(const std::string& slot, eng::Vec2* anchor, eng::Vec2* position, eng::Size* size,
                     float* rotation);
    uint8_t getSlotOpacity(const std::string& slot);  // 255 for an unknown slot
    const std::string& getSkeletonDataFile() const { return skeletonDataFile_; }
    const std::string& getAtlasFile() const { return atlasFile_; }
    void setSkeletonDataFile(const std::string& path) { skeletonDataFile_ = path; }
    void setAtlasFile(const std::string& path) { atlasFile_ = path; }
    bool isOwnsSkeletonData() const { return ownsSkeletonData_; }
    YRSkeletonData* getYRSkeletonData() const { return skeletonData_.get(); }

    // ---- slots and bones ----
    // Shows a whole image (a named slot texture first, else the file) in the
    // slot, placed and sized like the slot's setup picture.
    void setSlotTexture(const std::string& slot, const std::string& imagePath, const std::string& format = "RGBA8888",
                        bool flipped = false);
    void setSlotTexture(const std::string& slot, eng::Texture2D* texture, bool flipped = false);
    // Drops a picture set above; the slot then shows nothing.
    void clearSlotTexture(const std::string& slot);
    // Overwrites the pixels of an attachment's atlas region with `image`
    // (transparent without one). Null name: the slot's current picture.
    bool setSlotAttachmentTexture(const std::string& slot, const char* attachment, eng::Image* image);
    bool setSlotAttachmentTexture(const std::string& slot, const char* attachment, const std::string& imagePath);
    void setSlotOpacity(const std::string& slot, uint8_t opacity);
    void slotFadeTo(const std::string& slot, float duration, uint8_t opacity);
    void slotFadeIn(const std::string& slot, float duration) { slotFadeTo(slot, duration, 255); }
    void slotFadeOut(const std::string& slot, float duration) { slotFadeTo(slot, duration, 0); }
    void stopSlotFadeTo(const std::string& slot);
    void clearSlotFadeTo() { slotFades_.clear(); }
    // Moves `node` (in its own parent) with the bone every frame. The node is
    // held weakly: one destroyed elsewhere is simply dropped. False for an unknown bone.
    bool bindNodeToBone(eng::Node* node, const std::string& bone, const eng::Vec2& offset = {},
                        bool followRotation = false, float rotationOffset = 0, bool followScale = false,
                        float scaleFactor = 1.0f);
    void removeBindNode(eng::Node* node);
    // Touches hit a width x height box placed by the anchor point around the origin.
    void setTouchAbleSize(const eng::Size& size);

    // ---- what every framework node supplies (no textures to load here) ----
    void loadSpriteTexture(bool) override {}
    void unloadSpriteTexture() override {}
    eng::Size getContentScaleSize() override { return getBoundingBox().size; }
    eng::Rect getContentRectInWorld() override;
    eng::Rect getContentRectInNode() override;
    YRBase* clone(bool copyTouch, bool clonePlainChildren) override;
    // Always on the same parsed data; properties, opacity and colour only when asked.
    YRSkeletonAnimation* cloneWithSkeletonData(bool withProperties, bool copyTouch = true);
    void loadSpriteTextureAddSuffix(const char*, const char*, bool) override {}
    void loadSpriteTextureRemoveSuffix(const char*, bool) override {}

    // ---- named slot textures: a process-wide name -> texture map (each held) ----
    static void _addSlotAttachmentTexture(const std::string& name, eng::Texture2D* texture);  // keeps an older one
    static eng::Texture2D* _getSlotAttachmentTexture(const std::string& name);
    static void _removeSlotAttachmentTexture(const std::string& name);
    static void _clearSlotAttachmentTexture();
    // Page textures: a named slot texture of the page's path, else the texture cache.
    static eng::skel::AtlasTextureHook atlasTextureHook();

    // The atlas text for one region "yrattachment" covering a w x h picture.
    static std::string slotAtlasText(const std::string& imagePath, const std::string& format, float width,
                                     float height, bool flipped);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

protected:
    YRSkeletonAnimation();
    ~YRSkeletonAnimation() override;
    friend struct eng::Creator;

    void onAnimationStateEvent(eng::skel::PlayEntry* entry, eng::skel::PlayEventType type,
                               const eng::skel::EventKey* key) override;

private:
    struct SlotAttachment {
        eng::skel::RigSlot* slot = nullptr;
        std::unique_ptr<eng::skel::ImageAtlas> atlas;
        std::unique_ptr<eng::skel::QuadAttachment> attachment;
    };
    struct BoundNode {
        eng::WeakRef<eng::Node> node;
        eng::skel::RigBone* bone = nullptr;
        eng::Vec2 offset;
        bool followRotation = false;
        float rotationOffset = 0;
        bool followScale = false;
        float scaleFactor = 1.0f;
    };
    struct SlotFade {
        eng::skel::RigSlot* slot = nullptr;
        float speed = 0;   // alpha per second
        float target = 0;  // 0..1
    };

    static YRSkeletonAnimation* createOn(eng::skel::RigAsset* asset);
    void copyLooksTo(YRSkeletonAnimation* copy, bool copyTouch, bool clonePlainChildren);
    // Disposes what setSlotTexture made for `slot`; clears the slot if it showed it.
    void dropSlotAttachments(eng::skel::RigSlot* slot);
    void updateBoundNodes();
    void updateSlotFades(float dt);

    bool ownsSkeletonData_ = false;
    eng::RefPtr<YRSkeletonData> skeletonData_;
    std::vector<SlotAttachment> slotAttachments_;
    std::vector<BoundNode> boundNodes_;
    std::vector<SlotFade> slotFades_;
    std::map<int, std::string> animationNames_;
    std::string skeletonDataFile_;
    std::string atlasFile_;
};
