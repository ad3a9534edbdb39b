/*
 * Runs the shopping game from the random list to the trolley rolling out. Loading the layout tags
 * the shelf sprites by number, and a good is matched to the list by that tag. During a drag the
 * hidden original follows the finger and a visible copy follows the original; shoppintMovedJudge
 * then either moves the copy into the trolley or leaves the good to fly home. The sixth accepted
 * good scrolls the shop to the till and opens the payment dialog, whose callback swipes the card
 * and opens the doors. Trolley and list live in the scrolling shop's coordinates, so their places
 * are recomputed as the shop moves.
 */
#include "Classes/game/P002_Shopping/P002_Shopping.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Classes/common/Common.h"
#include "Classes/common/PLoader.h"
#include "Classes/game/P002_Shopping/P002_Dialog.h"
#include "engine/actions/Actions.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRLayer.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"

namespace {
// Constructed during static initialisation, it gives PLoader the factory for this game number
// before any scene exists.
PLoader s_shoppingLoader(GameNumber::Shopping, &P002_Shopping::createScene);

// One possible companion. initRole picks one, loads its rig and keeps "thanks" as the sound key
// that setPeopleMove plays for each accepted good.
struct Shopper {
    const char* json;
    const char* atlas;
    float scale;
    const char* skin;  // null: the default one
    const char* thanks;
};
// Index by YRUtils::randomInt(4). Our rigs stand on their root, so nobody is
// lowered below the place-holder: the taller ones are drawn smaller instead.
const Shopper kShoppers[4] = {
    {"game/skeleton/npc/brother/brother.json", "game/skeleton/npc/brother/brother.atlas", 0.62f, nullptr,
     "Game:brother_happy"},
    {"game/skeleton/npc/dad/dad.json", "game/skeleton/npc/dad/dad.atlas", 0.55f, nullptr, "Game:father_happy"},
    {"game/skeleton/npc/mum/mum.json", "game/skeleton/npc/mum/mum.atlas", 0.58f, "bai", "Game:mother_happy"},
    {"game/skeleton/npc/sister/sister.json", "game/skeleton/npc/sister/sister.atlas", 0.62f, nullptr,
     "Game:sister_happy"},
};

// Added to the finger's point in the good's parent, so the good is held slightly to the left of
// and above the finger.
const eng::Vec2 kGrabNudge(-10, 10);
// A screen point: it has to go through layoutPointUnderScreen before the trolley can walk to it.
// Its y also serves directly as a layout y at the till and the doors, because the shop scrolls
// sideways only.
const eng::Vec2 kTrolleyOnScreen(182, 110);
// In the trolley layer's coordinates: the point each copy passes on its way to its own slot from
// dropPoint.
const eng::Vec2 kIntoTrolley(300, 120);
constexpr float kCheckoutSeconds = 1.0f;
constexpr float kCheckoutOnScreenX = 150.0f;  // the trolley waits left of the counter
constexpr float kLeaveSeconds = 2.0f;
constexpr float kTipEvery = 10.0f;
constexpr int kZOrderCopy = 11;
constexpr float kScaleInTrolley = 0.6f;
constexpr int kZOrderInTrolley = 4;
constexpr int kZOrderDialog = 2000;

// Gives the node's world box in the coordinates of "space", so it can be tested against boxes
// there. Corners may swap in the conversion, hence min and fabs: x values 300 and 100 give x 100
// and width 200. A missing space or a node that is no YRBase gives an empty rectangle.
eng::Rect rectInNode(eng::Node* node, eng::Node* space) {
    YRBase* base = YRBase::convertToYRBase(node);
    if (!base || !space) return eng::Rect();
    const eng::Rect world = base->getContentRectInWorld();
    const eng::Vec2 a = space->convertToNodeSpace(eng::Vec2(world.getMinX(), world.getMinY()));
    const eng::Vec2 b = space->convertToNodeSpace(eng::Vec2(world.getMaxX(), world.getMaxY()));
    return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

}  // namespace

std::string P002_Shopping::goodsPicture(int number) {
    return "game/p002/commodity/commodity_" + std::to_string(number) + ".png";
}

// Drops 1 .. 3 take the running point; the last three fill the gaps on top.
eng::Vec2 P002_Shopping::dropPoint(int drop, eng::Vec2* running) {
    // The running point advances on each call, even when a fixed point is returned. From the
    // starting value (220, 0), the first three calls return (220, 0), (270, 0) and (220, 40).
    eng::Vec2 at = *running;
    if (drop == 4) at = eng::Vec2(270, 0);
    if (drop == 5) at = eng::Vec2(240, 20);
    if (drop >= 6) at = eng::Vec2(300, 20);
    if (running->x < 251) {
        running->x += 50;
    } else {
        running->y += 40;
        running->x -= 50;
    }
    return at;
}

// Draws without repeats by erasing each chosen number from the remaining ones. Asking for more
// entries than the pool holds returns the whole pool in random order.
std::vector<int> P002_Shopping::drawList(int entries, int pool) {
    std::vector<int> left;
    for (int n = 1; n <= pool; ++n) left.push_back(n);
    std::vector<int> drawn;
    for (int entry = 1; entry <= entries && !left.empty(); ++entry) {
        const double unit = static_cast<double>(lrand48()) / 2147483648.0;  // [0, 1)
        // pool + 1 - entry equals the count still left. For pool 12 and entry 3 there are 10 left,
        // so a unit of 0.95 gives 9.5 and index 9, the last one.
        int index = static_cast<int>(unit * static_cast<double>(pool + 1 - entry));
        index = std::min(index, static_cast<int>(left.size()) - 1);
        drawn.push_back(left[index]);
        left.erase(left.begin() + index);
    }
    return drawn;
}

bool P002_Shopping::init() {
    if (!PBase::init()) return false;
    initSceneJson("game/json/P002.json");
    return true;
}

void P002_Shopping::initSceneJson(const char* file) {
    PBase::initSceneJson(file);
    if (!sceneJson) return;  // logged by the reader; "back" still leaves
    // With the anchor in the lower left corner, the layer's position is the screen place of the
    // shop's left end, which the scroll limits below count on.
    sceneJson->setIgnoreAnchorPointForPosition(false);
    sceneJson->setAnchorPoint(eng::Vec2(0, 0));
    sceneJson->setPosition(eng::Vec2(0, 0));

    listLayer = sceneJson->getSubLayer("list");
    trolleyLayer = sceneJson->getSubLayer("peopleAndCart");
    commodityLayer = sceneJson->getSubLayer("commodity");

    // The whole shop scrolls sideways under the finger, wherever it is
    // touched: the layout's own size covers only its first screen.
    sceneJson->setName("shop");
    // Must come before the touch area and the move range, which are both built from it; the
    // checkout position uses it later too.
    scrollLimit = scrollLimitFor(sceneJson, visibleSize.width, visibleOrigin.x);
    sceneJson->setCustomizeTouchRect(eng::Rect(0, 0, scrollLimit + visibleSize.width + visibleOrigin.x,
                                               sceneJson->getContentSize().height),
                                     true);
    sceneJson->setMoveAble(true);
    sceneJson->setVerticalMove(false);
    sceneJson->setTouchSwallowsTouches(false);
    sceneJson->noClickMoveEffect();
    // The shop's x may run from -scrollLimit, showing the right end, to 0, showing the left end;
    // the zero height keeps y fixed.
    sceneJson->setMoveAbleRect(eng::Rect(-scrollLimit, 0, scrollLimit, 0));
    sceneJson->setOnTouchAble([this](eng::Node*, YRTouchEvent*) {
        touched = true;
        return true;
    });
    sceneJson->setOnMoving([this](eng::Node* node, YRTouchEvent* event) { onJsonMoving(node, event); });

    if (commodityLayer) {
        // Sprites are numbered 1 to 12 in the order the layout holds them, and other children use
        // up no number. The list compares these tags with the numbers in the picture names, so
        // reordering the sprites in the layout changes which good counts as which.
        int tag = 0;
        for (eng::Node* child : commodityLayer->getChildren()) {
            auto* good = dynamic_cast<YRSprite*>(child);
            if (!good || tag == kGoods) continue;
            good->setTag(++tag);
            good->noClickMoveEffect();
            // This is the shelf place to which onShoppingTouchEnded sends a rejected good, so it
            // must be saved before any drag.
            good->saveCurrentPosition();
            good->saveCurrentZOrder();
            good->setOnTouchAble([this](eng::Node* n, YRTouchEvent* e) { return onShoppingTouchAble(n, e); });
            good->setOnWillMoveTo([this](eng::Node* n, YRTouchEvent* e) { return onShoppingWillMoveTo(n, e); });
            good->setOnTouchEnded([this](eng::Node* n, YRTouchEvent* e) { onShoppingTouchEnded(n, e); });
        }
    }
    initRaodomShopping();
    initCloudMoved();
    initRole();
    sceneJson->setEnabled(false, true);  // until the story has been told
}

// The right end is the larger of the shop's own width and its furthest child's edge. An end at
// 3000 with a visible width of 960 and an origin of 20 gives 2020; a shop that fits on the screen
// gives 0.
float P002_Shopping::scrollLimitFor(eng::Node* shop, float visibleWidth, float visibleOriginX) {
    if (!shop) return 0;
    float right = shop->getContentSize().width;
    for (eng::Node* child : shop->getChildren()) right = std::max(right, child->getBoundingBox().getMaxX());
    return std::max(0.0f, right - visibleWidth - visibleOriginX);
}

void P002_Shopping::onMangaIntroFinish() {
    PBase::onMangaIntroFinish();
    if (sceneJson) sceneJson->setEnabled(true, true);
    // Scheduling here rather than at loading keeps the tip timer from counting during the story.
    // onExit unschedules by the same key.
    schedule([this](float dt) { update(dt); }, 0.0f, "update");
}

void P002_Shopping::onExit() {
    Common::sound.stop("P002:P002_tip");
    unschedule("update");
    PBase::onExit();
}

// ---- the shop ----

void P002_Shopping::initRaodomShopping() {
    const std::vector<int> drawn = drawList(kListed, kGoods);
    wantedGoods = drawn;
    for (int entry = 1; entry <= static_cast<int>(drawn.size()); ++entry) {
        YRSprite* line = sceneJson->getSubSprite("Image_26_" + std::to_string(entry));
        if (!line) continue;
        line->loadSpriteTexture(goodsPicture(drawn[entry - 1]).c_str(), false, true);
        line->setTag(drawn[entry - 1]);
    }
}

void P002_Shopping::initCloudMoved() {
    YRSprite* cloud = sceneJson->getSubSprite("cloud");
    if (!cloud) return;
    cloud->saveCurrentPosition();
    const eng::Vec2 home = cloud->getPosition();
    // Drifts 500 points left in two seconds, then jumps back to the start, without end.
    cloud->runAction(eng::RepeatForever::create(eng::Sequence::create({
        eng::MoveBy::create(2.0f, eng::Vec2(-500, 0)),
        eng::Place::create(home),
    })));
}

// The layout's "peaple" sprite is only a hidden place-holder: the chosen rig stands at the bottom
// middle of its box, under the same parent.
void P002_Shopping::initRole() {
    peaple = sceneJson->getSubSprite("peaple");
    if (!peaple || !peaple->getParent()) return;
    peaple->setVisible(false);
    const int who = YRUtils::randomInt(4);
    const Shopper& looks = kShoppers[who];
    thanksKey = looks.thanks;
    person = YRSkeletonAnimation::createWithFile(looks.json, looks.atlas);
    if (!person) return;
    if (looks.skin) person->setSkin(looks.skin);
    person->setScale(looks.scale);
    const eng::Rect box = peaple->getBoundingBox();
    person->setPosition(box.getMidX(), box.getMinY());
    // The rig keeps its offset from the place-holder, so the bobbing that update runs on the
    // hidden sprite carries the visible person along.
    person->followNode(peaple, person->getPosition() - peaple->getPosition(), false, false);
    peaple->getParent()->addChild(person, 2);
    YRSkeletonAnimation* self = person;
    // aniHappy is played once per accepted good; this listener brings the person back to idling
    // when it ends.
    person->setCompleteListener([this, self](eng::skel::PlayEntry* entry) {
        if (entry && self->getPlayingAnimationName(entry->trackIndex()) == "aniHappy")
            playCharacterAnimWithRandomDelay(self, "aniIdle");
    });
    playCharacterAnimWithRandomDelay(person, "aniIdle");
    peaple->saveCurrentPosition();
}

eng::Vec2 P002_Shopping::layoutPointUnderScreen(eng::Vec2 screen) const {
    return sceneJson->convertToNodeSpace(screen);
}

void P002_Shopping::keepListOnScreen() {
    // The list is moved against the scroll so that it seems fixed: with an unscaled shop at x =
    // -400, screen point (0, 0) is layout point (400, 0).
    if (listLayer) listLayer->setPosition(layoutPointUnderScreen(eng::Vec2(0, 0)));
}

void P002_Shopping::walkTrolleyTo(eng::Vec2 layoutPoint, float seconds) {
    if (!trolleyLayer) return;
    // A new walk replaces the one under way; otherwise two moves would pull the trolley to
    // different targets. The same tag tells update that the trolley is moving.
    trolleyLayer->stopActionByTag(kTagTrolleyMove);
    eng::Action* walk = eng::EaseAction::create(eng::MoveTo::create(seconds, layoutPoint), eng::EasingType::SineOut);
    walk->setTag(kTagTrolleyMove);
    trolleyLayer->runAction(walk);
}

void P002_Shopping::onJsonMoving(eng::Node*, YRTouchEvent*) {
    keepListOnScreen();
    if (!trolleyLayer) return;
    const eng::Vec2 world = trolleyLayer->getParent()->convertToWorldSpace(trolleyLayer->getPosition());
    // The duration follows from the distance on screen, so the average speed stays the same: a
    // trolley at x = 482 is 300 points away from 182 and takes one second.
    walkTrolleyTo(layoutPointUnderScreen(kTrolleyOnScreen), std::fabs(world.x - kTrolleyOnScreen.x) / kTrolleySpeed);
}

void P002_Shopping::update(float dt) {
    // The spoken tip repeats every ten seconds until the first touch of the shop or of a good.
    if (!touched) {
        idleTime += dt;
        if (idleTime >= kTipEvery) {
            Common::sound.play("P002:P002_tip");
            idleTime = 0;
        }
    } else {
        idleTime = 0;
    }
    if (!trolleyLayer || !peaple) return;
    const bool moving = trolleyLayer->getActionByTag(kTagTrolleyMove) != nullptr;
    // The bobbing flag makes each branch run once per change, so the bob is started when a walk
    // begins and not again on every call.
    if (moving && !bobbing) {
        bobbing = true;
        eng::Action* bob = eng::RepeatForever::create(eng::Sequence::create({
            eng::MoveBy::create(0.2f, eng::Vec2(0, 10)),
            eng::MoveBy::create(0.2f, eng::Vec2(0, -10)),
        }));
        bob->setTag(kTagBobbing);
        peaple->runAction(bob);
    } else if (!moving && bobbing) {
        bobbing = false;
        peaple->stopActionByTag(kTagBobbing);
        // The bob can be cut off halfway up, so the place-holder is put back; without this, the
        // leftover height would add up over several walks.
        peaple->setPosition(peaple->getSavedPosition());
    }
}

// ---- taking goods ----

bool P002_Shopping::onShoppingTouchAble(eng::Node* node, YRTouchEvent* event) {
    auto* good = dynamic_cast<YRSprite*>(node);
    if (!good || good->getUserString() == "Die" || !event || !event->touch) return false;
    wantedItem = true;
    touched = true;
    Common::sound.play("General:sfx_03");
    // The good moves under the finger before the copy is made, because the copy takes its starting
    // place from the good's world position.
    good->setPosition(good->getParent()->convertToNodeSpace(event->touch->getLocation()) + kGrabNudge);
    // The shelves are behind the trolley: a copy above them is what the child sees.
    YRBase* copy = good->clone(false, true);
    if (copy) {
        eng::Node* shown = copy->nodeInstance();
        shown->setPosition(sceneJson->convertToNodeSpace(good->getPositionWorld()));
        shown->setVisible(true);
        sceneJson->addChild(shown, kZOrderCopy);
        copy->followNode(good, eng::Vec2(0, 0), false, false);
        // The copy is kept on the good itself, where the judging and the release find it again.
        good->setUserRef(shown);
    }
    good->setVisible(false);
    return true;
}

// Tests the good while it is still being dragged, so a listed good is accepted as soon as it
// touches buyShoppingArea, without being let go.
bool P002_Shopping::onShoppingWillMoveTo(eng::Node* node, YRTouchEvent* event) {
    auto* good = dynamic_cast<YRSprite*>(node);
    if (!good || good->getUserString() == "Die" || !event || !event->touch) return false;
    good->setPosition(good->getParent()->convertToNodeSpace(event->touch->getLocation()) + kGrabNudge);
    eng::Node* area = sceneJson->getSubLayer("buyShoppingArea");
    if (!area) return false;
    if (!good->getBoundingBox().intersectsRect(rectInNode(area, good->getParent()))) return false;
    shoppintMovedJudge(good);
    // Once accepted, the good must stop following the finger, as its copy now belongs to the
    // trolley.
    if (good->getUserString() == "Die" && event->touch) good->endThisTouch(event->touch);
    return false;  // the good is placed by hand above
}

void P002_Shopping::onShoppingTouchEnded(eng::Node* node, YRTouchEvent*) {
    auto* good = dynamic_cast<YRSprite*>(node);
    if (!good || good->getUserString() == "Die") return;  // in the trolley for good
    // A second test on release, this time against the trolley layer's own box instead of
    // buyShoppingArea.
    if (trolleyLayer && good->getBoundingBox().intersectsRect(rectInNode(trolleyLayer, good->getParent()))) {
        shoppintMovedJudge(good);
        if (good->getUserString() == "Die") return;
    }
    // Not on the list: back to its shelf, and the copy goes.
    eng::RefPtr<eng::Node> copy(dynamic_cast<eng::Node*>(good->getUserRef()));
    good->setUserRef(nullptr);
    if (copy) copy->removeFromParent();
    // No grabbing during the flight home: a touch would set a new position while the move is still
    // running. The callback switches the good on again.
    good->setEnabled(false, true);
    good->setVisible(true);
    good->runAction(eng::Sequence::create({
        eng::MoveTo::create(kFlyHomeSeconds, good->getSavedPosition()),
        eng::CallFunc::create([good] { good->setEnabled(true, true); }),
    }));
}

// Accepts a good whose number is still wanted, marking it "Die" so the touch handlers ignore it
// from then on. An unlisted good is left as it is, so the caller sees no "Die" and the drag goes
// on or the good flies home.
void P002_Shopping::shoppintMovedJudge(YRSprite* good) {
    auto wanted = std::find(wantedGoods.begin(), wantedGoods.end(), good->getTag());
    if (wanted == wantedGoods.end()) {
        wantedItem = false;
        return;
    }
    // Erasing the number lets each listed good count once.
    wantedGoods.erase(wanted);
    for (int entry = 1; entry <= kListed; ++entry) {
        YRSprite* line = sceneJson->getSubSprite("Image_26_" + std::to_string(entry));
        if (line && line->getTag() == good->getTag()) addStarOnFinishedTool(line);
    }
    // Judged once: it stays in the trolley and never comes back to the shelf.
    good->setUserString("Die");
    good->setMoveAble(false);
    good->setEnabled(false, true);
    auto* copy = dynamic_cast<eng::Node*>(good->getUserRef());
    YRBase* copyBase = YRBase::convertToYRBase(copy);
    if (copy && copyBase && trolleyLayer) {
        // The copy changes parents, and this reference keeps it alive between removal and adding.
        // Its world position is read first, so it shows up in the trolley layer at the place where
        // it was dropped.
        eng::RefPtr<eng::Node> keep(copy);
        const eng::Vec2 world = copyBase->getPositionWorld();
        copyBase->followNode(nullptr, eng::Vec2(0, 0), false, false);
        copy->removeFromParent();
        copy->setPosition(trolleyLayer->convertToNodeSpace(world));
        trolleyLayer->addChild(copy, kZOrderInTrolley);
        copyBase->setEnabled(false, true);
        const eng::Vec2 at = dropPoint(dropCount, &nextDrop);
        copy->runAction(eng::Sequence::create({
            eng::MoveTo::create(0.2f, kIntoTrolley),
            eng::MoveTo::create(0.2f, at),
        }));
        // Runs beside the two moves of 0.2 seconds each, so shrinking and landing end together.
        copy->runAction(eng::ScaleTo::create(0.4f, kScaleInTrolley));  // six must fit in the basket
    }
    ++dropCount;
    setPeopleMove();
}

// Counts an accepted good and lets the person react; the first five calls end there, and the sixth
// starts the way to the till.
void P002_Shopping::setPeopleMove() {
    ++goodsTaken;
    if (person) {
        person->stopAllActions();
        person->playAnimation("aniHappy", false, 0);
    }
    Common::sound.play(thanksKey.c_str());
    keepListOnScreen();
    if (goodsTaken <= kListed - 1) return;
    // All six: to the till.
    if (commodityLayer)
        for (eng::Node* child : commodityLayer->getChildren())
            if (YRBase* good = YRBase::convertToYRBase(child)) good->setEnabled(false, true);
    sceneJson->setEnabled(false, false);
    // A layout point chosen for the final scroll: with a limit of 2000 the trolley walks to 2150
    // while the shop moves to -2000, which leaves it at x = 150 on screen.
    const eng::Vec2 checkout(scrollLimit + kCheckoutOnScreenX, kTrolleyOnScreen.y);
    walkTrolleyTo(checkout, kCheckoutSeconds);
    // Clears the shop's own actions before the final scroll. The trolley's walk runs on its own
    // layer and is not cut off.
    sceneJson->stopAllActions();
    sceneJson->runAction(eng::Sequence::create({
        eng::MoveTo::create(kCheckoutSeconds, eng::Vec2(-scrollLimit, 0)),
        eng::CallFunc::create([this] { showPaymentDialog(); }),
    }));
    // The list starts at the screen's edge, put there by keepListOnScreen above, and moves right
    // exactly as fast as the shop moves left, so it seems to stand still.
    if (listLayer)
        listLayer->runAction(eng::MoveTo::create(kCheckoutSeconds, eng::Vec2(scrollLimit, 0)));
}

// ---- the till ----

void P002_Shopping::showPaymentDialog() {
    // The dialog stays referenced after paying, so a second call cannot open another one.
    if (paymentDialog) return;
    paymentDialog = P002_Dialog::create("game/json/P002_dialog.json");
    if (!paymentDialog) {  // logged; pay without the dialog so the game still ends
        onDirlogCallBack(nullptr);
        return;
    }
    sceneJson->setEnabled(false, false);
    paymentDialog->setCloseAnimation(nullptr);
    paymentDialog->setOnSureButtonCallBack([this](P002_Dialog* dialog) { onDirlogCallBack(dialog); });
    // The dialog turns three full times, 3 x 360 degrees, while it scales to full size.
    paymentDialog->show(this, kZOrderDialog,
                        eng::Spawn::create({eng::RotateBy::create(1.0f, 1080.0f), eng::ScaleTo::create(1.0f, 1.0f)}));
}

// Plays the payment and the way out. Without a dialog, card, background or machine the swipe is
// skipped and the doors open at once, so the game still reaches its end.
void P002_Shopping::onDirlogCallBack(P002_Dialog* dialog) {
    eng::Node* background = sceneJson->getSubLayer("p001_bg_0");
    eng::Node* machine = sceneJson->getSubNode("cardMachine");
    eng::Node* card = dialog ? dialog->getSubLayer("credit") : nullptr;
    // Shared by both ways out, called directly or as the last step of the card's sequence. It
    // captures only "this", so it can run after this method has returned.
    auto openDoors = [this] {
        if (auto* till = sceneJson->getSubSkeleton("cashRegister")) till->playAnimation("aniCashRegister", false, 0);
        if (auto* clerk = sceneJson->getSubSkeleton("salesclerk")) clerk->playAnimation("aniSmile", false, 1);
        eng::Node* left = sceneJson->getSubNode("leftDoor");
        if (left && left->getParent()) {
            // An animated door takes the place of the still picture, which is hidden even if the
            // rig cannot be loaded.
            if (auto* door = YRSkeletonAnimation::createWithFile("game/skeleton/p002/door/door.json",
                                                                 "game/skeleton/p002/door/door.atlas")) {
                door->setPosition(left->getPosition() + eng::Vec2(100, -210));
                left->getParent()->addChild(door, 2);
                door->playAnimation("aniOpen", false, 0);
            }
            left->setVisible(false);
        }
        if (eng::Node* right = sceneJson->getSubNode("rightDoor")) right->setVisible(false);
        Common::sound.play("P002:door");
        eng::Node* door = sceneJson->getSubNode("rightDoor");
        // The trolley goes 400 points past the right door, or, without that door, 400 past the
        // right edge of the fully scrolled screen.
        const float out = door ? door->getPositionX() + 400 : scrollLimit + visibleSize.width + 400;
        walkTrolleyTo(eng::Vec2(out, kTrolleyOnScreen.y), kLeaveSeconds);
        sceneJson->setEnabled(false, false);
        runAction(eng::Sequence::create({eng::DelayTime::create(1.0f),
                                         eng::CallFunc::create([this] { onGameFinished(); })}));
    };
    if (!card || !background || !machine) {
        openDoors();
        return;
    }
    // The card flies from the receipt to the machine and is swiped.
    eng::RefPtr<eng::Node> keep(card);
    // The world position has to be read while the card still hangs in the dialog; after removal
    // there is no parent to convert from.
    const eng::Vec2 world = card->getParent()->convertToWorldSpace(card->getPosition());
    const eng::Vec2 centre(winSize.width / 2, winSize.height / 2);
    const eng::Vec2 dialogCentre = dialog->convertToWorldSpace(
        eng::Vec2(dialog->getContentSize().width / 2, dialog->getContentSize().height / 2));
    card->removeFromParent();
    card->setIgnoreAnchorPointForPosition(false);
    card->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    const eng::Size size = card->getContentSize();
    // Half the size leads from the card's corner to its centre, and the offset from the dialog's
    // centre is then applied to the screen's centre. A card centre at x = 560, a dialog centre at
    // 500 and a screen centre at 480 give 540.
    const eng::Vec2 cardCentreWorld = world + eng::Vec2(size.width / 2, size.height / 2) - dialogCentre + centre;
    card->setPosition(background->convertToNodeSpace(cardCentreWorld));
    card->setVisible(true);
    background->addChild(card, 20);
    eng::Node* cardNode = card;
    card->runAction(eng::Sequence::create({
        eng::Spawn::create({eng::ScaleTo::create(0.5f, 0.1f),
                            eng::MoveTo::create(0.5f, machine->getPosition() + eng::Vec2(50, 0))}),
        eng::CallFunc::create([cardNode] {
            // Lowered from 20 for the swipe, so siblings with an order above 5 now cover the card.
            cardNode->setLocalZOrder(5);
            Common::sound.play("P002:pay");
        }),
        eng::MoveBy::create(0.5f, eng::Vec2(-200, 0)),
        eng::Hide::create(),
        eng::CallFunc::create(openDoors),
    }));
}
