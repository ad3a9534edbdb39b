/*
 * Runs a serving game followed by a photo: five characters ask one at a time for a dish, the
 * player drags it across, and a picture of the scene ends the game. init() builds the table, draws
 * the wishes and wires the frame; showFoodBubble() opens a wish once the intro is over, and
 * update() replaces it when its time runs out. A drag goes through onFoodTouchAble() and
 * onFoodTouchMoved() to either serve() or onFoodTouchEnded(), whose callbacks unlock the table
 * again. The camera button needs both deliveryFinished and pictureInFrame, which may come true in
 * either order.
 */
#include "Classes/game/P011_Dinner/P011_Dinner.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "Classes/common/Common.h"
#include "Classes/common/GameManager.h"
#include "Classes/common/PLoader.h"
#include "Classes/game/P006_Sandcastle/P006_Photo.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "engine/render/TextureCache.h"
#include "framework/animation/Character.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRActions.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRLayer.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"

namespace {
// Nothing here refers to this object by name. Its construction during static initialization is
// what hands the game number and the scene factory to PLoader.
PLoader s_dinnerLoader(GameNumber::DinnerPreparation, &P011_Dinner::createScene);

// The suffix is also the key into the layout: the place-holder, the target layer, the bubble and
// the dish inside the bubble are all looked up by it.
struct PersonLooks {
    const char* suffix;
    const char* skeleton;  // without ".json" / ".atlas"
    const char* leftEye;
    const char* rightEye;
    float scale;
    float lowered;   // the feet stand this far below the place-holder
    const char* skin;  // null: the default one
    const char* happy;
};
// The row index is the person number used in wantedDishes and as the bit position in askedPeople
// and servedPeople. Reordering rows means adjusting kSister and kDog; randomTargetFood() also
// counts on the dog coming after the four people.
const PersonLooks kPeople[P011_Dinner::kPersons] = {
    {"mother", "game/skeleton/npc/mum/mum", "eyel", "eyer", 0.88f, 350, "bai", "Game:mother_happy"},
    {"boy", "game/skeleton/npc/brother/brother", "eyel", "eyer", 0.62f, 150, nullptr, "Game:brother_happy"},
    {"girl", "game/skeleton/npc/sister/sister", "eyel", "eyer", 0.75f, 250, nullptr, "Game:sister_happy"},
    {"father", "game/skeleton/npc/dad/dad", "eyel", "eyer", 1.0f, 300, nullptr, "Game:father_happy"},
    {"dog", "game/skeleton/p011/dog1/dog1", "yanzhul", "yanzhur", 1.0f, 75, nullptr, "General:dog_nromal"},
};
constexpr int kSister = 2;
constexpr int kDog = 4;
constexpr float kDogEyeOffset = 2.5f;

// Added to a dish's own z-order while it is carried; the saved z-order brings it back down on
// landing.
constexpr int kLiftZOrder = 100;
const eng::Vec2 kDeliveryOffset(75, 40);  // from the target area's corner to where the plate is
const eng::Vec2 kClearOffset(0, -350);    // off the table at the end
constexpr float kCameraDrop = 130.0f;
constexpr float kBubblePulseSeconds = 0.25f;
constexpr float kFrameTouchMargin = 400.0f;  // the frame's whole-window touch survives its wobble

// Also keeps kNobody (-1) away from the table and from the bit shifts.
bool valid(int person) { return person >= 0 && person < P011_Dinner::kPersons; }

}  // namespace

std::string P011_Dinner::getSuffixForPeople(int person) { return valid(person) ? kPeople[person].suffix : ""; }

// The name doubles as the dish's identity: onFoodTouchMoved() compares it with the sprite's file
// name to tell whether the right dish is being carried.
std::string P011_Dinner::dishPicture(int dish, bool carried) {
    return "game/p011/food/food" + std::to_string(dish) + (carried ? "_1.png" : ".png");
}

YRSprite* P011_Dinner::getTargetPeopleSprite(int person) {
    if (!valid(person) || !sceneJson) return nullptr;
    return sceneJson->getSubSprite(kPeople[person].suffix);
}

