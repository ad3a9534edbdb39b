/*
 * Plays the car repair scene by touch, from scrubbing off the oil through stitching cuts, pulling
 * splinters and rubbing bruises and smudges to the end of the game. The fixture turns each job
 * into a finger path built from the nodes' current world positions, and the shared stroke helpers
 * feed that path to the robot. The tools slide in only after the oil is done, so most tests pass
 * through toTools first. Other tests let go early or stray from the path, and check that tools and
 * counters end in a consistent state.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../support/PackSceneTest.h"
#include "../support/Strokes.h"
#include "Classes/game/P004_CarRepair/P004_CarRepair.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRSprite.h"

namespace {

constexpr float kIntroSeconds = 7.0f;  // the story closes by itself
constexpr float kStepUnits = 10.0f;    // a finger's move per frame

class CarRepair : public PackSceneTest {
protected:
    P004_CarRepair* open(long seed) {
        YRUtils::setFixedRandomSeed(seed);
        game = enter<P004_CarRepair>(P004_CarRepair::createScene(nullptr));
        return game;
    }
    YRLayerJson1x* layout() const { return layoutIn(game); }
    eng::Node* find(const std::string& name) const { return testing_support::findByName(game, name); }
    // Null both when no node has the name and when the node found is not a YRSprite.
    YRSprite* sprite(const std::string& name) const { return dynamic_cast<YRSprite*>(find(name)); }
    // Pads the number to three digits, so "stab" and 1 give "stab001". The buffer holds 31
    // characters and the terminator; a longer name would be cut.
    static std::string numbered(const char* prefix, int n) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%03d", prefix, n);
        return name;
    }
    static eng::Vec2 at(eng::Node* node) { return testing_support::worldOf(node); }
    // A tool can be visible while it is still disabled or fixed in place, so all the conditions
    // must hold before a drag can be expected to work.
    static bool ready(eng::Node* node) {
        YRBase* base = YRBase::convertToYRBase(node);
        return base && base->isEnabled() && base->isMoveAble() && node->isVisible();
    }
    // With lift set to false the finger stays down at the last point, so that a hold or another
    // stroke can carry on with the same tool in hand.
    void stroke(const std::vector<eng::Vec2>& points, bool lift = true, float stepUnits = kStepUnits) {
        testing_support::stroke(robot, points, lift, stepUnits);
    }
    void holdFor(eng::Vec2 here, float seconds) { testing_support::holdFor(robot, here, seconds); }
    void scrubOil() {
        auto* oil = sprite("oil");
        const eng::Rect area = oil->getContentRectInWorld();
        std::vector<eng::Vec2> path = {at(find("cleaner002"))};
        bool leftward = true;
        // The rows lie 10 units apart, starting 10 below the oil and running 5 past each side. The
        // last rows end near 255 above the brush's top limit, because the brush hangs 255 below
        // the finger. Each row starts on the side where the last one ended, so the path has no
        // long diagonal.
        for (float y = area.getMinY() + 5 - 15; y <= P004_CarRepair::kBrushTopY + 255; y += 10) {
            path.push_back(eng::Vec2(leftward ? area.getMaxX() + 5 : area.getMinX() - 5, y));
            path.push_back(eng::Vec2(leftward ? area.getMinX() - 5 : area.getMaxX() + 5, y));
            leftward = !leftward;
        }
        stroke(path, true, 40.0f);  // the walk samples every 2 units, so long moves clean the same
    }
    void toTools() {
        robot.advance(kIntroSeconds);
        scrubOil();
        ASSERT_TRUE(game->isOilDone());
        // The tools must have arrived before their positions are read, or a drag would start from
        // a place they are passing through.
        robot.advance(2.0f);  // the tools slide in
    }
    void needleOntoCut(int n, bool lift = true) {
        stroke({at(find("needle")), at(find(numbered("crevasse", n)))}, lift);
    }
    // Drags the needle down through the mark it waits at.
    void stitchOnce() {
        eng::Node* needle = find("needle2");
        ASSERT_TRUE(robot.waitUntil([&] { return ready(needle); }, 2.0f));
        // The needle's user tag is the number of the mark it waits at. It is read only once the
        // needle is ready, because it moves on after each stitch.
        const int k = int(YRBase::convertToYRBase(needle)->getUserTag());
        stroke({at(needle), at(find("mark" + std::to_string(k)))});
        robot.advance(0.1f);
    }
    // The clamp is brought 30 right of and 35 above the splinter's position; the finger must hold
    // there for the grip to close.
    eng::Vec2 clampGrip(int n) { return at(find(numbered("stab", n))) + eng::Vec2(30, 35); }
    // Measured from the plate's saved place and not its current one, so the target is the same
    // while the plate is moving.
    eng::Vec2 plateIn() { return YRBase::convertToYRBase(find("plate"))->getSavedPosition() + eng::Vec2(575, 0); }
    void rub(const char* tool, const char* prefix, int count) {
        std::vector<eng::Vec2> path = {at(find(tool))};
        for (int n = 1; n <= count; ++n) {
            const eng::Vec2 spot = at(find(numbered(prefix, n)));
            // Forty points per spot swing 14 units to either side, with every third one 5 below
            // the spot and the others 5 above. All spots are joined into one stroke, so the tool
            // is not let go between them.
            for (int i = 0; i < 40; ++i) path.push_back(spot + eng::Vec2(i % 2 ? -14.0f : 14.0f, i % 3 ? 5.0f : -5.0f));
        }
        stroke(path);
        robot.advance(0.8f);
    }

    P004_CarRepair* game = nullptr;
};

TEST_F(CarRepair, PlayedByTouchToTheEndTheFatherLeavesAndTheGameFinishes) {
    ASSERT_NE(open(3), nullptr);
    toTools();
    for (int n = 1; n <= P004_CarRepair::kCuts; ++n) {
        SCOPED_TRACE(n);
        needleOntoCut(n);
        robot.advance(0.6f);
        ASSERT_TRUE(game->isZoomedOnCut());
        // The view zooms out by itself after the last stitch of a cut, which the checks below
        // confirm before the next cut is started.
        for (int k = 0; k < P004_CarRepair::kStitches; ++k) stitchOnce();
        robot.advance(0.8f);
        EXPECT_FALSE(game->isZoomedOnCut());
        EXPECT_NEAR(layout()->getScaleX(), 1.0f, 1e-3f);
        EXPECT_EQ(find(numbered("crevasse", n))->getTag(), P004_CarRepair::kTagStitched);
    }
    EXPECT_EQ(game->getCutsLeft(), 0);
    for (int n = 1; n <= P004_CarRepair::kSplinters; ++n) {
        SCOPED_TRACE(n);
        stroke({at(find("clamp")), clampGrip(n)}, false);
        // The hold gives the clamp time to close; a release straight after the stroke would leave
        // the splinter where it is.
        holdFor(clampGrip(n), 0.4f);
        EXPECT_EQ(game->getHeldSplinter(), n);
        stroke({clampGrip(n), plateIn()}, false);
        holdFor(plateIn(), 0.5f);
        robot.release(plateIn());
        robot.advance(1.0f);
        EXPECT_EQ(game->getSplintersLeft(), P004_CarRepair::kSplinters - n);
    }
    rub("padflask", "bruise", P004_CarRepair::kBruises);
    EXPECT_EQ(game->getBruisesLeft(), 0);
    // With the bruises gone the smudges are still left, so the game must not count as finished
    // yet.
    EXPECT_FALSE(GameManager::getInstance()->isLastGameFinished());
    rub("soap", "besmirch", P004_CarRepair::kSmudges);
    EXPECT_EQ(game->getSmudgesLeft(), 0);
    robot.advance(3.2f);  // the father's thanks, the car drives off
    EXPECT_EQ(GameManager::getInstance()->getLastGameIndex(), 4);
    EXPECT_TRUE(GameManager::getInstance()->isLastGameFinished());
}

TEST_F(CarRepair, TheBrushStaysOnTheFatherAndTheOilIsNotDoneByAShortScrub) {
    ASSERT_NE(open(1), nullptr);
    robot.advance(kIntroSeconds);
    eng::Node* brush = find("cleaner002");
    const eng::Vec2 start = at(brush);
    stroke({start, eng::Vec2(start.x, start.y + 500)}, false);
    EXPECT_NEAR(at(brush).y, P004_CarRepair::kBrushTopY, 0.5f) << "held at the top";
    // Picks up at the point where the finger was left, far above the held brush. At finger height
    // 400 the brush must be at 145 again, so no offset from the limit may remain.
    stroke({eng::Vec2(start.x, start.y + 500), eng::Vec2(600, 400)}, false);
    EXPECT_NEAR(at(brush).y, 400 - 255, 0.5f) << "under the finger again";
    robot.release(eng::Vec2(600, 400));
    robot.advance(0.6f);
    EXPECT_GT(game->getOilGrid().cleanedCells(), 0);
    EXPECT_FALSE(game->isOilDone());
    EXPECT_LT(at(brush).distance(start), 0.5f) << "home again";
    // The needle may be hidden, not ready, or left of the screen's edge; any one of these shows
    // that it cannot be used yet.
    EXPECT_FALSE(find("needle")->isVisible() && ready(find("needle")) &&
                 at(find("needle")).x > 0) << "the tools wait for the oil";
}

TEST_F(CarRepair, TheNeedleStaysOnItsCutWhileTheViewZoomsAndAStrayStitchStartsAgain) {
    ASSERT_NE(open(2), nullptr);
    toTools();
    needleOntoCut(1);  // let go as soon as it touches the cut
    robot.advance(0.7f);
    EXPECT_NEAR(layout()->getScaleX(), P004_CarRepair::kZoom, 1e-3f);
    eng::Node* needle = find("needle2");
    ASSERT_NE(needle, nullptr);
    // While stitching, the needle is a child of the marks' node, which tells it apart from one on
    // its way back to the tool's place.
    EXPECT_EQ(needle->getParent()->getName(), "stitchMarks") << "at work on the cut, not flying home";
    robot.advance(1.0f);
    EXPECT_NEAR(layout()->getScaleX(), P004_CarRepair::kZoom, 1e-3f);
    stitchOnce();
    EXPECT_NE(find("stitch0"), nullptr);
    // Mark 1 is stitched from above: the needle must come straight down to it.
    ASSERT_TRUE(robot.waitUntil([&] { return ready(needle); }, 1.0f));
    const eng::Vec2 home = at(needle);
    // Sideways along the cut (the marks lie along it, however it is turned).
    const eng::Vec2 sideways = needle->getParent()->convertToWorldSpace(needle->getPosition() + eng::Vec2(45, 0));
    stroke({home, sideways});
    robot.advance(0.6f);
    EXPECT_LT(at(needle).distance(home), 1.0f) << "back to the start of the stitch";
    EXPECT_EQ(find("stitch1"), nullptr);
    stitchOnce();
    EXPECT_NE(find("stitch1"), nullptr);
    // Marks 0 and 1 are stitched, so the needle waits at 2; the stray attempt did not use up a
    // mark.
    EXPECT_EQ(int(YRBase::convertToYRBase(needle)->getUserTag()), 2) << "on to the next mark";
}

TEST_F(CarRepair, LettingGoOfTheClampNeverLeavesASplinterInTheAir) {
    struct Case {
        const char* what;
        // Runs only after the loop has opened its scene. The positions are looked up at that
        // moment, so they belong to the new scene and not to the previous row's.
        std::function<void()> play;
        int splintersLeft;
        bool splinterOnFather;
    };
    const Case cases[] = {
        {"let go while carrying it",
         [this] {
             stroke({at(find("clamp")), clampGrip(1)}, false);
             holdFor(clampGrip(1), 0.4f);
             stroke({clampGrip(1), eng::Vec2(900, 650)});
         },
         4, true},
        {"let go while it moves onto the splinter",
         [this] { stroke({at(find("clamp")), clampGrip(1)}); },
         4, true},
        {"dropped on the plate",
         [this] {
             stroke({at(find("clamp")), clampGrip(1)}, false);
             holdFor(clampGrip(1), 0.4f);
             stroke({clampGrip(1), plateIn()}, false);
             holdFor(plateIn(), 0.5f);
             robot.release(plateIn());
         },
         3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each row puts all four splinters back, so the expected counts do not
        // depend on earlier rows.
        ASSERT_NE(open(4), nullptr);
        toTools();
        c.play();
        robot.advance(1.0f);
        EXPECT_EQ(game->getHeldSplinter(), 0);
        EXPECT_EQ(game->getSplintersLeft(), c.splintersLeft);
        // A splinter that was let go must be back on the father, and one dropped on the plate must
        // be gone; the counter alone would not show this.
        EXPECT_EQ(find(numbered("stab", 1))->isVisible(), c.splinterOnFather);
        EXPECT_EQ(game->getWorkingTool(), nullptr) << "nothing left in the hand";
        EXPECT_TRUE(find("clamp")->isVisible());
        // After the clamp is let go, the other tools must be usable again, or the player would be
        // stuck with one tool.
        for (const char* other : {"needle", "padflask", "soap"})
            EXPECT_TRUE(YRBase::convertToYRBase(find(other))->isEnabled()) << other;
    }
}

}  // namespace
