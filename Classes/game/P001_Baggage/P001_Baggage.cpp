/*
 * Runs the packing game as a chain of callbacks: a person walks in with the case, it hops and
 * opens, wanted things are dragged in, it closes and is carried out, and a timer brings the next
 * person. puttoys chooses each wish, and a dragged slot matches when its picture file name equals
 * the one in the bubble. Two counters follow the people: personCount moves on when the last thing
 * has landed, personIndex when the closing animation has ended. The user strings on slots and on
 * templates are separate marks that steer dragging and wish drawing.
 */
#include "Classes/game/P001_Baggage/P001_Baggage.h"

#include "Classes/common/Common.h"
#include "Classes/common/ItemDrag.h"
#include "Classes/common/PLoader.h"
#include "Classes/common/PersonWalk.h"
#include "Classes/common/TouchWatch.h"
#include "Classes/common/WishBubble.h"
#include "engine/actions/Actions.h"
#include "framework/animation/Character.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRActions.h"
#include "framework/nodes/YRLayer.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"

namespace {
PLoader s_baggageLoader(GameNumber::Baggage, &P001_Baggage::createScene);

// Whose turn it is. It moves on when the case has closed, so during the
// carry-out it already names the next person.
int personIndex = 0;

struct PersonLooks {
    const char* json;
    const char* atlas;
    float scale;
    const char* skin;         // null: the default one
    eng::Vec2 carryOffset;    // on the bone "box", skeleton units
    int openZOrder;           // the case's, in front of people and behind the dog
    const char* thanks;
};
const PersonLooks kPeople[P001_Baggage::kPersons] = {
    {"game/skeleton/npc/dad/dad.json", "game/skeleton/npc/dad/dad.atlas", 0.95f, nullptr, {0, -20}, 5, "Game:father_thx"},
    {"game/skeleton/npc/mum/mum.json", "game/skeleton/npc/mum/mum.atlas", 0.84f, "bai", {0, -70}, 5, "Game:mother_thx"},
    {"game/skeleton/npc/sister/sister.json", "game/skeleton/npc/sister/sister.atlas", 0.7f, nullptr, {0, 0}, 5,
     "Game:sister_thx"},
    {"game/skeleton/npc/brother/brother.json", "game/skeleton/npc/brother/brother.atlas", 0.5f, nullptr, {0, 30}, 5,
     "Game:brother_thx"},
    {"game/skeleton/npc/dog/dog2/dog2.json", "game/skeleton/npc/dog/dog2/dog2.atlas", 0.42f, nullptr, {-280, -20}, 3,
     "P003:dog"},
};

constexpr float kWalkDistance = 600.0f;  // the place-holders stand this far right of where people stop
constexpr float kWalkSeconds = 1.0f;
constexpr float kHopHeight = 100.0f;
constexpr float kHopSeconds = 0.3f;
constexpr float kPackSeconds = 0.3f;
constexpr float kIdleCheckSeconds = 0.1f;
const eng::Vec2 kLiftNudge(-20, 20);
const eng::Vec2 kBubbleOffset(-40, 40);
const char* const kIdleCheck = "checkDoing";

// The low bit of the draw adds 0 or 1: a draw of 40 gives 2 wishes, a draw of 37 gives 3.
int twoOrThreeWishes() { return 2 + (YRUtils::randomInt(100) & 1); }

// The case jumps up and lands again; `top` runs at the top, `landed` after.
eng::FiniteTimeAction* hop(std::function<void()> top, std::function<void()> landed) {
    return eng::Sequence::create({
        eng::EaseAction::create(eng::MoveBy::create(kHopSeconds, eng::Vec2(0, kHopHeight)), eng::EasingType::SineOut),
        eng::CallFunc::create(std::move(top)),
        eng::EaseAction::create(eng::MoveBy::create(kHopSeconds, eng::Vec2(0, -kHopHeight)), eng::EasingType::SineIn),
        eng::CallFunc::create(std::move(landed)),
    });
}

}  // namespace

P001_Baggage::P001_Baggage() {
    // A file-level variable outlives the scene, so each new game has to set it back to the father.
    personIndex = 0;
    personCount = 0;
    wishesLeft = twoOrThreeWishes();
}

// Picture numbers start at 1 and no number stands in two groups, so a thing is wanted by one
// person at most. An index outside 0 to 4 gets the empty list.
const std::vector<int>& P001_Baggage::wishGroupPictures(int who) {
    static const std::vector<int> kGroups[kPersons] = {
        {1, 2, 3, 18}, {4, 5, 6, 7, 19}, {8, 9, 10, 11}, {12, 13, 20}, {14, 15, 16},
    };
    static const std::vector<int> kNobody;
    return who >= 0 && who < kPersons ? kGroups[who] : kNobody;  // 17 is in none: never wanted
}

