/*
 * Shows the splash layer for a minimum time while the home page is built behind it. Entering
 * starts the build, which then shows the page at once or schedules the rest of the wait.
 */
#include "Classes/common/Splash.h"

#include "Classes/common/PLoader.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "framework/platform/YRUtils.h"

eng::Scene* Splash::createScene() {
    eng::Scene* scene = eng::Scene::create();
    if (Splash* layer = Splash::create()) scene->addChild(layer);
    return scene;
}

Splash* Splash::create() { return eng::createWith<Splash>(); }

bool Splash::init() {
    if (!eng::Layer::init()) return false;
    startMilliseconds_ = YRUtils::millisecond();
    return true;
}

void Splash::onEnterTransitionDidFinish() {
    eng::Layer::onEnterTransitionDidFinish();
    // Puts the build off to a later scheduler pass, so it does not run inside the transition
    // callback.
    scheduleOnce([this](float) { buildHomepage(); }, 0.0f, "splashBuildHomepage");
}

void Splash::buildHomepage() {
    PLoader* loader = PLoader::getLoader(GameNumber::Homepage);
    if (!loader || !loader->getCreateSceneSelector()) {
        eng::logError("YRUtils", "%s: %s", "Splash", "no home page registered");
        return;
    }
    homepage_ = loader->getCreateSceneSelector()(nullptr);
    // Building time counts towards the minimum: with a minimum of 2000 and 500 elapsed, 1500 ms
    // remain.
    const int64_t remaining = kMinimumShowMilliseconds - (YRUtils::millisecond() - startMilliseconds_);
    if (remaining > 0) {
        scheduleOnce([this](float) { showHomepage(); }, static_cast<float>(remaining) / 1000.0f,
                     "splashShowHomepage");
    } else {
        showHomepage();
    }
}

void Splash::showHomepage() {
    if (!homepage_) return;
    eng::Director::getInstance()->replaceScene(homepage_.get());
    YRUtils::notifyStartupFinished();
    // Once released, a repeated call returns at the check above.
    homepage_.reset();
}
