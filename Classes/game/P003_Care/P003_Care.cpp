/*
 * Runs the car scene in stages, from the seat belts through the passengers' wishes to the drive
 * off. init() loads the layout and leaves it disabled until onMangaIntroFinish() enables it and
 * starts the belt hints. Touch listeners then push the play forward: the third fastened buckle
 * calls initEnjoys(), which raises the menu and makes its items draggable. Food dropped on the boy
 * leads through feedBrother(), initCanvasAndPen(), bite() and onHankyMoving(), while a necklet
 * goes through dealNecklace(). Progress is held in the nodes themselves, as the buckles' "ok"
 * strings and the visibility of three ticks, while foodInMouth, bitingEnabled and finishing keep
 * the stages from overlapping.
 */
#include "Classes/game/P003_Care/P003_Care.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Classes/common/Common.h"
#include "Classes/common/PLoader.h"
#include "Classes/common/TouchWatch.h"
#include "engine/actions/Actions.h"
#include "engine/base/WeakRef.h"
#include "engine/events/Touch.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/math/Mat4.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "framework/animation/Character.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/drawing/YRCanvas.h"
#include "framework/drawing/YRPen.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRActions.h"
#include "framework/nodes/YRLayer.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"
#include "framework/widgets/QVPopupMenu.h"

namespace {
// Constructing this static object at start-up pairs the game number with createScene; nothing in
// the scene's own code refers to it by name.
PLoader s_careLoader(GameNumber::ChildrenCare, &P003_Care::createScene);

constexpr int kTagDropArea = 100;   // the panels' backgrounds, the dog's drop area
constexpr int kTagSwing = 40004;    // the port's "pick me" swing
constexpr float kBeltHintEvery = 2.0f;
constexpr float kIdleCheckEvery = 0.1f;
constexpr float kFlyHomeSeconds = 0.2f;
constexpr int kZOrderLifted = 1000;
// These names are the keys of the scheduled functions; initTime() needs the first one to stop and
// restart the idle check.
const char* const kIdleCheck = "checkDoing";
const char* const kBeltUpdate = "updateBelts";

// Gives the node's position in world coordinates, or (0, 0) for a null node or one without a
// parent.
eng::Vec2 worldOf(eng::Node* node) {
    return node && node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : eng::Vec2();
}

eng::Rect worldRect(eng::Node* node) {
    YRBase* base = YRBase::convertToYRBase(node);
    return base ? base->getContentRectInWorld() : eng::Rect();
}

bool isFramework(eng::Node* node) { return node && YRBase::convertToYRBase(node); }

}  // namespace

// Being static, the choice outlives the scene, so the destructor can meet a value that an earlier
// visit left behind.
std::string P003_Care::s_necklet;

P003_Care::~P003_Care() {
    // The choice is saved when it is made; never write an empty one over it.
    if (!s_necklet.empty()) saveNecklet(s_necklet);
    Common::sound.stopAll();
}

// ---- pure rules ----

std::string P003_Care::songPicturePrefix(const std::string& file) {
    constexpr size_t kTail = 7;  // "1_2.png": the song number and the picture's own suffix
    return file.size() > kTail ? file.substr(0, file.size() - kTail) : std::string();
}

// Only steps of +1 and -1 wrap properly, since overshoot goes to the far end rather than being
// carried over: 5 and +1 give 6 and so 1, 1 and -1 give 0 and so 5.
int P003_Care::nextSong(int from, int step) {
    int song = from + step;
    if (song < 1) song = kSongs;
    if (song > kSongs) song = 1;
    return song;
}

// The share is inclusive: of 10000 pixels, 8500 are enough and 8499 are not. A total of 0 counts
// as not eaten, so an empty image cannot end the meal.
bool P003_Care::isFoodEaten(int count, int total) {
    return total > 0 && static_cast<float>(count) >= kEatenShare * static_cast<float>(total);
}

// A point at offset (100, 50) lies at (400, 200) once the layout is scaled by 4 about its centre,
// so the move is (-400, -200). Passing the negated zoom gives the opposite move, which
// onHankyMoving() uses to go back.
eng::Vec2 P003_Care::zoomMove(eng::Vec2 offset, float zoom) { return eng::Vec2(-zoom * offset.x, -zoom * offset.y); }

// ---- set-up ----

bool P003_Care::init() {
    if (!PBase::init()) return false;
    initSceneJson("game/json/P003.json");
    // The init steps below use sceneJson unchecked, so they must stay behind this return.
    if (!sceneJson) return true;  // logged by the reader; "back" still leaves
    initBelt();
    initPore();
    initTime();
    sceneJson->setEnabled(false, true);  // until the story has been told
    return true;
}

void P003_Care::onMangaIntroFinish() {
    PBase::onMangaIntroFinish();
    if (sceneJson) sceneJson->setEnabled(true, true);
    beltTipsBegin();
}

