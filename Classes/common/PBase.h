#pragma once
#include <string>

#include "Classes/common/GameNumber.h"
#include "engine/math/Rect.h"
#include "engine/math/Size.h"
#include "engine/math/Vec2.h"
#include "engine/scene/Scene.h"
#include "framework/nodes/YRLayer.h"

class QVPopupMenu;
class QVSnapshotLayer;
class YRLayerJson1x;
class YRSkeletonAnimation;
class YRSprite;

// The layer every scene derives from: window measures, the scene layout, the
// in-game menu, the photo layer, a touch-blocking cover, the fixed start and
// end of a visit (music, story intro, finish flow) and the small effects and
// hints the games share. A derived scene supplies its number and its content:
//
//   class P001_Baggage : public PBase {
//   public:
//       static eng::Scene* createScene(void* param) { return createSceneWith<P001_Baggage>(param); }
//       bool init() override;            // PBase::init(), initSceneJson(...), own set-up
//       GameNumber getGameNumber() override { return GameNumber::Baggage; }
//       void onMangaIntroFinish() override;  // PBase's first, then start play
//   private:
//       P001_Baggage() = default;
//       friend class PBase;
//   };
class PBase : public YRLayer {
public:
    static constexpr int kTagMainLayer = 4004;

    // Menu and photo button tags.
    static constexpr int kTagMenu = 3101;
    static constexpr int kTagMusic = 3102;
    static constexpr int kTagBack = 3103;
    static constexpr int kTagClose = 3104;
    static constexpr int kTagHome = 3105;
    static constexpr int kTagCamera = 109;
    static constexpr int kTagInfo = 111;
    static constexpr int kTagEmail = 102;
    static constexpr int kTagShare = 104;
    static constexpr int kTagAlbum = 110;
    // The photo's close button, named so a tester (or the bot) can find it.
    static constexpr const char* kSnapshotCloseName = "snapshotClose";

    // Action tags: an effect stops its own earlier run on the same node first.
    static constexpr int kTagScaleBounce = 40001;
    static constexpr int kTagBubble = 40002;
    static constexpr int kTagBounce = 40003;
    static constexpr int kTagSwing = 40004;
    static constexpr int kTagTip = 40040;
    static constexpr int kTagEnvironmentalSound = 8888;

    static constexpr int kZOrderLayout = 0;
    static constexpr int kZOrderCover = 950;
    static constexpr int kZOrderMangaIntro = 990;
    static constexpr int kZOrderHolder = 1000;
    static constexpr int kZOrderParticle = 2000;
    static constexpr int kZOrderSnapshot = 9000;
    static constexpr int kZOrderCameraFlash = 10010;

    static constexpr float kFinishToMapSeconds = 2.0f;
    static constexpr int64_t kCameraClickMilliseconds = 2000;

    // The standard factory: construct, keep `param`, autorelease, init, tag
    // 4004, wrap in a scene. Null when init fails.
    template <class Layer>
    static eng::Scene* createSceneWith(void* param) {
        Layer* layer = new Layer();
        layer->sceneParam = param;
        layer->autorelease();
        if (!layer->init()) return nullptr;  // the pool frees it
        layer->setTag(kTagMainLayer);
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(layer);
        return scene;
    }

    bool init() override;

    // ---- added virtual operations, in this order ----
    virtual void initSceneJson(const char* file);
    virtual void initPopupMenu();
    virtual void initSnapshot();
    virtual void showInfoDialog();
    virtual void onPopupMenuClick(eng::Node* button, YRTouchEvent* event);
    virtual void showSnapshot(const char* backgroundFile);
    virtual void onSnapshotClick(eng::Node* button, YRTouchEvent* event);
    virtual void playGameBgMusic();
    virtual void playParticle(const char* file, eng::Node* parent, eng::Vec2 worldPos, int zOrder);
    virtual void playNodeScaleBounceEffect(eng::Node* node, float factor, float step);
    virtual void playNodeBubbleEffect(eng::Node* node, float factor, float step);
    virtual void playNodeBounceEffect(eng::Node* node, float height, float step);
    virtual void playNodeSwingEffect(eng::Node* node, float angle, float step);
    virtual void playCharacterAnimWithRandomDelay(YRSkeletonAnimation* anim, const char* name);
    virtual void playEnvironmentalSound();
    virtual void stopEnvironmentalSound();
    virtual void stopGameVoice();
    virtual GameNumber getGameNumber() = 0;
    virtual void onSnapshotBefore();
    virtual void onSnapshotAfter();
    virtual void onSnapshotClosed(bool closed);
    virtual void playCameraEffect();
    virtual void showMangaIntro();
    virtual void onMangaIntroFinish();
    virtual void onGameFinished();
    virtual void showToolTip(eng::Node* node, float angle, float duration);
    virtual void showFingerTip(eng::Node* node, eng::Vec2 fromWorld, eng::Vec2 toWorld, float speed);
    virtual void showArrowTip(eng::Node* node, eng::Vec2 fromWorld, eng::Vec2 toWorld, float speed);

    std::string getGameName();
    // seconds > 0: cover for that long; 0: until takeOffCoverLayer().
    void putOnCoverLayer(float seconds);
    void takeOffCoverLayer();
    bool isCoverLayerOn() const;
    // Disables the tool, stars it in its lower-right corner.
    void addStarOnFinishedTool(eng::Node* tool);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // The e-mail text of the photo's e-mail button: "|subject|body|path".
    static std::string makeSnapshotEmailText(const std::string& screenshotPath);

protected:
    PBase();
    ~PBase() override;

    void onInfoDialogClick(eng::Node* node, YRTouchEvent* event);
    void releaseUnusedResources();

    void* sceneParam = nullptr;
    eng::Size winSize;
    eng::Size visibleSize;
    eng::Rect visibleRect;
    eng::Vec2 visibleOrigin;
    YRLayer* topHolder = nullptr;     // children of this layer
    YRLayer* bottomHolder = nullptr;
    YRLayerJson1x* sceneJson = nullptr;
    QVPopupMenu* popupMenu = nullptr;
    QVSnapshotLayer* snapshotLayer = nullptr;
    YRLayer* coverLayer = nullptr;
    YRSprite* cameraFlash = nullptr;

private:
    eng::WeakRef<eng::Node> infoDialog_;  // the modal dialog while it is open
};
