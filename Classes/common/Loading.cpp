/*
 * Moves from one scene to the next by chaining three layers of one class, each made by
 * gotoScene(). Cover closes its mask and asks for Load. Load frees caches, has the target's
 * PLoader preload and build the scene, and passes it to showNextScene(), which puts a Reveal layer
 * on it and swaps it in. The static s_isLoading stays set along the chain and refuses further
 * Cover requests, while each layer's handedOn_ tells onExit() whether that flag is still its own
 * to clear.
 */
#include "Classes/common/Loading.h"

#include <string>

#include "Classes/common/Common.h"
#include "Classes/common/PLoader.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/animation/YRSkeletonDataCache.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"

// Set by a Cover request and held until Reveal has finished. A failure path has to clear it as
// well, since a value left true blocks later Cover requests.
bool Loading::s_isLoading = false;

namespace {

constexpr const char* kStartNotification = "AsyncPreloadStartNotification";
constexpr const char* kCompleteNotification = "AsyncPreloadCompleteNotification";
constexpr const char* kCarSound = "Loading:car_run";
constexpr int kMaskActionTag = 8801;

eng::Size windowSize() { return eng::Director::getInstance()->getWinSize(); }

void logSceneProblem(const char* what, GameNumber number) {
    const std::string text = std::string(what) + " " + std::to_string(static_cast<int>(number)) + " (" +
                             Common::getGameName(number) + ")";
    eng::logError("YRUtils", "%s: %s", "Loading", text.c_str());
}

}  // namespace

Loading* Loading::gotoScene(GameNumber number, void* param) { return gotoScene(number, param, Phase::Cover); }

Loading* Loading::gotoScene(GameNumber number, void* param, Phase phase) {
    // Only Cover is refused. Load and Reveal are later steps of the change that set the flag, so
    // checking them would make the chain block itself.
    if (phase == Phase::Cover && s_isLoading) return nullptr;
    s_isLoading = true;
    Loading* loading = eng::createWith<Loading>(number, param, phase);
    if (!loading) {
        // Left set, the flag would refuse every scene change from now on.
        s_isLoading = false;
        logSceneProblem("cannot make the loading screen for scene", number);
        return nullptr;
    }

    eng::Director* director = eng::Director::getInstance();
    if (phase == Phase::Cover) {
        eng::Scene* running = director->getRunningScene();
        if (running) {
            running->addChild(loading, kZOrder);
        } else {
            // Nothing to cover yet: cover an empty scene.
            eng::Scene* holder = eng::Scene::create();
            holder->addChild(loading, kZOrder);
            director->runWithScene(holder);
        }
    } else if (phase == Phase::Load) {
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(loading, kZOrder);
        if (director->getRunningScene()) {
            director->replaceScene(scene);
        } else {
            director->runWithScene(scene);
        }
    }
    return loading;
}

bool Loading::init(GameNumber number, void* param, Phase phase) {
    if (!YRLayer::init()) return false;
    number_ = number;
    param_ = param;
    // Must be stored before buildMask(), which reads phase_ to decide whether the hole starts
    // closed.
    phase_ = phase;
    loadStartTime_ = 0;
    pendingPreloads_ = 0;
    startListener_ = nullptr;
    completeListener_ = nullptr;

    const eng::Size window = windowSize();
    setContentSize(window);
    setClickAble(true);
    noClickMoveEffect();
    setMoveAble(false);
    setTouchSwallowsTouches(true);
    // Ahead of every listener of the scene, fixed priorities included.
    setTouchPriority(kTouchPriority);
    setCustomizeTouchRect(eng::Rect(0, 0, window.width, window.height), false);

    if (phase == Phase::Load) {
        layout_ = buildLayout();
        if (layout_) {
            layout_->setPosition(window.width * 0.5f, window.height * 0.5f);
            addChild(layout_);
        }
    } else {
        buildMask();
    }
    return true;
}

YRLayerJson1x* Loading::buildLayout() {
    YRLayerJson1x* layout = YRLayerJson1x::create(kLayoutFile);
    if (!layout) {
        eng::logWarn("YRUtils", "%s: %s", "Loading", "no loading layout; the screen stays plain");
        return nullptr;
    }
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    return layout;
}

