/*
 * Runs the map: a tap on an open stop sends the car there point by point, and the game at that
 * stop then opens. init builds the layout and the buttons; once the entry transition ends, the
 * visit starts with a zoom out from home or with the car put back where the last game left it. A
 * drive is a chain of tagged actions, in which each arrival updates car_ and calls
 * driveCarToRoadPoint again until the target is reached. Progress, direction, heading and road
 * point outlive the scene in GameManager, saved before leaving and read on return.
 */
#include "Classes/game/P013_MainScene/P013_MainScene.h"

#include <algorithm>
#include <cmath>

#include "Classes/common/Common.h"
#include "Classes/common/GameManager.h"
#include "Classes/common/Loading.h"
#include "Classes/common/PLoader.h"
#include "Classes/game/P013_MainScene/MainSceneLoader.h"
#include "Classes/game/P013_MainScene/StandInScene.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/animation/YRSkeletonDataCache.h"
#include "framework/animation/YRSpriteShader.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"

namespace {
PLoader s_mainSceneLoader(GameNumber::MainScene, &P013_MainScene::createScene,
                          &main_scene_loader::asyncLoadSceneResource);

constexpr float kZoomClampX = 1226.7f;
constexpr float kZoomClampY = 691.2f;
constexpr float kZoomOutDelay = 1.5f;
constexpr float kZoomOutSeconds = 1.0f;
constexpr float kCoverSeconds = 1.25f;
constexpr float kFadeInSeconds = 1.0f;
const eng::Vec2 kDestinationCarOffset(-90.0f, 60.0f);
// The tags let one action be stopped alone: halting a drive must not cut off the car's fade-in,
// which runs on the same node.
constexpr int kTagCarDrive = 1301;
constexpr int kTagNextStopPulse = 1302;

std::string stopName(int game) { return YRUtils::stringAddInt("game", game, 3); }
std::string turnName(int turn) { return YRUtils::stringAddInt("turn", turn, 3); }
}  // namespace

void P013_MainScene::makeClickable(YRBase* base, const YRBase::TouchCallback& callback) {
    if (!base) return;
    base->setClickAble(true);
    base->setMoveAble(false);
    base->noClickMoveEffect();
    base->setOnClick(callback);
}

// The double remainder also brings negative headings into 0-3 before the names' count from one:
// heading 5 gives "aniRun2" and -1 gives "aniRun4".
std::string P013_MainScene::runAnimationName(int heading) {
    return "aniRun" + std::to_string(((heading % MapRoad::kHeadingCount) + MapRoad::kHeadingCount) %
                                         MapRoad::kHeadingCount + 1);
}

bool P013_MainScene::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);
    initPopupMenu();  // already built by the base: does nothing
    initGameButtons(true);
    initItemEvents();
    initMiniMap();
    if (sceneJson) {
        const char* idles[] = {"aniIdle", "aniIdle1", "aniIdle2", "aniIdle3"};
        for (int i = 0; i < 4; ++i)
            if (YRSkeletonAnimation* tree = sceneJson->getSubSkeleton(YRUtils::stringAddInt("tree", i + 1, 3)))
                tree->playAnimation(idles[i], true);
    }
    return true;
}

// ---- layout ----

