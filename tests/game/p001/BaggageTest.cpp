/*
 * Plays the suitcase-packing game with a simulated finger and checks its wishes, refusals, timing
 * and finish. A test opens the scene with a fixed random seed, waits out the intro and the opening
 * of the case, then drags things found by their picture onto the middle of the case. The wish
 * shown in the bubble decides which drag is accepted, so the helpers read it from the live scene
 * before each pack. Packing a person's last wish closes the case, and the next person comes after
 * a pause. Sounds are checked through the calls kept by the recording audio engine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "../support/PackSceneTest.h"
#include "Classes/game/P001_Baggage/P001_Baggage.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRLayer.h"
#include "framework/nodes/YRSprite.h"

namespace {

constexpr float kIntroSeconds = 7.0f;  // the story closes by itself

class Baggage : public PackSceneTest {
protected:
    // The seed has to be set before the scene is created, because the room and the first wish are
    // drawn while it is being built. The helpers below reach the scene through `game`, so a test
    // calls this first.
    P001_Baggage* open(long seed) {
        YRUtils::setFixedRandomSeed(seed);
        game = enter<P001_Baggage>(P001_Baggage::createScene(nullptr));
        return game;
    }
    YRLayerJson1x* layout() const { return layoutIn(game); }
    YRSprite* slot(int n) const { return layout()->getSubSprite(("objective_" + std::to_string(n)).c_str()); }
    YRSkeletonAnimation* suitcase() const { return layout()->getSubSkeleton("suitcaseAni"); }
    eng::Node* bubble() const { return layout()->getSubSprite("bubblebox"); }
    // The picture in the bubble: what the person wants now.
    std::string wish() const {
        // Children that are not sprites are skipped, and a bubble without a picture gives an empty
        // string.
        for (eng::Node* child : bubble()->getChildren())
            if (auto* picture = dynamic_cast<YRSprite*>(child)) return picture->getSpriteFileName();
        return {};
    }
    // Finds a thing by picture because the slot it lies in changes with the seed. Gives null when
    // no slot shows the picture.
    YRSprite* itemShowing(const std::string& picture) const {
        for (int n = 1; n <= P001_Baggage::kItems; ++n)
            if (slot(n)->getSpriteFileName() == picture) return slot(n);
        return nullptr;
    }
    eng::Vec2 caseMiddle() const {
        const eng::Rect area = layout()->getSubLayer("collideArea")->getContentRectInWorld();
        return eng::Vec2(area.getMidX(), area.getMidY());
    }
    // A node's position is relative to its parent, while the robot's finger works in world
    // coordinates.
    eng::Vec2 at(eng::Node* node) const { return node->getParent()->convertToWorldSpace(node->getPosition()); }
    void dragOntoCase(eng::Node* item) { robot.drag(at(item), caseMiddle(), 12); }
    bool waitForOpenCase() {
        return robot.waitUntil([&] { return game->isSuitcaseOpen(); }, 5.0f);
    }
    // Counts the recorded plays of one file. The space after the name keeps a longer name with the
    // same beginning from matching, and -1 tells that the recording engine is not in use.
    int played(const std::string& file) const {
        auto* audio = dynamic_cast<eng::RecordingAudioEngine*>(eng::AudioEngine::instance());
        if (!audio) return -1;
        return static_cast<int>(std::count_if(audio->calls().begin(), audio->calls().end(), [&](const std::string& line) {
            return line.rfind("play " + file + " ", 0) == 0;
        }));
    }
    // Packs the wish showing and checks that it lies on `bone` of the case.
    void packWish(const std::string& bone) {
        // The item is looked up before the drag, since packing it moves the bubble on to another
        // wish.
        YRSprite* item = itemShowing(wish());
        // A failed ASSERT leaves just this helper; the calling test goes on.
        ASSERT_NE(item, nullptr) << wish();
        dragOntoCase(item);
        // The mark is set at the drop itself, before the item has settled on its bone, hence the
        // wait after this check.
        EXPECT_EQ(item->getUserString(), "Die");
        robot.advance(0.6f);
        const eng::Vec2 expected = suitcase()->getBoneWorldPosition(bone);
        EXPECT_LT(at(item).distance(expected), 1.0f) << "packed onto " << bone;
    }

    P001_Baggage* game = nullptr;
};

TEST_F(Baggage, EveryPictureLiesInTheRoomOnceAndTheWishGroupsFollowTheTable) {
    std::set<std::string> firstRooms;
    for (long seed : {1L, 7L, 2024L}) {
        SCOPED_TRACE(seed);
        ASSERT_NE(open(seed), nullptr);
        std::vector<std::string> room;
        for (int n = 1; n <= P001_Baggage::kItems; ++n) room.push_back(slot(n)->getSpriteFileName());
        std::vector<std::string> sorted = room;
        std::sort(sorted.begin(), sorted.end());
        std::vector<std::string> all;
        for (int n = 1; n <= P001_Baggage::kItems; ++n) all.push_back(P001_Baggage::itemPicture(n));
        std::sort(all.begin(), all.end());
        // Comparing sorted lists rather than sets also catches a picture that lies in the room
        // twice.
        EXPECT_EQ(sorted, all);
        // The first and last pictures joined stand for the whole room; two seeds that differ there
        // are enough for the check after the loop.
        firstRooms.insert(room.front() + room.back());

        // Picture numbers by person, in order of arrival. They cover 1 to 20 without repeats
        // except 17, which belongs to nobody; other tests use it as the thing that is refused
        // whoever is waiting.
        const std::vector<std::vector<int>> table = {{1, 2, 3, 18}, {4, 5, 6, 7, 19}, {8, 9, 10, 11}, {12, 13, 20}, {14, 15, 16}};
        for (int who = 0; who < P001_Baggage::kPersons; ++who) {
            std::set<std::string> group, expected;
            for (YRSprite* item : game->getWishGroups()[who]) group.insert(item->getSpriteFileName());
            for (int n : table[who]) expected.insert(P001_Baggage::itemPicture(n));
            EXPECT_EQ(group, expected) << "person " << who;
            EXPECT_EQ(group.count(P001_Baggage::itemPicture(17)), 0u);
        }
        EXPECT_NE(wish(), "") << "the father's first wish is chosen with the room";
    }
    EXPECT_GT(firstRooms.size(), 1u) << "the room differs from seed to seed";
}

TEST_F(Baggage, PlayedByDraggingToTheEndItFinishesAndAsksForTheMap) {
    ASSERT_NE(open(5), nullptr);
    robot.advance(kIntroSeconds);
    const eng::Vec2 bubbleAtFirst = at(bubble());
    std::set<int> wishCounts;
    for (int who = 0; who < P001_Baggage::kPersons; ++who) {
        SCOPED_TRACE(who);
        ASSERT_TRUE(waitForOpenCase());
        if (who > 0) EXPECT_NE(at(bubble()), bubbleAtFirst) << "the bubble follows the new person";

        // Refusing a thing must not use up a wish, so this comes before the wishes are counted and
        // packed.
        YRSprite* neverWanted = itemShowing(P001_Baggage::itemPicture(17));
        const eng::Vec2 home = at(neverWanted);
        dragOntoCase(neverWanted);
        EXPECT_EQ(neverWanted->getUserString(), "noDie");
        robot.advance(0.3f);
        EXPECT_LT(at(neverWanted).distance(home), 0.5f) << "flew home";

        const int wishes = game->getWishesLeft() + 1;  // the one showing counts
        EXPECT_TRUE(wishes == 2 || wishes == 3) << wishes;
        wishCounts.insert(wishes);
        // Three wishes fill the bones 3, 2, 1; two wishes 2, 1.
        for (int w = 0; w < wishes; ++w) packWish("obj" + std::to_string(wishes - w));
        EXPECT_EQ(game->getPersonCount(), who + 1);
        EXPECT_FALSE(game->isSuitcaseOpen());

        // The pause before the next person is measured from the end of the closing animation, so
        // the test lines up with that moment first.
        ASSERT_TRUE(robot.waitUntil([&] { return suitcase()->getPlayingAnimationName() == "aniClose" &&
                                                 suitcase()->isSkeletonAniCompleted(); },
                                    3.0f));
        // Nobody follows the last person. Leaving here keeps the clock at the end of the closing
        // animation, from which the finish is timed below.
        if (who == P001_Baggage::kPersons - 1) break;
        robot.advance(P001_Baggage::kNextPersonSeconds - 0.2f);
        EXPECT_FALSE(game->isSuitcaseOpen()) << "nobody is there yet";
    }
    EXPECT_EQ(wishCounts.size(), 2u) << "this seed shows people with two and with three wishes";
    EXPECT_FALSE(GameManager::getInstance()->isLastGameFinished());
    robot.advance(P001_Baggage::kNextPersonSeconds + 0.1f);
    EXPECT_EQ(GameManager::getInstance()->getLastGameIndex(), 1);
    EXPECT_TRUE(GameManager::getInstance()->isLastGameFinished());
    // The finish came at most 0.1 s ago, so this stops at 1.9 s or less, and the next 0.3 s goes
    // past the 2 s mark.
    robot.advance(1.8f);
    EXPECT_FALSE(Loading::s_isLoading);
    robot.advance(0.3f);
    EXPECT_TRUE(Loading::s_isLoading) << "the map is asked for 2 s after the finish";
}

// While the case is not open, even the right thing for the next wish must be refused and must not
// count for anyone.
TEST_F(Baggage, DropsWhileTheCaseClosesOrIsCarriedOutFlyHomeAndServeNobody) {
    ASSERT_NE(open(11), nullptr);
    robot.advance(kIntroSeconds);
    ASSERT_TRUE(waitForOpenCase());
    const int wishes = game->getWishesLeft() + 1;
    for (int w = 0; w < wishes; ++w) packWish("obj" + std::to_string(wishes - w));

    // The mother's first wish already sits in the hidden bubble.
    struct Moment {
        const char* name;
        float after;  // seconds after the father's last item landed
    };
    const Moment moments[] = {{"while the case closes", 0.0f}, {"during the carry-out", 1.0f}, {"just before the mother", 2.0f}};
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.name);
        // Each later moment lies one second further on, on top of the 0.3 s the previous round
        // spent on its flight home.
        robot.advance(m.after > 0 ? 1.0f : 0.0f);
        YRSprite* item = itemShowing(wish());
        ASSERT_NE(item, nullptr);
        const eng::Vec2 home = at(item);
        dragOntoCase(item);
        EXPECT_EQ(item->getUserString(), "noDie");
        // The count covers people already served, so it stays at the father alone.
        EXPECT_EQ(game->getPersonCount(), 1);
        robot.advance(0.3f);
        EXPECT_TRUE(item->isVisible());
        EXPECT_LT(at(item).distance(home), 0.5f) << "flew home";
    }

    // The mother comes once and is served as usual.
    ASSERT_TRUE(waitForOpenCase());
    const int hers = game->getWishesLeft() + 1;
    for (int w = 0; w < hers; ++w) packWish("obj" + std::to_string(hers - w));
    EXPECT_EQ(game->getPersonCount(), 2);
    // Long enough for the mother's case to close and be carried out before the next opening is
    // awaited.
    robot.advance(4.5f);
    ASSERT_TRUE(waitForOpenCase()) << "the sister comes next";
    // Still 2: the sister is there but not served, and the refused drops did not add a person.
    EXPECT_EQ(game->getPersonCount(), 2);
    EXPECT_FALSE(GameManager::getInstance()->isLastGameFinished());
}

TEST_F(Baggage, TheIdleTipPlaysOnceTenSecondsAfterArrivalUnlessTheScreenIsTouched) {
    const std::string tip = "sound/voice_P001_tip.mp3";
    struct Case {
        const char* name;
        float touchAt;  // seconds after the case opened; < 0: never
        // Tips expected by 9, 11 and 21 seconds after the case opened. The tip is due at 10, and
        // the last mark would show a repeat at 20.
        int at9, at11, at21;
    };
    const Case cases[] = {
        {"untouched", -1, 0, 1, 1},
        {"touched at 5 s", 5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(open(3), nullptr);
        robot.advance(kIntroSeconds);
        ASSERT_TRUE(waitForOpenCase());
        // Counting from here leaves out plays recorded earlier, among them those of the previous
        // case.
        const int before = played(tip);
        if (c.touchAt >= 0) {
            robot.advance(c.touchAt);
            robot.tap(eng::Vec2(1300, 700));  // bare wall
            // Brings both branches to the same 9 s mark: 5 s before the tap and 4 s after it.
            robot.advance(9.0f - c.touchAt);
        } else {
            robot.advance(9.0f);
        }
        EXPECT_EQ(played(tip) - before, c.at9);
        robot.advance(2.0f);
        EXPECT_EQ(played(tip) - before, c.at11);
        robot.advance(10.0f);
        EXPECT_EQ(played(tip) - before, c.at21);
    }
}

TEST_F(Baggage, AThingFlyingHomeCannotBeGrabbedOnTheWay) {
    ASSERT_NE(open(9), nullptr);
    robot.advance(kIntroSeconds);
    ASSERT_TRUE(waitForOpenCase());
    YRSprite* neverWanted = itemShowing(P001_Baggage::itemPicture(17));
    const eng::Vec2 home = at(neverWanted);
    const eng::Vec2 away(100, 700);
    dragOntoCase(neverWanted);
    // Catches the thing in the middle of its flight; the other tests give it 0.3 s to get home.
    robot.advance(0.1f);
    robot.drag(at(neverWanted), away, 6);
    EXPECT_GT(at(neverWanted).distance(away), 100.0f) << "the finger did not take it on its way home";
    // Together with the time already passed, this completes the flight, so the failed grab must
    // not have stopped or diverted it.
    robot.advance(0.2f);
    EXPECT_LT(at(neverWanted).distance(home), 0.5f);
    robot.drag(home, away, 6);
    EXPECT_LT(at(neverWanted).distance(away), 30.0f) << "at home it can be picked up again";
}

}  // namespace