YRSprite* P011_Dinner::foodPlace(int place) const {
    return sceneJson ? sceneJson->getSubSprite(YRUtils::stringAddInt("food", place, 3)) : nullptr;
}

YRLayer* P011_Dinner::targetLayer(int person) const {
    return sceneJson && valid(person) ? sceneJson->getSubLayer("target_layer_" + getSuffixForPeople(person)) : nullptr;
}

// Reaches the skeleton through the user reference that initCharacters() left on the place-holder.
// Null for an invalid person or when the character could not be loaded.
YRSkeletonAnimation* P011_Dinner::characterSkeleton(int person) {
    YRSprite* holder = getTargetPeopleSprite(person);
    auto* character = holder ? dynamic_cast<Character*>(holder->getUserRef()) : nullptr;
    return character ? character->getSkeleton() : nullptr;
}

// The layout must be read first, because the frame and the camera are nodes of it. The wishes are
// drawn here but stay hidden until the intro has finished.
bool P011_Dinner::init() {
    if (!PBase::init()) return false;
    initSceneJson("game/json/P011.json");
    if (!sceneJson) return true;  // logged by the reader; "back" still leaves
    randomTargetFood();
    initPhotoFrameEvent();
    if (YRButton* camera = sceneJson->getSubButton("camera")) {
        // Lowered and disabled for the whole serving part; showCameraButton() enables it again.
        camera->setPositionY(camera->getPositionY() - kCameraDrop);
        camera->setClickAniType(YRButton::ClickAniType::Squash);
        camera->noClickMoveEffect();
        camera->setOnClick([this](eng::Node* node, YRTouchEvent* event) { onCameraClick(node, event); });
        camera->setEnabled(false, true);
    }
    return true;
}

void P011_Dinner::initSceneJson(const char* file) {
    // A second call would reshuffle the dishes and add the characters twice.
    if (sceneJson) return;
    PBase::initSceneJson(file);
    if (!sceneJson) return;
    initCharacters();
    randomFoodOnTable();
    // Behind its siblings; the chosen picture is later placed relative to this z-order, at -10 + 5
    // = -5.
    if (YRSprite* photo = sceneJson->getSubSprite("photo")) photo->setLocalZOrder(-10);
}

void P011_Dinner::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    scheduleUpdate();
}

void P011_Dinner::onExit() {
    unscheduleUpdate();
    PBase::onExit();
}

void P011_Dinner::onMangaIntroFinish() {
    PBase::onMangaIntroFinish();
    Common::sound.play("P011:P011_tip");  // what to do, said once as the first wish shows
    showFoodBubble();  // the first wish comes with the end of the story
}

void P011_Dinner::onGameFinished() { PBase::onGameFinished(); }

// ---- the table ----

void P011_Dinner::initCharacters() {
    for (int person = 0; person < kPersons; ++person) {
        YRSprite* holder = getTargetPeopleSprite(person);
        if (!holder || !holder->getParent()) continue;
        // The place-holder stays in the layout, hidden, as the source of position and z-order and
        // as the way to find the character. The character is added beside it, not under it.
        holder->setVisible(false);
        const PersonLooks& looks = kPeople[person];
        const std::string path = looks.skeleton;
        Character* character = Character::create(path + ".json", path + ".atlas", looks.leftEye, looks.rightEye);
        if (!character) continue;  // logged by the loader
        if (person == kDog) character->maxEyeOffset = kDogEyeOffset;
        // The mother, for example, has lowered = 350, so a holder at y = 500 puts her at y = 150.
        character->setPosition(holder->getPositionX(), holder->getPositionY() - looks.lowered);
        holder->getParent()->addChild(character, holder->getLocalZOrder());
        holder->setUserRef(character);
        YRSkeletonAnimation* skeleton = character->getSkeleton();
        skeleton->setScale(looks.scale);
        if (looks.skin) skeleton->setSkin(looks.skin);
        // The idle loop keeps itself going through other calls; this listener matters for the
        // return from "aniHappy" to "aniIdle".
        skeleton->setCompleteListener([this, skeleton](eng::skel::PlayEntry* entry) {
            if (entry) onCharacterAnimComplete(entry->trackIndex(), 0, skeleton);
        });
        playCharacterAnimWithRandomDelay(skeleton, "aniIdle");
        if (person == kSister) addHairpin(holder, skeleton, looks.scale);
    }
}