// The stencil is as tall as the window is wide, centred on the window; the
// inverted mask draws the loading picture everywhere the stencil is not.
void Loading::buildMask() {
    const eng::Size window = windowSize();
    const float w = window.width;
    const float h = window.height;

    stencil_ = eng::Sprite::create(kStencilFile);
    if (!stencil_) {
        eng::logWarn("YRUtils", "%s: %s", "Loading", "no stencil picture; covering without a mask");
        stencil_ = eng::Sprite::create();
    }
    stencil_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    const float imageHeight = stencil_->getContentSize().height;
    // Open means the stencil is as tall as the window is wide: in a window 1024 wide, a picture
    // 256 high gets 1024 / 256 = 4. A height of zero, as from an empty sprite, gives 1 instead of
    // a division by zero.
    stencilOpenScale_ = imageHeight > 0.0f ? w / imageHeight : 1.0f;
    stencil_->setScale(stencilOpenScale_);
    stencil_->setPosition(w * 0.5f, w * 0.5f);

    mask_ = eng::ClippingNode::create(stencil_);
    mask_->setAnchorPoint(eng::Vec2(0, 0));
    // The mask's own space is a square with the window's width as its side, shifted so both
    // centres meet. At 1024 x 768 the shift is 384 - 512 = -128, which brings the stencil's y of
    // 512 to 384 in the window. The layout is centred at w / 2 on both axes for the same reason.
    mask_->setPosition(0, h * 0.5f - w * 0.5f);
    mask_->setAlphaThreshold(kStencilAlphaThreshold);
    mask_->setInverted(true);
    addChild(mask_);

    layout_ = buildLayout();
    if (layout_) {
        layout_->setPosition(w * 0.5f, w * 0.5f);
        mask_->addChild(layout_);
    }
    // Reveal begins where Cover ended; left open, the hole would show the new scene before
    // startReveal() runs.
    if (phase_ == Phase::Reveal) stencil_->setScale(kClosedScale);
}

bool Loading::touchBegan(eng::Touch*, eng::Event*) { return YRUtils::isVisibleInParent(this); }

void Loading::onEnterTransitionDidFinish() {
    YRLayer::onEnterTransitionDidFinish();
    switch (phase_) {
        case Phase::Cover: startCover(); break;
        case Phase::Load: startLoad(); break;
        case Phase::Reveal: startReveal(); break;
    }
}

void Loading::startCover() {
    if (!stencil_) return;
    stencil_->stopActionByTag(kMaskActionTag);
    stencil_->setScale(stencilOpenScale_);
    // The music stops once the picture has closed in, not before.
    auto* close = eng::Sequence::create(eng::ScaleTo::create(kMaskSeconds, kClosedScale),
                                        eng::CallFunc::create([this] {
                                            YRUtils::stopBackgroundMusic();
                                            // Once Load exists it relies on s_isLoading, so a
                                            // successful call sets handedOn_ and this layer's
                                            // onExit() leaves the flag alone.
                                            handedOn_ = Loading::gotoScene(number_, param_, Phase::Load) != nullptr;
                                        }));
    close->setTag(kMaskActionTag);
    stencil_->runAction(close);
}

void Loading::startLoad() {
    if (SoundCatalogue::exists(kCarSound)) Common::sound.play(kCarSound);
    if (layout_) {
        if (YRSkeletonAnimation* car = layout_->getSubSkeleton("car")) car->playAnimation("aniIdle", true);
    }
    startDots();
    loadStartTime_ = YRUtils::millisecond();
    // Releasing must come before loading: textures preloaded for the next scene but not yet used
    // would count as unused, and releaseAllSound() would drop sounds just preloaded.
    scheduleOnce(
        [this](float) {
            releaseResources();
            loadNextSceneResources();
            loadNextSceneSounds();
        },
        kReleaseAfterSeconds, "loadingRelease");
}

void Loading::startReveal() {
    if (!stencil_) {
        onLoadSceneCompleted();
        return;
    }
    stencil_->stopActionByTag(kMaskActionTag);
    stencil_->setScale(kClosedScale);
    auto* open = eng::Sequence::create(eng::ScaleTo::create(kMaskSeconds, stencilOpenScale_),
                                       eng::CallFunc::create([this] { onLoadSceneCompleted(); }));
    open->setTag(kMaskActionTag);
    stencil_->runAction(open);
}

// hidden for / shown for, in steps: 1/3, 2/2, 3/1; the dots come one by one
// and vanish together.
void Loading::startDots() {
    if (!layout_) return;
    const char* names[3] = {"dot001", "dot002", "dot003"};
    for (int i = 0; i < 3; ++i) {
        eng::Node* dot = layout_->getSubNode(names[i]);
        if (!dot) continue;
        const float hidden = kDotStepSeconds * static_cast<float>(i + 1);
        // Both times add up to four steps, 0.4 s, for each dot, so the three loops stay in phase.
        // The first dot is hidden for 0.1 s and shown for 0.4 - 0.1 = 0.3 s.
        const float shown = kDotStepSeconds * 4.0f - hidden;
        dot->setVisible(false);
        dot->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::Hide::create(), eng::DelayTime::create(hidden), eng::Show::create(), eng::DelayTime::create(shown))));
    }
}

void Loading::releaseResources() {
    eng::logInfo("YRUtils", "%s", kReleaseLogLine);
    YRSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
    YRUtils::releaseLastScreenShot();
    // Frames first: the textures they held become unused.
    eng::SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
    eng::TextureCache::getInstance()->removeUnusedTextures();
    if (YRUtils::isIosLowPerformanceDevice()) Common::sound.releaseAllSound();
}

