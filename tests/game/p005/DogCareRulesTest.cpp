/*
 * Checks the dog game's rules as plain functions, with no scene or touch: winding the bandage,
 * timing a tap, measuring glue, checking a saved necklet name and sharing out hiding places. Most
 * tests are tables that sit right on a limit and just beside it, so moving a limit or changing a
 * strict comparison to an inclusive one fails a row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "Classes/game/P005_Dog/DogCareRules.h"

namespace {

using namespace DogCareRules;

TEST(DogCareRules, TheBandageWindsOneTurnForEachPassOverTheMark) {
    struct Move {
        int stageBefore;
        float pastMark;  // along the roller's axis
        int stageAfter;
    };
    // Stages 0 and 2 need the roller more than 30 past the mark, stage 1 more than 30 before it;
    // exactly 30 does not count on either side.
    const Move moves[] = {
        {0, 31, 1},  {0, 30, 0},   {0, -31, 0},  // wound on by going past it
        {1, -31, 2}, {1, -30, 1},  {1, 31, 1},   // back before it
        {2, 31, 3},  {2, 30, 2},   {2, -31, 2},  // past it again
        {3, -31, 3}, {3, 31, 3},                 // done stays done
    };
    for (const Move& m : moves)
        EXPECT_EQ(windBandage(m.stageBefore, 400 + m.pastMark, 400), m.stageAfter)
            << "from " << m.stageBefore << " at " << m.pastMark;

    // +31, -31, +31: one stage each, never two in one move.
    int stage = 0;
    std::vector<int> seen;
    // Each result is fed into the next call, so the three moves depend on each other as they do in
    // play.
    for (float past : {31.0f, -31.0f, 31.0f}) seen.push_back(stage = windBandage(stage, 200 + past, 200));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(DogCareRules, TheRollerStaysWithinFiftyOfTheMark) {
    const float cases[][2] = {{0, 0}, {49, 49}, {50, 50}, {51, 50}, {500, 50}, {-50, -50}, {-51, -50}, {-900, -50}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(clampRoller(300 + c[0], 300) - 300, c[1]) << c[0];
}

TEST(DogCareRules, OnlyATapOfFiftyToThreeHundredMillisecondsCatchesAnInsect) {
    const std::pair<int64_t, bool> taps[] = {{0, false}, {49, false}, {50, true}, {120, true}, {300, true}, {301, false}, {2000, false}};
    for (const auto& [ms, catches] : taps) EXPECT_EQ(tapCatches(ms), catches) << ms << " ms";
}

// A w x h picture whose first `share` of the pixels are glue (white), the rest clear.
std::vector<uint8_t> glued(int w, int h, float share) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 0);
    // Adding 0.5 rounds to the nearest pixel, so a float share just under a whole count does not
    // lose one: 0.2 of 50 x 40 is 400 pixels.
    const int count = static_cast<int>(w * h * share + 0.5f);
    for (int i = 0; i < count; ++i) std::fill_n(rgba.begin() + i * 4, 4, 255);
    return rgba;
}

TEST(DogCareRules, EachNeckletHalfNeedsAFifthOfItsAreaGlued) {
    struct Case {
        float left, right;
        bool joins;
    };
    // The limit is inclusive: 400 of 2000 pixels join, 380 do not, and a full half does not make
    // up for a poor one.
    const Case cases[] = {{1.0f, 0.19f, false}, {0.19f, 1.0f, false}, {0.2f, 0.2f, true}, {0.0f, 0.0f, false}, {0.5f, 0.25f, true}};
    for (const Case& c : cases) {
        const auto left = glued(50, 40, c.left), right = glued(50, 40, c.right);
        EXPECT_EQ(glueCovers(left.data(), 50, 40) && glueCovers(right.data(), 50, 40), c.joins) << c.left << " / " << c.right;
    }
    // Coloured but dark in one channel is no glue.
    std::vector<uint8_t> red(10 * 10 * 4, 0);
    for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
    EXPECT_FALSE(glueCovers(red.data(), 10, 10));
    EXPECT_FALSE(glueCovers(nullptr, 10, 10));
}

TEST(DogCareRules, ASavedNeckletThatIsNoNeckletPictureGivesTheFirstOne) {
    // A name is kept only if it has the expected folder, a digit and the .png ending; a good
    // ending after another path still falls back.
    const std::pair<const char*, const char*> cases[] = {
        {"", kFirstNecklet},
        {"game/p003/necklet/necklet03.png", "game/p003/necklet/necklet03.png"},
        {".png", kFirstNecklet},
        {"x", kFirstNecklet},
        {"3.png", kFirstNecklet},  // nothing before the digit
        {"game/p003/necklet/neckletXY.png", kFirstNecklet},
        {"game/p003/necklet/necklet03.jpg", kFirstNecklet},
        {"../../secret/necklet01.png", kFirstNecklet},
        {"/etc/necklet01.png", kFirstNecklet},
    };
    for (const auto& [saved, expected] : cases) {
        EXPECT_EQ(neckletPicture(saved), expected) << '"' << saved << '"';
        EXPECT_NO_THROW(neckletVariant(saved, "_bad.png"));
    }
    EXPECT_EQ(neckletVariant("game/p003/necklet/necklet03.png", "_bad.png"), "game/p003/necklet/necklet03_bad.png");
    EXPECT_EQ(neckletDigit("short"), '1');
}

int s_draw = 0;
int cycling(int n) { return n > 0 ? (s_draw++ * 7 + 3) % n : 0; }

TEST(DogCareRules, InsectsJumpingAgainBeforeTheyLandNeverLoseOrShareAHidingPlace) {
    std::vector<eng::Vec2> places;
    for (int i = 0; i < 8; ++i) places.push_back(eng::Vec2(i * 10.0f, 0));
    HidingPlaces hiding;
    hiding.reset(places);
    for (int round = 0; round < 50; ++round) {
        for (int insect = 0; insect < 3; ++insect) ASSERT_GE(hiding.moveInsect(insect, &cycling), 0);
        // A set drops duplicates, so equal sizes prove that no free place is listed twice.
        std::set<int> all(hiding.freePlaces().begin(), hiding.freePlaces().end());
        ASSERT_EQ(all.size(), hiding.freePlaces().size()) << "a place listed twice";
        for (int insect = 0; insect < 3; ++insect) {
            const int held = hiding.heldBy(insect);
            ASSERT_GE(held, 0);
            EXPECT_TRUE(all.insert(held).second) << "a held place is also free or held twice";
        }
        // Free and held places together must still be the eight given at reset; a smaller number
        // means a jump lost one.
        EXPECT_EQ(all.size(), 8u) << "round " << round;
    }
}

}  // namespace