// The path is also the identity of a thing: dragging compares it with the file name of the wish.
std::string P001_Baggage::itemPicture(int number) {
    return "game/p001/objective/objective_" + std::to_string(number) + ".png";
}

bool P001_Baggage::init() {
    if (!PBase::init()) return false;
    initSceneJson("game/json/P001.json");
    if (!sceneJson) return true;  // logged by the reader; "back" still leaves
    // Laid out from the bottom-left corner, not centred.
    sceneJson->setIgnoreAnchorPointForPosition(false);
    sceneJson->setAnchorPoint(eng::Vec2(0, 0));
    sceneJson->setPosition(eng::Vec2(0, 0));
    initOthers();
    initObjects();
    createPerson(0);
    initTime();
    initSuitsase();
    return true;
}

void P001_Baggage::onMangaIntroFinish() {
    PBase::onMangaIntroFinish();
    peopleMoveIn();  // the father walks in only after the story
}

// ---- the room ----

void P001_Baggage::initObjects() {
    // One template for each picture. Its user string is "no" until a slot gets the picture, "yes"
    // while it can be wished for and "over" once it has been.
    for (int number = 1; number <= kItems; ++number) {
        eng::RefPtr<YRSprite> item(YRSprite::create(itemPicture(number).c_str(), true));
        if (!item) {  // a missing picture (logged) still takes part, by its name
            item = YRSprite::create();
            item->setSpriteFileName(itemPicture(number).c_str());
        }
        item->setUserString("no");
        objectiveTemplates.push_back(item);
    }
    // Deals the 20 pictures to the 20 slots without repeats by drawing again until an unused one
    // turns up. The search ends because each slot uses up just one picture, so the twentieth still
    // finds one free.
    for (int slotNumber = 1; slotNumber <= kItems; ++slotNumber) {
        YRSprite* slot = sceneJson->getSubSprite(("objective_" + std::to_string(slotNumber)).c_str());
        int drawn = YRUtils::randomInt(kItems);
        while (objectiveTemplates[drawn]->getUserString() != "no") drawn = YRUtils::randomInt(kItems);
        YRSprite* chosen = objectiveTemplates[drawn].get();
        chosen->setUserString("yes");
        const int number = drawn + 1;
        if (slot) {
            slot->loadSpriteTexture(itemPicture(number).c_str(), false, true);
            // The slot has its own mark, apart from the template's: "noDie" while it can be
            // dragged, "Die" once packed.
            slot->setUserString("noDie");
            addListenSpriteTouch(slot);
        }
        for (int who = 0; who < kPersons; ++who)
            for (int wanted : wishGroupPictures(who))
                if (wanted == number) wishGroups[who].push_back(chosen);
    }

    YRSprite* bubble = sceneJson->getSubSprite("bubblebox");
    if (bubble) bubble->setScale(0);
    // The picture must exist before puttoys below, which shows the father's first wish in it.
    wishSprite = WishBubble::addPicture(bubble, 10);
    collideArea = sceneJson->getSubLayer("collideArea");
    if (collideArea) collideArea->setIgnoreAnchorPointForPosition(false);
    puttoys(wishGroups[0]);
}

void P001_Baggage::addListenSpriteTouch(YRSprite* slot) {
    ItemDrag::makeDraggable(slot);
    slot->setOnTouchAble([this](eng::Node* node, YRTouchEvent* event) { return onToolTouchAble(node, event); });
    slot->setOnWillMoveTo([this](eng::Node* node, YRTouchEvent* event) { return onToolTouchWillMoveTo(node, event); });
    slot->setOnTouchEnded([this](eng::Node* node, YRTouchEvent* event) { onToolToucheEnd(node, event); });
}

// Every group has three members or more and nobody wants more than three, so
// a free one is always found.
void P001_Baggage::puttoys(const std::vector<YRSprite*>& list) {
    if (list.empty()) return;
    YRSprite* wish = list[YRUtils::randomInt(static_cast<int>(list.size()))];
    while (wish->getUserString() != "yes") wish = list[YRUtils::randomInt(static_cast<int>(list.size()))];
    wish->setUserString("over");
    WishBubble::showWish(wishSprite, wish->getSpriteFileName());
    // Counted when the wish is shown, not when it is served, so 0 means that the wish now in the
    // bubble is the last.
    --wishesLeft;
}

