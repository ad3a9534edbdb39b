/*
 * Runs a sunburn-care scene in which six treatments are carried out by dragging buttons onto parts
 * of a figure. Setup reads the layout, hooks handlers to its nodes and keeps the buttons disabled
 * until the story intro closes. A drag then passes through a press handler, a move handler and a
 * release handler that share returnOnRelease: a press raises it, reaching the target clears it,
 * and the release reads it to choose between a retry and the next step. That one flag serves every
 * draggable piece, so the handlers assume one drag at a time. Each treatment reports to
 * completeTesting, which starts the ending once all are marked.
 */
#include "Classes/game/P009_Sunburn/P009_Sunburn.h"

#include <cstdlib>
#include <memory>

#include "Classes/common/Common.h"
#include "Classes/common/PLoader.h"
#include "Classes/common/RubCells.h"
#include "Classes/common/TouchWatch.h"
#include "engine/actions/Actions.h"
#include "engine/events/Touch.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/RenderTarget.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/drawing/YRCanvas.h"
#include "framework/drawing/YRPen.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRLayer.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"

namespace {
// Static initialisation ties the game number to the scene factory, so no other code here has to
// register the scene.
PLoader s_sunburnLoader(GameNumber::MomSunburn, &P009_Sunburn::createScene);

// Each key names one scheduled callback. The same key must be used to schedule and to unschedule,
// or the callback keeps running.
const char* const kUpdateKey = "sunburnUpdate";
const char* const kThermometerKey = "thermometerUpdate";
const char* const kIceBagBounceKey = "iceBugMovePromptUpdate";
constexpr float kHomeSeconds = 0.2f;
// Marks hint arrows among the layout's children so that countIceArrows can find them.
constexpr int kTagIceArrow = 9001;

// The number is padded to three digits, so stem "option" with 4 gives "option004", the name the
// smoothie code also looks up directly.
std::string numbered(const char* stem, int n) { return YRUtils::stringAddInt(stem, n, 3); }

// A null node gives null back, so callers can pass a lookup or weak reference straight in and test
// just the result.
YRBase* yr(eng::Node* node) { return node ? YRBase::convertToYRBase(node) : nullptr; }

// The cream button back to a closed jar: the open one it carried goes.
void closeJar(YRSprite* button) {
    // The reference has to be read before it is cleared below. A button that carries no jar fails
    // the cast and is simply given the closed picture.
    if (auto* jar = dynamic_cast<eng::Node*>(button->getUserRef())) jar->removeFromParent();
    button->loadSpriteTexture("game/p009/jar1.png", false, true);
    button->setUserRef(nullptr);
}

// Ends the drag from code while the finger may still be down. Move handlers settle returnOnRelease
// before calling this, because the release handler reads that flag to decide what happens next.
void endTouch(eng::Node* node, YRTouchEvent* event) {
    if (YRBase* base = yr(node); base && event && event->touch) base->endThisTouch(event->touch);
}

}  // namespace

bool P009_Sunburn::init() {
    if (!PBase::init()) return false;
    initSceneJson("game/json/P009.json");
    return true;
}

// The base call has to come first because it provides sceneJson. The setup steps below use that
// pointer without testing it, which is why a failed load leaves here at once.
void P009_Sunburn::initSceneJson(const char* file) {
    PBase::initSceneJson(file);
    if (!sceneJson) return;  // logged by the reader; "back" still leaves

    if (YRSkeletonAnimation* mother = sceneJson->getSubSkeleton("peopleAnimation")) {
        mother->setSkin("hei");
        playCharacterAnimWithRandomDelay(mother, "aniIdle");
        // The slot is hidden by opacity, not by the skin, so boxMove has to hide it again after it
        // changes skin and resets the slots.
        mother->setSlotOpacity("cloth", 0);
    }
    if (eng::ParticleSystem* fever = eng::ParticleSystem::create("particles/fever.plist")) {
        // The particle becomes a child of the layout, so the mouth rectangle is first converted to
        // layout coordinates. The fever sits 50 units above the middle of the mouth.
        const eng::Rect mouth = inLayout(sceneJson->getSubNode("mouthArea"));
        fever->setPosition(mouth.getMidX(), mouth.getMidY() + 50);
        sceneJson->addChild(fever, 2);
        feverParticle = fever;
    }
    for (int n = 1; n <= kTreatments; ++n) {
        YRSprite* bag = sceneJson->getSubSprite(numbered("iceBugChange", n));
        if (!bag) continue;
        // The tag carries the choice: onIceBugClick builds the skin name from it, so bag 2 selects
        // "icebag2".
        bag->setTag(n);
        bag->setOnClick([this](eng::Node* node, YRTouchEvent* event) { onIceBugClick(node, event); });
    }
    if (YRSprite* dish = YRSprite::create("game/common/panzi.png", true)) {
        dish->setName("plate");
        // The plate waits 200 units beyond the right edge. Its position must be saved after it is
        // set, since the ice bag step later sends the plate back to the saved spot.
        dish->setPosition(winSize.width + 200, 100);
        dish->saveCurrentPosition();
        sceneJson->addChild(dish, 5);
        plate = dish;
    }
    for (int n = 1; n <= kSweatDrops; ++n) {
        YRSprite* drop = sceneJson->getSubSprite(numbered("sweat", n));
        if (!drop) continue;
        // The tag survives removals from sweatDrops and gives the drop its slot in sweatTimes, tag
        // 1 using index 0. The user tag is a separate flag that fanMove sets to 1 while the drop
        // is in the wind.
        drop->setTag(n);
        drop->setUserTag(0);  // not in the wind
        sweatDrops.emplace_back(drop);
    }
    if (YRSprite* cup = sceneJson->getSubSprite("optionCup")) {
        // Both values are saved before any drag can change them. The cup's release handler depends
        // on the saved position to bring it home.
        cup->saveCurrentPosition();
        cup->saveCurrentScale();
        cup->setOnTouchAble([this](eng::Node* n, YRTouchEvent* e) { return onCupTouchAble(n, e); });
        cup->setOnWillMoveTo([this](eng::Node* n, YRTouchEvent* e) { return onCupWillMoveTo(n, e); });
        cup->setOnTouchEnded([this](eng::Node* n, YRTouchEvent* e) { onCupTouchEnded(n, e); });
    }
    initScrollUI();
    initBodyCavas();
    initMaskCanvas();

    // Watches for a finger anywhere while the spoken tip is still wanted.
    if (YRLayer* watch = createTouchWatch(winSize, [this] { touchHeld = true; }, [this] { touchHeld = false; })) {
        // The layer's two callbacks only flip touchHeld, which update reads. A reference is kept
        // so that stopPromptSound can take the layer away after the first treatment press.
        addChild(watch, 1000);
        promptLayer = watch;
    }
    initCloudMoved();
}

// Opens the game for play: the treatment buttons were disabled in initScrollUI and become usable
// here. The lookup tolerates a layout that failed to load.
void P009_Sunburn::onMangaIntroFinish() {
    PBase::onMangaIntroFinish();
    for (int n = 1; n <= kTreatments; ++n)
        if (YRSprite* button = sceneJson ? sceneJson->getSubSprite(numbered("option", n)) : nullptr)
            button->setEnabled(true, false);
    // The idle clock starts here and not in setup, so time spent watching the intro doesn't count
    // towards the spoken tip.
    schedule([this](float dt) { update(dt); }, kUpdateKey);
}

// The clock is unscheduled before the tip is stopped, so update can't start the tip again during
// the exit.
void P009_Sunburn::onExit() {
    unschedule(kUpdateKey);
    Common::sound.stop("P009:P009_tip");
    PBase::onExit();
}

void P009_Sunburn::initCloudMoved() {
    YRSprite* cloud = sceneJson->getSubSprite("cloud");
    if (!cloud) return;
    cloud->saveCurrentPosition();
    const eng::Vec2 home = cloud->getPosition();
    // The move is relative, so each lap ends 1500 units to the left, at about 65 units a second.
    // Place then jumps the cloud back to its start; without it the laps would add up and the cloud
    // would drift away.
    cloud->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::MoveBy::create(23, eng::Vec2(-1500, 0)), eng::Place::create(home))));
}