// The hairpin is a sibling of the sister one z-step above her, so it needs her scale applied
// separately; the bone binding then makes it follow her head movements.
void P011_Dinner::addHairpin(YRSprite* holder, YRSkeletonAnimation* sister, float scale) {
    GameManager* game = GameManager::getInstance();
    YRSprite* hairpin = YRSprite::create(GameManager::getHairpinFileName(game->getGirlHairpin()).c_str(), true);
    if (!hairpin) return;
    hairpin->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    hairpin->setScale(scale);
    hairpin->setVisible(true);
    holder->getParent()->addChild(hairpin, holder->getLocalZOrder() + 1);
    sister->bindNodeToBone(hairpin, "hairpin", eng::Vec2(0, 0), false, 0, false, 1.0f);
}

void P011_Dinner::randomFoodOnTable() {
    // places[i] is the table place that receives dish i + 1. Each entry is swapped with a random
    // one at or before it, so the result stays a permutation of 1 to 11 and no two dishes share a
    // place.
    std::array<int, kDishes> places{};
    for (int i = 0; i < kDishes; ++i) places[i] = i + 1;
    for (int i = 1; i < kDishes; ++i) std::swap(places[i], places[YRUtils::randomInt(i + 1)]);
    for (int i = 0; i < kDishes; ++i) {
        YRSprite* dish = foodPlace(places[i]);
        if (!dish) continue;
        // From here on the picture's file name tells which dish this is; the node name gives just
        // the shuffled place.
        dish->loadSpriteTexture(dishPicture(i + 1, true).c_str(), false, true);
        // A dish of 200 by 100 answers from x = 20 to 180 and from y = 10 to 90.
        const eng::Size size = dish->getContentSize();
        // Only the middle of a dish picks it up, so neighbours never both answer.
        dish->setCustomizeTouchRect(eng::Rect(0.1f * size.width, 0.1f * size.height, 0.8f * size.width, 0.8f * size.height),
                                    true);
        // Used twice: as the target when a dish flies home, and at the end to tell the dishes
        // still on the table from the served ones.
        dish->saveCurrentPosition();
        dish->noClickMoveEffect();
        dish->setTouchSwallowsTouches(true);
        dish->setOnTouchAble([this](eng::Node* node, YRTouchEvent* event) { return onFoodTouchAble(node, event); });
        dish->setOnWillMoveTo([this](eng::Node* node, YRTouchEvent* event) { return onFoodTouchMoved(node, event); });
        dish->setOnTouchEnded([this](eng::Node* node, YRTouchEvent* event) { onFoodTouchEnded(node, event); });
    }
}

// People want four different dishes from 4 to 11, the dog one from 1 to 3. The ranges do not
// overlap, so no two wishes can need the same dish. Draws of 9, 4, 9, 6, 11 leave the set {4, 6,
// 9, 11}: mother 4, boy 6, girl 9, father 11.
void P011_Dinner::randomTargetFood() {
    std::set<int> drawn;  // kept in ascending order: the mother gets the smallest
    while (drawn.size() < 4) drawn.insert(YRUtils::randomInt(8) + 4);
    int person = 0;
    for (int dish : drawn) wantedDishes[person++] = dish;
    wantedDishes[kDog] = YRUtils::randomInt(3) + 1;
}

// Locks or unlocks the whole table, leaving out the dish in hand. Enabling includes served dishes
// too; what keeps those in place is their cleared move flag, checked in onFoodTouchAble().
void P011_Dinner::controlFood(bool enable, eng::Node* except) {
    for (int place = 1; place <= kDishes; ++place) {
        YRSprite* dish = foodPlace(place);
        if (dish && dish != except) dish->setEnabled(enable, true);
    }
}