// Builds the scene at once if there is no async loader or it returns false; otherwise the
// notifications decide when. A loader that returns true must send at least one start and its
// completion, because nothing else here triggers the build. The listeners are added before the
// call, so notifications sent during it are counted too.
void Loading::loadNextSceneResources() {
    PLoader* loader = PLoader::getLoader(number_);
    PLoader::AsyncLoadSceneSelector asyncLoad = loader ? loader->getAsyncLoadSceneSelector() : nullptr;
    if (!asyncLoad) {
        createAndShowNextScene();
        return;
    }
    pendingPreloads_ = 0;
    removePreloadListeners();
    eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    startListener_ = dispatcher->addCustomEventListener(kStartNotification, [this](eng::EventCustom*) {
        ++pendingPreloads_;
    });
    completeListener_ = dispatcher->addCustomEventListener(kCompleteNotification, [this](eng::EventCustom*) {
        // With two preloads announced the count is 2; the first completion leaves 1, and the
        // second sees 1 and builds. A loader has to announce further starts before the count drops
        // to zero, as the scene is built at that moment.
        const bool lastOne = pendingPreloads_ == 1;
        --pendingPreloads_;
        if (lastOne) createAndShowNextScene();
    });
    if (!asyncLoad()) createAndShowNextScene();
}

void Loading::loadNextSceneSounds() {
    Common::loadCommonEffect();
    const std::string group = Common::getSoundGroup(number_);
    if (!group.empty()) Common::sound.preload(group);
}

eng::Scene* Loading::createNextScene(GameNumber number, void* param) {
    PLoader* loader = PLoader::getLoader(number);
    if (!loader || !loader->getCreateSceneSelector()) return nullptr;
    return loader->getCreateSceneSelector()(param);
}

void Loading::createAndShowNextScene() {
    if (nextSceneRequested_) return;  // a loader that both notified and returned false
    nextSceneRequested_ = true;
    nextScene_ = createNextScene(number_, param_);
    if (!nextScene_) {
        logSceneProblem("cannot build scene", number_);
        if (number_ != GameNumber::Homepage) {
            // Somewhere to go rather than a loading screen for ever.
            number_ = GameNumber::Homepage;
            param_ = nullptr;
            nextSceneRequested_ = false;
            createAndShowNextScene();
            return;
        }
        // Even the home page failed, so the flag is released here. Setting handedOn_ stops a later
        // onExit() from clearing it again while another change may hold it.
        handedOn_ = true;
        s_isLoading = false;
        return;
    }
    // The clock started before the release delay, so that delay counts towards the minimum. A
    // scene ready after 400 ms waits another 600 ms, scheduled as 0.6 s.
    const int64_t elapsed = YRUtils::millisecond() - loadStartTime_;
    if (elapsed >= kMinimumLoadMilliseconds) {
        showNextScene(nextScene_.get());
        return;
    }
    scheduleOnce([this](float) { showNextScene(nextScene_.get()); },
                 static_cast<float>(kMinimumLoadMilliseconds - elapsed) / 1000.0f, "loadingShowNext");
}

void Loading::showNextScene(eng::Scene* scene) {
    if (!scene) return;
    // Holds the scene while nextScene_ is cleared, as the pointer passed in may come from that
    // very member.
    eng::RefPtr<eng::Scene> next(scene);
    nextScene_ = nullptr;
    Loading* reveal = gotoScene(number_, param_, Phase::Reveal);
    if (reveal) next->addChild(reveal, kZOrder);
    // Set before the swap, which takes this layer off screen; otherwise onExit() would clear the
    // flag while Reveal still needs it.
    handedOn_ = true;
    eng::Director::getInstance()->replaceScene(next.get());
    if (!reveal) s_isLoading = false;  // nothing will clear it later
}

void Loading::onLoadSceneCompleted() {
    // Set before the removal so that onExit() does not report a change cut short. The removal can
    // destroy the layer, so it has to remain the last statement.
    handedOn_ = true;
    s_isLoading = false;
    removeFromParentAndCleanup(true);
}

// The callbacks capture this layer, so they must be unregistered before it goes. Clearing the
// pointers makes a repeated call do nothing.
void Loading::removePreloadListeners() {
    eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    if (startListener_) dispatcher->removeEventListener(startListener_.get());
    if (completeListener_) dispatcher->removeEventListener(completeListener_.get());
    startListener_ = nullptr;
    completeListener_ = nullptr;
}

void Loading::onExit() {
    removePreloadListeners();
    // Taken off screen before passing on (its scene replaced by other means):
    // nothing will finish this change, so let the next one through.
    if (!handedOn_ && s_isLoading) {
        s_isLoading = false;
        // Quitting in the middle of a change is no problem; anything else taking it off is.
        if (!eng::Director::getInstance()->isEnding()) logSceneProblem("scene change cut short on its way to", number_);
    }
    YRLayer::onExit();
}
