// The map's hint bubble, mini-map, scenery and photo house.
#include "Classes/common/Common.h"
#include "Classes/game/P013_MainScene/P013_MainScene.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"

namespace {
// Small enough to be unseen but not zero, so the bubble's transform can still be inverted.
constexpr float kTipHiddenScale = 0.0001f;
constexpr float kTipGrowSeconds = 0.4f;
const eng::Vec2 kTipAboveStop(0, 25);
const eng::Vec2 kTipAboveDestination(0, 145);
const eng::Vec2 kMiniMapInFrame(63, 46.5f);
constexpr float kMiniMapSlide = 0.5f;
constexpr int kMiniMapBehindFrame = -10;
constexpr int kTagCameraClick = 8044;
}  // namespace

// ---- hint bubble ----

void P013_MainScene::shrinkTip(eng::FiniteTimeAction* then, int tag) {
    // The time follows the current size: a full bubble at 1.0 takes 0.4 s, as long as it took to
    // grow, and one caught half grown at 0.5 takes 0.2 s.
    const float seconds = gameTip->getScaleX() / 2.5f;
    std::vector<eng::FiniteTimeAction*> steps = {
        eng::EaseAction::create(eng::ScaleTo::create(seconds, kTipHiddenScale), eng::EasingType::BackIn),
        eng::Hide::create()};
    // Placed after Hide, so a follow-up that calls showGameTip finds the bubble invisible and does
    // not shrink it again.
    if (then) steps.push_back(then);
    eng::Action* shrink = eng::Sequence::create(steps);
    // The tag lets hideGameTip see that a hide is already running.
    if (tag) shrink->setTag(tag);
    gameTip->runAction(shrink);
}

// Shows the picture for one stop in a single bubble that is made on first use and then reused. A
// bubble still on screen is shrunk first and the new tip follows from the callback.
void P013_MainScene::showGameTip(int game, bool destination) {
    if (!sceneJson) return;
    if (gameTip && gameTip->isVisible()) {
        gameTip->setEnabled(false, true);
        // Drops the old show sequence, whose timed hide would otherwise close the new tip early.
        // The shrink gets no hide tag, so a hideGameTip during it goes ahead and cancels the
        // waiting tip too.
        gameTip->stopAllActions();
        // Again once the old bubble is gone: calling it now would find it still showing.
        shrinkTip(eng::CallFunc::create([this, game, destination] { showGameTip(game, destination); }), 0);
        return;
    }
    if (!gameTip) {
        gameTip = YRSprite::create(YRSprite::kPlaceholderFile, true);
        if (!gameTip) return;
        // Anchored at the bottom middle, so the bubble grows up out of the point above the stop.
        gameTip->setAnchorPoint(eng::Vec2(0.5f, 0.0f));
        sceneJson->addChild(gameTip, kZOrderTip);
        gameTip->setTouchSwallowsTouches(true);
        gameTip->setMoveAble(false);
        gameTip->noClickMoveEffect();
        gameTip->setOnClick([this](eng::Node* node, YRTouchEvent* event) { onGameTipClick(node, event); });
    }
    eng::Vec2 world;
    // Game 3 uses its own stop plus 25 units; game 11, or a number without a stop, falls to the
    // destination "game011" plus 145. The number alone decides this.
    if (game >= 1 && game <= 10 && getStop(game)) {
        world = getStop(game)->getPositionWorld() + kTipAboveStop;
    } else if (eng::Node* destinationNode = sceneJson->getSubNode("game011")) {
        world = YRBase::convertToYRBase(destinationNode)->getPositionWorld() + kTipAboveDestination;
    }
    (void)destination;
    Common::sound.play("MainScene:tips");
    // Hidden and shrunk before the picture and place change, so the swap is not seen; the sequence
    // below shows it again.
    gameTip->setVisible(false);
    gameTip->setScale(kTipHiddenScale);
    gameTip->loadSpriteTexture(YRUtils::stringAddInt("game/tips/tip", game, 2).append("_1.png").c_str(), false, true);
    // The bubble is a child of the layout, so it moves and scales with the map and needs its
    // position in that space.
    gameTip->setPosition(gameTip->getParent()->convertToNodeSpace(world));
    // Taps count only once the bubble is full size. Left alone, it hides itself 5 s after the 0.4
    // s of growing.
    eng::Action* show = eng::Sequence::create(
        eng::Show::create(), eng::EaseAction::create(eng::ScaleTo::create(kTipGrowSeconds, 1.0f), eng::EasingType::BackOut),
        eng::CallFunc::create([this] { gameTip->setEnabled(true, true); }), eng::DelayTime::create(kTipLife),
        eng::CallFunc::create([this] { hideGameTip(); }));
    show->setTag(kTagTipShow);
    gameTip->runAction(show);
}

