/*
 * Plays the swimming game by simulated touch and checks its treatments one by one and as a whole.
 * A fixture opens the scene with a fixed seed, finds nodes by name and wraps each treatment in a
 * helper: cut the seaweed, heal the grazes, stun and bucket the animals, bandage the swellings,
 * pick the spines. A helper first waits until its tool can be moved, then strokes it along world
 * points and lets time run for the animations. Small tests cover the picture sequences and the
 * loader, and a parameterised suite repeats the full play over many seeds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "../support/PackSceneTest.h"
#include "../support/Strokes.h"
#include "Classes/common/PLoader.h"
#include "Classes/game/P008_Swimming/P008_Swimming.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/nodes/YRSprite.h"

namespace {

using testing_support::worldOf;

constexpr float kIntroSeconds = 7.0f;  // the story closes by itself
// The order matters: the place in this list is the index given to getAnimalStatus, so the octopus
// is 0.
const char* const kAnimals[] = {"octopus", "crab", "fish"};

// Builds node names with the number padded to three digits: numbered("wound", 3) gives "wound003".
// The text must fit the 48-character buffer, since snprintf cuts off what is longer.
std::string numbered(const char* prefix, int n, const char* suffix = "") {
    char name[48];
    std::snprintf(name, sizeof name, "%s%03d%s", prefix, n, suffix);
    return name;
}

// With a first round of 3 1 6 2 5 4, the next entries must be 1 6 2 5 4 and then 3. Sorting a copy
// of the first six shows that each picture from 1 to 6 occurs once, whatever the order.
TEST(SwimmingOintment, TheTubesPicturesAreARoundOfAllSixThenItsSecondToSixthAndItsFirst) {
    std::set<std::vector<int>> seen;
    for (long seed : {1L, 2L, 3L, 99L}) {
        YRUtils::setFixedRandomSeed(seed);
        const std::vector<int> sequence = P008_Swimming::randomOintmentSequence();
        ASSERT_EQ(sequence.size(), size_t(P008_Swimming::kOintmentSteps)) << seed;
        std::vector<int> first(sequence.begin(), sequence.begin() + 6);
        std::sort(first.begin(), first.end());
        EXPECT_EQ(first, (std::vector<int>{1, 2, 3, 4, 5, 6})) << seed;
        for (int i = 1; i < 6; ++i) EXPECT_EQ(sequence[5 + i], sequence[i]) << seed;
        EXPECT_EQ(sequence[11], sequence[0]) << seed;
        seen.insert(sequence);
    }
    EXPECT_GT(seen.size(), 1u) << "a new order each time";
}

// The letters run on from swelling to swelling, three to each: a to c, d to f, g to i. Swelling 2
// at step 3 is thus the sixth letter, f. A fourth swelling does not exist and gives an empty name.
TEST(SwimmingBandage, EachSwellingHasItsFolderAndLetters) {
    struct Case {
        int swelling, roll, step;
        const char* picture;
    };
    const Case cases[] = {
        {1, 1, 1, "game/p008/mass/bandage1a.png"},        {1, 6, 3, "game/p008/mass/bandage6c.png"},
        {2, 2, 1, "game/p008/swellhand_1/bandage2d.png"}, {2, 2, 3, "game/p008/swellhand_1/bandage2f.png"},
        {3, 4, 1, "game/p008/swellhand_2/bandage4g.png"}, {3, 5, 3, "game/p008/swellhand_2/bandage5i.png"},
        {4, 1, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(P008_Swimming::bandagePicture(c.swelling, c.roll, c.step), c.picture) << c.swelling << c.step;
}

TEST(SwimmingLoader, TheSceneHasABackgroundLoaderOfItsOwn) {
    PLoader* loader = PLoader::getLoader(GameNumber::BoySwimming);
    ASSERT_NE(loader, nullptr);
    EXPECT_NE(loader->getAsyncLoadSceneSelector(), nullptr);
}

class Swimming : public PackSceneTest {
protected:
    P008_Swimming* open(long seed) {
        YRUtils::setFixedRandomSeed(seed);
        game = enter<P008_Swimming>(P008_Swimming::createScene(nullptr));
        return game;
    }
    // Gives null when no node has the name, which one test uses to show that the glow has not
    // appeared yet.
    eng::Node* find(const std::string& name) const { return testing_support::findByName(game, name); }
    YRSprite* sprite(const std::string& name) const { return dynamic_cast<YRSprite*>(find(name)); }
    // A tool can be taken when it is both enabled and movable; either one alone is not enough.
    static bool ready(eng::Node* node) {
        YRBase* base = YRBase::convertToYRBase(node);
        return base && base->isEnabled() && base->isMoveAble();
    }
    void stroke(const std::vector<eng::Vec2>& points, bool lift = true) { testing_support::stroke(robot, points, lift); }
    void holdFor(eng::Vec2 here, float seconds) { testing_support::holdFor(robot, here, seconds); }
    // Tools go back to their places after use, so helpers wait here for up to 3 s before they read
    // a tool's position and press on it.
    void waitReady(const char* name) { ASSERT_TRUE(robot.waitUntil([&] { return ready(find(name)); }, 3.0f)) << name; }
    // Where a container stands once it has slid in: 700 units right of its saved place. It is
    // worked out from the saved position, so it is right even while the container is still
    // outside.
    eng::Vec2 inPlace(const char* container) {
        return YRBase::convertToYRBase(find(container))->getSavedPosition() + eng::Vec2(700, 0);
    }
    void start() {
        robot.advance(kIntroSeconds);
        robot.advance(0.6f);  // the tools slide in
    }
    void cutSeaweed() {
        waitReady("scissors2");
        // The first stroke brings the scissors to the hint, where they engage; the cut is a second
        // stroke.
        stroke({worldOf(find("scissors2")), worldOf(find("hint"))});
        robot.advance(0.6f);
        ASSERT_TRUE(game->isScissorsEngaged());
        // Read again after the wait, because the scissors are no longer where they were picked up.
        // The cut then runs 330 units straight up from here.
        const eng::Vec2 from = worldOf(find("scissors2"));
        stroke({from, from + eng::Vec2(0, 330)});
        robot.advance(0.7f);
    }
    std::vector<int> grazesLeft() const {
        std::vector<int> left;
        // Goes by the healed tag and not by opacity, since a graze that has faded part of the way
        // still needs ointment.
        for (int n = 1; n <= 6; ++n)
            if (find(numbered("wound", n))->getTag() != P008_Swimming::kTagHealed) left.push_back(n);
        return left;
    }
    // Rubs the tube to and fro over a graze: `moves` moves of the finger.
    void rubGraze(int n, int moves, bool lift = true) {
        const eng::Vec2 at = worldOf(find(numbered("wound", n)));
        std::vector<eng::Vec2> path = {worldOf(find("ointment2")), at};
        for (int i = 0; i < moves - 1; ++i) path.push_back(at + eng::Vec2(i % 2 ? -3.0f : 3.0f, 0));
        stroke(path, lift);
    }
    void healGrazes() {
        // One stroke visits the grazes that are left, but a tube runs empty before it has healed
        // them all. Each round therefore starts with a fresh tube and a fresh list; four rounds at
        // most keep a failure from looping forever.
        for (int round = 0; round < 4 && game->getGrazesHealed() < P008_Swimming::kGrazes; ++round) {
            waitReady("ointment2");
            std::vector<eng::Vec2> path = {worldOf(find("ointment2"))};
            for (int n : grazesLeft()) {
                const eng::Vec2 at = worldOf(find(numbered("wound", n)));
                // A graze takes five steps of four moves, 20 in all, so 24 leaves a few to spare.
                // The finger swings 3 units to either side, so that no two moves in a row end on
                // the same point.
                for (int i = 0; i < 24; ++i) path.push_back(at + eng::Vec2(i % 2 ? -3.0f : 3.0f, 0));
            }
            stroke(path);
            robot.advance(0.7f);
        }
    }
    // The hammer has to come first, as the pliers do not take an animal that still clings.
    // Afterwards the animal's status must be kInBucket.
    void stunAndBucket(int i) {
        waitReady("hammer2");
        stroke({worldOf(find("hammer2")), worldOf(find(kAnimals[i]))});
        robot.advance(1.5f);
        ASSERT_EQ(game->getAnimalStatus(i), P008_Swimming::kStunned);
        waitReady("pliers2");
        const eng::Vec2 grip = worldOf(find(kAnimals[i]));
        // The finger stays down from here to the release over the bucket: letting go on the way
        // would send the animal back to its place.
        stroke({worldOf(find("pliers2")), grip}, false);
        holdFor(grip, 0.5f);
        // Aims 120 units above the bucket's place when slid in. The pause there gives the carried
        // animal time to catch up with the finger.
        const eng::Vec2 into = inPlace("bucket") + eng::Vec2(0, 120);
        stroke({grip, into}, false);
        holdFor(into, 0.3f);
        robot.release(into);
        robot.advance(2.0f);
        ASSERT_EQ(game->getAnimalStatus(i), P008_Swimming::kInBucket);
    }
    void bandage(int k) {
        waitReady("bandage");
        const eng::Vec2 swelling = worldOf(find(numbered("swelling", k)));
        const eng::Vec2 from = worldOf(find("bandage"));
        // Along the bottom and up from below, so no other swelling is met on the way.
        stroke({from, eng::Vec2(from.x, 40), eng::Vec2(swelling.x, 40), swelling});
        robot.advance(1.2f);  // the zoom, then the roll menu
        eng::Node* first = find("roller001");
        ASSERT_TRUE(robot.waitUntil([&] { return ready(first) && YRBase::convertToYRBase(first)->isEnabled(); }, 2.0f));
        // Measured after the zoom, which changes where the swelling lies in the window; the point
        // taken before it is no longer valid.
        const eng::Rect rect = YRBase::convertToYRBase(find(numbered("swelling", k)))->getContentRectInWorld();
        const eng::Vec2 middle(rect.getMidX(), rect.getMidY());
        stroke({worldOf(first), worldOf(first) - eng::Vec2(60, 0), middle});
        robot.advance(0.4f);
        eng::Node* roll = find("roll");
        ASSERT_NE(roll, nullptr);
        std::vector<eng::Vec2> path = {worldOf(roll)};
        // Path points are fractions of the swelling's rectangle, and each is overshot by 8 units
        // in the direction of travel so that the roll passes it. With the left edge at 200, a
        // width of 100 and a fraction going from 0.2 to 0.5, the finger goes to x = 200 + 50 + 8 =
        // 258.
        for (int i = 1; i < 4; ++i) {
            const eng::Vec2 f = P008_Swimming::swellingPathFraction(k, i);
            const float past = f.x >= P008_Swimming::swellingPathFraction(k, i - 1).x ? 8.0f : -8.0f;
            path.push_back(eng::Vec2(rect.getMinX() + f.x * rect.size.width + past, rect.getMinY() + f.y * rect.size.height));
        }
        stroke(path);
        robot.advance(0.4f);
    }
    void pickSpines() {
        // Eight tries at most, so a spine that cannot be had ends in the caller's count check and
        // not in an endless loop. The search for a visible spine stops at 8 without testing it.
        for (int tries = 0; tries < 8 && game->getSpinesRemoved() < P008_Swimming::kSpines; ++tries) {
            int n = 1;  // the first still in his skin (the tweezers may take another on the way)
            while (n < 8 && !find(numbered("urchin", n))->isVisible()) ++n;
            waitReady("tweezers2");
            const eng::Vec2 grip = worldOf(find(numbered("urchin", n)));
            stroke({worldOf(find("tweezers2")), grip}, false);
            // The tweezers need a moment on the spine before they hold it; the pause over the
            // plate below serves the drop in the same way.
            holdFor(grip, 0.5f);
            stroke({grip, inPlace("plate")}, false);
            holdFor(inPlace("plate"), 0.4f);
            robot.release(inPlace("plate"));
            robot.advance(1.2f);
        }
    }
    // As a child does: takes the first spine still in his skin (or whichever the tweezers meet
    // first on the way), then steers by watching the tweezers, not the finger, onto the plate.
    void pickSpinesWatchingTheTweezers() {
        // Moves at most 12 units per call: from 30 units away it covers 12 / 30 of the way. Within
        // 12 units it returns the target itself, which also avoids dividing by a zero length.
        const auto towards = [](eng::Vec2 from, eng::Vec2 to) {
            const eng::Vec2 d = to - from;
            const float length = from.distance(to);
            return length <= 12.0f ? to : from + d * (12.0f / length);
        };
        for (int tries = 0; tries < 8 && game->getSpinesRemoved() < P008_Swimming::kSpines; ++tries) {
            int n = 1;
            while (n < 8 && !find(numbered("urchin", n))->isVisible()) ++n;
            waitReady("tweezers2");
            eng::Node* tweezers = find("tweezers2");
            const eng::Vec2 grip = worldOf(find(numbered("urchin", n)));
            eng::Vec2 finger = worldOf(tweezers);
            robot.press(finger);
            robot.frame();
            // getUrchinHeld is 0 while nothing is held, so this loop runs until some spine is
            // caught. The limit of 300 frames ends it if none is.
            for (int frame = 0; frame < 300 && game->getUrchinHeld() == 0; ++frame) {
                finger = towards(finger, grip);
                robot.move(finger);
                robot.frame();
            }
            for (int frame = 0; frame < 300 && game->getUrchinHeld() != 0; ++frame) {
                // The step is worked out from where the tweezers are but added to the finger, so a
                // gap between the two does not matter. With the tweezers at x = 100, the plate at
                // 400 and the finger at 130, the finger moves to 142. The loop ends when the spine
                // leaves the tweezers, with the finger still down.
                finger = finger + (towards(worldOf(tweezers), inPlace("plate")) - worldOf(tweezers));
                robot.move(finger);
                robot.frame();
            }
            robot.release(finger);
            robot.advance(1.2f);
        }
    }

    P008_Swimming* game = nullptr;
};

// Follows the treatments in turn and checks the counter after each. The finish is tested twice:
// not yet set when the third swelling is bandaged, and set within a second after the last spine.
TEST_F(Swimming, PlayedByTouchToTheEndTheBoySaysThanksAndTheGameFinishes) {
    ASSERT_NE(open(5), nullptr);
    start();
    cutSeaweed();
    EXPECT_EQ(game->getSeaweedCut(), P008_Swimming::kSeaweeds);
    healGrazes();
    EXPECT_EQ(game->getGrazesHealed(), P008_Swimming::kGrazes);
    for (int i = 0; i < 3; ++i) stunAndBucket(i);
    bandage(1);
    EXPECT_EQ(game->getSwellingsBandaged(), 1);
    // The glow comes 3 s after the view is back, not 4.
    robot.advance(2.6f);
    EXPECT_EQ(find("light001"), nullptr);
    robot.advance(0.5f);
    EXPECT_NE(find("light001"), nullptr);
    bandage(2);
    bandage(3);
    EXPECT_EQ(game->getSwellingsBandaged(), P008_Swimming::kSwellings);
    EXPECT_FALSE(GameManager::getInstance()->isLastGameFinished());
    pickSpines();
    EXPECT_EQ(game->getSpinesRemoved(), P008_Swimming::kSpines);
    robot.advance(1.0f);
    EXPECT_EQ(GameManager::getInstance()->getLastGameIndex(), 8);
    EXPECT_TRUE(GameManager::getInstance()->isLastGameFinished());
}

TEST_F(Swimming, AGrazeFadesInFiveStepsAndATubeHoldsThirteen) {
    ASSERT_NE(open(7), nullptr);
    start();
    waitReady("ointment2");
    const int n = grazesLeft().front();
    YRSprite* graze = sprite(numbered("wound", n));
    // Each step is four moves over the graze; the first move carries the tube there.
    const eng::Vec2 at = worldOf(graze);
    robot.press(worldOf(find("ointment2")));
    robot.frame();
    robot.move(at);
    robot.frame();
    // Each step takes 40 off the opacity, starting from 255: 215, 175, 135, 95.
    const int opacities[] = {215, 175, 135, 95};
    int moves = 1;
    for (int expected : opacities) {
        // Each pass makes four moves. In the first, this loop takes the count from 1 to 4 and the
        // move after it makes 5; the passes end at 5, 9, 13 and 17, so moves / 4 in the message is
        // the step number.
        while (moves % P008_Swimming::kMovesPerStep != 0) {
            robot.move(at + eng::Vec2(moves % 2 ? 2.0f : -2.0f, 0));
            robot.frame();
            ++moves;
        }
        robot.move(at + eng::Vec2(moves % 2 ? 2.0f : -2.0f, 0));
        robot.frame();
        ++moves;
        EXPECT_EQ(int(graze->getOpacity()), expected) << "after " << moves / 4 << " steps";
    }
    EXPECT_NE(graze->getTag(), P008_Swimming::kTagHealed);
    for (int i = 0; i < P008_Swimming::kMovesPerStep; ++i) {
        robot.move(at + eng::Vec2(i % 2 ? 2.0f : -2.0f, 0));
        robot.frame();
    }
    EXPECT_EQ(graze->getTag(), P008_Swimming::kTagHealed) << "healed on the fifth step";
    EXPECT_EQ(game->getGrazesHealed(), 1);
    EXPECT_EQ(game->getOintmentUsed(), 5);

    // The rest of the tube on the next grazes: it is empty after step 13.
    eng::Vec2 next;
    // The two numbers are taken before the loop starts, so healing the first does not shift the
    // second. Five steps are already used and the next graze takes five more, which leaves three
    // for the last one.
    for (int graze : {grazesLeft()[0], grazesLeft()[1]}) {
        next = worldOf(find(numbered("wound", graze)));
        for (int i = 0; i < 24; ++i) {
            robot.move(next + eng::Vec2(i % 2 ? 2.0f : -2.0f, 0));
            robot.frame();
        }
    }
    EXPECT_EQ(game->getOintmentUsed(), P008_Swimming::kOintmentSteps);
    robot.release(next);
    robot.advance(0.2f);
    EXPECT_FALSE(find("ointment2")->isVisible()) << "an empty tube goes away";
    EXPECT_EQ(sprite("ointment")->getSpriteFileName(), "game/p008/jar.png");
    // The tube gave out during the third graze, so that one is still unhealed at this point.
    EXPECT_LT(game->getGrazesHealed(), P008_Swimming::kGrazes) << "one tube is not enough for four";
    EXPECT_TRUE(ready(find("ointment2"))) << "and a new one can be taken";
}

TEST_F(Swimming, ThePliersRefuseAClingingAnimalAndLettingGoPutsAStunnedOneBack) {
    ASSERT_NE(open(8), nullptr);
    start();
    waitReady("pliers2");
    eng::Node* octopus = find("octopus");
    const eng::Vec2 home = worldOf(octopus);
    // Pressed and held on the octopus without the hammer, so it still clings and the pliers must
    // stay empty.
    stroke({worldOf(find("pliers2")), home}, false);
    holdFor(home, 0.4f);
    EXPECT_FALSE(game->isPliersHolding()) << "it still clings";
    // The pliers are pulled away and let go, and the animal must not have followed.
    stroke({home, home + eng::Vec2(-300, -200)});
    robot.advance(0.6f);
    EXPECT_EQ(game->getAnimalStatus(0), P008_Swimming::kClinging);
    EXPECT_LT(worldOf(octopus).distance(home), 0.5f);

    waitReady("hammer2");
    stroke({worldOf(find("hammer2")), home});
    robot.advance(1.5f);
    ASSERT_EQ(game->getAnimalStatus(0), P008_Swimming::kStunned);
    waitReady("pliers2");
    stroke({worldOf(find("pliers2")), home}, false);
    holdFor(home, 0.4f);
    EXPECT_TRUE(game->isPliersHolding());
    stroke({home, home + eng::Vec2(-150, -200)});
    // Checked right after the finger lifts, before time runs on and the octopus returns.
    EXPECT_GT(worldOf(octopus).distance(home), 50.0f) << "it came along";
    robot.advance(0.7f);
    EXPECT_FALSE(game->isPliersHolding());
    EXPECT_EQ(game->getAnimalStatus(0), P008_Swimming::kStunned);
    EXPECT_LT(worldOf(octopus).distance(home), 0.5f) << "back in its place";
}

// The user tag is the container's state: 0 out, 3 coming in, 2 in, 1 going out. The cases form a
// chain, each starting in the state the one before left behind, so their order must be kept.
TEST_F(Swimming, ContainersMoveOnlyWhenFullyOutOrFullyIn) {
    ASSERT_NE(open(9), nullptr);
    start();
    auto* bucket = sprite("bucket");
    const eng::Vec2 out = bucket->getPosition();
    struct Case {
        const char* what;
        bool in;  // moveIn, else moveOut
        int tagBefore, tagAfterCall;
        float seconds;
        int tagAfter;
        eng::Vec2 offset;  // from the saved place at the end
    };
    const Case cases[] = {
        {"out, called out: stays", false, 0, 0, 0.6f, 0, {0, 0}},
        {"out, called in: comes", true, 0, 3, 0.6f, 2, {700, 0}},
        {"in, called in: stays", true, 2, 2, 0.6f, 2, {700, 0}},
        {"in, called out: goes", false, 2, 1, 0.6f, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(int(bucket->getUserTag()), c.tagBefore);
        if (c.in) game->moveInContainer(bucket);
        else game->moveOutContainer(bucket);
        EXPECT_EQ(int(bucket->getUserTag()), c.tagAfterCall);
        // While the container is on its way in, neither call may change its state or where it ends
        // up.
        if (c.tagAfterCall == 3) {
            game->moveOutContainer(bucket);  // coming in: a call out does nothing
            game->moveInContainer(bucket);
            EXPECT_EQ(int(bucket->getUserTag()), 3);
        }
        robot.advance(c.seconds);
        EXPECT_EQ(int(bucket->getUserTag()), c.tagAfter);
        // The place is checked as well as the tag: the saved position when out, 700 units to the
        // right when in.
        EXPECT_LT(bucket->getPosition().distance(out + c.offset), 0.5f);
    }
}

}  // namespace

// Each seed places the spines and grazes anew; none may leave the boy half treated.
class SwimmingEverySeed : public Swimming, public testing::WithParamInterface<long> {};

// Unlike the single playthrough, this one steers the spines by watching the tweezers. The counters
// are asserted stage by stage, so a bad seed stops at the treatment that failed.
TEST_P(SwimmingEverySeed, PlayedByTouchToTheEnd) {
    const long seed = GetParam();
    ASSERT_NE(open(seed), nullptr);
    start();
    cutSeaweed();
    ASSERT_EQ(game->getSeaweedCut(), P008_Swimming::kSeaweeds);
    healGrazes();
    ASSERT_EQ(game->getGrazesHealed(), P008_Swimming::kGrazes);
    for (int i = 0; i < 3; ++i) stunAndBucket(i);
    for (int k = 1; k <= 3; ++k) bandage(k);
    ASSERT_EQ(game->getSwellingsBandaged(), P008_Swimming::kSwellings);
    EXPECT_FALSE(GameManager::getInstance()->isLastGameFinished()) << "not before the spines are out";
    pickSpinesWatchingTheTweezers();
    EXPECT_EQ(game->getSpinesRemoved(), P008_Swimming::kSpines);
    robot.advance(1.0f);
    EXPECT_EQ(GameManager::getInstance()->getLastGameIndex(), 8);
    EXPECT_TRUE(GameManager::getInstance()->isLastGameFinished());
}

// The end of testing::Range is left out, so the seeds are 1 to 30. The L suffix keeps them long,
// the type of the suite's parameter.
INSTANTIATE_TEST_SUITE_P(ThirtySeeds, SwimmingEverySeed, testing::Range(1L, 31L));