void P009_Sunburn::initScrollUI() {
    for (int n = 1; n <= kTreatments; ++n) {
        YRSprite* button = sceneJson->getSubSprite(numbered("option", n));
        if (!button) continue;
        // The shared scroll handlers recognise a treatment by this tag alone, so it has to match
        // the number in the button's name.
        button->setTag(n);
        // sendHome flies to the saved position, and the cream uses the saved scale both to shrink
        // its scoop and to restore it. Save both before the button can be dragged.
        button->saveCurrentPosition();
        button->saveCurrentScale();
        button->noClickMoveEffect();
        button->setOnTouchAble([this](eng::Node* node, YRTouchEvent* e) { return onScrollTouchAble(node, e); });
        button->setOnWillMoveTo([this](eng::Node* node, YRTouchEvent* e) { return onScrollWillMoveTo(node, e); });
        button->setOnTouchEnded([this](eng::Node* node, YRTouchEvent* e) { onScrollTouchEnded(node, e); });
        button->setEnabled(false, false);  // under the story's cover until it closes
    }
    // While shown, these boards take every touch that misses their own pieces.
    for (const char* name : {"fruitsMonopolyLayer", "iceMonopolyLayer"}) {
        YRLayer* board = sceneJson->getSubLayer(name);
        if (!board) continue;
        board->setCustomizeTouchRect(eng::Rect(0, 0, winSize.width, winSize.height), false);
        board->setOnClick([](eng::Node*, YRTouchEvent*) {});
        board->setCascadeOpacityEnabled(true);  // the board fades out whole
    }
    // The fruits reuse the treatment count as their upper number. A missing picture is skipped, so
    // the layout may hold fewer.
    for (int n = 1; n <= kTreatments; ++n) {
        YRSprite* fruit = sceneJson->getSubSprite(numbered("fruits", n));
        if (!fruit) continue;
        fruit->saveCurrentPosition();
        fruit->noClickMoveEffect();
        fruit->setOnTouchAble([this](eng::Node* node, YRTouchEvent* e) { return onFruitsTouchAble(node, e); });
        fruit->setOnWillMoveTo([this](eng::Node* node, YRTouchEvent* e) { return onFruitsWillMoveTo(node, e); });
        fruit->setOnTouchEnded([this](eng::Node* node, YRTouchEvent* e) { onFruitsTouchEnded(node, e); });
    }
    if (YRSprite* power = sceneJson->getSubSprite("switch")) {
        // The switch stays dead until setFruitsNext enables it, after the fruit, the milk and the
        // lid.
        power->setEnabled(false, false);
        power->setOnClick([this](eng::Node* node, YRTouchEvent* e) { onSwitchClick(node, e); });
    }
}

// ---- helpers ----