void P013_MainScene::hideGameTip() {
    // A tap and the timeout can both ask for the hide; the tag check keeps the second from
    // restarting the shrink.
    if (!gameTip || gameTip->getActionByTag(kTagTipHide)) return;
    // Must come before shrinkTip, or it would stop the shrink as well.
    gameTip->stopAllActions();
    tipGameIndex = 0;
    gameTip->setEnabled(false, true);
    shrinkTip(nullptr, kTagTipHide);
}

void P013_MainScene::onGameTipClick(eng::Node*, YRTouchEvent*) { hideGameTip(); }

// ---- mini-map ----

YRSprite* P013_MainScene::getMiniMap() const { return dynamic_cast<YRSprite*>(getChildByTag(kTagMiniMap)); }

// Builds the frame at its resting place at the top of the screen, notes that place, then parks the
// frame 200 units higher. It stays there until dropDownMiniMap slides it in.
void P013_MainScene::initMiniMap() {
    YRSprite* frame = YRSprite::create("game/mainscene/car.png", true);
    if (!frame) return;
    frame->setAnchorPoint(eng::Vec2(0.5f, 1.0f));
    frame->setPosition(visibleSize.width / 2 + visibleOrigin.x, visibleSize.height);
    frame->setTag(kTagMiniMap);
    addChild(frame, kZOrderHolder);
    frame->saveCurrentPosition();
    // The resting place that later slides and jumps are measured from, so an interrupted slide
    // leaves no lasting offset.
    miniMapPosition_ = frame->getPosition();
    frame->setPosition(miniMapPosition_ + eng::Vec2(0, kMiniMapHide));
    miniMapTexture = eng::RenderTarget::create(kMiniMapWidth, kMiniMapHeight);
    // Without a texture the frame still works as a button; renderMiniMap then returns early.
    if (miniMapTexture) {
        miniMapTexture->setPosition(kMiniMapInFrame);
        frame->addChild(miniMapTexture, kMiniMapBehindFrame);
    }
    makeClickable(frame, [this](eng::Node* node, YRTouchEvent* event) { onMiniMapClick(node, event); });
}

// Draws the live layout a second time, at half size and with the car in the middle, into the
// texture. The layout's position and scale are borrowed for this and must be put back before the
// screen is drawn.
void P013_MainScene::renderMiniMap() {
    YRSkeletonAnimation* car = getCar();
    if (!miniMapTexture || !sceneJson || !car) return;
    const eng::Vec2 position = sceneJson->getPosition();
    const float scaleX = sceneJson->getScaleX(), scaleY = sceneJson->getScaleY();
    const eng::Vec2 anchor = sceneJson->getAnchorPointInPoints();
    // The car's parent may sit inside the layout: find the car in layout space.
    const eng::Vec2 carInLayout = sceneJson->convertToNodeSpace(car->getParent()->convertToWorldSpace(car->getPosition()));
    sceneJson->setScale(0.5f);
    // At scale 0.5 the 105 x 73 texture covers 210 x 146 layout units, so its lower left corner
    // lies one full texture size from the car. A car at x 1000 gives a corner at 895.
    const eng::Vec2 corner = carInLayout - eng::Vec2(kMiniMapWidth, kMiniMapHeight);
    // Scaling works around the anchor point, so the anchor is taken out first. With the anchor at
    // 0, corner 895 gives position -447.5, and the car is drawn at 1000 * 0.5 - 447.5 = 52.5, half
    // the texture's width.
    sceneJson->setPosition(eng::Vec2(-(corner.x - anchor.x) * 0.5f, -(corner.y - anchor.y) * 0.5f));
    miniMapTexture->beginWithClear(0, 0, 0, 0);
    // The identity matrix leaves out the transforms of the layout's parents, and the dirty flag
    // has matrices worked out anew for the borrowed position.
    sceneJson->visit(*eng::Renderer::getInstance(), eng::Mat4::identity(), eng::kVisitTransformDirty);
    miniMapTexture->end();
    sceneJson->setPosition(position);
    sceneJson->setScale(scaleX, scaleY);
    ++miniMapRenders_;
}

// Slides the frame in from its hidden place, wherever it was before. The picture is redrawn first
// so that no old view comes down, and taps count once the slide has ended.
void P013_MainScene::dropDownMiniMap() {
    YRSprite* frame = getMiniMap();
    if (!frame) return;
    miniMapRedraw_ = true;
    renderMiniMap();
    frame->stopAllActions();
    frame->setPosition(miniMapPosition_ + eng::Vec2(0, kMiniMapHide));
    frame->runAction(eng::Sequence::create(eng::MoveTo::create(kMiniMapSlide, miniMapPosition_),
                                           eng::CallFunc::create([frame] { frame->setEnabled(true, true); })));
}

