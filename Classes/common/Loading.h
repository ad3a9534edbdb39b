#pragma once
#include <cstdint>
#include <string>

#include "Classes/common/GameNumber.h"
#include "engine/base/Create.h"
#include "engine/base/RefPtr.h"
#include "engine/events/EventListener.h"
#include "framework/nodes/YRLayer.h"

namespace eng {
class ClippingNode;
class Scene;
class Sprite;
}  // namespace eng
class YRLayerJson1x;

// The one way to change scene after the splash, in three layers:
//   Cover  - on the old scene: the loading picture closes in around a
//            shrinking hole, then the music stops;
//   Load   - alone in a bare scene: the car and the dots for at least 1 s
//            while the caches are freed and the next scene is built;
//   Reveal - on the new scene: the hole grows back open, then the layer
//            goes and the next request is let through.
// Every layer swallows every touch while it exists.
class Loading : public YRLayer {
public:
    enum class Phase { Cover = 0, Load = 1, Reveal = 2 };

    static constexpr int kZOrder = 10000;
    static constexpr int kTouchPriority = -1000000;
    static constexpr float kMaskSeconds = 1.0f;
    static constexpr float kClosedScale = 0.001f;
    static constexpr float kReleaseAfterSeconds = 0.25f;
    static constexpr int64_t kMinimumLoadMilliseconds = 1000;
    static constexpr float kDotStepSeconds = 0.1f;
    static constexpr float kStencilAlphaThreshold = 0.75f;
    static constexpr const char* kLayoutFile = "game/json/loading.json";
    static constexpr const char* kStencilFile = "game/loading/yuandian.png";
    static constexpr const char* kReleaseLogLine = "------------- LOADING: release unused resources. ------------- ";

    // Null when a change is already under way (or the layer cannot be made).
    static Loading* gotoScene(GameNumber number, void* param);
    static Loading* gotoScene(GameNumber number, void* param, Phase phase);

    static eng::Scene* createNextScene(GameNumber number, void* param);
    void showNextScene(eng::Scene* scene);
    // Removes the layer and lets the next request through.
    void onLoadSceneCompleted();

    Phase getPhase() const { return phase_; }
    GameNumber getNextGameNumber() const { return number_; }
    int64_t getLoadStartTime() const { return loadStartTime_; }
    int getPendingPreloads() const { return pendingPreloads_; }
    YRLayerJson1x* getLayout() const { return layout_; }
    eng::ClippingNode* getMask() const { return mask_; }
    eng::Sprite* getStencil() const { return stencil_; }

    void onEnterTransitionDidFinish() override;
    void onExit() override;
    // Taken whatever the state of the finger elsewhere.
    bool touchBegan(eng::Touch* touch, eng::Event* event) override;
    void touchMoved(eng::Touch*, eng::Event*) override {}
    void touchEnded(eng::Touch*, eng::Event*) override {}
    void touchCancelled(eng::Touch*, eng::Event*) override {}

    static bool s_isLoading;

protected:
    Loading() = default;
    friend struct eng::Creator;
    using YRLayer::init;
    virtual bool init(GameNumber number, void* param, Phase phase);

private:
    void buildMask();
    YRLayerJson1x* buildLayout();
    void startCover();
    void startLoad();
    void startReveal();
    void startDots();
    void releaseResources();
    void loadNextSceneResources();
    void loadNextSceneSounds();
    void createAndShowNextScene();
    void removePreloadListeners();

    GameNumber number_ = GameNumber::Homepage;
    void* param_ = nullptr;
    Phase phase_ = Phase::Cover;
    int64_t loadStartTime_ = 0;
    int pendingPreloads_ = 0;
    eng::RefPtr<eng::CustomEventListener> startListener_;  // registered while set
    eng::RefPtr<eng::CustomEventListener> completeListener_;
    YRLayerJson1x* layout_ = nullptr;     // a child, or the mask's child
    eng::ClippingNode* mask_ = nullptr;   // a child; none while loading
    eng::Sprite* stencil_ = nullptr;      // held by the mask
    float stencilOpenScale_ = 1.0f;
    eng::RefPtr<eng::Scene> nextScene_;  // built, waiting for its second
    bool nextSceneRequested_ = false;    // one build per loading
    bool handedOn_ = false;  // the next layer (or the end) has taken over
};