void P003_Care::initBelt() {
    beltl1 = sceneJson->getSubSprite("beltl1");
    beltl2 = sceneJson->getSubSprite("beltl2");
    bucklel = sceneJson->getSubSprite("bucklel");
    portl = sceneJson->getSubSprite("portl");
    beltr1 = sceneJson->getSubSprite("beltr1");
    beltr2 = sceneJson->getSubSprite("beltr2");
    buckler = sceneJson->getSubSprite("buckler");
    portr = sceneJson->getSubSprite("portr");
    beltz = sceneJson->getSubSprite("beltz");
    bucklez = sceneJson->getSubSprite("bucklez");
    portz = sceneJson->getSubSprite("portz");
    // The buckle's user ref holds its port, which is how the touch handlers find the matching
    // target. A buckle missing from the layout is skipped.
    const std::pair<YRSprite*, YRSprite*> pairs[] = {{bucklel, portl}, {buckler, portr}, {bucklez, portz}};
    for (const auto& pair : pairs) {
        if (!pair.first) continue;
        addListenToolTouch(pair.first);
        pair.first->setUserRef(pair.second);
    }
    // A buckle moves in several ways: dragged, flying home or shaken by a hint. Recomputing the
    // straps on a schedule covers them all without each mover having to call updateBelts().
    schedule([this](float) { updateBelts(); }, kBeltUpdate);
    updateBelts();
}

void P003_Care::initPore() {
    boy = sceneJson->getSubSkeleton("boyAni");
    girl = sceneJson->getSubSkeleton("girlAni");
    boyMid = sceneJson->getSubSprite("boy_mid");
    residue = sceneJson->getSubSprite("residue");
    hanky = sceneJson->getSubSprite("hanky");
    downMenu = sceneJson->getSubLayer("downMenu");
    picnicLayer = sceneJson->getSubLayer("picnic_layer");
    neckletLayer = sceneJson->getSubLayer("necklet_layer");
    girlButton = sceneJson->getSubSprite("button_girl");
    if (girl) {
        girl->clearSlotTexture("body01");  // her legs are behind the seat
        girl->clearSlotTexture("body02");
    }
    for (YRSkeletonAnimation* child : {boy, girl}) {
        if (!child) continue;
        child->setCompleteListener([this, child](eng::skel::PlayEntry* entry) {
            if (entry) onPeopleAniComplete(child, entry->trackIndex());
        });
        playCharacterAnimWithRandomDelay(child, "aniIdle");
    }
    // The layout's dog is a hidden placeholder. It gives the real character its parent, z-order
    // and position, lowered by half the placeholder's height: 200 high at y 300 puts the character
    // at y 200.
    YRSkeletonAnimation* holder = sceneJson->getSubSkeleton("dogAni");
    if (holder && holder->getParent()) {
        holder->setVisible(false);
        Character* character =
            Character::create("game/skeleton/npc/dog/dog2/dog2.json", "game/skeleton/npc/dog/dog2/dog2.atlas", "eyel", "eyer");
        if (character) {
            character->setPosition(holder->getPositionX(), holder->getPositionY() - holder->getContentSize().height / 2);
            holder->getParent()->addChild(character, holder->getLocalZOrder());
            dog = character->getSkeleton();
            dog->playAnimation("aniIdle", true, 0);
            dog->setScale(0.52f);
            // dealNecklace() reaches the drop area through this ref, because the area is a child
            // of the placeholder and not of the character. If the character cannot be created, dog
            // stays null and necklets are refused.
            dog->setUserRef(holder);
        }
    }
}

void P003_Care::initTime() {
    schedule([this](float dt) { checkDoing(dt); }, kIdleCheckEvery, kIdleCheck);
    // The first callback stops the idle check and the second restarts it with tipTime at zero, so
    // waiting time from before an interruption is not added to the new wait.
    YRLayer* watch = createTouchWatch(
        winSize, [this] { unschedule(kIdleCheck); },
        [this] {
            tipTime = 0;
            schedule([this](float dt) { checkDoing(dt); }, kIdleCheckEvery, kIdleCheck);
        });
    if (watch) addChild(watch, 10000);
}

// Adds up the time between calls, about 100 of them at 0.1 s, before the tip sounds. Clearing the
// sum makes the tip repeat after another full wait.
void P003_Care::checkDoing(float dt) {
    tipTime += dt;
    if (tipTime < kIdleTipSeconds) return;
    Common::sound.play("P003:P003_tip");
    tipTime = 0;
}

// Each strap reaches from where it is sewn in to its buckle. Measured in the
// strap's own parent, so a zoomed layout stretches nothing twice.
void P003_Care::updateBelts() {
    struct Strap {
        YRSprite* strap;
        YRSprite* buckle;
    };
    const Strap straps[] = {{beltl1, bucklel}, {beltl2, bucklel}, {beltz, bucklez}, {beltr1, buckler}, {beltr2, buckler}};
    for (const Strap& s : straps) {
        if (!s.strap || !s.buckle || !s.strap->getParent()) continue;
        const float width = s.strap->getContentSize().width;
        // The width is the divisor for the scale below, so a strap without one is left alone.
        if (width <= 0) continue;
        const eng::Vec2 from = s.strap->getPosition();
        const eng::Vec2 to = s.strap->getParent()->convertToNodeSpace(worldOf(s.buckle));
        // The strap is stretched to the distance and turned to the direction of its buckle. With a
        // width of 100, a start at (0, 0) and the buckle at (30, 40), the distance is 50, the
        // scale 0.5 and the rotation about -53.1 degrees.
        s.strap->setScaleX(from.distance(to) / width);
        s.strap->setRotation(-std::atan2(to.y - from.y, to.x - from.x) * 180.0f / static_cast<float>(M_PI));
    }
    // Two straps end at each side buckle, but it takes its angle from the first one. This has to
    // follow the loop, which computes that angle.
    if (bucklel && beltl1) bucklel->setRotation(beltl1->getRotation());
    if (bucklez && beltz) bucklez->setRotation(beltz->getRotation());
    if (buckler && beltr1) buckler->setRotation(beltr1->getRotation());
}