void P013_MainScene::initSceneJson(const char* file) {
    PBase::initSceneJson(file);
    if (!sceneJson) return;  // logged; the map shows its menu only and still leaves
    carColor.clear();  // so the saved colour always loads over the layout's
    reloadCarAnimWithColor(GameManager::getInstance()->getCarColor());
    if (YRSkeletonAnimation* car = getCar()) {
        // Read after the colour swap, so it comes from the car that stays on the map. This is the
        // spot the car returns to on a first start.
        carLayoutPosition_ = car->getPosition();
        car->saveCurrentPosition();
        // Hidden until afterBackFromMiniGame has placed it and faded it in; otherwise it would
        // show at the layout's spot first.
        car->setOpacity(0);
    }
    GameManager* game = GameManager::getInstance();
    for (int n = 1; n <= GameManager::kPictures; ++n) {
        YRSkeletonAnimation* board = sceneJson->getSubSkeleton(YRUtils::stringAddInt("board", n, 3));
        if (!board) continue;
        board->setUserTag(static_cast<float>(n));
        // A board shows as soon as one of its pieces has been won, that is, when fewer pieces than
        // the full set are still unfetched.
        const bool anyWon = static_cast<int>(game->getUnfetchedJigsawList(n).size()) < GameManager::kPiecesPerPicture;
        board->setVisible(anyWon);
    }
    // Kept before the zoom below changes them, because zoomOutFromHome animates back to exactly
    // these values.
    layoutPosition_ = sceneJson->getPosition();
    layoutScale_ = sceneJson->getScale();
    fromHomepage_ = game->getLastGameIndex() == static_cast<int>(GameNumber::Homepage);
    if (fromHomepage_) {
        if (YRSkeletonAnimation* car = getCar()) {
            // Shifts the map by the car's distance from (681.5, 384), scaled by the zoom, to bring
            // the car towards the middle. A car left of 681.5 moves the map right, and one at
            // 681.5 leaves x as it was.
            eng::Vec2 position = sceneJson->getPosition() +
                                 eng::Vec2((681.5f - carLayoutPosition_.x) * kHomeZoom,
                                           (384.0f - carLayoutPosition_.y) * kHomeZoom);
            // Also kept from the other side, so no edge of the map shows beyond the picture.
            position.x = std::max(std::min(position.x, kZoomClampX), winSize.width - kZoomClampX);
            // With a window 768 high, for example, y is held between 768 - 691.2 = 76.8 and 691.2.
            position.y = std::max(std::min(position.y, kZoomClampY), winSize.height - kZoomClampY);
            sceneJson->setPosition(position);
            sceneJson->setScale(kHomeZoom);
            // This path skips afterBackFromMiniGame and its fade-in, so the car has to be made
            // visible and set moving here. car_ keeps its defaults: before the first point,
            // forward, heading 0.
            car->setOpacity(255);
            car->playAnimation(runAnimationName(0), true);
        }
    }
}

YRSkeletonAnimation* P013_MainScene::getCar() const { return sceneJson ? sceneJson->getSubSkeleton("car") : nullptr; }

// Covers stops 1-10 only. The destination, game 11, is a skeleton and not a sprite, so callers
// handle it separately.
YRSprite* P013_MainScene::getStop(int game) const {
    return sceneJson && game >= 1 && game <= 10 ? sceneJson->getSubSprite(stopName(game)) : nullptr;
}

// The stop's user reference is the only link to its grey copy, which is a sibling and not a child.
// A stop without a copy gives null.
YRSprite* P013_MainScene::getGreyCopy(int game) const {
    YRSprite* stop = getStop(game);
    return stop ? dynamic_cast<YRSprite*>(stop->getUserRef()) : nullptr;
}

// Into the space the car moves in (the layout's, or the panel that holds it).
eng::Vec2 P013_MainScene::layoutWorldToNode(const eng::Vec2& world) const {
    YRSkeletonAnimation* car = getCar();
    // Without a car, or with one that has no parent yet, the layout's own space is used.
    eng::Node* space = car && car->getParent() ? car->getParent() : sceneJson;
    return space ? space->convertToNodeSpace(world) : world;
}

// Gives the stop itself in the car's space, without the parking offset; only the destination has a
// fixed offset added. A missing node gives the zero vector, so a caller can't tell it from a real
// position at the origin.
eng::Vec2 P013_MainScene::getStopCarPosition(int game) const {
    if (!sceneJson) return {};
    if (game == MapRoad::kGameCount) {
        eng::Node* destination = sceneJson->getSubNode("game011");
        if (!destination) return {};
        return layoutWorldToNode(YRBase::convertToYRBase(destination)->getPositionWorld()) + kDestinationCarOffset;
    }
    YRSprite* stop = getStop(game);
    return stop ? layoutWorldToNode(stop->getPositionWorld()) : eng::Vec2();
}

