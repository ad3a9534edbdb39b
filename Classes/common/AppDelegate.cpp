/*
 * Brings the game up and carries it through pauses. Launch sizes the view, derives the two scale
 * globals, hands over the splash scene, then starts the session timer and preloads the common
 * sounds. Going to the background stamps the time, and coming back subtracts that stamp to choose
 * between resuming the session and merely continuing.
 */
#include "Classes/common/AppDelegate.h"

#include "Classes/common/AppTimer.h"
#include "Classes/common/Common.h"
#include "Classes/common/Splash.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "framework/platform/YRUtils.h"

float TO_SCALE_WIDTH = 1.0f;
float TO_SCALE_HEIGHT = 1.0f;

AppDelegate::AppDelegate() : appTimer_(AppTimer::create()) {}

AppDelegate::~AppDelegate() = default;

bool AppDelegate::applicationDidFinishLaunching(const RunScene& runScene) {
    eng::Director* director = eng::Director::getInstance();
    eng::View* view = director->getView();
    if (!view) return false;
    // The drawing context (RGBA8888, depth 24, stencil 8) was made by the
    // platform runner before this call; the stencil serves the loading mask.
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, eng::ResolutionPolicy::NoBorder);
    const eng::Size frame = view->getFrameSize();
    const eng::Size visible = view->getVisibleSize();
    // The visible size is read only after the design resolution is set, because it depends on it.
    // A 2048-wide frame showing 1024 units gives 0.5; an empty frame leaves both scales as they
    // were instead of dividing by zero.
    if (frame.width > 0 && frame.height > 0) {
        TO_SCALE_WIDTH = visible.width / frame.width;
        TO_SCALE_HEIGHT = visible.height / frame.height;
    }
    director->setAnimationInterval(1.0 / 60.0);
    eng::Scene* splash = Splash::createScene();
    if (runScene) {
        runScene(splash);
    } else {
        director->runWithScene(splash);
    }
    appTimer_->sessionStart();
    Common::loadCommonEffect();
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    eng::Director::getInstance()->pause();
    YRUtils::pauseSound3x();
    backgroundMilliseconds_ = YRUtils::millisecond();
}

void AppDelegate::applicationWillEnterForeground() {
    eng::Director::getInstance()->resume();
    YRUtils::resumeSound();
    const int64_t away = YRUtils::millisecond() - backgroundMilliseconds_;
    // Whole milliseconds, so this means 30000 or more: 29999 is a short break, 30000 resumes the
    // session.
    if (away > kSessionResumeMilliseconds - 1) {
        appTimer_->sessionResume();
        YRUtils::onAppResume(true);
    } else {
        eng::logDebug("YRUtils", "%s: %s %d", "applicationWillEnterForeground", "session resume less than:",
                      static_cast<int>(kSessionResumeMilliseconds));
        YRUtils::onAppResume(false);
    }
}