void P001_Baggage::initOthers() {
    cloudAction("cloud1", 20, 3, 5);
    cloudAction("cloud2", 16, 1, 4);
    cloudAction("cloud3", 20, 4, 7);

    YRSprite* tree = sceneJson->getSubSprite("p001_2");
    YRSprite* leaf = tree && tree->getParent() ? YRSprite::create("game/background/leaf.png", true) : nullptr;
    if (!leaf) return;
    const eng::Vec2 at = tree->getPosition();
    leaf->setPosition(at + eng::Vec2(150, 200));
    leaf->saveCurrentPosition();
    tree->getParent()->addChild(leaf, tree->getLocalZOrder());
    // The loop runs on the game layer and not on the leaf, so it checks through a weak reference
    // that the leaf still exists.
    eng::WeakRef<YRSprite> weakLeaf(leaf);
    runAction(eng::RepeatForever::create(eng::Sequence::create({
        eng::CallFunc::create([weakLeaf, at] {
            YRSprite* falling = weakLeaf.get();
            if (!falling) return;
            eng::BezierConfig curve;
            curve.controlPoint1 = at + eng::Vec2(300, 50);
            curve.controlPoint2 = at + eng::Vec2(-200, -50);
            // The landing point lies between 250 left and 149 right of the tree's position and 200
            // below it. The fall takes 6 s and the pause that begins with it at least 6 s, so the
            // leaf is not put back in mid-air.
            curve.endPosition = at + eng::Vec2(-250.0f + YRUtils::randomInt(400), -200);
            falling->runAction(eng::BezierTo::create(6, curve));
        }),
        YRActionDelayTimeRandom::create(6, 12),
        eng::CallFunc::create([weakLeaf] {
            if (YRSprite* falling = weakLeaf.get()) falling->setPosition(falling->getSavedPosition());
        }),
    })));
}

// The first pass starts from the layout position and the later ones from restartX, beyond the
// right edge; the height stays as it was.
void P001_Baggage::cloudAction(const char* name, float seconds, float minDelay, float maxDelay) {
    YRSprite* cloud = sceneJson->getSubSprite(name);
    if (!cloud) return;
    const float restartX = visibleRect.getMaxX() + 100;
    cloud->runAction(eng::RepeatForever::create(eng::Sequence::create({
        eng::MoveBy::create(seconds, eng::Vec2(-1000, 0)),
        YRActionDelayTimeRandom::create(minDelay, maxDelay),
        eng::CallFunc::create([cloud, restartX] { cloud->setPositionX(restartX); }),  // the action dies with the cloud
    })));
}

// A see-through layer over everything: any touch stops the idle check for
// the person who is there, and still reaches the things beneath.
void P001_Baggage::initTime() {
    if (YRLayer* watch = createTouchWatch(winSize, [this] { unschedule(kIdleCheck); }, nullptr)) addChild(watch, 10000);
}

// Runs every 0.1 s from a person's arrival, so the tip comes after about 10 s without a touch.
void P001_Baggage::checkDoing(float dt) {
    idleTime += dt;
    if (idleTipPlayed || idleTime < kIdleTipSeconds) return;
    Common::sound.play("P001:P001_tip");
    idleTime = 0;
    idleTipPlayed = true;
    unschedule(kIdleCheck);  // once a person is enough
}

// ---- dragging ----

bool P001_Baggage::onToolTouchAble(eng::Node* node, YRTouchEvent*) {
    YRBase* item = YRBase::convertToYRBase(node);
    if (!item || item->getUserString() == "Die") return false;
    Common::sound.play("General:sfx_03");
    ItemDrag::lift(node, kLiftNudge, 0.2f, kTagLift);
    return true;
}

// Tests for a match on each move, so a wanted thing is packed as soon as it meets the drop area,
// without being let go. Returning true lets the node follow the finger. A wrong thing also gets
// true, and goes home at the end of the touch.
bool P001_Baggage::onToolTouchWillMoveTo(eng::Node* node, YRTouchEvent* event) {
    auto* item = dynamic_cast<YRSprite*>(node);
    if (!item || item->getUserString() == "Die") return false;
    if (!suitcaseOpen || !wishSprite) return true;  // dragged on; flies home when let go
    if (!ItemDrag::meets(item, collideArea) || item->getSpriteFileName() != wishSprite->getSpriteFileName()) return true;
    // This marks the item "Die" before the touch is ended, so onToolToucheEnd leaves it alone.
    dealObject(item);
    // The case has it now: the finger lets go so it does not pull the item back.
    if (event && event->touch) item->endThisTouch(event->touch);
    return false;
}