eng::Rect P009_Sunburn::inLayout(eng::Node* node) const {
    // A missing or parentless node gives a default rectangle, so lookups can be passed in
    // unchecked.
    if (!node || !node->getParent()) return eng::Rect();
    const eng::Rect box = node->getBoundingBox();
    const eng::Vec2 a = sceneJson->convertToNodeSpace(node->getParent()->convertToWorldSpace(box.origin));
    const eng::Vec2 b = sceneJson->convertToNodeSpace(
        node->getParent()->convertToWorldSpace(eng::Vec2(box.getMaxX(), box.getMaxY())));
    // Two opposite corners are converted and then put in order, so a mirrored parent still gives a
    // positive size. Corners (300, 200) and (100, 260) become x 100, y 200, width 200, height 60.
    // With only two corners converted, this relies on no ancestor being rotated.
    return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// Builds the hit area for a dragged piece with its lower left corner at the piece's bottom centre,
// so it reaches right of the picture. A box spanning x 100 to 200 and y 50 to 130 gives x 150 to
// 250 and the same y range when both spaces match. The size is taken in the parent's units and is
// not converted.
eng::Rect P009_Sunburn::bottomCentreRect(eng::Node* button) const {
    if (!button || !button->getParent()) return eng::Rect();
    const eng::Rect box = button->getBoundingBox();
    const eng::Vec2 corner =
        sceneJson->convertToNodeSpace(button->getParent()->convertToWorldSpace(eng::Vec2(box.getMidX(), box.getMinY())));
    return eng::Rect(corner.x, corner.y, box.size.width, box.size.height);
}

eng::Vec2 P009_Sunburn::touchIn(eng::Node* space, YRTouchEvent* event) const {
    // Missing input gives the zero vector, which callers can't tell from a real touch at the
    // origin. They check the event themselves where that matters.
    if (!space || !event || !event->touch) return eng::Vec2();
    return space->convertToNodeSpace(event->touch->getLocation());
}

// Boxes count from 1 while completeTesting counts from 0, so the fan reports completeTesting(1)
// together with starOn(2).
void P009_Sunburn::starOn(int box) {
    if (eng::Node* tick = sceneJson->getSubNode(numbered("UIBox", box))) addStarOnFinishedTool(tick);
}

// Disabled on the way, then `arrived`.
void P009_Sunburn::sendHome(eng::Node* button, float seconds, std::function<void()> arrived) {
    YRBase* base = yr(button);
    if (!base) return;
    // The button stays disabled after landing unless the callback enables it again. Passing no
    // callback is therefore how a finished treatment is retired.
    base->setEnabled(false, false);
    // Anything still running on the button, such as the ice bag's arrow delay or the cream's
    // shrinking, would otherwise go on during or after the flight.
    button->stopAllActions();
    eng::WeakRef<eng::Node> weak(button);
    button->runAction(eng::Sequence::create(eng::MoveTo::create(seconds, base->getSavedPosition()),
                                            eng::CallFunc::create([weak, arrived] {
                                                // The callback runs only if the button still exists.
                                                // Callers rely on this check: their lambdas use the
                                                // button straight away without testing it again.
                                                if (weak.get() && arrived) arrived();
                                            })));
}

void P009_Sunburn::separRect(std::vector<eng::Rect>& cells, const eng::Rect& rect, float cellWidth, float cellHeight,
                             const char* maskFile) {
    // A null mask name becomes an empty string here, because a std::string can't be built from a
    // null pointer.
    RubCells::separRect(cells, rect, cellWidth, cellHeight, std::string(maskFile ? maskFile : ""));
}

// ---- the prompt and the sweat ----

void P009_Sunburn::update(float dt) {
    // The counter is cleared before the time is added, so a held finger keeps it near zero. After
    // stopPromptSound the flag stays true, and this line then keeps the tip silent for good.
    if (touchHeld) promptIdleTime = 0;
    promptIdleTime += dt;
    if (promptIdleTime >= kPromptSeconds) {
        // Starting again from zero makes the tip repeat after each further kPromptSeconds without
        // a touch.
        promptIdleTime = 0;
        Common::sound.play("P009:P009_tip");
    }
    for (auto it = sweatDrops.begin(); it != sweatDrops.end(); ++it) {
        YRSprite* drop = it->get();
        if (!drop || drop->getUserTag() == 0) continue;
        // Tags start at 1 and the time array at 0. A tag outside the array's range is skipped
        // before it can be used as an index.
        const int index = drop->getTag() - 1;
        if (index < 0 || index >= kSweatDrops) continue;
        // Time in the wind adds up and isn't reset when the fan moves away, so several short
        // passes dry a drop as well as one long one.
        sweatTimes[index] += dt;
        if (sweatTimes[index] < kSweatSeconds) continue;
        drop->runAction(eng::FadeOut::create(1.0f));
        // The drop leaves the list at once while its node is still fading. The iterator can't be
        // used after the erase, so the loop has to stop here. An empty list is what tells fanMove
        // that the treatment is finished.
        sweatDrops.erase(it);
        break;  // one drop a frame
    }
}

// Prevents later tips, while one that is already playing runs on. Removing the layer also removes
// the callback that would set touchHeld back to false, so the value set here lasts. Repeated calls
// do no harm because the reference has been cleared.
void P009_Sunburn::stopPromptSound() {
    if (YRLayer* watch = promptLayer.get()) watch->removeFromParent();
    promptLayer.clear();
    touchHeld = true;
}

// ---- treatment buttons ----

bool P009_Sunburn::onScrollTouchAble(eng::Node* node, YRTouchEvent* event) {
    stopPromptSound();
    // Raising the button's parent draws the dragged piece over its sibling containers. The release
    // handler sets the order back to 0.
    if (node->getParent()) node->getParent()->setLocalZOrder(1);
    // Each press starts as a failed drag. A move handler has to clear this flag to turn the
    // release into a success.
    returnOnRelease = true;
    // Tags 1 and 4 need only a sound. The others first swap a picture, start a timer or open a
    // canvas stroke that their move handler then depends on.
    switch (node->getTag()) {
        case 1: Common::sound.play("General:sfx_03"); break;
        case 2: fanPutDown(node); break;
        case 3:
            Common::sound.play("General:sfx_03");
            iceBugPutDown(node);
            break;
        case 4: Common::sound.play("Common:popup"); break;
        case 5:
            Common::sound.play("P009:unguent");
            creamPutDown(node, event);
            break;
        case 6:
            Common::sound.play("General:sfx_03");
            boxPutDown(node, event);
            break;
        default: break;
    }
    return true;
}

bool P009_Sunburn::onScrollWillMoveTo(eng::Node* node, YRTouchEvent* event) {
    switch (node->getTag()) {
        case 1: thermometerMove(node, event); return true;
        case 2: fanMove(node, event); return true;
        case 3: iceBugMove(node, event); return true;
        case 5: creamMove(node, event); return true;
        // The box alone passes on its own answer. It is false while a sheet is dragged in the
        // box's place, and true once the towel itself is being moved.
        case 6: return boxMove(node, event);
        case 4: {
            const eng::Rect body = inLayout(sceneJson->getSubNode("people"));
            // The smoothie is tested by the finger's position over the figure, not by the button's
            // rectangle. Clearing the flag opens the board once per press. The touch isn't ended
            // here, so the button goes home when the finger lifts.
            if (returnOnRelease && body.containsPoint(touchIn(sceneJson, event))) {
                onScrollClick(node, event);
                returnOnRelease = false;
            }
            return true;
        }
        default: return true;
    }
}

void P009_Sunburn::onScrollTouchEnded(eng::Node* node, YRTouchEvent* event) {
    auto* button = dynamic_cast<YRSprite*>(node);
    if (!button) return;
    if (node->getParent()) node->getParent()->setLocalZOrder(0);
    // An arrow delay may still be pending from this press. iceBugPrompt checks this flag and then
    // shows nothing.
    iceBagHeld = false;
    const int tag = node->getTag();
    if (tag == 2) {
        Common::sound.stop("P009:fan");
        // The animated fan exists only during the drag. It is removed on success and failure
        // alike, and the real button is made visible again in its place.
        if (eng::Node* fan = dynamic_cast<eng::Node*>(button->getUserRef())) {
            fan->removeFromParent();
            button->setUserRef(nullptr);
            button->setVisible(true);
        }
        // A finished fan flies home without a callback and so stays disabled. An unfinished one
        // falls through to the shared retry path below.
        if (!returnOnRelease) {
            sendHome(button, kHomeSeconds, nullptr);
            return;
        }
    }
    if (returnOnRelease) {
        // The sheet missed the face. The box itself never left its place, so it needs no flight
        // home: the sheet is dropped and the box picture is restored.
        if (tag == 6 && !maskOn) {
            if (auto* sheet = dynamic_cast<eng::Node*>(button->getUserRef())) sheet->removeFromParent();
            button->loadSpriteTexture("game/p009/box/box.png", false, true);
            button->setUserRef(nullptr);
            return;  // the box stays where it was let go
        }
        // With the mask on, the dragged piece is the towel. Its stroke is closed here, and what
        // has been wiped so far is kept for the next try.
        if (tag == 6) endCanvasStroke(maskCanvas.get(), event);
        eng::WeakRef<YRSprite> weak(button);
        // The retry path enables the button again. It also restores visibility and scale, because
        // a used-up cream scoop arrives hidden and shrunk. The jar is closed on arrival, so the
        // open jar stays in view during the flight.
        sendHome(button, kHomeSeconds, [weak, tag] {
            YRSprite* b = weak.get();
            b->setEnabled(true, false);
            b->setVisible(true);
            b->restoreSavedScale(0);
            if (tag == 5) closeJar(b);
        });
        if (tag == 5) endCanvasStroke(creamCanvas.get(), event);
        return;
    }
    // From here on the drag reached its target. The smoothie and the cream go home without being
    // enabled again, so each can be done once.
    switch (tag) {
        case 4: sendHome(button, kHomeSeconds, nullptr); break;
        case 5: {
            eng::WeakRef<YRSprite> weak(button);
            sendHome(button, kHomeSeconds, [weak] {
                YRSprite* b = weak.get();
                b->setVisible(true);
                b->restoreSavedScale(0);
                closeJar(b);
            });
            endCanvasStroke(creamCanvas.get(), event);
            // Fewer than all cells need to be rubbed for success, so hiding the canvas clears the
            // remaining patches.
            if (YRCanvas* canvas = creamCanvas.get()) canvas->setVisible(false);
            break;
        }
        case 6:
            // The mask treatment comes through here twice. First the sheet has just reached the
            // face, so maskOn becomes true and the button is now the towel. The second time the
            // wiping is finished: the towel goes home as a box, maskOn drops back to false and
            // maskDone records the end.
            if (!maskOn) {
                maskOn = true;  // the towel stays where it is
            } else {
                eng::WeakRef<YRSprite> weak(button);
                sendHome(button, kHomeSeconds, [weak] {
                    YRSprite* b = weak.get();
                    b->loadSpriteTexture("game/p009/box/box.png", false, true);
                    // The box can be pressed again after the treatment. boxMove then lets a sheet
                    // follow the finger, but maskDone keeps it from being applied a second time.
                    b->setEnabled(true, false);
                });
                maskOn = false;
                maskDone = true;
                endCanvasStroke(maskCanvas.get(), event);
            }
            break;
        default: break;  // the thermometer and the ice bag are hidden and handled by their treatment
    }
}

void P009_Sunburn::endCanvasStroke(YRCanvas* canvas, YRTouchEvent* event) {
    // A stroke is closed only if one is open, so callers may use this on any release, even when
    // the press never reached the canvas.
    if (canvas && event && event->touch && canvas->isTouchDrawing()) canvas->doTouchEnded(event->touch);
}

// ---- 1 thermometer and medicine ----

void P009_Sunburn::thermometerMove(eng::Node* button, YRTouchEvent* event) {
    // The flag also acts as a latch: once the thermometer has reached the mouth, further moves in
    // the same drag can't create a second pair of timers.
    if (!returnOnRelease) return;
    if (!bottomCentreRect(button).intersectsRect(inLayout(sceneJson->getSubNode("mouthArea")))) return;
    Common::sound.play("P009:thermometer");
    // Shows a holder and puts an empty bar into it. The rate picks the axis that grows: (1, 0)
    // fills along the width for the large display, (0, 1) along the height for the small one. A
    // null result is accepted by thermometerUpdate.
    auto bar = [](eng::Node* holder, const char* file, eng::Vec2 at, eng::Vec2 rate) -> eng::ProgressTimer* {
        if (!holder) return nullptr;
        holder->setVisible(true);
        eng::Sprite* picture = eng::Sprite::create(file);
        eng::ProgressTimer* timer = picture ? eng::ProgressTimer::create(picture) : nullptr;
        if (!timer) return nullptr;
        timer->setType(eng::ProgressTimer::Type::Bar);
        timer->setBarChangeRate(rate);
        timer->setMidpoint(eng::Vec2(1, 0));
        timer->setPercentage(0);
        timer->setPosition(at);
        holder->addChild(timer, 2);
        return timer;
    };
    thermBigTimer = bar(sceneJson->getSubNode("thermBig"), "game/p009/thermometer/temperature_1.png",
                        eng::Vec2(136, 103), eng::Vec2(1, 0));
    thermomTimer = bar(sceneJson->getSubNode("thermom"), "game/p009/thermometer/thermometer_2.png", eng::Vec2(22, 73),
                       eng::Vec2(0, 1));
    // Both timers have to be stored before this callback starts, because a missing large timer is
    // treated as a finished reading.
    schedule([this](float dt) { thermometerUpdate(dt); }, kThermometerKey);
    returnOnRelease = false;
    // The button is hidden but stays in the scene, because it runs the delay that brings in the
    // medicine.
    button->setVisible(false);
    eng::WeakRef<eng::Node> weak(button);
    button->runAction(eng::Sequence::create(eng::DelayTime::create(kMedicineDelay), eng::CallFunc::create([this, weak] {
        eng::Node* thermometer = weak.get();
        if (!thermometer) return;
        // The tablet: the thermometer goes home for good and the bottle comes in.
        thermometer->setVisible(true);
        sendHome(thermometer, kHomeSeconds, nullptr);
        if (eng::Node* n = sceneJson->getSubNode("thermom")) n->setVisible(false);
        if (eng::Node* n = sceneJson->getSubNode("thermBig")) n->setVisible(false);
        Common::sound.play("General:sfx_02");
        YRSprite* bottle = YRSprite::create("game/p009/bottle/bottle.png", true);
        if (!bottle) return;
        bottle->setName("bottle");
        // The bottle starts beyond the left edge. That spot is saved and used at the end as the
        // exit for the open bottle.
        bottle->setPosition(-100, 430);
        bottle->saveCurrentPosition();
        bottle->noClickMoveEffect();
        sceneJson->addChild(bottle, 20);
        if (YRLayer* block = YRLayer::create()) {
            block->setContentSize(winSize);
            block->setPosition(0, 0);
            // The blocker covers the whole screen at order 19, just under the bottle at 20. It
            // swallows touches meant for anything below, so only the bottle can be used. The
            // bottle carries it as its user reference so that a swallowed tablet can remove it.
            block->setCustomizeTouchRect(eng::Rect(0, 0, winSize.width, winSize.height), false);
            block->setMoveAble(false);
            block->setTouchSwallowsTouches(true);
            block->setOnClick([](eng::Node*, YRTouchEvent*) {});
            sceneJson->addChild(block, 19);
            bottle->setUserRef(block);
        }
        // The resting place is 150 units left of the centre, for example x 330 on a width of 960.
        // The medicine handlers repeat this same point, so change them together.
        bottle->runAction(eng::Sequence::create(eng::DelayTime::create(0.2f),
                                                eng::MoveTo::create(0.2f, eng::Vec2(winSize.width * 0.5f - 150, 430))));
        bottle->setOnTouchAble([this](eng::Node* n, YRTouchEvent* e) { return onMedicineTouchAble(n, e); });
        bottle->setOnWillMoveTo([this](eng::Node* n, YRTouchEvent* e) { return onMedicineWillMoveTo(n, e); });
        bottle->setOnTouchEnded([this](eng::Node* n, YRTouchEvent* e) { onMedicineTouchEnded(n, e); });
    })));
    // The touch is ended last, with the flag already cleared. The release handler then leaves tag
    // 1 alone, and the hidden button is not sent home before its delay has run.
    endTouch(button, event);
}

void P009_Sunburn::thermometerUpdate(float) {
    eng::ProgressTimer* big = thermBigTimer.get();
    if (big && big->getPercentage() < 100) {
        // Each tick adds one percent whatever the frame time, so filling takes 100 ticks, about
        // 1.7 seconds at 60 frames a second. The large timer alone decides when to stop, and the
        // small one just keeps pace.
        big->setPercentage(big->getPercentage() + 1);
        if (eng::ProgressTimer* small = thermomTimer.get()) small->setPercentage(small->getPercentage() + 1);
        return;
    }
    // The callback removes itself before showing the warning; otherwise the sound and the
    // animation would start again on every tick.
    unschedule(kThermometerKey);
    Common::sound.play("P009:warm");
    eng::Node* warning = sceneJson->getSubNode("warning");
    if (!warning) return;
    warning->setVisible(true);
    // The pulses and the fade last 2.3 seconds in total. The scale returns to 1.0 before the fade.
    warning->runAction(eng::Sequence::create(
        {eng::ScaleTo::create(0.15f, 1.2f), eng::ScaleTo::create(0.3f, 0.8f), eng::ScaleTo::create(0.3f, 1.2f),
         eng::ScaleTo::create(0.3f, 0.8f), eng::ScaleTo::create(0.3f, 1.2f), eng::ScaleTo::create(0.3f, 0.8f),
         eng::ScaleTo::create(0.15f, 1.0f), eng::FadeOut::create(0.5f)}));
}

// One sprite plays both parts: it looks like the closed bottle at rest and like the tablet while
// dragged. Null is ignored, so a weak reference can be passed in directly.
void P009_Sunburn::changeMedicineBottle(YRSprite* sprite, bool tablet) {
    if (!sprite) return;
    sprite->loadSpriteTexture(tablet ? "game/p009/bottle/tablet.png" : "game/p009/bottle/bottle.png", false, true);
}

bool P009_Sunburn::onMedicineTouchAble(eng::Node* node, YRTouchEvent*) {
    auto* bottle = dynamic_cast<YRSprite*>(node);
    if (!bottle) return false;
    Common::sound.play("General:sfx_03");
    returnOnRelease = true;
    // The open bottle is made on the first press and reused afterwards. It sits one level below
    // the dragged sprite, so the tablet is drawn in front of it.
    if (!openBottle) {
        if (YRSprite* open = YRSprite::create("game/p009/bottle/bottleon.png", true)) {
            open->setPosition(bottle->getPosition());
            sceneJson->addChild(open, bottle->getLocalZOrder() - 1);
            openBottle = open;
        }
    }
    if (YRSprite* open = openBottle.get()) {
        // The open bottle is put back to the resting place even if the previous return was cut
        // short, so an old action must not go on moving it.
        open->stopAllActions();
        open->setPosition(eng::Vec2(winSize.width * 0.5f - 150, 430));
        open->setVisible(true);
    }
    changeMedicineBottle(bottle, true);
    return true;
}

bool P009_Sunburn::onMedicineWillMoveTo(eng::Node* node, YRTouchEvent* event) {
    if (!returnOnRelease) return true;
    if (!inLayout(node).intersectsRect(inLayout(sceneJson->getSubNode("mouthArea")))) return true;
    Common::sound.play("P009:medicine");
    if (YRSkeletonAnimation* mother = sceneJson->getSubSkeleton("peopleAnimation")) {
        // Stopping the figure's actions first keeps earlier ones from interfering with the eating
        // animation. Idle is requested again straight afterwards.
        mother->stopAllActions();
        mother->playAnimation("aniEat", false);
        playCharacterAnimWithRandomDelay(mother, "aniIdle");
    }
    const eng::Rect mouth = inLayout(sceneJson->getSubNode("mouthArea"));
    node->stopAllActions();
    // The tablet flies to the mouth, shrinks to a tenth and fades, 0.7 seconds in all. Earlier
    // actions are stopped first so that none of them pulls it elsewhere.
    node->runAction(eng::Sequence::create(eng::MoveTo::create(0.2f, eng::Vec2(mouth.getMidX(), mouth.getMidY())),
                                          eng::ScaleTo::create(0.3f, 0.1f), eng::FadeOut::create(0.2f)));
    returnOnRelease = false;
    endTouch(node, event);
    starOn(1);
    // Taking the blocker away gives the rest of the scene its touches back. A missed try leaves it
    // in place.
    if (YRBase* bottle = yr(node))
        if (auto* block = dynamic_cast<eng::Node*>(bottle->getUserRef())) block->removeFromParent();
    return true;
}

void P009_Sunburn::onMedicineTouchEnded(eng::Node* node, YRTouchEvent*) {
    auto* bottle = dynamic_cast<YRSprite*>(node);
    if (!bottle) return;
    if (returnOnRelease) {
        eng::WeakRef<YRSprite> weak(bottle);
        // The picture changes back and the open bottle disappears only on arrival. Doing either
        // sooner would show a closed bottle flying home beside the open one.
        bottle->runAction(eng::Sequence::create(eng::MoveTo::create(0.2f, eng::Vec2(winSize.width * 0.5f - 150, 430)),
                                                eng::CallFunc::create([this, weak] {
                                                    changeMedicineBottle(weak.get(), false);
                                                    if (YRSprite* open = openBottle.get()) open->setVisible(false);
                                                })));
        return;
    }
    // The star was given when the tablet touched the mouth, and this release records the
    // treatment. The open bottle then leaves for the spot beyond the left edge where its closed
    // twin started.
    completeTesting(0);
    bottle->setEnabled(false, false);
    if (YRSprite* open = openBottle.get()) open->runAction(eng::MoveTo::create(0.2f, bottle->getSavedPosition()));
}

// ---- 2 fan ----

void P009_Sunburn::fanPutDown(eng::Node* button) {
    Common::sound.play("P009:fan");
    // The hidden button is still the node being dragged. The animated fan only follows it, so hit
    // tests and the flight home go on using the button.
    button->setVisible(false);
    YRSkeletonAnimation* fan =
        YRSkeletonAnimation::createWithFile("game/skeleton/p009/fan/fan.json", "game/skeleton/p009/fan/fan.atlas");
    YRBase* base = yr(button);
    if (!fan || !base || !button->getParent()) return;
    fan->setPosition(button->getPosition());
    button->getParent()->addChild(fan, 1);
    fan->playAnimation("aniStrug", true);
    fan->followNode(button, eng::Vec2(0, 0), true, true);
    // The spray is given a world position, converted from a point 60 units up the fan's own
    // vertical axis.
    playParticle("particles/PenWu.plist", fan, fan->convertToWorldSpace(eng::Vec2(0, 60)), 2000);
    // The release handler finds the animated fan through this reference and removes it.
    base->setUserRef(fan);
}

void P009_Sunburn::fanMove(eng::Node* button, YRTouchEvent* event) {
    if (!returnOnRelease) return;
    eng::Node* sweatLayer = sceneJson->getSubNode("sweatLayer");
    if (sweatLayer && button->getParent()) {
        // Where the fan is going to, so the wind blows where the child sees it.
        const eng::Vec2 to = event ? event->position : button->getPosition();
        const eng::Vec2 p = sweatLayer->convertToNodeSpace(button->getParent()->convertToWorldSpace(to));
        // The wind is a box on the fan's left, trimmed by 30 units at top and bottom. With the fan
        // at (500, 200), scale 1 and height 200, it spans x 330 to 500 and y 230 to 370.
        const eng::Rect wind(p.x - 170 * button->getScaleX(), p.y + 30, 170, button->getContentSize().height - 60);
        // Every move marks the remaining drops afresh. A mark lasts until the next move, so
        // holding the fan still keeps drying the same drops in update.
        for (const auto& weak : sweatDrops)
            if (YRSprite* drop = weak.get()) drop->setUserTag(drop->getBoundingBox().intersectsRect(wind) ? 1 : 0);
    }
    // update empties the list, but the result is noticed here. The treatment therefore completes
    // on the first move after the last drop has gone.
    if (!sweatDrops.empty()) return;
    if (YRBase* base = yr(button)) base->setEnabled(false, false);
    returnOnRelease = false;
    endTouch(button, event);
    completeTesting(1);
    starOn(2);
}

// ---- 3 ice bag ----

void P009_Sunburn::iceBugPutDown(eng::Node* button) {
    // The arrow appears only if the bag is still held after the delay. A release clears this flag,
    // and a flight home also cancels the delay itself.
    iceBagHeld = true;
    eng::WeakRef<eng::Node> weak(button);
    button->runAction(eng::Sequence::create(eng::DelayTime::create(kIceArrowDelay),
                                            eng::CallFunc::create([this, weak] {
                                                if (weak.get()) iceBugPrompt();
                                            })));
}

void P009_Sunburn::iceBugPrompt() {
    // One arrow at most: a second long hold keeps the one already bobbing.
    if (!iceBagHeld || iceArrow.get()) return;
    // The arrow is placed 50 units above the fever, so there is no hint once the fever is gone.
    eng::ParticleSystem* fever = feverParticle.get();
    YRSprite* arrow = fever ? YRSprite::create("game/common/arrowtip.png", true) : nullptr;
    if (!arrow) return;
    arrow->setName("iceArrow");
    arrow->setTag(kTagIceArrow);
    arrow->setPosition(fever->getPosition() + eng::Vec2(0, 50));
    sceneJson->addChild(arrow, 5);
    // The two moves cancel out, so the arrow bobs by 10 units every 0.4 seconds without drifting.
    arrow->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::MoveBy::create(0.2f, eng::Vec2(0, 10)), eng::MoveBy::create(0.2f, eng::Vec2(0, -10)))));
    iceArrow = arrow;
}