// ---- wishes ----

int P011_Dinner::findTargetPeople() {
    // Everybody served: nobody is left to ask, and the draw below would never end.
    if ((servedPeople & kEverybody) == kEverybody) return kNobody;
    // Restarting from servedPeople leaves the unserved as candidates. With persons 0 and 2 served
    // the mask goes from 31 to 5, and the draw can yield 1, 3 or 4. As not everybody is served, at
    // least one bit is free and the loop below can end.
    if ((askedPeople & kEverybody) == kEverybody) askedPeople = servedPeople;  // a new cycle among the rest
    int person = YRUtils::randomInt(kPersons);
    while (askedPeople & (1 << person)) person = YRUtils::randomInt(kPersons);
    // Marked when asked, not when served, so a person whose wish ran out waits until the others
    // have had a turn.
    askedPeople |= 1 << person;
    return person;
}

// Closes the current wish and opens the next one. It is called at the end of the intro, when a
// wish times out and after each delivery but the last.
void P011_Dinner::showFoodBubble() {
    if (bubble) {
        bubble->stopAllActions();
        bubble->setVisible(false);
        // The pulse may have been stopped anywhere between 0.9 and 1, and the same bubble can be
        // shown again later.
        bubble->setScale(1);
    }
    currentPerson = findTargetPeople();
    if (!valid(currentPerson) || !sceneJson) {
        // With nobody to ask, the function leaves before startWishTimer(), so no further wish is
        // opened from update().
        bubble = bubbleDish = nullptr;
        return;
    }
    const std::string suffix = getSuffixForPeople(currentPerson);
    bubble = sceneJson->getSubSprite("bubble_" + suffix);
    bubbleDish = sceneJson->getSubSprite("bubble_food_" + suffix);
    if (bubbleDish) bubbleDish->loadSpriteTexture(dishPicture(wantedDishes[currentPerson], true).c_str(), false, true);
    Common::sound.play("P011:mind");
    if (bubble) {
        bubble->setVisible(true);
        bubble->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::ScaleTo::create(kBubblePulseSeconds, 0.9f), eng::ScaleTo::create(kBubblePulseSeconds, 1.0f))));
    }
    // Started even when the bubble node is missing, so that the wishes still move on.
    startWishTimer();
}

// Restarts from zero: a dish brought back to the table gives the current wish its full
// kWishSeconds again.
void P011_Dinner::startWishTimer() {
    bubbleTimerRunning = true;
    bubbleTime = 0;
}

void P011_Dinner::stopWishTimer() {
    bubbleTimerRunning = false;
    bubbleTime = 0;
}

void P011_Dinner::update(float dt) {
    PBase::update(dt);
    if (!bubbleTimerRunning) return;
    // Time counts while a wish is open and no dish is in hand; picking one up stops the timer, so
    // the wish cannot change during a drag.
    bubbleTime += dt;
    if (bubbleTime < kWishSeconds) return;
    // Stopped before the next wish is opened, because showFoodBubble() may find nobody left and
    // return without touching the timer.
    stopWishTimer();
    showFoodBubble();  // not served in time: someone else who has not had it yet
}

// ---- carrying a dish ----

bool P011_Dinner::onFoodTouchAble(eng::Node* node, YRTouchEvent*) {
    auto* dish = dynamic_cast<YRSprite*>(node);
    if (!dish || !dish->isMoveAble()) return false;  // a served dish stays where it is
    // Saved before the lift below; otherwise the restore on landing would bring back the raised
    // value.
    dish->saveCurrentZOrder();
    dish->setLocalZOrder(dish->getLocalZOrder() + kLiftZOrder);
    dish->loadSpriteTextureAddSuffix("_", "1", false);
    // One dish at a time: the others stay locked until this one has landed at the person or back
    // on its place.
    controlFood(false, dish);
    stopWishTimer();
    Common::sound.play("General:sfx_03");
    return true;
}