// ---- belts ----

void P003_Care::beltTipsBegin() {
    // Stopping the old loop first keeps a single hint running and restarts its wait, however often
    // a touch ends.
    stopActionByTag(kTagBeltHint);
    eng::Action* hint = eng::RepeatForever::create(eng::Sequence::create({
        eng::DelayTime::create(kBeltHintEvery),
        eng::CallFunc::create([this] { dealBeltTip(); }),
    }));
    hint->setTag(kTagBeltHint);
    runAction(hint);
}

// Shakes just the first open buckle in the order left, right, bucklez. Once all three are "ok" the
// loop still ticks but moves nothing.
void P003_Care::dealBeltTip() {
    for (YRSprite* buckle : {bucklel, buckler, bucklez}) {
        if (!buckle || buckle->getUserString() == "ok") continue;
        playNodeHorizonRemoveEffect(buckle, 15, 0.3f);
        return;
    }
}

void P003_Care::addListenToolTouch(YRSprite* buckle) {
    buckle->saveCurrentPosition();
    buckle->saveCurrentZOrder();
    buckle->noClickMoveEffect();
    buckle->setOnTouchAble([this](eng::Node* n, YRTouchEvent* e) { return onToolTouchAble(n, e); });
    buckle->setOnWillMoveTo([this](eng::Node* n, YRTouchEvent* e) { return onToolTouchWillMoveTo(n, e); });
    buckle->setOnTouchEnded([this](eng::Node* n, YRTouchEvent* e) { onToolToucheEnd(n, e); });
}

// Pauses the hints while a buckle is held; onToolToucheEnd() starts them again. An open buckle
// also sets its port swinging to show where it belongs.
bool P003_Care::onToolTouchAble(eng::Node* node, YRTouchEvent*) {
    auto* buckle = dynamic_cast<YRSprite*>(node);
    if (!buckle) return false;
    Common::sound.play("P003:belt");
    stopActionByTag(kTagBeltHint);
    if (buckle->getUserString() != "ok")
        if (auto* port = dynamic_cast<eng::Node*>(buckle->getUserRef())) playNodeSwingEffect(port, 8, 0.25f);
    return true;
}

// Places the buckle itself, within limits, and so returns false on every path. The buckle may
// travel between its saved place and its port, and fastens when their world rectangles meet. With
// saved x 100 and port x 300, a left buckle is kept within x 100 to 300 and from 250 below to 200
// above its saved y.
bool P003_Care::onToolTouchWillMoveTo(eng::Node* node, YRTouchEvent* event) {
    auto* buckle = dynamic_cast<YRSprite*>(node);
    auto* port = buckle ? dynamic_cast<YRSprite*>(buckle->getUserRef()) : nullptr;
    if (!buckle || !port || !event || !event->touch || buckle->getUserString() == "ok") return false;
    const eng::Vec2 touch = buckle->getParent()->convertToNodeSpace(event->touch->getLocation());
    const eng::Vec2 saved = buckle->getSavedPosition();
    float minX = saved.x, maxX = port->getPositionX();
    if (buckle == bucklez) maxX = port->getPositionX() + 10;
    // This buckle travels the other way, so its port is the lower limit and its saved place the
    // upper one.
    if (buckle == buckler) {
        minX = port->getPositionX();
        maxX = saved.x;
    }
    // std::clamp needs a lower bound no greater than the upper one; std::max guarantees that even
    // if the layout puts the port on the unexpected side.
    const float x = std::clamp(touch.x, minX, std::max(minX, maxX));
    const float y = std::clamp(touch.y, saved.y - 250, saved.y + 200);
    buckle->setPosition(x, y);
    // A touch outside the limits cannot fasten the belt, even if the held buckle already overlaps
    // the port. With a limit of 300, a touch at x 320 leaves the buckle at 300 and stops here.
    if (x != touch.x || y != touch.y) return false;  // held on the limit
    if (!worldRect(buckle).intersectsRect(worldRect(port))) return false;
    // The mark must be set before the three buckles are tested below, or the last one would not
    // count. It also makes further moves return early and keeps onToolToucheEnd() from sending the
    // buckle home.
    buckle->setUserString("ok");
    buckle->setMoveAble(false);
    buckle->setPosition(port->getPosition());
    port->stopActionByTag(kTagSwing);
    Common::sound.play("P003:belton");
    if (!enjoysReady && bucklel && buckler && bucklez && bucklel->getUserString() == "ok" &&
        buckler->getUserString() == "ok" && bucklez->getUserString() == "ok")
        initEnjoys();
    return false;
}

