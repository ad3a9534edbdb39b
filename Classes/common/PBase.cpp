/*
 * Gives the game's scenes their common frame: menu, background sound, story page, touch cover and
 * the way back to the map. init() measures the window and builds the holders and menu; once the
 * scene is fully shown, onEnterTransitionDidFinish() starts the sounds and, for numbers 1 to 11,
 * the story page. The cover blocks play until that page reports back, and goes on again in
 * onGameFinished() while the success effect runs. Scene changes go through Loading, and onExit()
 * silences what the scene may have left playing.
 */
#include "Classes/common/PBase.h"

#include "Classes/common/Common.h"
#include "Classes/common/GameManager.h"
#include "Classes/common/Loading.h"
#include "Classes/common/MangaIntro.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/LayerColor.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "framework/animation/YRSkeletonDataCache.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRButton.h"
#include "framework/platform/YRUtils.h"
#include "framework/widgets/QVPopupMenu.h"

namespace {

constexpr float kCleanUpDelaySeconds = 0.1f;

bool isMiniGame(GameNumber number) {
    const int n = static_cast<int>(number);
    return n >= 1 && n <= 11;
}

}  // namespace

PBase::PBase() = default;
PBase::~PBase() = default;

bool PBase::init() {
    if (!YRLayer::init()) return false;
    YRUtils::randomize();
    // The scene's own name on its main layer: logs, tests and the autoplay bot tell scenes apart by it.
    setName(Common::getGameName(getGameNumber()));

    // These sizes have to be filled in before the menu, the layout, the cover and the story page
    // are built, as they are all placed from them.
    eng::Director* director = eng::Director::getInstance();
    winSize = director->getWinSize();
    visibleSize = director->getVisibleSize();
    visibleOrigin = director->getVisibleOrigin();
    visibleRect = eng::Rect(visibleOrigin.x, visibleOrigin.y, visibleSize.width, visibleSize.height);

    // Must exist before initPopupMenu(), which hangs the menu on it.
    topHolder = YRLayer::create();
    topHolder->saveCurrentPosition();
    addChild(topHolder, kZOrderHolder);
    bottomHolder = YRLayer::create();
    bottomHolder->saveCurrentPosition();
    addChild(bottomHolder, kZOrderHolder);

    if (getGameNumber() == GameNumber::Homepage) {
        // The home page has no menu: the back key asks the device to leave the game.
        if (QVToolbar* backKey = QVToolbar::createBackKey([] { YRUtils::requestExit(); }))
            addChild(backKey);
    } else {
        initPopupMenu();
        initSnapshot();
    }
    return true;
}

void PBase::initSceneJson(const char* file) {
    // The first layout stays; a later call does nothing, even with another file name. Call it
    // after init(), because the position comes from winSize.
    if (sceneJson) return;
    sceneJson = YRLayerJson1x::create(file);
    if (!sceneJson) return;  // logged by the reader; the scene shows its base only
    sceneJson->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    sceneJson->setIgnoreAnchorPointForPosition(false);
    sceneJson->setPosition(winSize.width * 0.5f, winSize.height * 0.5f);
    addChild(sceneJson, kZOrderLayout);
}

std::string PBase::getGameName() { return Common::getGameName(getGameNumber()); }

// ---- menu ----

void PBase::initPopupMenu() {
    if (popupMenu) return;
    popupMenu = QVPopupMenu::create([this](eng::Node* button, YRTouchEvent* event) { onPopupMenuClick(button, event); });
    if (!popupMenu) return;
    const float x = visibleOrigin.x + 60.0f;
    // The main button sits 60 units in from the left and top edges of the visible area: with an
    // origin of 0 and a height of 768, y is 768 - 60 = 708.
    const float y = visibleRect.getMaxY() - 60.0f;
    if (getGameNumber() == GameNumber::MainScene) {
        if (YRButton* menu = popupMenu->setMainButton("button/menu.png", x, y, kTagMenu, 1.0f)) menu->setName("menu");
        popupMenu->addHorizontalButton("button/home.png", kTagHome);
        popupMenu->addVerticalButton("button/music_on.png", kTagMusic);
        popupMenu->addVerticalButton("button/camera.png", kTagCamera);
        popupMenu->addVerticalButton("button/rate.png", kTagInfo);
        popupMenu->setMusicButtonFile("button/music_on.png", "button/music_off.png");
    } else {
        if (YRButton* back = popupMenu->setMainButton("button/back.png", x, y, kTagBack, 1.0f)) back->setName("back");
    }
    // Runs after the buttons have been added, so the home, music, camera and info buttons get the
    // same press look as the main one. A button added later would miss it.
    for (eng::Node* child : popupMenu->getChildren()) {
        if (auto* button = dynamic_cast<YRButton*>(child)) {
            button->setClickAniType(YRButton::ClickAniType::Squash);
            button->noClickMoveEffect();
        }
    }
    popupMenu->saveCurrentPosition();
    topHolder->addChild(popupMenu, kZOrderHolder);
}