// Counts direct children of the layout by tag, and gives 0 when there is no layout.
int P009_Sunburn::countIceArrows() const {
    int count = 0;
    if (sceneJson)
        for (eng::Node* child : sceneJson->getChildren())
            if (child->getTag() == kTagIceArrow) ++count;
    return count;
}

void P009_Sunburn::iceBugMove(eng::Node* button, YRTouchEvent* event) {
    if (!returnOnRelease) return;
    if (!bottomCentreRect(button).intersectsRect(inLayout(sceneJson->getSubNode("feverParArea")))) return;
    // The hint has done its job. The reference is cleared as well, so a later hold isn't mistaken
    // for one that already has an arrow.
    if (YRSprite* arrow = iceArrow.get()) arrow->removeFromParent();
    iceArrow.clear();
    if (eng::Node* board = sceneJson->getSubNode("iceMonopolyLayer")) board->setVisible(true);
    Common::sound.play("Common:popup");
    returnOnRelease = false;
    button->setVisible(false);
    // The tray button is hidden while the chosen bag takes over. It is remembered here so that
    // onIceHeadSkTouchEnded can show it and send it home.
    iceBagOption = button;
    endTouch(button, event);
}

void P009_Sunburn::onIceBugClick(eng::Node* node, YRTouchEvent*) {
    YRSkeletonAnimation* bag = sceneJson->getSubSkeleton("iceBugHeadAnimation");
    eng::Node* board = sceneJson->getSubNode("iceMonopolyLayer");
    // The visible board doubles as a lock. It is hidden further down, so a second click can't
    // restart the thaw.
    if (!bag || !board || !board->isVisible()) return;
    Common::sound.play("P009:thaw");
    bag->setVisible(true);
    // This saved spot on the head is where the bag returns when it is dragged but misses the
    // plate.
    bag->saveCurrentPosition();
    bag->setSkin("icebag" + std::to_string(node->getTag()));
    bag->playAnimation("aniIce", false);
    bag->noClickMoveEffect();
    board->setVisible(false);
    eng::ParticleSystem* fever = feverParticle.get();
    if (!fever) return;
    // The fever shrinks for 2.5 seconds before anything else happens. The drag handlers are
    // attached only after that, so the bag can't be taken off while it is still working.
    fever->runAction(eng::Sequence::create(
        {eng::ScaleTo::create(2.5f, 0.1f), eng::CallFunc::create([this] {
             if (eng::ParticleSystem* f = feverParticle.get()) f->removeFromParent();
             feverParticle.clear();
             YRSkeletonAnimation* head = sceneJson->getSubSkeleton("iceBugHeadAnimation");
             if (!head) return;
             head->setOnTouchAble([this](eng::Node* n, YRTouchEvent* e) { return onIceHeadSkTouchAble(n, e); });
             head->setOnWillMoveTo([this](eng::Node* n, YRTouchEvent* e) { return onIceHeadSkWillMoveTo(n, e); });
             head->setOnTouchEnded([this](eng::Node* n, YRTouchEvent* e) { onIceHeadSkTouchEnded(n, e); });
             // Every 3 seconds the bag bounces to ask for a drag. The press handler sets
             // headBagTouched, and the next tick then unschedules this callback.
             schedule([this](float dt) { iceBugMovePromptUpdate(dt); }, 3.0f, kIceBagBounceKey);
             head->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create([] {
                                                       Common::sound.play("P009:tips");
                                                   })));
         })}));
}

