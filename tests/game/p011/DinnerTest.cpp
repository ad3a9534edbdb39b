/*
 * Plays the dinner game in a real scene by simulated touch and checks the rules of serving,
 * photographing and finishing. The fixture seeds the random draws, enters the scene and keeps it
 * in one shared pointer, which its helpers read to find sprites, so a test has to open the scene
 * before using them. Tests then drive a robot that taps, drags and lets time pass, and read the
 * result from the game object and from sprite positions, pictures and visibility. Camera and album
 * answers are fed in by hand through the device callback. Many waits are chosen to fall just
 * before or just after a timed event.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "../support/PackSceneTest.h"
#include "Classes/game/P006_Sandcastle/P006_Photo.h"
#include "Classes/game/P011_Dinner/P011_Dinner.h"
#include "engine/platform/FileUtils.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRLayer.h"
#include "framework/nodes/YRSprite.h"

namespace {

// A test that needs a current person must let this time pass first, because no bubble is up before
// the story ends.
constexpr float kIntroSeconds = 7.0f;  // the story closes by itself
// Served people are kept as a bit mask, bit n for person n, so this is the value to compare with
// once nobody is waiting.
constexpr int kAll = P011_Dinner::kEverybody;

// People are counted from 0 and dishes from 1. Dishes lie in a shuffled order, so helpers find a
// dish by its picture and not by its place number.
class Dinner : public PackSceneTest {
protected:
    P011_Dinner* open(long seed) {
        // The seed has to be set before the scene is created, so that draws made while it is being
        // set up repeat from run to run.
        YRUtils::setFixedRandomSeed(seed);
        // Opening again replaces the pointer, so sprites fetched from the earlier scene must not
        // be used afterwards.
        game = enter<P011_Dinner>(P011_Dinner::createScene(nullptr));
        return game;
    }
    P011_Dinner* openAndPlay(long seed) {
        if (!open(seed)) return nullptr;
        robot.advance(kIntroSeconds);
        return game;
    }
    YRLayerJson1x* layout() const { return layoutIn(game); }
    YRSprite* sprite(const std::string& name) const { return layout()->getSubSprite(name); }
    YRSprite* place(int n) const {
        char name[16];
        // Place numbers are padded to three digits: 1 gives food001 and 11 gives food011.
        std::snprintf(name, sizeof name, "food%03d", n);
        return sprite(name);
    }
    // The table place showing dish `dish`, in either of its pictures.
    YRSprite* dishSprite(int dish) const {
        // Both pictures are compared because a dish changes its picture when it is served;
        // matching only the table picture would lose it once it is on the plate.
        for (int n = 1; n <= P011_Dinner::kDishes; ++n) {
            const std::string file = place(n)->getSpriteFileName();
            if (file == P011_Dinner::dishPicture(dish, true) || file == P011_Dinner::dishPicture(dish, false)) return place(n);
        }
        // Several callers use the result without a check, so they must pass a dish from 1 to
        // kDishes.
        return nullptr;
    }
    YRLayer* target(int person) const {
        return layout()->getSubLayer("target_layer_" + P011_Dinner::getSuffixForPeople(person));
    }
    eng::Vec2 middle(eng::Node* node) const {
        // Gives the centre of the drawn area, whatever the anchor point; taps and drop points use
        // this, while at() gives the node's own position.
        const eng::Rect r = YRBase::convertToYRBase(node)->getContentRectInWorld();
        return eng::Vec2(r.getMidX(), r.getMidY());
    }
    // A position is relative to the parent, so it is the parent that converts it. The node must
    // already have one.
    eng::Vec2 at(eng::Node* node) const { return node->getParent()->convertToWorldSpace(node->getPosition()); }
    void dragTo(YRSprite* dish, int person) { robot.drag(at(dish), middle(target(person)), 10); }
    // Serves whoever the bubble shows now; returns that person.
    int serveCurrent() {
        // The person is read before the drag, because a successful serve moves the wish on to
        // somebody else.
        const int person = game->getCurrentPerson();
        EXPECT_GE(person, 0);
        if (person < 0) return person;
        YRSprite* dish = dishSprite(game->getWantedDishes()[person]);
        EXPECT_NE(dish, nullptr);
        if (!dish) return -1;
        dragTo(dish, person);
        // Callers check the plate and the next wish straight after this call, so the landing has
        // to be over by then.
        robot.advance(0.3f);  // the dish lands
        return person;
    }
    void serveEverybody() {
        // The number of tries is limited, so a dish that is refused ends in the failed check below
        // instead of an endless loop.
        for (int i = 0; i < P011_Dinner::kPersons && game->getServedPeople() != kAll; ++i) serveCurrent();
        // A failed ASSERT in a helper leaves only the helper; the calling test still runs on.
        ASSERT_EQ(game->getServedPeople(), kAll);
    }
    std::string picturePath() const {
        return eng::FileUtils::getInstance()->fullPathForFilename("game/puzzle/picture/picture3.png");
    }
    // The frame's popup, opened by a tap on the frame, then one of its buttons.
    void askDevice(const char* button) {
        // A tap on the frame also closes an open popup, so call this only while the popup is
        // closed.
        robot.tap(middle(sprite("photo_frame")));
        robot.advance(0.2f);
        ASSERT_TRUE(sprite("photo_popup")->isVisible());
        robot.tap(middle(layout()->getSubButton(button)));
        robot.frame();
    }
    void answerDevice(int code, const std::string& path) {
        // The 30 matches the number in the request the game sends. Code 1 with a path delivers a
        // picture; code 0 with an empty path stands for a cancel.
        YRUtils::onDeviceCallback(code, path, 30);
        robot.advance(0.1f);
    }
    // The picture is looked up by tag among the siblings of the photo sprite, and the result is
    // null while there is none.
    eng::Node* pictureInFrame() const { return sprite("photo")->getParent()->getChildByTag(P011_Dinner::kTagPicture); }
    bool cameraShown() const {
        YRButton* camera = layout()->getSubButton("camera");
        // The button grows as it pops in, so it counts as shown only near full size; callers wait
        // a second before expecting true.
        return camera->isVisible() && camera->isEnabled() && camera->getScale() > 0.99f;
    }

    P011_Dinner* game = nullptr;
};

TEST_F(Dinner, WishesAreFourDistinctAscendingDishesFromFourToElevenAndTheDogsFromOneToThree) {
    // One scene serves for all the seeds: the loop reseeds and redraws only the wishes.
    ASSERT_NE(open(1), nullptr);
    std::set<int> dogDishes, mothersDishes, fathersDishes;
    for (long seed = 1; seed <= 400; ++seed) {
        YRUtils::setFixedRandomSeed(seed);
        game->randomTargetFood();
        const auto& wanted = game->getWantedDishes();
        for (int person = 0; person < 4; ++person) {
            EXPECT_GE(wanted[person], 4) << "seed " << seed;
            EXPECT_LE(wanted[person], 11) << "seed " << seed;
            // Strictly less covers two rules at once: the order is ascending and no two of the
            // four people want the same dish.
            if (person > 0) EXPECT_LT(wanted[person - 1], wanted[person]) << "seed " << seed << " person " << person;
        }
        EXPECT_GE(wanted[4], 1) << "seed " << seed;
        EXPECT_LE(wanted[4], 3) << "seed " << seed;
        dogDishes.insert(wanted[4]);
        mothersDishes.insert(wanted[0]);
        fathersDishes.insert(wanted[3]);
    }
    EXPECT_EQ(dogDishes, (std::set<int>{1, 2, 3}));
    EXPECT_GT(mothersDishes.size(), 2u) << "the wishes change with the seed";
    EXPECT_LE(*mothersDishes.rbegin(), 8) << "the smallest of four different dishes up to 11";
    // The largest of four different dishes from 4 upwards is at least 7, as in 4, 5, 6, 7.
    EXPECT_GE(*fathersDishes.begin(), 7);
}

TEST_F(Dinner, EveryDishLiesOnTheTableOnceInAnOrderThatChangesWithTheSeed) {
    std::set<std::string> orders;
    for (long seed : {2L, 3L, 99L}) {
        SCOPED_TRACE(seed);
        ASSERT_NE(open(seed), nullptr);
        std::set<std::string> shown;
        std::string order;
        for (int n = 1; n <= P011_Dinner::kDishes; ++n) {
            shown.insert(place(n)->getSpriteFileName());
            // Joining the pictures in place order gives one string per arrangement, so two seeds
            // count as different when any place differs.
            order += place(n)->getSpriteFileName();
        }
        std::set<std::string> all;
        for (int dish = 1; dish <= P011_Dinner::kDishes; ++dish) all.insert(P011_Dinner::dishPicture(dish, true));
        // A dish lying on two places would leave another one out, and the sets would differ.
        EXPECT_EQ(shown, all);
        orders.insert(order);
        EXPECT_EQ(game->getCurrentPerson(), P011_Dinner::kNobody) << "no bubble before the story ends";
    }
    EXPECT_EQ(orders.size(), 3u);
}

TEST_F(Dinner, PlayedThroughByTouchItServesAllFiveClearsTheTableAndFinishesAfterThePhoto) {
    ASSERT_NE(openAndPlay(5), nullptr);
    ASSERT_GE(game->getCurrentPerson(), 0) << "the first wish shows when the story ends";
    std::set<int> wanted(game->getWantedDishes().begin(), game->getWantedDishes().end());
    std::vector<eng::Vec2> tablePlaces;
    // Taken before anything is served, and stored at index dish - 1, to measure later how far the
    // leftover dishes moved.
    for (int dish = 1; dish <= P011_Dinner::kDishes; ++dish) tablePlaces.push_back(at(dishSprite(dish)));

    std::set<int> servedOrder;
    for (int i = 0; i < P011_Dinner::kPersons; ++i) {
        const int person = serveCurrent();
        // Stops on -1 before it is used as a shift count and as an index below.
        ASSERT_GE(person, 0);
        EXPECT_TRUE(game->getServedPeople() & (1 << person));
        YRSprite* dish = dishSprite(game->getWantedDishes()[person]);
        // The plate lies at a fixed offset of (75, 40) from the target layer's world position.
        EXPECT_LT(at(dish).distance(target(person)->getPositionWorld() + eng::Vec2(75, 40)), 1.0f) << "on the plate";
        EXPECT_EQ(dish->getSpriteFileName(), P011_Dinner::dishPicture(game->getWantedDishes()[person], false));
        EXPECT_FALSE(dish->isMoveAble());
        servedOrder.insert(person);
    }
    EXPECT_EQ(servedOrder.size(), 5u);
    EXPECT_TRUE(game->isDeliveryFinished());
    EXPECT_FALSE(game->isBubbleTimerRunning());

    robot.advance(1.0f);
    for (int dish = 1; dish <= P011_Dinner::kDishes; ++dish) {
        SCOPED_TRACE(dish);
        // Served dishes stay on their plates, so only the unwanted ones are expected to leave the
        // table.
        if (wanted.count(dish)) continue;
        EXPECT_LT(at(dishSprite(dish)).distance(tablePlaces[dish - 1] + eng::Vec2(0, -350)), 1.0f) << "cleared away";
    }
    // The frame wobbles 2 s after the table is cleared, until it is clicked.
    YRSprite* frame = sprite("photo_frame");
    // About 1.3 s have passed since the last dish was dropped, 0.3 in serveCurrent and 1.0 above,
    // so the frame is still at rest; the next 1.2 s go past the 2 s mark.
    EXPECT_EQ(frame->getRotation(), 0.0f);
    robot.advance(1.2f);
    EXPECT_NE(frame->getRotation(), 0.0f);

    askDevice("photo_camera");
    EXPECT_TRUE(sent("callback 30 4001 |0|0|0|0|0|OPEN_CAMERA,"))
        << (bridge->calls.empty() ? "" : bridge->last());
    EXPECT_EQ(frame->getRotation(), 0.0f);
    answerDevice(1, picturePath());
    ASSERT_NE(pictureInFrame(), nullptr);
    EXPECT_FALSE(sprite("photo_popup")->isVisible());
    robot.advance(1.0f);
    ASSERT_TRUE(cameraShown()) << "the camera pops in once the picture is in and all are served";

    robot.tap(middle(layout()->getSubButton("camera")));
    robot.frame();
    ASSERT_NE(game->getPhotoDialog(), nullptr);
    EXPECT_EQ(game->getPhotoDialog()->getGameNumberOfPhoto(), GameNumber::DinnerPreparation);
    robot.advance(2.0f);
    eng::Node* close = game->getPhotoDialog()->getSubNode("close");
    ASSERT_NE(close, nullptr);
    robot.tap(middle(close));
    // The checks at 0.9 s and 1.1 s after the tap on close bracket the finish, which is due at
    // about 1 s.
    robot.advance(0.9f);
    EXPECT_FALSE(GameManager::getInstance()->isLastGameFinished());
    robot.advance(0.2f);
    EXPECT_EQ(GameManager::getInstance()->getLastGameIndex(), 11);
    EXPECT_TRUE(GameManager::getInstance()->isLastGameFinished());
    // Together with the 1.1 s above this makes 3.2 s, just past the 1 s to the finish plus the 2 s
    // to the map.
    robot.advance(2.1f);
    EXPECT_TRUE(Loading::s_isLoading) << "the map is asked for 2 s after the finish";
}

TEST_F(Dinner, OnceEverybodyIsServedNobodyIsLeftToAskAndTheBubbleStaysAway) {
    ASSERT_NE(openAndPlay(8), nullptr);
    serveEverybody();
    // Asking again must answer at once, not draw for ever among nobody.
    EXPECT_EQ(game->findTargetPeople(), P011_Dinner::kNobody);
    game->showFoodBubble();
    EXPECT_EQ(game->getCurrentPerson(), P011_Dinner::kNobody);
    EXPECT_FALSE(game->isBubbleTimerRunning());
    for (int person = 0; person < P011_Dinner::kPersons; ++person)
        EXPECT_FALSE(sprite("bubble_" + P011_Dinner::getSuffixForPeople(person))->isVisible()) << person;
    // Longer than the 5 s a wish lasts, so a timer left running would have brought up a bubble by
    // now.
    robot.advance(6.0f);
    EXPECT_EQ(game->getCurrentPerson(), P011_Dinner::kNobody);
}

TEST_F(Dinner, TheBubbleMovesEveryFiveSecondsOnlyAmongThoseNotYetServed) {
    ASSERT_NE(openAndPlay(13), nullptr);
    const int first = serveCurrent();
    const int second = serveCurrent();
    ASSERT_NE(first, second);
    // For example, persons 1 and 3 give 2 | 8 = 10.
    const int served = (1 << first) | (1 << second);
    ASSERT_EQ(game->getServedPeople(), served);
    std::set<int> seen;
    // Fifteen wishes among three people give each of them ample chance to be asked, which the
    // count at the end relies on.
    for (int step = 0; step < 15; ++step) {
        const int person = game->getCurrentPerson();
        ASSERT_GE(person, 0);
        EXPECT_FALSE(served & (1 << person)) << "step " << step << " asks served person " << person;
        seen.insert(person);
        EXPECT_TRUE(sprite("bubble_" + P011_Dinner::getSuffixForPeople(person))->isVisible());
        robot.advance(4.9f);
        EXPECT_EQ(game->getCurrentPerson(), person) << "a wish stays 5 s";
        // The next wish (a new cycle may draw the same person again) restarts the timer.
        ASSERT_TRUE(robot.waitUntil([&] { return game->getBubbleTime() < 0.1f; }, 0.3f));
    }
    EXPECT_EQ(seen.size(), 3u) << "every one of the three left is asked";
}

TEST_F(Dinner, WhileADishIsCarriedTheBubbleWaitsAndOtherDishesCannotBeTaken) {
    ASSERT_NE(openAndPlay(21), nullptr);
    const int person = game->getCurrentPerson();
    ASSERT_GE(person, 0);
    // Uses up part of the 5 s, so that a timer which merely resumed after the dish came back would
    // run out too early and be noticed below.
    robot.advance(3.0f);
    // Picks a dish the current person does not want, so letting go sends it home: dish 1, or dish
    // 2 if 1 is the wanted one.
    YRSprite* carried = dishSprite(game->getWantedDishes()[person] == 1 ? 2 : 1);
    const eng::Vec2 home = at(carried);
    robot.press(home);
    robot.move(home + eng::Vec2(0, 120));
    EXPECT_FALSE(game->isBubbleTimerRunning());
    for (int dish = 1; dish <= P011_Dinner::kDishes; ++dish)
        if (dishSprite(dish) != carried) EXPECT_FALSE(dishSprite(dish)->isEnabled()) << dish;
    robot.advance(6.0f);
    EXPECT_EQ(game->getCurrentPerson(), person) << "the bubble does not move while a dish is held";
    robot.release(home + eng::Vec2(0, 120));
    // Just over the 0.5 s flight home, so the new 5 s have only just begun: 4.8 s more stays
    // inside them, and another 0.3 s goes past the end.
    robot.advance(0.55f);
    EXPECT_LT(at(carried).distance(home), 0.5f);
    EXPECT_TRUE(game->isBubbleTimerRunning());
    for (int dish = 1; dish <= P011_Dinner::kDishes; ++dish) EXPECT_TRUE(dishSprite(dish)->isEnabled()) << dish;
    robot.advance(4.8f);
    EXPECT_EQ(game->getCurrentPerson(), person) << "a full 5 s again after the dish came back";
    robot.advance(0.3f);
    EXPECT_NE(game->getBubbleTime(), 0.0f);
    EXPECT_LT(game->getBubbleTime(), 0.5f) << "the wish moved on and its timer restarted";
}

TEST_F(Dinner, DishesNotWantedHereFlyBackWhenLetGoAndServeNobody) {
    struct Case {
        const char* name;
        bool wantedDish;    // the current person's wanted dish, else another one
        bool currentPerson; // over the current person's plate, else another's
    };
    const Case cases[] = {
        {"the wanted dish over another person", true, false},
        {"another dish over the current person", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts in a fresh scene, so nothing served or moved in the one before can
        // carry over.
        ASSERT_NE(openAndPlay(34), nullptr);
        const int person = game->getCurrentPerson();
        ASSERT_GE(person, 0);
        const int wanted = game->getWantedDishes()[person];
        // Takes the next dish, so 5 gives 6, and steps down to 10 when 11 is wanted, to stay
        // within the dishes on the table.
        YRSprite* dish = dishSprite(c.wantedDish ? wanted : (wanted == 11 ? 10 : wanted + 1));
        // The modulo wraps the last person round to person 0.
        const int over = c.currentPerson ? person : (person + 1) % P011_Dinner::kPersons;
        const eng::Vec2 home = at(dish);
        robot.press(home);
        robot.move(middle(target(over)));
        // A second small move while already over the plate gives the game another touch event
        // there, on which it must still not take the dish.
        robot.move(middle(target(over)) + eng::Vec2(1, 0));
        robot.frame();
        EXPECT_TRUE(dish->isMoveAble()) << "not taken while held there";
        robot.release(middle(target(over)));
        // Half of the 0.5 s flight: the dish must be seen on its way, not jumping home. The 0.3 s
        // that follow complete it.
        robot.advance(0.25f);
        EXPECT_GT(at(dish).distance(home), 1.0f) << "still on its way back";
        robot.advance(0.3f);
        EXPECT_LT(at(dish).distance(home), 0.5f) << "back on the table in 0.5 s";
        EXPECT_EQ(game->getServedPeople(), 0);
        EXPECT_TRUE(dish->isMoveAble());
    }
}

TEST_F(Dinner, TheCameraButtonComesOnlyWhenThePictureIsInAndEverybodyIsServed) {
    struct Case {
        const char* name;
        bool pictureFirst;
    };
    const Case cases[] = {{"picture before serving", true}, {"picture after serving", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(openAndPlay(55), nullptr);
        if (c.pictureFirst) {
            askDevice("photo_album");
            EXPECT_TRUE(sent("callback 30 4002 |0|0|0|0|0|OPEN_ALBUM,"));
            answerDevice(1, picturePath());
            ASSERT_TRUE(game->isPictureInFrame());
            // Stops one short of everybody, so the picture alone is shown not to bring the button.
            for (int i = 0; i < P011_Dinner::kPersons - 1; ++i) serveCurrent();
            robot.advance(1.0f);
            EXPECT_FALSE(cameraShown()) << "one person still waits";
            serveCurrent();
        } else {
            serveEverybody();
            // The same wait that is long enough for the button to appear further down, so its
            // absence here means something.
            robot.advance(1.0f);
            EXPECT_FALSE(cameraShown()) << "no picture yet";
            askDevice("photo_camera");
            answerDevice(1, picturePath());
        }
        robot.advance(1.0f);
        EXPECT_TRUE(cameraShown());
    }
}

TEST_F(Dinner, ACancelledCameraOrAlbumChangesNothing) {
    for (const char* button : {"photo_camera", "photo_album"}) {
        SCOPED_TRACE(button);
        ASSERT_NE(openAndPlay(60), nullptr);
        serveEverybody();
        askDevice(button);
        // The picture and the popup are checked at once; the camera only after 2 s, so a late
        // appearance would be caught too.
        answerDevice(0, "");
        EXPECT_FALSE(game->isPictureInFrame());
        EXPECT_EQ(pictureInFrame(), nullptr);
        EXPECT_TRUE(sprite("photo_popup")->isVisible()) << "the popup stays for another try";
        robot.advance(2.0f);
        EXPECT_FALSE(cameraShown());
    }
}

TEST_F(Dinner, ASecondPictureReplacesTheFirst) {
    ASSERT_NE(openAndPlay(61), nullptr);
    askDevice("photo_camera");
    answerDevice(1, picturePath());
    // The first answer closed the popup, so the tap on the frame inside this call opens it again.
    askDevice("photo_album");
    answerDevice(1, eng::FileUtils::getInstance()->fullPathForFilename("game/puzzle/picture/picture1.png"));
    int pictures = 0;
    // The children are counted one by one, because a lookup by tag returns a single match and
    // would hide a leftover first picture.
    for (eng::Node* child : sprite("photo")->getParent()->getChildren())
        if (child->getTag() == P011_Dinner::kTagPicture) ++pictures;
    EXPECT_EQ(pictures, 1);
}

TEST_F(Dinner, AClickOnTheFrameOrAnywhereElseClosesTheOpenPopup) {
    struct Case {
        const char* name;
        bool onFrame;
    };
    const Case cases[] = {{"on the frame", true}, {"on the bare wall", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(openAndPlay(70), nullptr);
        robot.tap(middle(sprite("photo_frame")));
        robot.advance(0.2f);
        ASSERT_TRUE(sprite("photo_popup")->isVisible());
        // The first tap opened the popup; this one must close it, whether it lands on the frame
        // again or on a spot with nothing to click.
        robot.tap(c.onFrame ? middle(sprite("photo_frame")) : eng::Vec2(100, 500));
        robot.frame();
        EXPECT_FALSE(sprite("photo_popup")->isVisible());
    }
}

}  // namespace