void P003_Care::onToolToucheEnd(eng::Node* node, YRTouchEvent*) {
    YRBase* buckle = YRBase::convertToYRBase(node);
    if (!buckle) return;
    if (buckle->getUserString() != "ok") restoreToolStatus(node, kFlyHomeSeconds);
    beltTipsBegin();
}

// Sends a node back to its saved place, disabled on the way so that it cannot be grabbed in
// flight. The extra delay doubles the locked time, 0.4 s for the usual 0.2 s. The z-order comes
// back after landing, so a lifted item stays on top while it flies.
void P003_Care::restoreToolStatus(eng::Node* node, float seconds) {
    YRBase* base = YRBase::convertToYRBase(node);
    if (!base) return;
    node->runAction(eng::Sequence::create({
        YRActionSetEnabled::create(false, true),
        eng::MoveTo::create(seconds, base->getSavedPosition()),
        eng::DelayTime::create(seconds),
        eng::CallFunc::create([base] { base->restoreSavedZOrder(); }),
        YRActionSetEnabled::create(true, true),
    }));
}

// ---- passenger menu ----

void P003_Care::initEnjoys() {
    enjoysReady = true;
    struct Opens {
        const char* button;
        YRLayer* panel;
    };
    for (const Opens& o : {Opens{"button_boy", picnicLayer}, Opens{"button_dog", neckletLayer}}) {
        YRSprite* button = sceneJson->getSubSprite(o.button);
        if (!button) continue;
        YRLayer* panel = o.panel;
        button->noClickMoveEffect();
        button->setOnTouchAble([this, panel](eng::Node* n, YRTouchEvent* e) {
            onEnjoyClick(n, e, panel, true);
            return true;
        });
        button->setOnWillMoveTo([](eng::Node*, YRTouchEvent*) { return false; });
    }
    // User tag 0 means closed and 1 means open. Each panel refers to the other, so that opening
    // one can close its partner.
    if (picnicLayer && neckletLayer) {
        picnicLayer->setUserTag(0);
        neckletLayer->setUserTag(0);
        picnicLayer->setUserRef(neckletLayer);
        neckletLayer->setUserRef(picnicLayer);
    }
    addListenEnjoy(picnicLayer);
    addListenEnjoy(neckletLayer);
    if (girlButton) addListenSpriteTouch(girlButton);
    // The rise of 300 is matched by the drop of 300 in gameFinished(); feedBrother() and
    // onHankyMoving() use their own pair of 450. Change such distances in pairs, or the menu
    // drifts.
    if (downMenu) downMenu->runAction(eng::MoveBy::create(0.2f, eng::Vec2(0, 300)));
    Common::sound.play("General:sfx_01");
}

// Toggles a panel by its user tag. Running actions are stopped first so that opening and closing
// do not scale it at once; as both sequences end by enabling the panel, one cut short does not
// leave it disabled for good.
void P003_Care::onEnjoyClick(eng::Node*, YRTouchEvent*, YRLayer* panel, bool playSound) {
    if (!panel) return;
    if (playSound) Common::sound.play("Common:button2");
    if (panel->getUserTag() == 0) {
        panel->stopAllActions();
        panel->runAction(eng::Sequence::create({
            YRActionSetEnabled::create(false, true),
            eng::ScaleTo::create(0.3f, 1.1f),
            eng::ScaleTo::create(0.1f, 1.0f),
            YRActionSetZOrder::create(10),
            YRActionSetEnabled::create(true, true),
        }));
        panel->setUserTag(1);
        if (auto* other = dynamic_cast<YRLayer*>(panel->getUserRef())) {
            // The partner is called only when open, so it takes the closing branch and the
            // recursion ends there.
            if (other->getUserTag() == 1) onEnjoyClick(nullptr, nullptr, other, false);
        }
        // Must come after the partner has closed: closing sets that panel's parent to 0, which
        // would undo this if both share a parent.
        if (panel->getParent()) panel->getParent()->setLocalZOrder(10);
    } else {
        panel->stopAllActions();
        panel->runAction(eng::Sequence::create({
            YRActionSetEnabled::create(false, true),
            YRActionSetZOrder::create(0),
            eng::ScaleTo::create(0.2f, 0.0f),
            YRActionSetEnabled::create(true, true),
        }));
        panel->setUserTag(0);
        if (panel->getParent()) panel->getParent()->setLocalZOrder(0);
    }
}

// onEnjoyClick() toggles, so without the tag test a call on a closed panel would open it.
void P003_Care::closePanel(YRLayer* panel, bool playSound) {
    if (panel && panel->getUserTag() == 1) onEnjoyClick(nullptr, nullptr, panel, playSound);
}

void P003_Care::addListenEnjoy(YRLayer* panel) {
    if (!panel) return;
    for (eng::Node* child : panel->getChildren()) {
        auto* item = dynamic_cast<YRSprite*>(child);
        if (!item || item->getTag() == kTagDropArea) continue;
        addListenSpriteTouch(item);
        // onSpriteTouchWillMoveTo() compares this ref with picnicLayer to tell food from necklets.
        // The background is skipped above, so it cannot be dragged.
        item->setUserRef(panel);
    }
}