void P009_Sunburn::iceBugMovePromptUpdate(float) {
    if (headBagTouched) {
        unschedule(kIceBagBounceKey);
        return;
    }
    playNodeScaleBounceEffect(sceneJson->getSubSkeleton("iceBugHeadAnimation"), 0.8f, 0.25f);
}

bool P009_Sunburn::onIceHeadSkTouchAble(eng::Node*, YRTouchEvent*) {
    returnOnRelease = true;
    headBagTouched = true;
    Common::sound.play("General:sfx_02");
    if (YRSprite* dish = plate.get()) {
        // A plate on its way out after a missed try is stopped first, so that the two moves don't
        // compete.
        dish->stopAllActions();
        dish->runAction(eng::MoveTo::create(0.2f, eng::Vec2(winSize.width * 0.5f, 100)));
    }
    return true;
}

bool P009_Sunburn::onIceHeadSkWillMoveTo(eng::Node* node, YRTouchEvent* event) {
    YRSprite* dish = plate.get();
    // Without a plate there is no target, so the bag can be dragged but not put down.
    if (!returnOnRelease || !dish) return true;
    if (!bottomCentreRect(node).intersectsRect(inLayout(dish))) return true;
    node->runAction(eng::MoveTo::create(0.2f, dish->getPosition()));
    returnOnRelease = false;
    if (YRBase* bag = yr(node)) bag->setEnabled(false, false);
    endTouch(node, event);
    return true;
}

void P009_Sunburn::onIceHeadSkTouchEnded(eng::Node* node, YRTouchEvent*) {
    YRSprite* dish = plate.get();
    YRBase* bag = yr(node);
    if (!dish || !bag) return;
    // The plate may still be sliding in when the finger lifts. It is stopped here because both
    // outcomes below give it a new path.
    dish->stopAllActions();
    if (returnOnRelease) {
        // After a miss, the bag goes back to the head and the plate leaves. The bag stays enabled
        // and can be tried again.
        node->runAction(eng::MoveTo::create(0.2f, bag->getSavedPosition()));
        dish->runAction(eng::MoveTo::create(0.2f, dish->getSavedPosition()));
        return;
    }
    Common::sound.play("Game:tray");
    // The bag's own flight is ended before it starts to follow the plate; otherwise the move would
    // fight the following. It then rides out of view as the plate returns to its saved spot.
    node->stopAllActions();
    bag->followNode(dish, eng::Vec2(0, 0), true, true);
    dish->runAction(eng::Sequence::create(eng::DelayTime::create(0.3f), eng::MoveTo::create(0.2f, dish->getSavedPosition())));
    if (eng::Node* option = iceBagOption.get()) {
        option->setVisible(true);
        // No callback is given, so the button lands disabled and the treatment can't be started
        // twice.
        sendHome(option, kHomeSeconds, nullptr);
    }
    completeTesting(2);
    starOn(3);
}

// ---- 4 smoothie ----

void P009_Sunburn::onScrollClick(eng::Node*, YRTouchEvent*) {
    stopPromptSound();
    if (eng::Node* board = sceneJson->getSubNode("fruitsMonopolyLayer")) board->setVisible(true);
    // The fruits are enabled again because dropping one disables them all. The count restarts as
    // well, so each round needs three new fruits.
    for (int n = 1; n <= kTreatments; ++n)
        if (YRSprite* fruit = sceneJson->getSubSprite(numbered("fruits", n))) fruit->setEnabled(true, false);
    fruitCount = 0;
}

bool P009_Sunburn::onFruitsTouchAble(eng::Node* node, YRTouchEvent*) {
    Common::sound.play("General:sfx_03");
    node->setLocalZOrder(2);
    returnOnRelease = true;
    return true;
}