// ---- stops ----

void P013_MainScene::initGameButtons(bool withHandlers) {
    if (!sceneJson) return;
    const int progress = GameManager::getInstance()->getGameProgress();
    for (int j = 1; j <= 10; ++j) {
        YRSprite* stop = getStop(j);
        if (!stop) continue;
        // The copy must go before the user reference is cleared below, or it could no longer be
        // found and would stay over the stop when this runs again. removeAllChildren doesn't reach
        // it, as it hangs on the stop's parent.
        if (YRSprite* old = getGreyCopy(j)) old->removeFromParent();
        stop->setUserTag(static_cast<float>(j));
        stop->removeAllChildren();
        stop->setColor(eng::Color3B(255, 255, 255));
        stop->setUserRef(nullptr);
        // With progress 3, stops 1-4 stay coloured and 5-10 are covered in grey; stop 1 is never
        // covered. The real stop remains underneath and keeps its click handler, so a tap on a
        // closed stop can still bring up its tip.
        if (j >= 2 && j > progress + 1 && stop->getTexture() && stop->getParent()) {
            YRSpriteShaderGray* grey = YRSpriteShaderGray::createWithTexture(stop->getTexture());
            if (grey) {
                grey->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
                grey->setPosition(stop->getPosition());
                grey->setScale(stop->getScaleX(), stop->getScaleY());
                stop->getParent()->addChild(grey, stop->getLocalZOrder() + 1);
                stop->setUserRef(grey);
            }
        }
        if (withHandlers)
            makeClickable(stop, [this](eng::Node* node, YRTouchEvent* event) { onGameButtonClick(node, event); });
    }
    if (YRSkeletonAnimation* destination = sceneJson->getSubSkeleton("game011")) {
        destination->setUserTag(11.0f);
        // The destination is darkened by tint instead of a grey copy, until game 10 has been won.
        destination->setColor(progress <= 9 ? eng::Color3B(166, 166, 166) : eng::Color3B(255, 255, 255));
        if (withHandlers) {
            makeClickable(destination, [this](eng::Node* node, YRTouchEvent* event) { onDestinationClick(node, event); });
            // The listener is stored on the destination itself, so it holds only a weak reference;
            // a strong one would make the node keep itself alive.
            eng::WeakRef<eng::Node> weak(destination);
            destination->setCompleteListener([this, weak](eng::skel::PlayEntry* entry) {
                if (eng::Node* node = weak.get()) onBuildingAnimComplete(entry ? entry->trackIndex() : 0, 0, node);
            });
        }
    }
    pulseNextStop();
}

// The stop open next breathes, so a child sees where to tap.
void P013_MainScene::pulseNextStop() {
    if (!sceneJson) return;
    const int next = GameManager::getInstance()->getGameProgress() + 1;
    for (int j = 1; j <= 10; ++j) {
        YRSprite* stop = getStop(j);
        if (!stop) continue;
        stop->stopActionByTag(kTagNextStopPulse);
        // A pulse may have been stopped halfway, so a stop that is no longer next goes back to the
        // scale saved when its pulse began. Once progress reaches 10, next is 11 and none of these
        // stops pulses.
        if (stop->getSavedScale() > 0 && j != next) stop->setScale(stop->getSavedScaleX(), stop->getSavedScaleY());
        if (j != next) continue;
        stop->saveCurrentScale();
        const float sx = stop->getScaleX(), sy = stop->getScaleY();
        // Both halves aim at fixed scales and not at relative ones, so the size doesn't drift
        // however long the pulse repeats.
        eng::Action* pulse = eng::RepeatForever::create(eng::Sequence::create(
            eng::ScaleTo::create(0.6f, sx * 1.12f, sy * 1.12f), eng::ScaleTo::create(0.6f, sx, sy)));
        pulse->setTag(kTagNextStopPulse);
        stop->runAction(pulse);
    }
}