bool P011_Dinner::onFoodTouchMoved(eng::Node* node, YRTouchEvent* event) {
    auto* dish = dynamic_cast<YRSprite*>(node);
    if (!dish || !dish->isMoveAble() || !valid(currentPerson) || deliveryFinished) return true;
    YRLayer* target = targetLayer(currentPerson);
    // A wrong dish can be dragged across the target freely; it goes home when it is let go.
    if (!target || dish->getSpriteFileName() != dishPicture(wantedDishes[currentPerson], true)) return true;
    // Where the dish is about to be: it is taken the moment it enters, so a
    // dish let go on the plate never flies back.
    eng::Node* parent = dish->getParent();
    // The event position is converted as a point in the parent's space, since the target's
    // rectangle is in world coordinates. Without an event the dish's present position is tested.
    const eng::Vec2 next = event && parent ? parent->convertToWorldSpace(event->position) : dish->getPositionWorld();
    if (!target->getContentRectInWorld().containsPoint(next)) return true;
    // Must come before the touch is ended: serve() clears the move flag, and with that flag still
    // set onFoodTouchEnded() would send the dish home.
    serve(dish, currentPerson);
    // Taken: the finger lets go so it does not pull the dish back out of its flight.
    if (event && event->touch) dish->endThisTouch(event->touch);
    return false;
}

// Flies the dish to the person, then plays the reaction and moves the game on. Table and timer
// stay stopped during the flight; the callback at its end unlocks the dishes and either opens the
// next wish or finishes the serving part.
void P011_Dinner::serve(YRSprite* dish, int person) {
    YRLayer* target = targetLayer(person);
    eng::Node* parent = dish->getParent();
    const eng::Vec2 worldPlace = target->getPositionWorld() + kDeliveryOffset;
    // MoveTo works in the parent's coordinates, while the target and the offset were added up in
    // world coordinates.
    const eng::Vec2 place = parent ? parent->convertToNodeSpace(worldPlace) : worldPlace;
    // The flag that marks a dish as served: all three touch handlers check it and leave the dish
    // alone.
    dish->setMoveAble(false);
    // Served from here on: no further wish may take it, whatever happens during the flight.
    servedPeople |= 1 << person;
    // The callback looks the dish up again when the flight ends and does nothing if it no longer
    // exists.
    eng::WeakRef<YRSprite> weakDish(dish);
    dish->runAction(eng::Sequence::create(
        eng::MoveTo::create(kDeliverSeconds, place), eng::CallFunc::create([this, weakDish, person] {
            YRSprite* served = weakDish.get();
            if (!served) return;
            Common::sound.play("General:finish01");
            playParticle("particles/magic.plist", served, served->getPositionWorld(), kZOrderParticle);
            if (YRSkeletonAnimation* skeleton = characterSkeleton(person)) {
                skeleton->stopAllActions();  // ends the idle loop
                // Played once rather than looped, so its completion reaches
                // onCharacterAnimComplete(), which returns the character to idle.
                skeleton->playAnimation("aniHappy", false, 0);
            }
            Common::sound.play(kPeople[person].happy);
            served->restoreSavedZOrder();
            served->loadSpriteTextureRemoveSuffix("_", false);
            controlFood(true, nullptr);
            // Bits 0 to 4 all set, 31, means the fifth dish has just arrived.
            if ((servedPeople & kEverybody) == kEverybody) onFoodDeliveryFinished();
            else showFoodBubble();
        })));
}

void P011_Dinner::onFoodTouchEnded(eng::Node* node, YRTouchEvent*) {
    auto* dish = dynamic_cast<YRSprite*>(node);
    if (!dish || !dish->isMoveAble()) return;  // delivered: it stays
    // The dish cannot be caught again during its flight home. The other dishes are still locked
    // from the pick-up, and the callback enables them all together.
    dish->setEnabled(false, true);
    eng::WeakRef<YRSprite> weakDish(dish);
    dish->runAction(eng::Sequence::create(
        eng::MoveTo::create(kReturnSeconds, dish->getSavedPosition()), eng::CallFunc::create([this, weakDish] {
            YRSprite* back = weakDish.get();
            if (!back) return;
            back->restoreSavedZOrder();
            back->loadSpriteTextureRemoveSuffix("_", false);
            if (deliveryFinished) return;  // the table is being cleared: stays off
            controlFood(true, nullptr);
            startWishTimer();
        })));
}