void P001_Baggage::onToolToucheEnd(eng::Node* node, YRTouchEvent*) {
    YRBase* item = YRBase::convertToYRBase(node);
    if (!item || item->getUserString() != "noDie") return;
    // Stopped first, or the lift could still be moving the node during its flight home.
    node->stopActionByTag(kTagLift);
    restoreToolStatus(node, kFlyHomeSeconds);
}

void P001_Baggage::restoreToolStatus(eng::Node* node, float duration) { ItemDrag::flyHome(node, duration); }

// ---- packing and serving ----

void P001_Baggage::dealObject(YRSprite* item) {
    item->setUserString("Die");
    if (wishesLeft == 0) suitcaseOpen = false;  // the last wish: nothing more goes in
    const std::string bone = "obj" + std::to_string(wishesLeft + 1);
    // The callback holds its own reference, so the sprite lives through the flight until
    // packedItems takes it over.
    eng::RefPtr<YRSprite> packed(item);
    ItemDrag::flyToBone(item, suitcase, bone, kPackSeconds, [this, packed, bone] {
        packed->setLocalZOrder(1);
        packedItems.push_back(packed);
        if (suitcase) suitcase->bindNodeToBone(packed.get(), bone, eng::Vec2(0, 0), false, 0, false, 1);
        packed->runAction(eng::ScaleBy::create(0.2f, 1.0f, 0.6f));  // lying down in the case
        Common::sound.play("General:finish01");
        changeToys();
    });
}

// Runs when a packed thing has landed: it either shows the same person's next wish or, after the
// last, closes the case and sets up the next person.
void P001_Baggage::changeToys() {
    if (wishSprite) playParticle("particles/magic.plist", wishSprite, wishSprite->getPositionWorld(), kZOrderParticle);
    if (wishesLeft == 0) {
        if (person) {
            person->stopAllActions();
            person->playAnimation("aniHappy", true, 0);
        }
        Common::sound.play(kPeople[personCount < kPersons ? personCount : kPersons - 1].thanks);
        if (suitcase) suitcase->playAnimation("aniClose", false, 0);
        Common::sound.play("P001:suitcaseclose");
        WishBubble::hide(wishSprite ? wishSprite->getParent() : nullptr, person);
        if (personCount == kPersons - 1 && wishSprite) wishSprite->unloadSpriteTexture();
        randomCount();
    }
    // Right after serving, this is already the next person's first wish, kept
    // in the hidden bubble until that person's case opens.
    if (personCount < kPersons) puttoys(wishGroups[personCount]);
}

// Must run before the next puttoys, which gets its group by personCount and takes one off the new
// wishesLeft.
void P001_Baggage::randomCount() {
    ++personCount;
    wishesLeft = twoOrThreeWishes();
}

// ---- a person's visit ----

void P001_Baggage::initSuitsase() {
    suitcase = sceneJson->getSubSkeleton("suitcaseAni");
    if (!suitcase) return;
    suitcase->saveCurrentZOrder();
    suitcase->setCompleteListener([this](eng::skel::PlayEntry* entry) {
        if (entry) onSuitcaseAniComplete(entry->trackIndex(), 0);
    });
}

void P001_Baggage::createPerson(int index) {
    YRSkeletonAnimation* holder = sceneJson->getSubSkeleton(("peopleAni" + std::to_string(index)).c_str());
    if (!holder || !holder->getParent()) return;
    holder->setVisible(false);
    const PersonLooks& looks = kPeople[index];
    Character* character = Character::create(looks.json, looks.atlas, "eyel", "eyer");
    if (!character) return;
    // Lowered by half the place-holder's height: at y 300 with a height of 400 the person is set
    // at y 100.
    character->setPosition(holder->getPositionX(), holder->getPositionY() - holder->getContentSize().height / 2);
    holder->getParent()->addChild(character, holder->getLocalZOrder());
    person = character->getSkeleton();
    person->setScale(looks.scale);
    // The father has no listener, so onPeopleAnimComplete does not turn his looping "aniHappy"
    // back to idle; the others go idle after one round.
    if (index > 0) {
        YRSkeletonAnimation* self = person;  // the listener dies with it
        person->setCompleteListener([this, self](eng::skel::PlayEntry* entry) {
            if (entry) onPeopleAnimComplete(entry->trackIndex(), 0, self);
        });
    }
    playCharacterAnimWithRandomDelay(person, "aniIdle");
    if (looks.skin) person->setSkin(looks.skin);
}