void P003_Care::addListenSpriteTouch(YRSprite* sprite) {
    sprite->saveCurrentPosition();
    sprite->saveCurrentZOrder();
    sprite->noClickMoveEffect();
    sprite->setOnTouchAble([this](eng::Node* n, YRTouchEvent* e) { return onSpriteTouchAble(n, e); });
    sprite->setOnWillMoveTo([this](eng::Node* n, YRTouchEvent* e) { return onSpriteTouchWillMoveTo(n, e); });
    sprite->setOnTouchEnded([this](eng::Node* n, YRTouchEvent* e) { onSpriteToucheEnd(n, e); });
}

bool P003_Care::onSpriteTouchAble(eng::Node* node, YRTouchEvent*) {
    auto* item = dynamic_cast<YRSprite*>(node);
    if (!item) return false;
    // Lifts the item above the panels, which use z-order 10; restoreToolStatus() puts the saved
    // order back after the touch.
    item->setLocalZOrder(kZOrderLifted);
    if (item == girlButton) {
        if (!girlButton->isVisible()) return false;
        girlButton->loadSpriteTextureAddSuffix("_", "2", false);
        closePanel(picnicLayer, true);
        closePanel(neckletLayer, true);
        if (girl) girl->setSlotTexture("hairpin", "game/p003/ipod/headset.png", "RGBA8888");
        showDialog();
        if (girl) {
            girl->stopAllActions();
            // No idle animation is queued here; onPeopleAniComplete() returns her to it when this
            // one ends.
            girl->playAnimation("aniHappy", false, 0);
        }
        Common::sound.play("Game:sister_happy");
        return true;
    }
    Common::sound.play("General:sfx_03");
    return true;
}

bool P003_Care::onSpriteTouchWillMoveTo(eng::Node* node, YRTouchEvent* event) {
    auto* item = dynamic_cast<YRSprite*>(node);
    if (!item || item == girlButton || !item->isVisible() || !event) return false;
    item->setPosition(event->position);  // judged where the finger puts it
    const bool isFood = item->getUserRef() == picnicLayer;
    // Four conditions hold back a second feeding. foodInMouth covers the time up to the last wipe,
    // and bitingEnabled the zoom back out, because it is cleared only when that zoom has finished.
    // Without it, new food could start a second zoom from a half-shrunk layout.
    if (isFood && !foodInMouth && !bitingEnabled && !finishing && boy && worldRect(item).containsPoint(boy->getBoneWorldPosition("zui"))) {
        feedBrother(item);
        if (event && event->touch) item->endThisTouch(event->touch);
        return false;
    }
    if (!isFood && dealNecklace(item)) {
        if (event && event->touch) item->endThisTouch(event->touch);
        return false;
    }
    return true;
}

void P003_Care::onSpriteToucheEnd(eng::Node* node, YRTouchEvent*) { restoreToolStatus(node, kFlyHomeSeconds); }

// ---- brother ----

void P003_Care::feedBrother(YRSprite* food) {
    if (!boyMid) return;
    if (eng::Node* body = sceneJson->getSubNode("boy_body")) body->setVisible(false);
    for (const char* name : {"boy_up", "boy_down"})
        if (eng::Node* part = sceneJson->getSubNode(name)) part->setVisible(true);
    boyMid->setVisible(true);
    boyMid->loadSpriteTexture(YRUtils::addFileSuffix(food->getSpriteFileName(), "_", "1").c_str(), false, true);
    food->setVisible(false);
    foodInMouth = true;
    const eng::Vec2 mouth = worldOf(boyMid);
    const eng::Size layout = sceneJson->getContentSize();
    // The offset is measured before the zoom and kept in members, since the way back needs the
    // same numbers. Aiming 20 units below the mouth leaves it 80 units above the centre at
    // fourfold size.
    zoomX = mouth.x - layout.width * 0.5f;
    zoomY = mouth.y - layout.height * 0.5f - 20;
    sceneJson->runAction(eng::Sequence::create({
        eng::Spawn::create({eng::ScaleTo::create(1.0f, kZoom),
                            eng::MoveBy::create(1.0f, zoomMove(eng::Vec2(zoomX, zoomY), kZoom))}),
        eng::CallFunc::create([this] {
            // The canvas is built after the zoom, and biting is allowed only once it exists.
            initCanvasAndPen();
            bitingEnabled = true;
        }),
    }));
    if (downMenu) downMenu->runAction(eng::MoveBy::create(0.2f, eng::Vec2(0, -450)));
    closePanel(picnicLayer, false);
}