void PBase::onPopupMenuClick(eng::Node* button, YRTouchEvent*) {
    if (!button) return;
    switch (button->getTag()) {
        case kTagCamera:
            if (YRUtils::canClick("camera", kCameraClickMilliseconds)) showSnapshot(nullptr);
            break;
        case kTagInfo:
            Common::sound.play("Common:popup");
            showInfoDialog();
            break;
        case kTagMenu:
            Common::sound.play("Common:button");  // the menu folds and unfolds itself
            break;
        case kTagBack:
            Common::sound.play("Common:button");
            // Leaving by the back button records the game as not finished, in contrast to
            // onGameFinished(). If a scene change is already under way, gotoScene() refuses the
            // request, so repeated taps do not stack up changes.
            GameManager::getInstance()->setGameFinishStatus(getGameNumber(), false);
            Loading::gotoScene(GameNumber::MainScene, nullptr);
            break;
        case kTagHome:
            Common::sound.play("Common:button");
            Loading::gotoScene(GameNumber::Homepage, nullptr);
            GameManager::getInstance()->setGameFinishStatus(GameNumber::Homepage, false);
            break;
        default:
            break;  // the music button is the menu's own
    }
}

// ---- the visit ----

void PBase::onEnter() { YRLayer::onEnter(); }

void PBase::onEnterTransitionDidFinish() {
    YRLayer::onEnterTransitionDidFinish();
    playGameBgMusic();
    playEnvironmentalSound();
    if (isMiniGame(getGameNumber())) showMangaIntro();
    // Waits 0.1 s after the scene is shown, then drops what no node or other owner holds.
    // Resources loaded ahead but not yet in use at that moment can go too and would have to be
    // loaded again.
    scheduleOnce([this](float) { releaseUnusedResources(); }, kCleanUpDelaySeconds, "PBaseReleaseUnused");
}

void PBase::releaseUnusedResources() {
    eng::logInfo("YRUtils", "%s", "------------- PBase: release unused resource.------------- ");
    YRSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
    // Unlike Loading::releaseResources(), sprite frames are left alone here, so textures they hold
    // stay in the cache.
    eng::TextureCache::getInstance()->removeUnusedTextures();
}

void PBase::onExit() {
    stopEnvironmentalSound();
    stopGameVoice();
    YRLayer::onExit();
}

// ---- cover, intro, finish ----

void PBase::putOnCoverLayer(float seconds) {
    // Built on first use and then only shown or hidden, so repeated calls add no further layers.
    if (!coverLayer) {
        coverLayer = YRLayer::create();
        eng::LayerColor* clear = eng::LayerColor::create(eng::Color4B(255, 255, 255, 0), winSize.width, winSize.height);
        coverLayer->addChild(clear);
        coverLayer->setContentSize(winSize);
        coverLayer->setAnchorPoint(eng::Vec2(0.0f, 0.0f));
        coverLayer->setIgnoreAnchorPointForPosition(false);
        coverLayer->setPosition(visibleOrigin);
        coverLayer->setTouchSwallowsTouches(true);
        coverLayer->setMoveAble(false);
        coverLayer->noClickMoveEffect();
        coverLayer->setOnClick([](eng::Node*, YRTouchEvent*) {});
        coverLayer->setVisible(false);
        addChild(coverLayer, kZOrderCover);
    }
    // Cancels the hide timer of an earlier call. Without it, a cover put on for 2 s and renewed
    // after 1 s without a limit would still vanish a second later.
    coverLayer->stopAllActions();
    coverLayer->setVisible(true);
    // Zero or a negative time means no timer: the cover stays until takeOffCoverLayer() is called.
    if (seconds > 0.0f)
        coverLayer->runAction(eng::Sequence::create(eng::DelayTime::create(seconds), eng::Hide::create()));
}

void PBase::takeOffCoverLayer() {
    if (!coverLayer) return;
    coverLayer->stopAllActions();
    coverLayer->setVisible(false);
}

bool PBase::isCoverLayerOn() const { return coverLayer && coverLayer->isVisible(); }