void P001_Baggage::peopleMoveIn() {
    // Things from earlier cases were hidden at the close and are now untied, so the next case
    // comes empty.
    for (const eng::RefPtr<YRSprite>& item : packedItems)
        if (item->getUserString() == "Die" && suitcase) suitcase->removeBindNode(item.get());
    if (!person || personIndex >= kPersons) return;
    if (suitcase) {
        suitcase->setVisible(false);
        person->bindNodeToBone(suitcase, "box", kPeople[personIndex].carryOffset, false, 0, false, 1);
    }
    Common::sound.play("P001:walk");
    PersonWalk::walk(person, eng::Vec2(-kWalkDistance, 0), kWalkSeconds, [this] {
        // The idle time counts from the arrival, so touches made during the walk do not cancel the
        // tip.
        idleTime = 0;
        idleTipPlayed = false;
        schedule([this](float dt) { checkDoing(dt); }, kIdleCheckSeconds, kIdleCheck);
        dealSuitcase();
    });
}

void P001_Baggage::dealSuitcase() {
    if (!suitcase) return;
    // Untied first: a bound node follows its bone, which would work against the hop.
    if (person) person->removeBindNode(suitcase);
    suitcase->setVisible(true);
    suitcaseBeforOpen();
}

void P001_Baggage::suitcaseBeforOpen() {
    bubbleBoxAppear();
    // The order changes at the top of the hop, 0.3 s after it starts. The case takes things from
    // the moment "aniOpen" begins, not from its end.
    suitcase->runAction(hop([this] { suitcase->setLocalZOrder(kPeople[personIndex].openZOrder); },
                            [this] {
                                suitcase->playAnimation("aniOpen", false, 0);
                                Common::sound.play("P001:suitcaseopen");
                                suitcaseOpen = true;
                            }));
}

void P001_Baggage::bubbleBoxAppear() {
    WishBubble::popUp(wishSprite ? wishSprite->getParent() : nullptr, person, "eyel", kBubbleOffset);
}

void P001_Baggage::onSuitcaseAniComplete(int trackIndex, int) {
    // The listener hears of "aniOpen" as well; only the end of "aniClose" on track 0 may move the
    // game on.
    if (!suitcase || suitcase->getPlayingAnimationName(trackIndex) != "aniClose" || trackIndex != 0) return;
    for (const eng::RefPtr<YRSprite>& item : packedItems)
        if (item->getUserString() == "Die") item->setVisible(false);
    ++personIndex;
    // suitcaseAfterClose only starts the hop and the walk out, which take 0.6 s and 1 s. The pause
    // of 2.5 s has to stay longer than those 1.6 s together, because changePeople ties the same
    // case to the next person.
    runAction(eng::Sequence::create(eng::CallFunc::create([this] { suitcaseAfterClose(); }),
                                    eng::DelayTime::create(kNextPersonSeconds),
                                    eng::CallFunc::create([this] { changePeople(); })));
}

void P001_Baggage::suitcaseAfterClose() {
    suitcase->runAction(hop([this] { suitcase->restoreSavedZOrder(); },
                            [this] {
                                if (!person) return;
                                // The index has moved on: the one leaving is the one before.
                                person->bindNodeToBone(suitcase, "box", kPeople[personIndex - 1].carryOffset, false, 0,
                                                       false, 1);
                                Common::sound.play("General:correct");
                                YRSkeletonAnimation* leaving = person;
                                PersonWalk::walk(person, eng::Vec2(kWalkDistance, 0), kWalkSeconds,
                                                 [this, leaving] {
                                                     leaving->removeBindNode(suitcase);
                                                     leaving->setVisible(false);  // raised arms would peek in
                                                 });
                            }));
}

// personIndex has already been raised: after the dog it is 5 and the game ends.
void P001_Baggage::changePeople() {
    if (personIndex >= kPersons) {
        onGameFinished();
        return;
    }
    createPerson(personIndex);
    peopleMoveIn();
    // Index 1, the mother, gets "poeple2"; the name is looked up as text, so its spelling matters.
    // The father's visit sets no skin here.
    if (suitcase) suitcase->setSkin("poeple" + std::to_string(personIndex + 1));
}

void P001_Baggage::onPeopleAnimComplete(int trackIndex, int, YRSkeletonAnimation* skeleton) {
    if (skeleton && skeleton->getPlayingAnimationName(trackIndex) == "aniHappy")
        playCharacterAnimWithRandomDelay(skeleton, "aniIdle");
}
