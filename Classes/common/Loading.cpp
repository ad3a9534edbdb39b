#include "Classes/common/Loading.h"

#include "Classes/common/Common.h"
#include "Classes/common/PLoader.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

bool Loading::s_isLoading = false;

Loading* Loading::gotoScene(GameNumber number, void* param) {
    return gotoScene(number, param, Phase::Cover);
}

Loading* Loading::gotoScene(GameNumber number, void* param, Phase phase) {
    if (phase == Phase::Cover && s_isLoading) return nullptr;
    Loading* loading = eng::createWith<Loading>(number, param, phase);
    if (!loading) return nullptr;
    s_isLoading = true;

    eng::Director* director = eng::Director::getInstance();
    eng::Scene* running = director->getRunningScene();
    if (running) {
        running->addChild(loading, kZOrder);
    } else {
        eng::Scene* holder = eng::Scene::create();
        holder->addChild(loading, kZOrder);
        director->runWithScene(holder);
    }
    loading->scheduleOnce([loading](float) { loading->buildNextScene(); }, 0.0f,
                          "loadingBuildScene");
    return loading;
}

bool Loading::init(GameNumber number, void* param, Phase phase) {
    if (!eng::Layer::init()) return false;
    number_ = number;
    param_ = param;
    phase_ = phase;
    return true;
}

void Loading::buildNextScene() {
    PLoader* loader = PLoader::getLoader(number_);
    eng::Scene* next = loader && loader->getCreateSceneSelector()
                           ? loader->getCreateSceneSelector()(param_)
                           : nullptr;
    if (!next) {
        eng::logError("YRUtils", "%s: %s %s", "Loading", "cannot build scene",
                      Common::getGameName(number_).c_str());
        onLoadSceneCompleted();
        return;
    }
    // Move into the new scene: the flag clears once that scene is on screen.
    eng::RefPtr<Loading> keep(this);
    removeFromParentAndCleanup(false);
    next->addChild(this, kZOrder);
    sceneBuilt_ = true;
    eng::Director::getInstance()->replaceScene(next);
}

void Loading::onEnterTransitionDidFinish() {
    eng::Layer::onEnterTransitionDidFinish();
    // Not from inside the scene's enter pass: leave on the next tick.
    if (sceneBuilt_) scheduleOnce([this](float) { onLoadSceneCompleted(); }, 0.0f, "loadingDone");
}

void Loading::onLoadSceneCompleted() {
    s_isLoading = false;
    removeFromParentAndCleanup(true);
}