// Ends the serving part: clears the unserved dishes off the table and leads on to the frame, or
// straight to the camera if a picture has already been chosen.
void P011_Dinner::onFoodDeliveryFinished() {
    controlFood(false, nullptr);
    for (int place = 1; place <= kDishes; ++place) {
        YRSprite* dish = foodPlace(place);
        // A served dish ended its flight away from its saved place and so stays with its owner;
        // the untouched and returned ones slide off.
        if (dish && dish->getPosition() == dish->getSavedPosition())
            dish->runAction(eng::MoveBy::create(kClearSeconds, kClearOffset));
    }
    if (bubble) {
        bubble->stopAllActions();
        bubble->setVisible(false);
    }
    stopWishTimer();
    // From now on a chosen picture brings up the camera button at once, through
    // onPhotoCameraCallback().
    deliveryFinished = true;
    if (pictureInFrame) {
        showCameraButton();
        return;
    }
    eng::Action* tip = eng::Sequence::create(eng::DelayTime::create(kFrameTipDelaySeconds),
                                             eng::CallFunc::create([this] { showPhotoFrameTips(); }));
    // The tag lets a click on the frame cancel the tip while it is still waiting.
    tip->setTag(kTagFrameTip);
    runAction(tip);
}

// Reacts to the end of "aniHappy" alone; restarting on a finished idle as well would add a second
// start to the running loop.
void P011_Dinner::onCharacterAnimComplete(int track, int, YRSkeletonAnimation* skeleton) {
    if (skeleton && skeleton->getPlayingAnimationName(track) == "aniHappy")
        playCharacterAnimWithRandomDelay(skeleton, "aniIdle");
}

// ---- the frame on the wall ----

void P011_Dinner::initPhotoFrameEvent() {
    YRSprite* frame = sceneJson ? sceneJson->getSubSprite("photo_frame") : nullptr;
    if (frame) {
        // Every click anywhere reaches the frame: on it opens the popup, off it closes it.
        const eng::Vec2 a = frame->convertToNodeSpace(eng::Vec2(-kFrameTouchMargin, -kFrameTouchMargin));
        // Two opposite window corners, each pushed out by the margin, are turned into the frame's
        // own space. The rectangle is built from minimum and absolute difference, so it stays
        // valid even if the conversion swaps the corners' order.
        const eng::Vec2 b =
            frame->convertToNodeSpace(eng::Vec2(winSize.width + kFrameTouchMargin, winSize.height + kFrameTouchMargin));
        frame->setCustomizeTouchRect(
            eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)), true);
        // The clicks must pass on, as this touch area covers the dishes and the buttons too.
        frame->setTouchSwallowsTouches(false);
        frame->noClickMoveEffect();
        frame->setOnClick([this](eng::Node* node, YRTouchEvent* event) { onPhotoFrameClick(node, event); });
    }
    struct FrameButton {
        const char* name;
        void (P011_Dinner::*onClick)(eng::Node*, YRTouchEvent*);
    };
    const FrameButton buttons[] = {{"photo_camera", &P011_Dinner::onPhotoCameraClick},
                                   {"photo_album", &P011_Dinner::onPhotoAlbumClick}};
    for (const FrameButton& b : buttons) {
        YRButton* button = sceneJson ? sceneJson->getSubButton(b.name) : nullptr;
        if (!button) continue;
        button->setClickAniType(YRButton::ClickAniType::Squash);
        button->noClickMoveEffect();
        // Copied into the lambda, because the table of buttons is gone once this function returns.
        auto handler = b.onClick;
        button->setOnClick([this, handler](eng::Node* node, YRTouchEvent* event) { (this->*handler)(node, event); });
    }
}