void P003_Care::initCanvasAndPen() {
    eng::Node* parent = boyMid ? boyMid->getParent() : nullptr;
    if (!parent) return;
    boyMid->saveCurrentPosition();
    // The result is source times (1 - target alpha), with the old target dropped. Where the target
    // is empty, alpha 0, the food is copied whole; under a solid bite, alpha 1, colour and alpha
    // become 0, leaving a hole. A soft edge of alpha 0.5 keeps half the food's colour.
    boyMid->setBlendFunc(eng::BlendFunc{GL_ONE_MINUS_DST_ALPHA, GL_ZERO});
    const eng::Size size = boyMid->getContentScaleSize();
    const int width = std::max(1, static_cast<int>(size.width));
    const int height = std::max(1, static_cast<int>(size.height));
    // This runs for every food given, so the texture and canvas of the previous one are taken off
    // the parent first.
    if (biteTexture) biteTexture->removeFromParent();
    if (biteCanvas) biteCanvas->removeFromParent();
    biteTexture = eng::RenderTarget::create(width, height);
    if (biteTexture) {
        biteTexture->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        biteTexture->setPosition(boyMid->getPosition());
        if (biteTexture->getTexture()) biteTexture->getTexture()->setAntiAliasTexParameters();
        // The player sees this texture in the place of boyMid, which visitNode() keeps hidden
        // outside its own drawing.
        parent->addChild(biteTexture, boyMid->getLocalZOrder() + 1);
        biteTexture->setVisible(true);
    }
    biteCanvas = YRCanvas::create(width, height);
    if (biteCanvas) {
        biteCanvas->setIgnoreAnchorPointForPosition(false);
        biteCanvas->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        biteCanvas->setPosition(boyMid->getPosition());
        biteCanvas->saveCurrentPosition();
        biteCanvas->setVisible(false);  // drawn only into the bite texture
        parent->addChild(biteCanvas);
        if (YRPen* pen = YRPen::create("game/p003/beat.png")) {
            pen->setPenColor(eng::Color3B(0, 0, 0));
            biteCanvas->setPen(pen);
        }
        biteCanvas->clear(0, 0, 0, 0);
    }
    // Fills the texture with the whole food before the first bite and hides the original sprite.
    updateNode();
    boyMid->noClickMoveEffect();
    // boyMid is hidden by now but still has to receive the touches that make the bites.
    boyMid->setInvisibleTouchAble(true);
    boyMid->setOnTouchAble([this](eng::Node*, YRTouchEvent* e) { return bite(e); });
    boyMid->setOnWillMoveTo([this](eng::Node*, YRTouchEvent* e) {
        if (biteCanvas && e && e->touch && bitingEnabled) {
            biteCanvas->doTouchMoved(e->touch);
            updateNode();
        }
        return false;
    });
    boyMid->setOnTouchEnded([this](eng::Node*, YRTouchEvent* e) {
        if (biteCanvas && e && e->touch) biteCanvas->doTouchEnded(e->touch);
    });
    initHanky();
}

// The food with the bites cut out: the bites go in first, then the food,
// drawn only where the target is still empty.
void P003_Care::updateNode() {
    if (!biteTexture || !boyMid) return;
    eng::Renderer::getInstance()->render();
    biteTexture->setImmediate(true);
    biteTexture->beginWithClear(0, 0, 0, 0);
    if (biteCanvas) visitNode(biteCanvas);
    visitNode(boyMid);
    biteTexture->end();
    biteTexture->setImmediate(false);
    eng::Renderer::getInstance()->render();
    // visitNode() moved both nodes into the texture's own coordinates. Their saved places must
    // come back, as jianceImage() and the hanky measure from boyMid's position.
    if (biteCanvas) biteCanvas->setPosition(biteCanvas->getSavedPosition());
    boyMid->setPosition(boyMid->getSavedPosition());
}

// Draws one node into the bound target. It is shown for the visit, centred at half the food's
// size, so 200 by 100 gives (100, 50), and hidden again. The identity matrix keeps the parent's
// zoom and position out of the picture.
void P003_Care::visitNode(eng::Node* node) {
    if (!node || !boyMid) return;
    const eng::Size size = boyMid->getContentScaleSize();
    node->setVisible(true);
    node->setPosition(size.width / 2, size.height / 2);
    node->visit(*eng::Renderer::getInstance(), eng::Mat4::identity(), eng::kVisitTransformDirty);
    node->setVisible(false);
}

// Handles a press on the food. It is refused once jianceImage() has hidden the texture, so
// finished food cannot be bitten again.
bool P003_Care::bite(YRTouchEvent* event) {
    if (!bitingEnabled || !biteCanvas || !event || !event->touch || !biteTexture || !biteTexture->isVisible())
        return false;
    biteCanvas->doTouchBegan(event->touch);
    updateNode();
    if (residue) residue->setVisible(true);
    Common::sound.play("P003:brother_eaten");
    // Quick bites do not restart the eating animation, because it begins only from idle; idle is
    // queued behind it.
    if (boy && boy->getPlayingAnimationName() == "aniIdle") {
        boy->stopAllActions();
        boy->playAnimation("aniEat", false, 0);
        boy->addAnimation("aniIdle", true, 0, 0.0f);
    }
    // Has to follow updateNode(), whose texture it reads. Dragging cuts the food but does not
    // count it, so what a drag removes is counted at the next press.
    jianceImage();
    return true;
}