void P009_Sunburn::onFruitsTouchEnded(eng::Node* node, YRTouchEvent*) {
    node->setLocalZOrder(1);
    if (!returnOnRelease) return;
    // A fruit that missed the machine glides back. Its saved position was stored in initScrollUI.
    if (YRBase* fruit = yr(node)) fruit->restoreSavedPosition(kHomeSeconds);
}

bool P009_Sunburn::onFruitsWillMoveTo(eng::Node* node, YRTouchEvent* event) {
    if (!returnOnRelease) return true;
    if (!inLayout(sceneJson->getSubNode("machineContainer")).intersectsRect(inLayout(node))) return true;
    ++fruitCount;
    // All fruits are locked while one falls, so no other can be dropped and raise the count before
    // this one has landed.
    for (int n = 1; n <= kTreatments; ++n)
        if (YRSprite* fruit = sceneJson->getSubSprite(numbered("fruits", n))) fruit->setEnabled(false, false);
    Common::sound.play("Game:tray");
    // The lambda keeps its own copy of the count, so its decision belongs to this drop even if the
    // member is reset meanwhile.
    const int count = fruitCount;
    eng::WeakRef<eng::Node> weak(node);
    // The two points lie above one another at x 114, so the fruit first lines up and then falls
    // straight down, 0.3 seconds in all.
    node->runAction(eng::Sequence::create(
        {eng::MoveTo::create(0.1f, eng::Vec2(114, 216)), eng::MoveTo::create(0.2f, eng::Vec2(114, 85)),
         eng::CallFunc::create([this, weak, count] {
             Common::sound.play("P009:fruit");
             if (eng::Node* fruit = weak.get()) fruit->setVisible(false);
             // After the first and second fruit, only those still visible are enabled again, which
             // leaves out the ones already used. The third starts the milk.
             if (count < 3) {
                 for (int n = 1; n <= kTreatments; ++n) {
                     YRSprite* other = sceneJson->getSubSprite(numbered("fruits", n));
                     if (other && other->isVisible()) other->setEnabled(true, false);
                 }
             } else {
                 setFruitsNext();
             }
         })}));
    returnOnRelease = false;
    endTouch(node, event);
    return true;
}

void P009_Sunburn::setFruitsNext() {
    eng::Node* machineBg = sceneJson->getSubNode("machineBg");
    YRSkeletonAnimation* milk =
        YRSkeletonAnimation::createWithFile("game/skeleton/p009/milk/milk.json", "game/skeleton/p009/milk/milk.atlas");
    // Fruits that were not chosen disappear too. setComptle shows them again after the drink is
    // poured.
    for (int n = 1; n <= kTreatments; ++n)
        if (YRSprite* fruit = sceneJson->getSubSprite(numbered("fruits", n))) fruit->setVisible(false);
    if (!machineBg || !milk) return;
    milk->setPosition(-winSize.width - 100, 80);
    machineBg->addChild(milk, 1);
    milk->runAction(eng::MoveTo::create(0.2f, eng::Vec2(0, 80)));
    milk->playAnimation("aniMilk", false);
    Common::sound.play("P009:milk");
    eng::WeakRef<YRSkeletonAnimation> weakMilk(milk);
    // The steps are timed on the scene, not on the milk, so removing the milk doesn't cut them
    // short. The lid starts after 3 seconds and moves for 0.5. The following wait of 0.55 lets it
    // land before the switch is enabled.
    runAction(eng::Sequence::create(
        {eng::DelayTime::create(3.0f), eng::CallFunc::create([this] {
             eng::Node* lid = sceneJson->getSubNode("cupLid");
             if (!lid) return;
             lid->setLocalZOrder(10);
             // The lid rises first and then swings over and down, a total shift of (194, 188).
             lid->runAction(eng::Sequence::create(eng::MoveBy::create(0.35f, eng::Vec2(50, 230)),
                                                  eng::MoveBy::create(0.15f, eng::Vec2(144, -42)),
                                                  eng::CallFunc::create([] { Common::sound.play("P009:close"); })));
         }),
         eng::DelayTime::create(0.55f), eng::CallFunc::create([this, weakMilk] {
             if (YRSkeletonAnimation* m = weakMilk.get()) m->removeFromParent();
             YRSprite* power = sceneJson->getSubSprite("switch");
             if (!power) return;
             power->setEnabled(true, false);
             power->noClickMoveEffect();
             YRSprite* arrow = YRSprite::create("game/common/arrowtip.png", true);
             if (!arrow) return;
             arrow->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
             arrow->setRotation(90);
             arrow->setName("switchArrow");
             arrow->setTag(kTagSwitchArrow);
             // The arrow is added to the scene instead of the layout, so the switch's world
             // position is used to place it. onSwitchClick looks for it there by tag.
             addChild(arrow, 20);
             const eng::Vec2 at = power->getPositionWorld();
             showArrowTip(arrow, eng::Vec2(at.x - 60, at.y), eng::Vec2(at.x - 30, at.y), 50);
         })}));
}

void P009_Sunburn::onSwitchClick(eng::Node* node, YRTouchEvent*) {
    auto* power = dynamic_cast<YRSprite*>(node);
    if (!power || !power->isEnabled()) return;
    if (eng::Node* arrow = getChildByTag(kTagSwitchArrow)) {
        arrow->stopAllActions();
        arrow->setVisible(false);
    }
    // The switch is turned off before anything else starts, so repeated taps can't run the blender
    // twice.
    power->setEnabled(false, false);
    power->loadSpriteTexture("game/p009/blender/switchon.png", false, true);
    eng::Node* machine = sceneJson->getSubNode("machineLayer");
    eng::Node* bottom = sceneJson->getSubNode("bottom");
    YRSkeletonAnimation* stirrer = YRSkeletonAnimation::createWithFile("game/skeleton/p009/stirrer/stirrer.json",
                                                                        "game/skeleton/p009/stirrer/stirrer.atlas");
    if (!machine || !bottom || !stirrer || !machine->getParent()) return;
    // The bottom's position is relative to the machine and the stirrer is added to the machine's
    // parent, so the two positions are summed. This holds as long as the machine is neither scaled
    // nor rotated.
    stirrer->setPosition(bottom->getPosition() + machine->getPosition());
    machine->getParent()->addChild(stirrer, machine->getLocalZOrder());
    // The still parts are hidden because the animated blender now stands in for them. setComptle
    // brings them back.
    setCupVisible(false);
    stirrer->playAnimation("aniOpen", false);
    Common::sound.play("P009:stir");
    eng::WeakRef<YRSkeletonAnimation> weakStirrer(stirrer);
    // The listener is called for both animations of the stirrer. The name check lets only the end
    // of "aniOpen" start the pouring, so the end of "aniPour" doesn't start it again.
    stirrer->setCompleteListener([this, weakStirrer](eng::skel::PlayEntry*) {
        YRSkeletonAnimation* s = weakStirrer.get();
        if (!s) return;
        const std::string done = s->getPlayingAnimationName();
        if (done != "aniOpen") return;
        s->playAnimation("aniPour", false);
        Common::sound.play("P009:juice");
        eng::Node* cup = sceneJson->getSubNode("cup");
        YRSkeletonAnimation* glass = YRSkeletonAnimation::createWithFile(
            "game/skeleton/p009/stirrer/stirrer2.json", "game/skeleton/p009/stirrer/stirrer2.atlas");
        if (!cup || !glass || !cup->getParent()) return;
        glass->setPosition(cup->getPosition() + eng::Vec2(6, -1));
        cup->getParent()->addChild(glass, cup->getLocalZOrder());
        // The still cup gives way to an animated glass at the same depth. It returns when the
        // glass has been filled.
        cup->setVisible(false);
        glass->playAnimation("aniPour2", false);
        eng::WeakRef<YRSkeletonAnimation> weakGlass(glass);
        auto once = std::make_shared<bool>(false);  // a listener must not clear itself while it runs
        glass->setCompleteListener([this, weakGlass, weakStirrer, once](eng::skel::PlayEntry*) {
            YRSkeletonAnimation* g = weakGlass.get();
            if (!g || *once || g->getPlayingAnimationName() != "aniPour2") return;
            *once = true;
            // The treatment button is swapped for the cup button, so the next drag is the filled
            // cup. onCupTouchEnded makes the opposite swap.
            if (eng::Node* n = sceneJson->getSubNode("option004")) n->setVisible(false);
            if (YRSprite* cupButton = sceneJson->getSubSprite("optionCup")) {
                cupButton->setVisible(true);
                cupButton->noClickMoveEffect();
            }
            if (eng::Node* n = sceneJson->getSubNode("cup")) n->setVisible(true);
            g->runAction(eng::Sequence::create(eng::DelayTime::create(1.0f), eng::RemoveSelf::create()));
            // The board waits 0.7 seconds and fades for 0.2. It is reset only after being hidden,
            // so the child doesn't see the pieces jump back.
            if (YRBase* board = yr(sceneJson->getSubNode("fruitsMonopolyLayer")))
                board->nodeInstance()->runAction(eng::Sequence::create(
                    {eng::DelayTime::create(0.7f), eng::FadeOut::create(0.2f), eng::Hide::create(),
                     eng::CallFunc::create([this] { setComptle(); })}));
            // The blender goes with the board, not before it: an empty board would show meanwhile.
            if (YRSkeletonAnimation* s2 = weakStirrer.get())
                s2->runAction(eng::Sequence::create(eng::DelayTime::create(0.9f), eng::RemoveSelf::create()));
        });
    });
}

