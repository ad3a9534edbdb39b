/*
 * Checks the rules for rubbing cells away on plain lists of rectangles, then plays the sunburn
 * scene with a simulated finger. The fixture opens a seeded scene, looks nodes up by name in its
 * layout, and builds one helper per treatment out of drags, taps and waits. Time in the scene
 * moves on as the robot runs frames, so a wait after a drag is part of the play. The later tests
 * judge by done flags, counts of cells, drops and arrows, node visibility, picture names and
 * recorded sound calls.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "../support/PackSceneTest.h"
#include "Classes/common/RubCells.h"
#include "Classes/game/P009_Sunburn/P009_Sunburn.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/drawing/YRGraphics.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRLayer.h"
#include "framework/nodes/YRSprite.h"

namespace {

using RubCells::Rule;

// ---- judging the rubbing ----

TEST(SunburnCells, CreamAndMaskThresholds) {
    struct Case {
        int total, remaining;
        bool creamDone, maskDone;
    };
    // Each row gives one pair of counts to both rules. They part at 10 left of 100, and an area
    // with no cells at all counts as finished under both.
    const Case cases[] = {
        {100, 11, false, false},
        {100, 10, false, true},  // cream: fewer than a tenth; mask: at most a tenth
        {100, 9, true, true},
        {9, 1, false, false},    // a tenth of nine is nothing: every cell must go
        {9, 0, true, true},      // ... and then both finish
        {0, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.total) + "/" + std::to_string(c.remaining));
        EXPECT_EQ(RubCells::isDone(Rule::FewerThanATenth, c.total, c.remaining), c.creamDone);
        EXPECT_EQ(RubCells::isDone(Rule::AtMostATenth, c.total, c.remaining), c.maskDone);
    }
}

// A picture `cells` cells wide and one high, every cell opaque but `clear`.
eng::RefPtr<eng::Image> stripMask(int cells, int cellSize, std::vector<int> clear) {
    eng::RefPtr<eng::Image> image(eng::Image::create(cells * cellSize, cellSize));
    for (int x = 0; x < cells * cellSize; ++x)
        for (int y = 0; y < cellSize; ++y) {
            // Integer division turns a pixel column into its cell: with cells 20 wide, columns 80
            // to 99 give 4, so a `clear` of {4} makes the fifth cell transparent. Alpha is the one
            // channel that differs between cells.
            const bool hole = std::count(clear.begin(), clear.end(), x / cellSize) > 0;
            YRGraphics::setPointColor(image.get(), x, y, eng::Color4B(255, 0, 0, hole ? 0 : 255));
        }
    // The caller has to hold this reference while it uses the raw pointer from get().
    return image;
}

// Each case cuts its rectangle into 50 by 50 cells and compares the origins in the order they come
// back, so the left-to-right order is fixed here as well.
TEST(SunburnCells, CellsLieWhereTheMaskShows) {
    // Top half of a 2x2-cell picture opaque: only the upper row of cells counts
    // (pictures run from the top, cells from the bottom).
    eng::RefPtr<eng::Image> image(eng::Image::create(100, 100));
    // The lower 50 picture rows stay as create() left them. The expected cells depend on those
    // untouched rows counting as clear.
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 50; ++y) YRGraphics::setPointColor(image.get(), x, y, eng::Color4B(9, 9, 9, 255));
    struct Case {
        const char* name;
        eng::Rect rect;
        std::vector<eng::Vec2> origins;
    };
    // The second case moves the first by (200, 300), and its cells move with it: (0, 50) becomes
    // (200, 350). The picture is therefore read relative to the rectangle, not to the world.
    const Case cases[] = {
        {"upper row", eng::Rect(0, 0, 100, 100), {{0, 50}, {50, 50}}},
        {"moved rectangle", eng::Rect(200, 300, 100, 100), {{200, 350}, {250, 350}}},
        // A cell whose centre falls outside the rectangle is left out.
        {"ragged edge", eng::Rect(0, 0, 100, 70), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<eng::Rect> cells;
        RubCells::separRect(cells, c.rect, 50, 50, image.get());
        std::vector<eng::Vec2> origins;
        for (const eng::Rect& r : cells) origins.push_back(r.origin);
        // This case has its expectation written out here, and the empty list in its table row is
        // not compared. The lower centres stand at y 25, and 70 - 25 = 45 falls within the 50
        // opaque picture rows.
        if (std::string(c.name) == "ragged edge") {
            // 70 high: the upper cells' centres (y 75) lie past the top; the
            // lower row reads picture row 45, which is opaque.
            EXPECT_EQ(origins, (std::vector<eng::Vec2>{{0, 0}, {50, 0}}));
        } else {
            EXPECT_EQ(origins, c.origins);
        }
    }
    std::vector<eng::Rect> none;
    // The cast gives the null pointer a type, so that the call picks the form that takes an image.
    // No mask has to mean no cells rather than a full grid.
    RubCells::separRect(none, eng::Rect(0, 0, 100, 100), 50, 50, static_cast<const eng::Image*>(nullptr));
    EXPECT_TRUE(none.empty());
}

TEST(SunburnCells, ANineCellCreamFinishesOnceEveryCellIsRubbed) {
    eng::RefPtr<eng::Image> mask = stripMask(10, 20, {4});
    std::vector<eng::Rect> cells;
    RubCells::separRect(cells, eng::Rect(0, 0, 200, 20), 20, 20, mask.get());
    // The hole in cell 4 leaves nine of the ten cells. The fixed total below depends on this
    // number, hence the assertion.
    ASSERT_EQ(cells.size(), 9u);
    const int total = 9;
    // Stops at x 10, 30 and so on to 190, ten in all, with the one at 90 falling on the hole.
    // Neighbouring centres are exactly 20 apart, equal to the reach passed in, and the check
    // before the last stop holds only if a stop leaves the next cell in place.
    for (int x = 10; x < 200; x += 20) {
        // Asked before each removal, so the last time one cell is left of nine. That is more than
        // a tenth and must still count as unfinished.
        EXPECT_FALSE(RubCells::isDone(Rule::FewerThanATenth, total, static_cast<int>(cells.size())));
        RubCells::removeAround(cells, eng::Vec2(float(x), 10), 20, false);
    }
    EXPECT_TRUE(cells.empty());
    EXPECT_TRUE(RubCells::isDone(Rule::FewerThanATenth, total, 0));
}

// ---- the scene ----

constexpr float kIntroSeconds = 7.0f;

// Fixture for one running scene. The helpers look up their nodes through `game` on each call, so
// open() has to succeed first, and a second open() points them all at the new scene.
class Sunburn : public PackSceneTest {
protected:
    P009_Sunburn* open(long seed) {
        // Both random sources are seeded before the scene is created, so whatever it draws from
        // them during set-up repeats for the same seed.
        YRUtils::setFixedRandomSeed(seed);
        srand48(seed);
        game = enter<P009_Sunburn>(P009_Sunburn::createScene(nullptr));
        return game;
    }
    YRLayerJson1x* layout() const { return layoutIn(game); }
    eng::Node* node(const std::string& name) const { return layout()->getSubNode(name); }
    // The number is padded to three digits, so option(1) looks for "option001".
    eng::Node* option(int n) const { return node(YRUtils::stringAddInt("option", n, 3)); }
    eng::Vec2 at(eng::Node* n) const { return worldOf(n); }
    // Takes the middle from the content size, so the result does not depend on where the node's
    // anchor is. Areas and pictures are aimed at this way, while at() is used for tools.
    eng::Vec2 centreOf(const std::string& name) const {
        eng::Node* n = node(name);
        const eng::Size s = n->getContentSize();
        return n->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
    }
    // Converts two opposite corners, so scaling by the node or its parents ends up in the width
    // and height. This holds for a node that is not rotated.
    eng::Rect worldRect(const std::string& name) const {
        eng::Node* n = node(name);
        const eng::Size s = n->getContentSize();
        const eng::Vec2 a = n->convertToWorldSpace(eng::Vec2(0, 0));
        const eng::Vec2 b = n->convertToWorldSpace(eng::Vec2(s.width, s.height));
        return eng::Rect(a.x, a.y, b.x - a.x, b.y - a.y);
    }
    eng::Node* named(const std::string& name) const {
        // Searches depth first from the scene itself, not from the layout, and the first match
        // wins. A std::function is needed because the lambda calls itself. Null means that no such
        // node exists yet, which one test uses to show that the bottle has not come.
        std::function<eng::Node*(eng::Node*)> find = [&](eng::Node* n) -> eng::Node* {
            if (n->getName() == name) return n;
            for (eng::Node* child : n->getChildren())
                if (eng::Node* hit = find(child)) return hit;
            return nullptr;
        };
        return find(game);
    }
    // A finger drags the tool and rests a moment on the goal before letting go.
    void dragTo(eng::Node* tool, eng::Vec2 to, int steps = 12) {
        // The start is read before the press, because the tool follows the finger and its position
        // would change during the loop.
        const eng::Vec2 from = at(tool);
        robot.press(from);
        // With 12 steps, step 6 is halfway and step 12 is the goal itself. A frame after each move
        // lets the scene react along the way instead of seeing one jump.
        for (int i = 1; i <= steps; ++i) {
            robot.move(from + (to - from) * (float(i) / float(steps)));
            robot.frame();
        }
        robot.move(to);
        robot.frame();
        robot.release(to);
    }
    int played(const std::string& file) const {
        auto* audio = dynamic_cast<eng::RecordingAudioEngine*>(eng::AudioEngine::instance());
        // Without the recording engine the answer is -1, not 0, so that an expected count of one
        // cannot pass by accident.
        if (!audio) return -1;
        return static_cast<int>(std::count_if(audio->calls().begin(), audio->calls().end(), [&](const std::string& line) {
            // rfind from position 0 matches only at the start of the line, and the space after the
            // file name keeps a longer name with the same beginning from counting.
            return line.rfind("play " + file + " ", 0) == 0;
        }));
    }

    void giveTablet() {
        dragTo(option(1), centreOf("mouthArea"));
        // The bottle is not there until the delay has run out. The extra 0.6 s gives it time to
        // appear before it is searched for.
        robot.advance(P009_Sunburn::kMedicineDelay + 0.6f);
        eng::Node* bottle = named("bottle");
        // A failed assertion here leaves this helper, not the test. The calling test goes on and
        // fails at its own check.
        ASSERT_NE(bottle, nullptr);
        dragTo(bottle, centreOf("mouthArea"));
        robot.advance(0.8f);
    }
    // Holds the fan right of each drop in turn until it dries, then waves once more.
    void fanTheSweat() {
        for (int d = 1; d <= P009_Sunburn::kSweatDrops; ++d) {
            eng::Node* drop = node(YRUtils::stringAddInt("sweat", d, 3));
            // A drop below full opacity is already drying or dry, because the wind aimed at one
            // drop can reach its neighbours.
            if (drop->getOpacity() < 255) continue;
            // The fan goes 100 to the right of the drop and 55 below it, which puts the drop in
            // its wind. The 1.2 s that follow are more than the second a drop needs.
            dragTo(option(2), at(drop) + eng::Vec2(100, -55));
            robot.advance(1.2f);
        }
        // The treatment is recorded on a move made when no drop is left, so drying the last one is
        // not enough and this extra drag is needed.
        dragTo(option(2), centreOf("mouthArea") + eng::Vec2(150, 0));
        robot.advance(0.4f);
    }
    void coolTheFever() {
        // Reaching the fever opens the board with the ice choices. Tapping one closes the board
        // and shows the ice on the head, which is dragged away further down.
        dragTo(option(3), centreOf("feverParArea"));
        robot.tap(at(node("iceBugChange002")));
        robot.advance(3.2f);
        // The goal is low on the screen, at y 100 under the middle of the background, well off the
        // head. The treatment counts as done after this drag.
        dragTo(node("iceBugHeadAnimation"), eng::Vec2(centreOf("bg").x, 100));
        robot.advance(0.8f);
    }
    void makeTheSmoothie() {
        dragTo(option(4), centreOf("people"));
        for (int f = 1; f <= 3; ++f) {
            // Each fruit gets half a second to settle before the next is taken, since the
            // remaining ones are offered again between drops.
            dragTo(node(YRUtils::stringAddInt("fruits", f, 3)), centreOf("machineContainer"));
            robot.advance(0.5f);
        }
        auto* power = dynamic_cast<YRSprite*>(node("switch"));
        // The switch cannot be pressed until the third fruit is in and the lid is on. Waiting for
        // the state, with 5 s as the limit, avoids tying the helper to the exact length of that
        // animation.
        ASSERT_TRUE(robot.waitUntil([&] { return power->isEnabled(); }, 5.0f));
        robot.tap(at(power));
        eng::Node* cup = node("optionCup");
        ASSERT_TRUE(robot.waitUntil([&] { return cup->isVisible(); }, 8.0f));
        robot.advance(1.2f);
        // The cup must have become visible and had 1.2 s more before it is dragged. Drinking takes
        // its own time, so the done flag is waited for as well.
        dragTo(cup, centreOf("mouthArea"));
        ASSERT_TRUE(robot.waitUntil([&] { return game->isTreatmentDone(3); }, 8.0f));
        robot.advance(0.4f);
    }
    // Rubs over every cell centre of `picture` with the tool, lifted by `lift`
    // (the towel paints above the finger).
    void rub(int tool, const std::string& picture, float step, float lift, int doneIndex) {
        const eng::Rect r = worldRect(picture);
        // Each loop also tests the done flag, so the rubbing stops as soon as the rule is met.
        // Three passes are the limit, and if they do not suffice the caller's check of the flag
        // fails.
        for (int pass = 0; pass < 3 && !game->isTreatmentDone(doneIndex); ++pass)
            for (float y = r.getMaxY() - step / 2; y > r.getMinY() && !game->isTreatmentDone(doneIndex); y -= step)
                for (float x = r.getMinX() + step / 2; x < r.getMaxX() && !game->isTreatmentDone(doneIndex); x += step) {
                    // The finger goes `lift` below the cell centre so that the part of the tool
                    // that rubs lands on it. A lift of 0 means that the tool works at the finger.
                    dragTo(option(tool), eng::Vec2(x, y - lift), 8);
                    // Gives the tool time to go home, because the next drag starts from wherever
                    // it stands.
                    robot.advance(0.25f);
                }
    }

    P009_Sunburn* game = nullptr;
};

TEST_F(Sunburn, ThePackMasksGiveCellsEveryRubCanFinish) {
    ASSERT_NE(open(1), nullptr);
    // Ten is where the mask rule begins to allow a leftover: of 10 cells one may stay, while of 9
    // all have to go.
    EXPECT_GE(game->getCreamCellTotal(), 10);
    EXPECT_GE(game->getMaskCellTotal(), 10);
}

TEST_F(Sunburn, PlayedByTouchesToTheEndItFinishesOnce) {
    ASSERT_NE(open(7), nullptr);
    robot.advance(kIntroSeconds);
    giveTablet();
    // Flags count from 0 and tools from 1, so the treatment of option(n) is flag n - 1.
    EXPECT_TRUE(game->isTreatmentDone(0));
    fanTheSweat();
    EXPECT_TRUE(game->isTreatmentDone(1));
    coolTheFever();
    EXPECT_TRUE(game->isTreatmentDone(2));
    makeTheSmoothie();
    rub(5, "blackOfBody", 50, 0, 4);
    EXPECT_TRUE(game->isTreatmentDone(4));
    // This first drag of option 6 puts the mask on. From then on the same node serves as the towel
    // that wipes it off.
    dragTo(option(6), centreOf("facialMask"));
    ASSERT_TRUE(game->isMaskOn());
    // Measured after the mask is on, when option 6 is the towel. A towel 160 high would give 80 -
    // 30 = 50, so the finger would stay 50 below each cell.
    const float towelLift = option(6)->getContentSize().height / 2 - 30;
    rub(6, "facialMask", 20, towelLift, 5);
    EXPECT_TRUE(game->isTreatmentDone(5));
    // All six flags are set at this point, but the finish is reported a little later. The check
    // before and the checks after the 0.8 s pin down that gap.
    EXPECT_FALSE(GameManager::getInstance()->isLastGameFinished());
    robot.advance(0.8f);
    EXPECT_EQ(GameManager::getInstance()->getLastGameIndex(), 9);
    EXPECT_TRUE(GameManager::getInstance()->isLastGameFinished());
    // The box stays usable once the mask is off, to no effect.
    dragTo(option(6), centreOf("facialMask"));
    robot.advance(1.0f);
    EXPECT_FALSE(game->isMaskOn());
    // Counted after the extra drag, so a second finish started by using the box again would show
    // up as 2.
    EXPECT_EQ(played("sound/General_finish02.mp3"), 1) << "the finish ran once";
}

TEST_F(Sunburn, ASweatDropDriesAfterASecondInTheWindEvenWithTheFanPutBack) {
    ASSERT_NE(open(3), nullptr);
    robot.advance(kIntroSeconds);
    eng::Node* drop = node("sweat001");
    const size_t before = game->getSweatDropsLeft();
    // Held in the wind for 0.6 s, taken away, then put back: the time adds up.
    robot.press(at(option(2)));
    robot.move(at(option(2)) + eng::Vec2(-10, 0));
    const eng::Vec2 inWind = at(drop) + eng::Vec2(100, -55);
    robot.move(inWind);
    // The first share of the second the drop needs. The later waits add 0.3 s and 0.2 s, which
    // brings the sum to 1.1 s.
    robot.advance(0.6f);
    robot.move(eng::Vec2(900, 150));  // out of the wind: the mark goes
    robot.advance(2.0f);
    EXPECT_EQ(game->getSweatDropsLeft(), before) << "0.6 s is not enough, and no time passes out of the wind";
    robot.move(inWind);
    robot.advance(0.3f);
    EXPECT_EQ(game->getSweatDropsLeft(), before);
    robot.release(inWind);  // the fan goes home; the drop stays marked
    robot.advance(0.2f);
    // Compared as less than, not as one fewer, because other drops may stand in the same wind and
    // dry along with this one.
    EXPECT_LT(game->getSweatDropsLeft(), before) << "0.6 + 0.3 + 0.2 s in the wind";
    EXPECT_FALSE(game->isTreatmentDone(1)) << "recorded only on a move with no drop left";
}

TEST_F(Sunburn, TheFanIsDoneOnlyOnAMoveAfterTheLastDrop) {
    ASSERT_NE(open(4), nullptr);
    robot.advance(kIntroSeconds);
    for (int d = 1; d <= P009_Sunburn::kSweatDrops; ++d) {
        eng::Node* drop = node(YRUtils::stringAddInt("sweat", d, 3));
        if (drop->getOpacity() < 255) continue;  // dried with a neighbour
        dragTo(option(2), at(drop) + eng::Vec2(100, -55));
        robot.advance(1.2f);
    }
    EXPECT_EQ(game->getSweatDropsLeft(), 0u);
    EXPECT_FALSE(game->isTreatmentDone(1));
    robot.advance(2.0f);
    EXPECT_FALSE(game->isTreatmentDone(1)) << "time alone does not finish it";
    // The goal is far from the face, which shows that it takes just a move with no drops left, not
    // wind on anything.
    dragTo(option(2), eng::Vec2(900, 300));
    EXPECT_TRUE(game->isTreatmentDone(1));
}

TEST_F(Sunburn, HoldingTheIceBagTwiceKeepsOneArrowAndReachingTheFeverRemovesIt) {
    ASSERT_NE(open(5), nullptr);
    robot.advance(kIntroSeconds);
    struct Hold {
        float seconds;
        int arrows;
    };
    // 1.5 s is too short for the arrow and 2.2 s is long enough. The third hold repeats the second
    // to show that no second arrow is added.
    const Hold holds[] = {{1.5f, 0}, {2.2f, 1}, {2.2f, 1}};
    const eng::Vec2 aside(900, 200);
    for (const Hold& h : holds) {
        robot.press(at(option(3)));
        robot.move(aside);
        robot.advance(h.seconds);
        robot.release(aside);
        robot.advance(0.3f);
        EXPECT_EQ(game->countIceArrows(), h.arrows) << "after holding " << h.seconds << " s";
    }
    // Reaching the goal has to clear the hint as well as open the board.
    dragTo(option(3), centreOf("feverParArea"));
    EXPECT_EQ(game->countIceArrows(), 0);
    EXPECT_TRUE(node("iceMonopolyLayer")->isVisible());
}

TEST_F(Sunburn, OneScoopOfCreamRubsAtMostFiveCellsAndGoesHomeClosed) {
    ASSERT_NE(open(6), nullptr);
    robot.advance(kIntroSeconds);
    const int total = game->getCreamCellTotal();
    auto* jar = dynamic_cast<YRSprite*>(option(5));
    const eng::Vec2 home = at(jar);
    const eng::Rect r = worldRect("blackOfBody");
    // One long stroke over every cell centre, row by row.
    robot.press(home);
    // The whole stroke is one press without a lift, so it is a single scoop however many cells it
    // crosses. It passes far more than a scoop covers, and the count must still fall by exactly
    // kScoopCells.
    for (float y = r.getMaxY() - 25; y > r.getMinY(); y -= 50)
        for (float x = r.getMinX() + 25; x < r.getMaxX(); x += 50) robot.move(eng::Vec2(x, y));
    robot.release(eng::Vec2(r.getMidX(), r.getMidY()));
    EXPECT_EQ(game->getCreamCellsLeft(), total - P009_Sunburn::kScoopCells);
    robot.advance(0.3f);
    EXPECT_LT(at(jar).distance(home), 0.5f);
    EXPECT_TRUE(jar->isVisible());
    EXPECT_EQ(jar->getSpriteFileName(), "game/p009/jar1.png");
    EXPECT_FALSE(game->isTreatmentDone(4));
}

}  // namespace

namespace {

// Adds a count of the mask sheets on show. It goes by the picture file among the layout's direct
// children, so a sheet left behind after a drop is noticed.
class SunburnEdges : public Sunburn {
protected:
    int sheetsShown() const {
        int count = 0;
        for (eng::Node* child : layout()->getChildren())
            if (auto* sprite = dynamic_cast<YRSprite*>(child))
                if (sprite->getSpriteFileName() == "game/p009/box/mask.png") ++count;
        return count;
    }
};

TEST_F(SunburnEdges, TheMaskBoxLetGoShortOfTheFaceStaysWhereItIsAndDropsItsSheet) {
    ASSERT_NE(open(8), nullptr);
    robot.advance(kIntroSeconds);
    auto* box = dynamic_cast<YRSprite*>(option(6));
    const eng::Vec2 home = at(box);
    const eng::Vec2 shortOfFace(900, 300);
    robot.press(home);
    robot.move(home + eng::Vec2(-20, 0));
    robot.frame();
    robot.move(shortOfFace);
    robot.frame();
    // The box and the sheet are separate sprites: during the drag the sheet moves and the box
    // keeps its place and picture.
    EXPECT_EQ(sheetsShown(), 1) << "the sheet follows the finger";
    EXPECT_LT(at(box).distance(home), 0.5f) << "the box itself stays put until the mask is on";
    robot.release(shortOfFace);
    robot.advance(0.5f);
    EXPECT_EQ(sheetsShown(), 0);
    EXPECT_LT(at(box).distance(home), 0.5f);
    EXPECT_EQ(box->getSpriteFileName(), "game/p009/box/box.png");
    EXPECT_FALSE(game->isMaskOn());
}

TEST_F(SunburnEdges, TheBoardsIgnoreTapsOnTheirBackground) {
    ASSERT_NE(open(9), nullptr);
    robot.advance(kIntroSeconds);
    dragTo(option(3), centreOf("feverParArea"));
    ASSERT_TRUE(node("iceMonopolyLayer")->isVisible());
    dragTo(option(4), centreOf("people"));  // under the ice board: nothing happens
    EXPECT_FALSE(node("fruitsMonopolyLayer")->isVisible());
    struct Tap {
        const char* board;
        eng::Vec2 at;
    };
    // Both points lie on the ice board but away from its choices, so the board has to stay open
    // and no ice may appear on the head.
    const Tap taps[] = {{"iceMonopolyLayer", eng::Vec2(300, 700)}, {"iceMonopolyLayer", eng::Vec2(681, 600)}};
    for (const Tap& t : taps) {
        robot.tap(t.at);
        robot.advance(0.3f);
        EXPECT_TRUE(node(t.board)->isVisible());
        EXPECT_FALSE(node("iceBugHeadAnimation")->isVisible());
    }
    // A tap on a real choice closes the board, which shows that the earlier taps were ignored
    // because of where they fell.
    robot.tap(at(node("iceBugChange003")));
    robot.advance(0.3f);
    EXPECT_FALSE(node("iceMonopolyLayer")->isVisible());
    EXPECT_TRUE(node("iceBugHeadAnimation")->isVisible());
    dragTo(option(4), centreOf("people"));
    ASSERT_TRUE(node("fruitsMonopolyLayer")->isVisible());
    robot.tap(eng::Vec2(681, 700));
    robot.tap(eng::Vec2(1300, 100));  // over the tool shelf, under the board
    robot.advance(0.3f);
    EXPECT_TRUE(node("fruitsMonopolyLayer")->isVisible());
    // The tap at (1300, 100) lies over the shelf, so a board that let touches through could have
    // set off a tool there.
    EXPECT_TRUE(option(5)->isVisible());
    EXPECT_FALSE(game->isTreatmentDone(3));
}

}  // namespace

namespace {

TEST_F(SunburnEdges, TheWarningComesWithFullBarsAndTheTabletFiveSecondsAfterTheMouth) {
    ASSERT_NE(open(10), nullptr);
    robot.advance(kIntroSeconds);
    dragTo(option(1), centreOf("mouthArea"));
    struct Moment {
        float at;  // seconds after the thermometer reached the mouth
        bool warning, bottle;
    };
    // 100 frames fill the bars: the warning shows at 1.67 s.
    const Moment moments[] = {{1.5f, false, false}, {1.8f, true, false}, {4.8f, true, false}, {5.2f, true, true}};
    float now = 0;
    for (const Moment& m : moments) {
        // The moments are counted from the mouth, so just the difference is advanced: from 1.5 to
        // 1.8 s that is 0.3 s. The pairs of moments close in on the warning at 1.67 s and on the
        // bottle at 5 s.
        robot.advance(m.at - now);
        now = m.at;
        SCOPED_TRACE(m.at);
        EXPECT_EQ(node("warning")->isVisible(), m.warning);
        EXPECT_EQ(named("bottle") != nullptr, m.bottle);
    }
    EXPECT_FALSE(node("thermBig")->isVisible());
}

TEST_F(SunburnEdges, TheMilkWaitsForTheThirdFruit) {
    ASSERT_NE(open(11), nullptr);
    robot.advance(kIntroSeconds);
    dragTo(option(4), centreOf("people"));
    ASSERT_TRUE(node("fruitsMonopolyLayer")->isVisible());
    auto* power = dynamic_cast<YRSprite*>(node("switch"));
    for (int f = 1; f <= 3; ++f) {
        SCOPED_TRACE(f);
        dragTo(node(YRUtils::stringAddInt("fruits", f, 3)), centreOf("machineContainer"));
        robot.advance(0.5f);
        // Fruit 4 is not dragged in this test, so it stands for the ones left over. It must be
        // offered after the first and second fruit and withdrawn after the third.
        auto* next = dynamic_cast<YRSprite*>(node(YRUtils::stringAddInt("fruits", 4, 3)));
        EXPECT_EQ(next->isEnabled(), f < 3) << "the others are offered again until three are in";
        EXPECT_EQ(next->isVisible(), f < 3);
    }
    robot.advance(3.4f);
    EXPECT_TRUE(power->isEnabled()) << "the lid is on: the switch may be pressed";
}

}  // namespace

namespace {

TEST_F(SunburnEdges, TheSpokenTipRepeatsEveryTenSecondsUntilAToolIsTaken) {
    const std::string tip = "sound/voice_P009_tip.mp3";
    struct Case {
        const char* name;
        float takeToolAt;  // seconds after the story; < 0: never
        int at9, at11, at21;
    };
    // The checks at 9, 11 and 21 s lie on either side of the tips due at 10 and 20 s, so an
    // untouched scene gives 0, 1 and 2.
    const Case cases[] = {
        {"untouched", -1, 0, 1, 2},
        {"a tool taken at 5 s", 5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(open(12), nullptr);
        robot.advance(kIntroSeconds);
        // The recorded calls add up over the run, across both cases, so each check compares with
        // the count taken here.
        const int before = played(tip);
        if (c.takeToolAt >= 0) {
            robot.advance(c.takeToolAt);
            // Dragging the tool to an empty spot is enough to stop the tips, since no treatment
            // has to succeed.
            dragTo(option(1), eng::Vec2(900, 300));
            // Makes up the rest of the 9 s: after 5 s there are 4 left, so both cases are checked
            // at about the same moments.
            robot.advance(9.0f - c.takeToolAt);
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

}  // namespace
