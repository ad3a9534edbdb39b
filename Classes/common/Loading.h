#pragma once
#include "Classes/common/GameNumber.h"
#include "engine/base/Create.h"
#include "engine/nodes/Layer.h"

// The one way to change scene after the splash. While a change runs, further
// requests are dropped.
//
// For now the change is direct: the next scene is built on the next frame and
// replaces the running one; the loading screen's mask, car and dots come with
// the loading screen itself.
class Loading : public eng::Layer {
public:
    enum class Phase { Cover, Load, Reveal };

    // Null when a change is already under way.
    static Loading* gotoScene(GameNumber number, void* param);
    static Loading* gotoScene(GameNumber number, void* param, Phase phase);

    // Removes the layer from the new scene and lets the next request through.
    void onLoadSceneCompleted();
    void onEnterTransitionDidFinish() override;

    static bool s_isLoading;
    static constexpr int kZOrder = 10000;

private:
    Loading() = default;
    friend struct eng::Creator;
    bool init(GameNumber number, void* param, Phase phase);
    void buildNextScene();

    GameNumber number_ = GameNumber::Homepage;
    void* param_ = nullptr;
    Phase phase_ = Phase::Cover;
    bool sceneBuilt_ = false;
};