// Stops and the destination share this handler and are told apart by the user tag set in
// initGameButtons. Any tap ends the idle countdown first, even one that canClick then turns down.
void P013_MainScene::onGameButtonClick(eng::Node* node, YRTouchEvent*) {
    stopTipTiming();
    YRBase* base = YRBase::convertToYRBase(node);
    if (!base) return;
    const int a = static_cast<int>(base->getUserTag());
    if (!YRUtils::canClick(stopName(a), kStopClickMilliseconds)) return;
    const bool destination = a == MapRoad::kGameCount;
    if (destination) {
        base->setEnabled(false, true);
        if (auto* skeleton = dynamic_cast<YRSkeletonAnimation*>(node)) {
            if (!skeleton->playAnimation("aniAct", false)) base->setEnabled(true, true);  // nothing to wait for
        }
    }
    // On the last leg to a stop the car is disabled, which the drive does at the turn before the
    // target. From point 2 or lower the way to stop 1 may have no turn, so it is done here.
    if (a == 1 && car_.roadPoint <= 2)
        if (YRSkeletonAnimation* car = getCar()) car->setEnabled(false, true);
    const int progress = GameManager::getInstance()->getGameProgress();
    // With progress 3, stops 1-4 can be driven to, replays included, while 5 and up show a tip. A
    // second tap on the stop whose tip is up hides it.
    if (a <= progress + 1) {
        driveCarToRoadPoint(MapRoad::gameToRoadPoint(a));
        Common::sound.play("MainScene:car_run");
    } else if (a == tipGameIndex) {
        hideGameTip();
    } else {
        tipGameIndex = a;
        showGameTip(a, destination);
    }
}

void P013_MainScene::onDestinationClick(eng::Node* node, YRTouchEvent* event) { onGameButtonClick(node, event); }

// ---- the car ----

void P013_MainScene::reloadCarAnimAtTurn(int heading) {
    if (YRSkeletonAnimation* car = getCar()) car->playAnimation(runAnimationName(heading), true);
}

void P013_MainScene::turnCarAround() {
    MapRoad::turnAround(car_);
    reloadCarAnimAtTurn(car_.heading);
}

void P013_MainScene::turnCarAroundIfNecessary(int target) {
    if (MapRoad::needsTurnAround(car_, target)) turnCarAround();
}

void P013_MainScene::moveCarAtTurn(int turn) {
    car_.heading = MapRoad::carDirectionAtTurn(turn, car_.forward, car_.heading);
    reloadCarAnimAtTurn(car_.heading);
}