void P013_MainScene::moveUpMiniMap() {
    YRSprite* frame = getMiniMap();
    if (!frame) return;
    frame->setEnabled(false, true);
    // Also cancels a slide down in progress, whose last step would switch taps back on.
    frame->stopAllActions();
    frame->runAction(eng::MoveTo::create(kMiniMapSlide, miniMapPosition_ + eng::Vec2(0, kMiniMapHide)));
}

// Jumps the frame out of sight instead of sliding it, so it is gone by the time this returns.
// Redrawing stays off until dropDownMiniMap turns it on again.
void P013_MainScene::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    if (YRSprite* frame = getMiniMap()) {
        frame->stopAllActions();
        frame->setPosition(miniMapPosition_ + eng::Vec2(0, kMiniMapHide));
        frame->setEnabled(false, true);
    }
    miniMapRedraw_ = false;
}

void P013_MainScene::onSnapshotClosed(bool closed) {
    PBase::onSnapshotClosed(closed);
    // Runs whatever the value of closed, so the mini-map comes back either way.
    dropDownMiniMap();
}

// ---- scenery ----

void P013_MainScene::startScenery() {
    if (!sceneJson) return;
    for (const char* name : {"cloud001", "cloud002"})
        if (eng::Node* cloud = sceneJson->getSubNode(name)) initCloudMovement(cloud);
    for (const char* name : {"bird001", "bird002"})
        if (YRSkeletonAnimation* bird = sceneJson->getSubSkeleton(name)) initBirdMovement(bird);
    // Names that are not in the layout, or are not skeletons, are skipped.
    for (const char* name : {"build001", "build002", "build003", "build004", "game011", "photo_house", "board001",
                             "board002", "board003"})
        if (YRSkeletonAnimation* node = sceneJson->getSubSkeleton(name)) node->playAnimation("aniIdle", true);
    if (YRSkeletonAnimation* wave = sceneJson->getSubSkeleton("wave")) playCharacterAnimWithRandomDelay(wave, "animation");
    if (YRSkeletonAnimation* boat = sceneJson->getSubSkeleton("boat")) boat->playAnimation("animation", true);
}

void P013_MainScene::initCloudMovement(eng::Node* cloud) {
    YRBase* base = YRBase::convertToYRBase(cloud);
    if (base) base->saveCurrentPosition();
    const eng::Vec2 home = cloud->getPosition();
    const float drift = static_cast<float>(YRUtils::randomInt(101) - 50);
    // The divisor is the speed: a random 25 gives 50 units a second and 35 s for the 1750 units.
    // The random values are drawn once per cloud and kept for all its rounds.
    const float seconds = 1750.0f / (25 + YRUtils::randomInt(50));
    const float wait = static_cast<float>(YRUtils::randomInt(10));
    // Place undoes the whole move, drift included; without it each round would start 1750 units
    // further left.
    cloud->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::MoveBy::create(seconds, eng::Vec2(-1750.0f, drift)), eng::Place::create(home), eng::DelayTime::create(wait))));
}

void P013_MainScene::initBirdMovement(YRSkeletonAnimation* bird) {
    bird->playAnimation("animation", true);
    const eng::Vec2 home = bird->getPosition();
    // A random 100 gives 200 units a second to the left, so the 2000 units take 10 s.
    const float seconds = 2000.0f / (100 + YRUtils::randomInt(101));
    const float callAfter = 5.0f + YRUtils::randomInt(5000) / 1000.0f;
    const float wait = 3.0f + YRUtils::randomInt(4001) / 1000.0f;
    // The call is capped at the flight time because a Spawn lasts as long as its longest part; a
    // later call would hold the bird at the far end.
    bird->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::Spawn::create(eng::MoveBy::create(seconds, eng::Vec2(-2000.0f, 1350.0f)),
                           eng::Sequence::create(eng::DelayTime::create(std::min(callAfter, seconds)),
                                                 eng::CallFunc::create([] { Common::sound.play("MainScene:seagull"); }))),
        eng::Place::create(home), eng::DelayTime::create(wait))));
}

// ---- taps on the scenery ----