void P003_Care::jianceImage() {
    if (!biteTexture) return;
    eng::RefPtr<eng::Image> image(biteTexture->newImage(true));
    if (!image) return;
    const int total = image->getWidth() * image->getHeight();
    const uint8_t* pixels = image->getData();
    int cleared = 0;
    // Counts pixels with zero red, green and blue, ignoring alpha. Black empty margins count from
    // the start: if they fill 3000 of 10000 pixels, 5500 of the other 7000 must be bitten away to
    // reach 8500.
    for (int i = 0; i < total; ++i)
        if (pixels[i * 4] == 0 && pixels[i * 4 + 1] == 0 && pixels[i * 4 + 2] == 0) ++cleared;
    if (!isFoodEaten(cleared, total)) return;
    biteTexture->setVisible(false);
    if (eng::Node* body = sceneJson->getSubNode("boy_body")) body->setVisible(true);
    if (eng::Node* up = sceneJson->getSubNode("boy_up")) up->setVisible(false);
    if (!hanky) return;
    const eng::Vec2 beside = boyMid->getPosition() + eng::Vec2(80, 0);
    hanky->runAction(eng::MoveTo::create(0.6f, beside));
    YRSprite* cloth = hanky;
    runAction(eng::Sequence::create({
        eng::DelayTime::create(1.0f),
        eng::CallFunc::create([this, cloth] {
            Common::sound.play("P003:tips");
            eng::Action* hint = eng::RepeatForever::create(eng::Sequence::create({
                eng::CallFunc::create([this, cloth] { playNodeVerticalRemoveEffect(cloth, 15, 0.3f); }),
                eng::DelayTime::create(1.8f),
            }));
            hint->setTag(kTagHankyHint);
            cloth->runAction(hint);
        }),
    }));
}

// Prepares the wiping anew for each food: the residue is opaque again but hidden until the first
// bite, and the hanky's resting place is saved for its return.
void P003_Care::initHanky() {
    if (residue) {
        residue->setOpacity(255);
        residue->setVisible(false);
    }
    if (!hanky) return;
    hanky->saveCurrentPosition();
    hanky->noClickMoveEffect();
    hanky->setMoveAble(true);
    hanky->setOnTouchAble([this](eng::Node* node, YRTouchEvent*) {
        node->stopActionByTag(kTagHankyHint);
        return true;
    });
    hanky->setOnTouchEnded([this](eng::Node* node, YRTouchEvent*) {
        // While there is still something to wipe, a released hanky returns beside the mouth. After
        // the last wipe the residue is hidden, so this move does not compete with the one that
        // takes it home.
        if (residue && residue->isVisible() && boyMid)
            node->runAction(eng::MoveTo::create(0.2f, boyMid->getPosition() + eng::Vec2(80, 0)));
    });
    hanky->setOnMoving([this](eng::Node* node, YRTouchEvent* event) { onHankyMoving(node, event); });
}

void P003_Care::onHankyMoving(eng::Node* node, YRTouchEvent*) {
    if (!residue || !residue->isVisible() || !hanky) return;
    if (!worldRect(node).intersectsRect(worldRect(residue))) return;
    Common::sound.play("P003:wipe");
    // Each move event over the residue takes off one step, so going from 255 to 50, the first
    // value below 51, takes 205 events. std::max keeps the subtraction from wrapping round in the
    // unsigned byte.
    residue->setOpacity(static_cast<uint8_t>(std::max(0, residue->getOpacity() - 1)));
    if (residue->getOpacity() >= kResidueDoneBelow) return;
    // Hiding the residue makes later move events return at the top, so the reward and the zoom
    // back run once per food.
    residue->setVisible(false);
    hanky->setMoveAble(false);
    hanky->stopActionByTag(kTagHankyHint);
    hanky->runAction(eng::MoveTo::create(1.0f, hanky->getSavedPosition()));
    Common::sound.play("General:step");
    if (boy) {
        playParticle("particles/magic.plist", boy, worldOf(boy), 2000);
        boy->stopAllActions();
        boy->playAnimation("aniHappy", false, 0);
    }
    Common::sound.play("Game:brother_happy");
    foodInMouth = false;
    sceneJson->runAction(eng::Sequence::create({
        eng::Spawn::create({eng::ScaleTo::create(1.0f, 1.0f),
                            eng::MoveBy::create(1.0f, zoomMove(eng::Vec2(zoomX, zoomY), -kZoom))}),
        eng::CallFunc::create([this] {
            bitingEnabled = false;
            if (eng::Node* tick = sceneJson->getSubNode("boyRight")) tick->setVisible(true);
            if (isGameFinish()) gameFinished();
        }),
    }));
    if (downMenu) downMenu->runAction(eng::MoveBy::create(1.0f, eng::Vec2(0, 450)));
}

// ---- dog ----

void P003_Care::saveNecklet(const std::string& picture) {
    if (picture.empty()) return;
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    store->setStringForKey(kNeckletKey, picture);
    store->flush();
}