// Drives one leg and then calls itself from the arrival callback. From point 3 to target 6 the
// legs end at 4 (turn 2), 5 (turn 3) and 6 (game 3), where arriveAtGame takes over.
void P013_MainScene::driveCarToRoadPoint(int target) {
    YRSkeletonAnimation* car = getCar();
    if (!car || !sceneJson) return;
    // A new tap replaces the drive under way. car_.roadPoint still names the last point reached,
    // so nextStep can carry on or turn back from the middle of a leg.
    car->stopActionByTag(kTagCarDrive);
    const MapRoad::Step step = MapRoad::nextStep(car_, target);
    if (step.turnedAround) reloadCarAnimAtTurn(car_.heading);
    if (step.point < 0) {
        // Only a target off the road gets here: stand still rather than drive off it.
        eng::logError("YRUtils", "%s: %s", "P013_MainScene::driveCarToRoadPoint", "no road point to drive to");
        return;
    }
    eng::Vec2 destination;
    if (step.game > 0) {
        destination = getStopCarPosition(step.game);
    } else {
        eng::Node* turnNode = sceneJson->getSubNode(turnName(step.turn));
        destination = turnNode ? layoutWorldToNode(YRBase::convertToYRBase(turnNode)->getPositionWorld())
                               : car->getPosition();
    }
    // Time follows from distance, so the car keeps one speed on long and short legs alike.
    const float seconds = car->getPosition().distance(destination) / kCarSpeed;
    // The road's bends do not always follow the heading's diagonal: face the way it really goes.
    const float dx = destination.x - car->getPositionX();
    // On a nearly vertical leg, within one unit sideways, the car keeps the way it faces, so it
    // doesn't flip over a rounding difference.
    if (std::fabs(dx) > 1.0f) faceCar(dx < 0);
    eng::FiniteTimeAction* arrive = nullptr;
    if (step.game > 0) {
        const int point = step.point, game = step.game;
        arrive = eng::CallFunc::create([this, point, game, target] {
            car_.roadPoint = point;
            // Stops on the way are passed without a pause; only the one at the target opens its
            // game.
            if (point != target) driveCarToRoadPoint(target);
            else arriveAtGame(game);
        });
    } else {
        const int point = step.point, turn = step.turn;
        // If a tap cancels the drive during the pause, roadPoint hasn't moved on yet, so a drive
        // in the same direction names this turn again and still changes the heading.
        arrive = eng::Sequence::create(eng::DelayTime::create(kTurnPause), eng::CallFunc::create([this, point, turn, target] {
            if (YRSkeletonAnimation* c = getCar())
                if (point + (car_.forward ? 1 : -1) == target) c->setEnabled(false, true);
            // Must be set before the drive continues, since nextStep counts from it; left
            // unchanged, the car would be sent to this same turn again.
            car_.roadPoint = point;
            moveCarAtTurn(turn);
            driveCarToRoadPoint(target);
        }));
    }
    eng::Action* drive = eng::Sequence::create(eng::MoveTo::create(seconds, destination), arrive);
    drive->setTag(kTagCarDrive);
    car->runAction(drive);
}

void P013_MainScene::faceCar(bool left) {
    YRSkeletonAnimation* car = getCar();
    if (!car) return;
    // The absolute value makes repeated calls harmless: facing left twice doesn't flip the car
    // back.
    const float size = std::fabs(car->getScaleX());
    car->setScaleX(left ? -size : size);
}

void P013_MainScene::arriveAtGame(int game) {
    // Saves the car's state before the scene changes, because afterBackFromMiniGame rebuilds the
    // drive from it.
    beforeGotoMiniGame();
    setEnabled(false, true);
    const auto number = static_cast<GameNumber>(game);
    StandInScene::registerIfMissing(number);
    if (!Loading::gotoScene(number, nullptr)) {
        // A change already under way: give the map back rather than freeze it.
        setEnabled(true, true);
        eng::logWarn("YRUtils", "%s: %s", "P013_MainScene::arriveAtGame", "the loading screen refused the game");
    }
}

void P013_MainScene::beforeGotoMiniGame() {
    stopTipTiming();
    YRSkeletonAnimation* car = getCar();
    GameManager::getInstance()->setGameBeginStatus(car_.forward, car_.heading, car ? car->getPosition() : eng::Vec2(),
                                                   car_.roadPoint);
}