void P013_MainScene::initItemEvents() {
    if (!sceneJson) return;
    // The listener is handed to the node itself, so it refers back weakly: a counted reference
    // could keep the node alive through its own listener.
    auto completion = [this](YRSkeletonAnimation* node, bool boat) {
        eng::WeakRef<eng::Node> weak(node);
        node->setCompleteListener([this, weak, boat](eng::skel::PlayEntry* entry) {
            eng::Node* target = weak.get();
            if (!target) return;
            const int track = entry ? entry->trackIndex() : 0;
            if (boat) onBoatAnimComplete(track, 0, target);
            else onBuildingAnimComplete(track, 0, target);
        });
    };
    for (const char* name : {"build001", "build002", "build003", "build004"}) {
        YRSkeletonAnimation* building = sceneJson->getSubSkeleton(name);
        if (!building) continue;
        makeClickable(building, [this](eng::Node* node, YRTouchEvent* event) { onBuildingClick(node, event); });
        completion(building, false);
    }
    if (YRSkeletonAnimation* house = sceneJson->getSubSkeleton("photo_house")) {
        makeClickable(house, [this](eng::Node* node, YRTouchEvent* event) { onPhotoHouseClick(node, event); });
        // The house has its own tap handler but shares the buildings' return to idle.
        completion(house, false);
    }
    if (YRSkeletonAnimation* boat = sceneJson->getSubSkeleton("boat")) {
        makeClickable(boat, [this](eng::Node* node, YRTouchEvent* event) { onBoatClick(node, event); });
        completion(boat, true);
    }
    for (int n = 1; n <= 3; ++n) {
        YRSkeletonAnimation* board = sceneJson->getSubSkeleton(YRUtils::stringAddInt("board", n, 3));
        if (!board) continue;
        makeClickable(board, [this](eng::Node* node, YRTouchEvent* event) { onJigsawBoardClick(node, event); });
    }
}

// Taps are off while the animation plays; onBuildingAnimComplete switches them on again and
// restarts the tip timing.
void P013_MainScene::onBuildingClick(eng::Node* node, YRTouchEvent*) {
    stopTipTiming();
    Common::sound.play("MainScene:building");
    auto* building = dynamic_cast<YRSkeletonAnimation*>(node);
    if (!building) return;
    building->setEnabled(false, true);
    // If the animation did not start, no completion will follow, so taps come back at once.
    if (!building->playAnimation("aniAct", false)) building->setEnabled(true, true);
}

void P013_MainScene::onBoatClick(eng::Node* node, YRTouchEvent*) {
    stopTipTiming();
    Common::sound.play("MainScene:building");
    auto* boat = dynamic_cast<YRSkeletonAnimation*>(node);
    if (!boat) return;
    boat->setEnabled(false, true);
    if (!boat->playAnimation("aniClick", false)) boat->setEnabled(true, true);
}

void P013_MainScene::onBuildingAnimComplete(int track, int, eng::Node* node) {
    auto* skeleton = dynamic_cast<YRSkeletonAnimation*>(node);
    // The idle loop can report completion too. Without this check each of its rounds would start
    // it afresh and restart the tip timing.
    if (!skeleton || skeleton->getAnimationName(track) == "aniIdle") return;
    skeleton->setEnabled(true, true);
    skeleton->playAnimation("aniIdle", true, track);
    // The photo house is left out because its tap also opens the camera, which may still be up
    // when the animation ends.
    if (sceneJson && node != sceneJson->getSubNode("photo_house")) beginTipTiming();
}

void P013_MainScene::onBoatAnimComplete(int track, int, eng::Node* node) {
    auto* boat = dynamic_cast<YRSkeletonAnimation*>(node);
    // The boat's idle loop is named "animation", so that is the name to ignore here.
    if (!boat || boat->getAnimationName(track) == "animation") return;
    boat->setEnabled(true, true);
    boat->playAnimation("animation", true, track);
    beginTipTiming();
}

// Plays the house's animation and opens the camera in the same tap, without waiting for one to end
// before the other.
void P013_MainScene::onPhotoHouseClick(eng::Node* node, YRTouchEvent*) {
    stopTipTiming();
    Common::sound.play("MainScene:building");
    if (auto* house = dynamic_cast<YRSkeletonAnimation*>(node)) {
        house->setEnabled(false, true);
        if (!house->playAnimation("aniAct", false)) house->setEnabled(true, true);
    }
    eng::FileUtils* files = eng::FileUtils::getInstance();
    const std::string framePath = files->getWritablePath() + "camera_foreground.png";
    // The frame picture is copied to the writable folder just when it is not there yet. A changed
    // photo.png is therefore not picked up while an older copy exists.
    if (!files->isFileExist(framePath)) {
        const std::string source = files->fullPathForFilename("game/background/photo.png");
        if (source.empty() || !YRUtils::copyFile(source, framePath))
            eng::logWarn("YRUtils", "%s: %s", "P013_MainScene::onPhotoHouseClick", "no camera frame to copy");
    }
    // The camera answers later, when the map may be gone, so the callback checks a weak reference
    // before using it.
    eng::WeakRef<P013_MainScene> self(this);
    YRUtils::showARCamera(
        kTagCameraClick, framePath.c_str(), true, true, false, true,
        [self](int, const std::string& path) {
            P013_MainScene* map = self.get();
            // An empty path means there is no picture to show.
            if (!map || path.empty() || !YRUtils::canClick("camera", kCameraClickMilliseconds)) return;
            map->showSnapshot(path.c_str());
        },
        false, nullptr, this);
}