// These parts are switched together so that the still blender and the animated one aren't shown at
// the same time.
void P009_Sunburn::setCupVisible(bool visible) {
    for (const char* name : {"cupLid", "machineLayer", "machineContainer", "machineBg"})
        if (eng::Node* n = sceneJson->getSubNode(name)) n->setVisible(visible);
}

void P009_Sunburn::setComptle() {
    // The fade left the board at zero opacity, and showing it later would not undo that. The value
    // has to be restored here.
    if (eng::Node* board = sceneJson->getSubNode("fruitsMonopolyLayer")) board->setOpacity(255);
    setCupVisible(true);
    for (int n = 1; n <= kTreatments; ++n) {
        YRSprite* fruit = sceneJson->getSubSprite(numbered("fruits", n));
        if (!fruit) continue;
        // Each fruit goes back to its saved place and is shown, but stays disabled until
        // onScrollClick opens the board.
        fruit->stopAllActions();
        fruit->setPosition(fruit->getSavedPosition());
        fruit->setVisible(true);
    }
    if (YRSprite* power = sceneJson->getSubSprite("switch"))
        power->loadSpriteTexture("game/p009/blender/switchoff.png", false, true);
}

bool P009_Sunburn::onCupTouchAble(eng::Node*, YRTouchEvent*) {
    returnOnRelease = true;
    return true;
}

bool P009_Sunburn::onCupWillMoveTo(eng::Node* node, YRTouchEvent* event) {
    if (!returnOnRelease) return true;
    if (!bottomCentreRect(node).intersectsRect(inLayout(sceneJson->getSubNode("mouthArea")))) return true;
    returnOnRelease = false;
    YRBase* cup = yr(node);
    // The cup is locked for its 0.1 second move to the mouth and enabled again on arrival.
    if (cup) cup->setEnabled(false, false);
    eng::WeakRef<eng::Node> weak(node);
    node->runAction(eng::Sequence::create(eng::MoveTo::create(0.1f, eng::Vec2(-229, 126)), eng::CallFunc::create([weak] {
                                              if (YRBase* c = yr(weak.get())) c->setEnabled(true, false);
                                          })));
    YRSkeletonAnimation* drink = YRSkeletonAnimation::createWithFile("game/skeleton/p009/stirrer/stirrer2.json",
                                                                      "game/skeleton/p009/stirrer/stirrer2.atlas");
    if (drink && node->getParent()) {
        // The glass is placed in the coordinates of the cup's parent, like the cup's own target,
        // so both points depend on where that parent sits.
        drink->setPosition(-167, 150);
        drink->setScale(0.7f);
        node->getParent()->addChild(drink, node->getLocalZOrder());
        drink->setTimeScale(0.3f);
        drink->playAnimation("aniPour3", false);
        Common::sound.play("P009:inhale");
        eng::WeakRef<YRSkeletonAnimation> weakDrink(drink);
        auto once = std::make_shared<bool>(false);
        // The flag makes sure the closing steps are queued once, even if the animation reports its
        // end again.
        drink->setCompleteListener([this, weakDrink, once](eng::skel::PlayEntry*) {
            YRSkeletonAnimation* d = weakDrink.get();
            if (!d || *once) return;
            *once = true;
            // The treatment is counted after the glass has slid out of view. Removal has to be
            // last because the glass itself runs this sequence.
            d->runAction(eng::Sequence::create({eng::DelayTime::create(0.5f),
                                                eng::MoveTo::create(0.2f, eng::Vec2(-winSize.width, 0)),
                                                eng::CallFunc::create([this] { completeTesting(3); }),
                                                eng::RemoveSelf::create()}));
        });
    } else {
        // Without the drinking animation there is no later callback, so the treatment is counted
        // now. Otherwise the game could not end.
        completeTesting(3);
    }
    endTouch(node, event);
    return true;
}

void P009_Sunburn::onCupTouchEnded(eng::Node* node, YRTouchEvent*) {
    YRBase* cup = yr(node);
    if (!cup) return;
    if (returnOnRelease) {
        // The plain pointer is enough here, because sendHome checks that the node still exists
        // just before it calls this.
        sendHome(node, kHomeSeconds, [cup] { cup->setEnabled(true, false); });
        return;
    }
    if (eng::Node* option = sceneJson->getSubNode("option004")) option->setVisible(true);
    node->setVisible(false);
    eng::WeakRef<eng::Node> weak(node);
    // The wait of 0.2 seconds outlasts the cup's 0.1 second move. The cup is then put back while
    // hidden, and the star follows.
    runAction(eng::Sequence::create(eng::DelayTime::create(0.2f), eng::CallFunc::create([this, weak] {
                                        eng::Node* c = weak.get();
                                        if (YRBase* b = yr(c)) {
                                            c->stopAllActions();
                                            c->setPosition(b->getSavedPosition());
                                        }
                                        starOn(4);
                                    })));
}

// ---- 5 cream ----

YRCanvas* P009_Sunburn::makeCanvasOver(YRSprite* picture, const char* pen, float penSize) {
    if (!picture || !picture->getParent()) return nullptr;
    const eng::Size size = picture->getContentSize();
    YRCanvas* canvas = YRCanvas::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!canvas) return nullptr;
    canvas->setContentSize(size);
    // The canvas is centred on the picture's position, so the two line up only if the picture is
    // centred on its own position too.
    canvas->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    canvas->setIgnoreAnchorPointForPosition(false);
    canvas->setPosition(picture->getPosition());
    canvas->setTouchSwallowsTouches(false);
    // The canvas doesn't take touches by itself. The button handlers feed it the start, the moves
    // and the end of a stroke, with an offset that suits the tool being dragged.
    canvas->setTouchDrawEnabled(false);
    canvas->setTouchDrawOutside(true);
    canvas->setVisible(true);
    picture->getParent()->addChild(canvas, 1);
    // The picture is painted into the canvas once and then rubbed off there.
    const eng::Vec2 at = picture->getPosition();
    const eng::Vec2 anchor = picture->getAnchorPoint();
    // The picture has to be visible to be drawn, and its anchor is moved so that its lower left
    // corner falls on the canvas origin. Anchor and position are then restored and the original is
    // hidden; if it stayed visible, rubbing the copy would seem to do nothing.
    picture->setVisible(true);
    picture->setAnchorPoint(eng::Vec2(0, 0));
    canvas->drawSprite(picture, eng::Vec2(0, 0));
    picture->setAnchorPoint(anchor);
    picture->setPosition(at);
    picture->setVisible(false);
    if (YRPen* brush = YRPen::create(pen)) {
        // In eraser mode the pen takes paint away, so rubbing uncovers what lies beneath the
        // canvas.
        brush->setPenEraserMode(true);
        brush->setPenSize(penSize);
        canvas->setPen(brush);
    }
    return canvas;
}

void P009_Sunburn::initBodyCavas() {
    YRCanvas* canvas = makeCanvasOver(sceneJson->getSubSprite("blackOfBody"), "pen/solid_brush.png", 1.0f);
    if (!canvas) return;
    creamCanvas = canvas;
    // The grid uses the canvas's bounding box and is therefore in its parent's coordinates.
    // creamMove has to convert its point to the same space.
    separRect(creamCells, canvas->getBoundingBox(), 50, 50, "game/p009/black2.png");
    // The starting number is kept because creamCells shrinks as cells are rubbed, and progress is
    // the share still left.
    creamCellTotal = static_cast<int>(creamCells.size());
}

void P009_Sunburn::creamPutDown(eng::Node* node, YRTouchEvent* event) {
    auto* button = dynamic_cast<YRSprite*>(node);
    if (!button || !button->getParent()) return;
    scoopCount = 0;
    // A previous scoop may have left the button shrunk, and the open jar below copies the button's
    // scale.
    button->restoreSavedScale(0);
    if (YRSprite* jar = YRSprite::create("game/p009/jar2.png", true)) {
        jar->setPosition(button->getPosition());
        jar->setScale(button->getScaleX());
        // The open jar takes order 0 and the button order 1, so the scoop is drawn in front of the
        // jar it came from.
        button->getParent()->addChild(jar, 0);
        button->setUserRef(jar);
    }
    button->setLocalZOrder(1);
    // The quotient is at least 0 and below 1, so the result runs from 1 to 6. A draw of 1073741824
    // gives 0.5, then 3, and so picture 4.
    const int cream = 1 + static_cast<int>(static_cast<double>(lrand48()) / 2147483648.0 * 6);
    button->loadSpriteTexture(YRUtils::stringAddInt("game/p009/unguent/unguent", cream, 2).append(".png").c_str(), false,
                              true);
    YRCanvas* canvas = creamCanvas.get();
    if (!canvas || !event || !event->touch) return;
    const eng::Size size = button->getContentSize();
    const eng::Vec2 at = button->convertToNodeSpace(event->touch->getLocation());
    // The offset moves the stroke from the finger to the centre of the scoop. A finger at (20, 30)
    // on a 100 by 80 picture gives (30, 10). It has to be set before the stroke begins.
    canvas->setTouchDrawOffset(eng::Vec2(size.width / 2 - at.x, size.height / 2 - at.y), true);
    canvas->doTouchBegan(event->touch);
}