// Places the car beside the stop it left. At heading 0, a finished game puts it at (+63.441,
// +29.582) from the stop, past it; an unfinished one at (-63.441, -29.582), short of it. At a
// finished destination it stands without a parking offset.
void P013_MainScene::setCarPosBackFromMiniGame(int game, bool forward, int heading, bool finished) {
    YRSkeletonAnimation* car = getCar();
    if (!car || game < 1 || game > MapRoad::kGameCount) return;
    eng::Vec2 position = getStopCarPosition(game);
    if (finished) {
        if (game != MapRoad::kGameCount) position += MapRoad::parkingOffset(heading);
    } else {
        position += MapRoad::parkingOffset(heading + 2);  // before the stop, still facing it
    }
    car->setPosition(position);
    faceCar(heading % MapRoad::kHeadingCount == 1 || heading % MapRoad::kHeadingCount == 2);
    const int point = MapRoad::gameToRoadPoint(game);
    // An unfinished game counts as not yet reached: for game 3 going forward the last point is 5,
    // so a tap on the stop drives straight on to 6. After a finished one it is 6, and the same tap
    // turns the car round.
    car_.roadPoint = finished ? point : point + (forward ? -1 : 1);
}

// Chooses between four returns: from the jigsaw, from a finished game, from an unfinished one, or
// from none of these. Each branch places the car before fading it in, as it is still transparent
// from initSceneJson.
void P013_MainScene::afterBackFromMiniGame() {
    GameManager* manager = GameManager::getInstance();
    YRSkeletonAnimation* car = getCar();
    if (!car) return;
    const int g = manager->getLastGameIndex();
    car_.forward = manager->isCarMovingForward();
    car_.heading = manager->getCarHeading();
    reloadCarAnimAtTurn(car_.heading);
    auto fadeIn = [this](float cover) {
        return eng::Sequence::create(eng::CallFunc::create([this, cover] { putOnCoverLayer(cover); }),
                                     eng::FadeIn::create(kFadeInSeconds));
    };
    if (g == static_cast<int>(GameNumber::Jigsaw)) {
        // The car need not have been at a stop, so its saved position and road point are used as
        // they are.
        car->setPosition(manager->getCarPosition());
        faceCar(car_.heading == 1 || car_.heading == 2);
        car_.roadPoint = manager->getRoadPoint();
        car->runAction(fadeIn(kCoverSeconds));
    } else if (g >= 1 && g <= MapRoad::kGameCount && manager->isLastGameFinished()) {
        const int progress = manager->getGameProgress();
        // Only the first win of the next open game moves progress on. With progress 3, finishing
        // game 4 makes it 4 and uncovers stop 5; finishing game 2 again changes nothing here.
        if (g == progress + 1) {
            if (g <= 10) {
                if (YRSprite* stop = getStop(g)) stop->setColor(eng::Color3B(255, 255, 255));
                if (YRSprite* grey = getGreyCopy(g)) grey->setVisible(false);
            }
            manager->setGameProgress(g);
            if (g <= 9) {
                if (YRSprite* stop = getStop(g + 1)) stop->setColor(eng::Color3B(255, 255, 255));
                if (YRSprite* grey = getGreyCopy(g + 1)) grey->setVisible(false);
            } else if (g == 10 && sceneJson) {
                if (eng::Node* destination = sceneJson->getSubNode("game011"))
                    destination->setColor(eng::Color3B(255, 255, 255));
            }
            // Has to follow setGameProgress, because it reads the new progress to find the stop
            // that pulses.
            pulseNextStop();
        }
        setCarPosBackFromMiniGame(g, car_.forward, car_.heading, true);
        // A replayed game draws a piece too, as this stands outside the progress check. The dialog
        // opens only once the car has faded in.
        const std::pair<int, int> reward = manager->randomJigsawForMiniGame(static_cast<GameNumber>(g));
        const int picture = reward.first, piece = reward.second;
        car->runAction(eng::Sequence::create(fadeIn(0), eng::CallFunc::create([this, g, picture, piece] {
                                                 showJigsawDialog(static_cast<GameNumber>(g), picture, piece);
                                             })));
    } else if (g >= 1 && g <= MapRoad::kGameCount) {
        setCarPosBackFromMiniGame(g, car_.forward, car_.heading, false);
        car->runAction(fadeIn(kCoverSeconds));
    } else {
        // From nowhere on the road (a first start): the car waits at home.
        car_ = MapRoad::CarState();
        car->setPosition(carLayoutPosition_);
        reloadCarAnimAtTurn(car_.heading);
        car->runAction(fadeIn(kCoverSeconds));
    }
}