void P011_Dinner::onPhotoFrameClick(eng::Node* node, YRTouchEvent* event) {
    // Cancels the delayed tip waiting on the scene. A wobble already running has the same tag but
    // belongs to the frame, and is stopped below when the popup opens.
    stopActionByTag(kTagFrameTip);
    auto* frame = dynamic_cast<YRSprite*>(node);
    YRSprite* popup = sceneJson ? sceneJson->getSubSprite("photo_popup") : nullptr;
    if (!frame || !event || !event->touch) return;
    // The touch area spans the window, so the visible frame is tested here to tell a click on it
    // from one elsewhere.
    const bool onFrame = frame->getContentRectInWorld().containsPoint(event->touch->getLocation());
    if (onFrame) {
        Common::sound.play("Common:button2");
        if (popup && !popup->isVisible()) {
            frame->stopAllActions();
            // Stopping the wobble can leave the frame tilted, so it is turned back to 0 before the
            // popup shows. It takes no clicks during that tenth of a second.
            frame->runAction(eng::Sequence::create({
                YRActionSetEnabled::create(false, true),
                eng::RotateTo::create(0.1f, 0),
                YRActionShow::create(popup),
                YRActionSetEnabled::create(true, true),
            }));
            return;
        }
    }
    // Reached by a click off the frame, or by one on the frame while the popup is open: both close
    // it.
    if (popup && popup->isVisible()) popup->setVisible(false);
}

void P011_Dinner::onPhotoCameraClick(eng::Node*, YRTouchEvent*) {
    Common::sound.play("Common:button2");
    YRUtils::selectPhotoFromDeviceCamera(
        kCameraRequestTag, [this](int code, const std::string& path) { onPhotoCameraCallback(code, path.c_str()); },
        nullptr, this);
}

void P011_Dinner::onPhotoAlbumClick(eng::Node*, YRTouchEvent*) {
    Common::sound.play("Common:button2");
    YRUtils::selectPhotoFromDeviceAlbum(
        kAlbumRequestTag, [this](int code, const std::string& path) { onPhotoCameraCallback(code, path.c_str()); },
        nullptr, this);
}

// Shared end of the camera and album requests; the result code is not used, and an empty path
// counts as no choice.
void P011_Dinner::onPhotoCameraCallback(int, const char* path) {
    if (!path || !*path) return;  // the child cancelled: nothing changes
    // Set before the picture is loaded, so a file that cannot be read still lets the game go on to
    // the photo.
    pictureInFrame = true;
    if (YRSprite* popup = sceneJson ? sceneJson->getSubSprite("photo_popup") : nullptr) popup->setVisible(false);
    showPictureInPhotoFrame(path);
    // If dishes are still to be served, onFoodDeliveryFinished() shows the button later.
    if (deliveryFinished) showCameraButton();
}

// Puts the picture over the "photo" node, which serves as the measure for size, position and
// z-order. An earlier picture is found by its tag and replaced.
void P011_Dinner::showPictureInPhotoFrame(const char* path) {
    YRSprite* photo = sceneJson ? sceneJson->getSubSprite("photo") : nullptr;
    eng::Node* parent = photo ? photo->getParent() : nullptr;
    if (!parent || !path) return;
    if (eng::Node* earlier = parent->getChildByTag(kTagPicture)) {
        earlier->removeFromParent();
        // A new picture may come under the same path: read it afresh.
        eng::TextureCache::getInstance()->removeTextureForKey(path);
    }
    YRSprite* picture = YRSprite::create(path, true);
    if (!picture) {
        eng::logWarn("YRUtils", "%s: %s", "P011_Dinner::showPictureInPhotoFrame", "the picture cannot be read");
        return;
    }
    const eng::Size area = photo->getContentSize();
    const eng::Size size = picture->getContentSize();
    // The smaller ratio fits the whole picture in and keeps its proportions: 1200 by 600 in an
    // unscaled area of 300 by 200 gives min(0.25, 0.33) = 0.25, so 300 by 150. The size check
    // avoids a division by zero.
    if (size.width > 0 && size.height > 0)
        picture->setScale(std::min(area.width * photo->getScaleX() / size.width, area.height * photo->getScaleY() / size.height));
    picture->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    picture->setPosition(photo->getPosition());
    picture->setTag(kTagPicture);
    parent->addChild(picture, photo->getLocalZOrder() + 5);
    Common::sound.play("General:finish01");
    playParticle("particles/WanCheng.plist", this, picture->getPositionWorld(), kZOrderParticle);
}