void P009_Sunburn::creamMove(eng::Node* button, YRTouchEvent* event) {
    YRCanvas* canvas = creamCanvas.get();
    if (!returnOnRelease || !canvas || !event || !event->touch || !canvas->getParent()) return;
    canvas->doTouchMoved(event->touch);
    // The same offset is added to the finger, so cells are removed where the canvas is actually
    // being rubbed.
    const eng::Vec2 point = canvas->getParent()->convertToNodeSpace(event->touch->getLocation()) +
                            canvas->getTouchDrawOffset();
    if (canvas->getBoundingBox().containsPoint(point)) Common::sound.play("P009:unguent");
    // Progress is tested before this move removes anything, so the treatment completes on the move
    // after the one that cleared enough cells.
    if (RubCells::isDone(RubCells::Rule::FewerThanATenth, creamCellTotal, static_cast<int>(creamCells.size()))) {
        button->setVisible(false);
        returnOnRelease = false;
        endTouch(button, event);
        completeTesting(4);
        starOn(5);
        return;
    }
    // Here returnOnRelease stays true, so the release takes the retry path: the button comes home
    // enabled and full size, and the cells already rubbed stay gone.
    if (scoopCount == kScoopCells) {
        button->setVisible(false);  // the scoop is used up: home for another
        endTouch(button, event);
        return;
    }
    if (RubCells::removeAround(creamCells, point, 50, false) > 0) {
        // One move costs one step however many cells it clears, and a move over a cleared area
        // costs nothing.
        ++scoopCount;
        if (YRBase* base = yr(button)) {
            // Each step takes a tenth off the saved scale, so after 3 steps a scale of 1.0 has
            // become 0.7.
            button->runAction(eng::ScaleTo::create(0.2f, base->getSavedScaleX() * (1 - scoopCount * 0.1f)));
        }
    }
}

// ---- 6 face mask ----

void P009_Sunburn::initMaskCanvas() {
    YRCanvas* canvas = makeCanvasOver(sceneJson->getSubSprite("facialMask"), "pen/solid_brush.png", 0.4f);
    if (!canvas) return;
    // The painted mask stays out of sight until a sheet is laid on the face in boxMove.
    canvas->setVisible(false);
    maskCanvas = canvas;
    // These cells are 20 units wide where the cream uses 50, so wiping the mask needs finer
    // strokes.
    separRect(maskCells, canvas->getBoundingBox(), 20, 20, "game/p009/box/mask_1.png");
    maskCellTotal = static_cast<int>(maskCells.size());
}

void P009_Sunburn::boxPutDown(eng::Node* node, YRTouchEvent* event) {
    auto* button = dynamic_cast<YRSprite*>(node);
    if (!button || !event || !event->touch) return;
    // The button has two roles. Before the mask is on, a loose sheet is made at the finger and
    // carried as the user reference. Afterwards the button is the towel and the press starts a
    // wiping stroke.
    if (!maskOn) {
        button->loadSpriteTexture("game/p009/box/box_1.png", false, true);
        if (YRSprite* sheet = YRSprite::create("game/p009/box/mask.png", true)) {
            sheet->setPosition(touchIn(sceneJson, event));
            sceneJson->addChild(sheet, 11);
            button->setUserRef(sheet);
        }
        return;
    }
    YRCanvas* canvas = maskCanvas.get();
    if (!canvas) return;
    const eng::Size size = button->getContentSize();
    const eng::Vec2 at = button->convertToNodeSpace(event->touch->getLocation());
    // The wiping point is near the top centre of the towel instead of under the finger. On a 100
    // by 120 picture touched at (40, 50), the offset is (9, 40).
    canvas->setTouchDrawOffset(eng::Vec2(size.width / 2 - 1 - at.x, size.height - 30 - at.y), true);
    canvas->doTouchBegan(event->touch);
}

bool P009_Sunburn::boxMove(eng::Node* node, YRTouchEvent* event) {
    auto* button = dynamic_cast<YRSprite*>(node);
    YRCanvas* canvas = maskCanvas.get();
    if (!button || !canvas || !event || !event->touch) return maskOn;
    if (!maskOn) {
        auto* sheet = dynamic_cast<YRSprite*>(button->getUserRef());
        if (!sheet) return false;
        // The sheet follows the finger before any other test, so it still moves when the mask has
        // already been done and can't be applied again.
        sheet->setPosition(touchIn(sceneJson, event));
        if (maskDone || !returnOnRelease) return false;
        if (!inLayout(sheet).intersectsRect(inLayout(canvas))) return false;
        Common::sound.play("P009:mask");
        sheet->removeFromParent();
        button->setUserRef(nullptr);
        canvas->setVisible(true);
        if (YRSkeletonAnimation* mother = sceneJson->getSubSkeleton("peopleAnimation")) {
            // The whole new look at once, not only the slots the old skin had.
            mother->setSkin("bai");
            mother->setSlotsToSetupPose();
            // Resetting the slots brings this one back to its setup state, so it has to be hidden
            // again after that call.
            mother->setSlotOpacity("cloth", 0);
        }
        // From now on the same button looks like a towel. maskOn itself is set in the release
        // handler, after this drag has ended.
        button->loadSpriteTexture("game/p009/towel.png", false, true);
        returnOnRelease = false;
        endTouch(button, event);
        return false;
    }
    if (!returnOnRelease || maskDone) return true;
    canvas->doTouchMoved(event->touch);
    // As with the cream, the test comes before the removal, so finishing takes one more move after
    // enough cells are gone.
    if (RubCells::isDone(RubCells::Rule::AtMostATenth, maskCellTotal, static_cast<int>(maskCells.size()))) {
        returnOnRelease = false;
        Common::sound.stop("P009:maskwipe");
        canvas->setVisible(false);
        endTouch(button, event);
        completeTesting(5);
        starOn(6);
        return true;
    }
    const eng::Vec2 point =
        canvas->getParent()->convertToNodeSpace(event->touch->getLocation()) + canvas->getTouchDrawOffset();
    const int removed = RubCells::removeAround(maskCells, point, 20, true);
    // The sound is requested once for each cell removed, so a wipe over a cleared area stays
    // silent.
    for (int i = 0; i < removed; ++i) Common::sound.play("P009:maskwipe");
    return true;
}

// ---- the end ----

void P009_Sunburn::completeTesting(int n) {
    // An index outside the range is ignored. Marking the same treatment again changes nothing, so
    // the order and number of calls don't matter.
    if (n >= 0 && n < kTreatments) treatmentsDone[n] = true;
    for (bool done : treatmentsDone)
        if (!done) return;
    // The ending runs once, even if a treatment reports again after everything is done.
    if (finished) return;
    finished = true;
    YRSkeletonAnimation* mother = sceneJson ? sceneJson->getSubSkeleton("peopleAnimation") : nullptr;
    if (mother) {
        // This has to happen before the closing delay is started below, because that delay runs on
        // the same figure and would be cancelled with the rest.
        mother->stopAllActions();
        mother->playAnimation("aniHappy", false);
    }
    Common::sound.play("Game:mother_happy");
    for (int box = 1; box <= kTreatments; ++box) {
        eng::Node* tick = sceneJson ? sceneJson->getSubNode(numbered("UIBox", box)) : nullptr;
        if (!tick) continue;
        // Odd boxes leave to the left and even ones to the right, by half the screen width. On a
        // width of 960, box 1 moves by -480 and box 2 by 480.
        const float dx = (box % 2 == 1 ? -1.0f : 1.0f) * winSize.width * 0.5f;
        tick->runAction(eng::MoveBy::create(0.5f, eng::Vec2(dx, 0)));
    }
    // The scene stands in when there is no figure, so the game is still reported as finished. The
    // 0.6 second wait outlasts the 0.5 second slide of the boxes.
    eng::Node* timer = mother ? static_cast<eng::Node*>(mother) : static_cast<eng::Node*>(this);
    timer->runAction(eng::Sequence::create(eng::DelayTime::create(0.6f), eng::CallFunc::create([this] {
                                               Common::sound.play("Game:mother_thx");
                                               onGameFinished();
                                           })));
}