void P013_MainScene::reloadCarAnimWithColor(const std::string& letter) {
    if (!sceneJson || letter == carColor) return;
    const std::string base = "game/skeleton/map/car/car" + letter;
    YRSkeletonAnimation* car = YRSkeletonAnimation::createWithFile(base + ".json", base + ".atlas");
    // The new car is made before the old one is touched, so a failed load leaves the current car
    // and carColor as they were.
    if (!car) {
        eng::logError("YRUtils", "%s: %s", "P013_MainScene::reloadCarAnimWithColor", base.c_str());
        return;
    }
    carColor = letter;
    if (YRSkeletonAnimation* old = getCar()) {
        car->setOpacity(old->getOpacity());  // a car still fading in stays hidden
        // Ends a drive still running on the old car. car_ keeps the last point reached, so a later
        // tap can start from there.
        old->stopAllActions();
    }
    sceneJson->replaceSubNode("car", car, true);
    car->setToSetupPose();
    reloadCarAnimAtTurn(car_.heading);
    // The handler belonged to the replaced node, so the new car needs its own.
    makeClickable(car, [this](eng::Node* node, YRTouchEvent* event) { onCarClick(node, event); });
}

// ---- a visit ----

void P013_MainScene::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    scheduleUpdate();
    startScenery();
    // Coming from home, the mini map and the idle countdown wait until the zoom has ended;
    // otherwise they start at once.
    if (fromHomepage_) {
        zoomOutFromHome();
    } else {
        afterBackFromMiniGame();
        dropDownMiniMap();
        beginTipTiming();
    }
}

void P013_MainScene::zoomOutFromHome() {
    putOnCoverLayer(0);
    Common::sound.play("MainScene:map_aside1");
    if (!sceneJson) {
        // Without a layout there is no zoom whose end would lift the cover, so it is taken off
        // here.
        takeOffCoverLayer();
        return;
    }
    sceneJson->runAction(eng::Sequence::create(
        eng::DelayTime::create(kZoomOutDelay),
        eng::Spawn::create(eng::MoveTo::create(kZoomOutSeconds, layoutPosition_),
                           eng::ScaleTo::create(kZoomOutSeconds, layoutScale_)),
        eng::CallFunc::create([this] {
            takeOffCoverLayer();
            dropDownMiniMap();
            beginTipTiming();
        })));
}

void P013_MainScene::update(float dt) {
    PBase::update(dt);
    miniMapTimer += dt;
    // The timer keeps growing while no redraw is wanted, so the first one asked for after a quiet
    // spell comes on the next update.
    if (miniMapTimer > kMiniMapInterval && miniMapRedraw_) {
        renderMiniMap();
        miniMapTimer = 0;
    }
    if (tipTimingOn) {
        tipTimer += dt;
        if (tipTimer > kIdleVoiceAfter) {
            Common::sound.play("MainScene:map_aside2");
            // Must come before the repeat is scheduled, since it stops the action with that same
            // tag. The repeat then restarts the countdown, so the voice returns after both waits
            // together.
            stopTipTiming();
            eng::Action* again = eng::Sequence::create(eng::DelayTime::create(kIdleVoiceRepeat),
                                                       eng::CallFunc::create([this] { beginTipTiming(); }));
            again->setTag(kTagIdleVoice);
            runAction(again);
        }
    }
}

void P013_MainScene::beginTipTiming() {
    tipTimingOn = true;
    tipTimer = 0;
}

void P013_MainScene::stopTipTiming() {
    tipTimingOn = false;
    tipTimer = 0;
    // Also cancels a waiting repeat, which would otherwise switch the countdown back on after a
    // tap.
    stopActionByTag(kTagIdleVoice);
}