// Returns true when the necklet was put on, which tells the caller to end the touch. A hidden
// necklet is refused, so further events for the one just used change nothing.
bool P003_Care::dealNecklace(YRSprite* sprite) {
    if (!sprite || !sprite->isVisible() || !dog) return false;
    auto* holder = dynamic_cast<eng::Node*>(dog->getUserRef());
    eng::Node* area = holder ? holder->getChildByTag(kTagDropArea) : nullptr;
    if (!area || !worldRect(sprite).intersectsRect(worldRect(area))) return false;
    // Shows all necklets before hiding the chosen one, so the one worn before returns to the
    // panel. In the opposite order the chosen one would reappear.
    if (neckletLayer)
        for (eng::Node* child : neckletLayer->getChildren())
            if (child->getTag() != kTagDropArea) child->setVisible(true);
    sprite->setVisible(false);
    dog->setSlotTexture("necklet_good", sprite->getSpriteFileName());
    s_necklet = sprite->getSpriteFileName();
    saveNecklet(s_necklet);
    Common::sound.play("General:change");
    if (dog->getPlayingAnimationName() != "aniHappy") {
        dog->playAnimation("aniHappy", false, 0);
        dog->addAnimation("aniIdle", true, 0, 0.0f);
        Common::sound.play("P003:dog");
    }
    playParticle("particles/magic.plist", dog, dog->getBoneWorldPosition("necklet"), 2000);
    if (eng::Node* tick = sceneJson->getSubNode("dogRight")) tick->setVisible(true);
    if (isGameFinish()) gameFinished();
    return true;
}

// ---- the ending ----

bool P003_Care::isGameFinish() {
    for (const char* name : {"boyRight", "dogRight", "girlRight"}) {
        eng::Node* tick = sceneJson ? sceneJson->getSubNode(name) : nullptr;
        if (!tick || !tick->isVisible()) return false;
    }
    return true;
}

void P003_Care::gameFinished() {
    // The ticks stay visible, so another necklet put on during the ending would call this again;
    // the flag also stops new feeding.
    if (finishing) return;  // the car drives on once
    finishing = true;
    closePanel(picnicLayer, false);
    closePanel(neckletLayer, false);
    if (popupMenu) popupMenu->runAction(eng::MoveBy::create(0.2f, eng::Vec2(-200, 0)));
    if (downMenu) downMenu->runAction(eng::MoveBy::create(0.2f, eng::Vec2(0, -300)));
    eng::Node* car = sceneJson->getSubNode("in");
    // A bounce with t = 0.1 lasts 0.4 s, so the first two end as the next begins. They start at
    // 0.8, 1.2 and 1.6 s, the road appears at 1.8 s and onGameFinished() follows at 2.8 s.
    runAction(eng::Sequence::create({
        eng::DelayTime::create(0.8f),
        eng::CallFunc::create([this, car] {
            playNodeVerticalRemoveEffect(car, 14, 0.1f);
            Common::sound.play("P003:car");
        }),
        eng::DelayTime::create(0.4f),
        eng::CallFunc::create([this, car] { playNodeVerticalRemoveEffect(car, 14, 0.1f); }),
        eng::DelayTime::create(0.4f),
        eng::CallFunc::create([this, car] { playNodeVerticalRemoveEffect(car, 10, 0.1f); }),
        eng::DelayTime::create(0.2f),
        eng::CallFunc::create([this] {
            if (eng::Node* road = sceneJson->getSubNode("bgAni")) road->setVisible(true);
        }),
        eng::DelayTime::create(1.0f),
        eng::CallFunc::create([this] { onGameFinished(); }),
    }));
}

// Only "aniHappy" needs this return to idle, since bite() queues the idle animation behind
// "aniEat" itself.
void P003_Care::onPeopleAniComplete(YRSkeletonAnimation* skeleton, int trackIndex) {
    if (skeleton && skeleton->getPlayingAnimationName(trackIndex) == "aniHappy")
        playCharacterAnimWithRandomDelay(skeleton, "aniIdle");
}

// ---- effects ----

void P003_Care::playNodeHorizonRemoveEffect(eng::Node* node, float a, float t) {
    if (!isFramework(node)) return;
    node->stopActionByTag(kTagHorizonEffect);
    eng::Action* shake = eng::Sequence::create({
        eng::MoveBy::create(t, eng::Vec2(a, 0)),
        eng::MoveBy::create(t, eng::Vec2(-a, 0)),
        eng::MoveBy::create(0.667f * t, eng::Vec2(0.667f * a, 0)),
        eng::MoveBy::create(0.667f * t, eng::Vec2(-0.667f * a, 0)),
        eng::MoveBy::create(0.333f * t, eng::Vec2(0.333f * a, 0)),
        eng::MoveBy::create(0.333f * t, eng::Vec2(-0.333f * a, 0)),
    });
    shake->setTag(kTagHorizonEffect);
    node->runAction(shake);
}

// The moves add up to zero, so a full run returns the node to its height. For v = 14 it passes
// +14, -14, about +9.3 and -4.7, then 0, and the last step just holds it there.
void P003_Care::playNodeVerticalRemoveEffect(eng::Node* node, float v, float t) {
    if (!isFramework(node)) return;
    node->stopActionByTag(kTagVerticalEffect);
    eng::Action* bounce = eng::Sequence::create({
        eng::MoveBy::create(t, eng::Vec2(0, v)),
        eng::MoveBy::create(t, eng::Vec2(0, -2 * v)),
        eng::MoveBy::create(0.667f * t, eng::Vec2(0, 1.667f * v)),
        eng::MoveBy::create(0.667f * t, eng::Vec2(0, -v)),
        eng::MoveBy::create(0.333f * t, eng::Vec2(0, 0.333f * v)),
        eng::MoveBy::create(0.333f * t, eng::Vec2(0, 0)),
    });
    bounce->setTag(kTagVerticalEffect);
    node->runAction(bounce);
}