void P011_Dinner::showPhotoFrameTips() {
    YRSprite* frame = sceneJson ? sceneJson->getSubSprite("photo_frame") : nullptr;
    if (!frame) return;
    frame->saveCurrentRotation();
    // The turns add up to zero (-10 + 20 - 10), so the frame does not drift over the repeats. One
    // round takes 1.5 seconds, the last half second at rest.
    eng::Action* wobble = eng::RepeatForever::create(eng::Sequence::create({
        eng::RotateBy::create(0.25f, -10),
        eng::RotateBy::create(0.5f, 20),
        eng::RotateBy::create(0.25f, -10),
        eng::DelayTime::create(0.5f),
    }));
    wobble->setTag(kTagFrameTip);
    frame->runAction(wobble);
}

// ---- the family photo ----

void P011_Dinner::showCameraButton() {
    YRButton* camera = sceneJson ? sceneJson->getSubButton("camera") : nullptr;
    if (!camera) return;
    // A new picture can bring the function here again while the button is still growing or
    // bouncing.
    camera->stopAllActions();
    camera->setScale(0.001f);
    camera->setVisible(true);
    eng::WeakRef<YRButton> weakCamera(camera);
    // The button pops up after half a second, overshoots to 1.1 and settles at 1. It is enabled in
    // the last step, so it takes no click while it is still growing.
    camera->runAction(eng::Sequence::create({
        eng::DelayTime::create(0.5f),
        eng::EaseAction::create(eng::ScaleTo::create(0.15f, 1.1f), eng::EasingType::RateOut, 1.0f),
        eng::EaseAction::create(eng::ScaleTo::create(0.15f, 1.0f), eng::EasingType::RateOut, 1.0f),
        eng::CallFunc::create([weakCamera] {
            YRButton* button = weakCamera.get();
            if (!button) return;
            button->setNormalAniType(YRButton::NormalAniType::Bounce);
            button->setEnabled(true, true);
        }),
    }));
}

void P011_Dinner::onCameraClick(eng::Node* node, YRTouchEvent*) {
    // One dialog at a time: while it exists, further clicks do nothing.
    if (photoDialog.get()) return;
    Common::sound.play("Common:camera");
    if (auto* camera = dynamic_cast<YRButton*>(node)) {
        camera->setEnabled(false, true);
        // Hidden before captureScreen() below, to keep the button out of the picture.
        camera->setVisible(false);
    }
    P006_Photo* dialog = P006_Photo::create("game/json/P006_photo.json", GameNumber::DinnerPreparation);
    if (!dialog) {
        // Logged by the dialog; the evening still ends rather than freezing.
        onPhotoDialogCallback(nullptr);
        return;
    }
    photoDialog = dialog;
    dialog->setOnYesButtonCallBack([this](TipDialog* d) { onPhotoDialogCallback(d); });
    // Captured before the dialog is shown, so the dialog does not cover the scene in its own
    // photo.
    dialog->captureScreen(this);
    dialog->show(this, kZOrderParticle);
}

// Both ways to the end meet here: the dialog's button, and a dialog that could not be created. The
// argument is unused, so null is fine.
void P011_Dinner::onPhotoDialogCallback(TipDialog*) {
    photoDialog = nullptr;
    runAction(eng::Sequence::create(eng::DelayTime::create(1.0f), eng::CallFunc::create([this] { onGameFinished(); })));
}