void PBase::showMangaIntro() {
    MangaIntro* intro = MangaIntro::create(getGameNumber());
    if (!intro) {
        onMangaIntroFinish();  // no intro: the game must still start
        return;
    }
    intro->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    intro->setIgnoreAnchorPointForPosition(false);
    intro->setPosition(winSize.width * 0.5f, winSize.height * 0.5f);
    addChild(intro, kZOrderMangaIntro);
    intro->setFinishCallback([this] { onMangaIntroFinish(); });
    // No time limit, as the page may be tapped away early. The intro's callback takes the cover
    // off, and the branch for a missing intro calls the same method directly.
    putOnCoverLayer(0);
    intro->setOpacity(0);
    // The voice and timer start only after the 0.5 s fade-in. Left untouched, the page calls back
    // after about 0.5 + 6 + 0.5 = 7 s. The weak reference gives null if the intro has gone by
    // then, and the start is skipped.
    eng::WeakRef<MangaIntro> weak(intro);
    intro->runAction(eng::Sequence::create(eng::FadeIn::create(0.5f), eng::CallFunc::create([weak] {
                                               if (MangaIntro* shown = weak.get()) shown->onMangaIntroStart();
                                           })));
}

void PBase::onMangaIntroFinish() { takeOffCoverLayer(); }

void PBase::onGameFinished() {
    Common::sound.play("General:finish02");
    playParticle("particles/ChengGong.plist", this, eng::Vec2(winSize.width * 0.5f, 0.0f), kZOrderParticle);
    GameManager::getInstance()->setGameFinishStatus(getGameNumber(), true);
    // Stays on until the scene is left, so the child cannot play on during the success effect. The
    // finished status is stored before this wait, and so before the map is built.
    putOnCoverLayer(0);
    runAction(eng::Sequence::create(eng::DelayTime::create(kFinishToMapSeconds), eng::CallFunc::create([] {
                                        Loading::gotoScene(GameNumber::MainScene, nullptr);
                                    })));
}

// ---- sound ----

void PBase::playGameBgMusic() { Common::sound.playBackgroundMusic(Common::getMusicKey(getGameNumber()), -1.0f); }

void PBase::playEnvironmentalSound() {
    const int n = static_cast<int>(getGameNumber());
    // Numbers 5 to 10 and the home page share one sound, the map has its own, and any other scene
    // returns below without starting a loop.
    const bool seaside = (n >= 5 && n <= 10) || getGameNumber() == GameNumber::Homepage;
    const char* key = nullptr;
    float pause = 0.0f;
    if (seaside) {
        key = "Start:environmental1";
        pause = 17.0f;
    } else if (getGameNumber() == GameNumber::MainScene) {
        key = "MainScene:environmental2";
        pause = 15.0f;
    }
    if (!key) return;
    const std::string sound = key;
    // Playing does not hold up the sequence, so the pause runs from one start to the next: with 17
    // s the sound starts at 0, 17 and 34 s.
    eng::Action* loop = eng::RepeatForever::create(eng::Sequence::create(
        eng::CallFunc::create([sound] { Common::sound.play(sound); }), eng::DelayTime::create(pause)));
    loop->setTag(kTagEnvironmentalSound);
    // Ends a loop left from an earlier call, so two never overlap. It has to come before
    // runAction(), or it would stop the new loop, which carries the same tag.
    stopActionByTag(kTagEnvironmentalSound);
    runAction(loop);
}

void PBase::stopEnvironmentalSound() {
    Common::sound.stop("Start:environmental1");
    Common::sound.stop("MainScene:environmental2");
    // Stopping the sounds alone would not be enough, as the loop would start one again at its next
    // turn.
    stopActionByTag(kTagEnvironmentalSound);
}

void PBase::stopGameVoice() {
    const GameNumber number = getGameNumber();
    const int n = static_cast<int>(number);
    // Tested ahead of the general mini-game case, which stops only the aside and the tip and would
    // leave the go voice and the five music tracks playing.
    if (number == GameNumber::ChildrenCare) {
        for (const char* key : {"P003:P003_aside", "P003:P003_go", "BGM:music1", "BGM:music2", "BGM:music3",
                                "BGM:music4", "BGM:music5"})
            Common::sound.stop(key);
    } else if (isMiniGame(number)) {
        // The number is padded to three digits to match the sound keys, so game 7 stops
        // P007:P007_aside, the key MangaIntro plays, and P007:P007_tip.
        const std::string game = YRUtils::stringAddInt("P", n, 3);
        Common::sound.stop(game + ":" + game + "_aside");
        Common::sound.stop(game + ":" + game + "_tip");
    } else if (number == GameNumber::Jigsaw) {
        Common::sound.stop("Puzzle:no");
        Common::sound.stop("Puzzle:put");
    } else if (number == GameNumber::MainScene) {
        for (const char* key : {"MainScene:map_aside1", "MainScene:map_aside2", "MainScene:new", "MainScene:map_vehicle"})
            Common::sound.stop(key);
    }
}
