/*
 * Plays the sandcastle game by touch from the pile of sand to the photograph, and checks its rules
 * on their own. The fixture's helpers follow the order the game demands: three shovel loads and
 * the bucket, then a choice and a scraping for each of three stages, then the flag. They wait for
 * a tool or dialog to become usable before touching it, so they do not depend on exact animation
 * times. The rule tests at the end call static functions with tables of limits and need no played
 * game.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "../support/PackSceneTest.h"
#include "Classes/common/TipDialog.h"
#include "Classes/game/P006_Sandcastle/P006_Sandcastle.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/render/Image.h"
#include "framework/drawing/YRCanvas.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRSprite.h"
#include "framework/widgets/YRScrollLayer.h"

namespace {

constexpr float kIntroSeconds = 7.0f;  // the story closes by itself

class Sandcastle : public PackSceneTest {
protected:
    P006_Sandcastle* open(long seed) {
        YRUtils::setFixedRandomSeed(seed);
        game = enter<P006_Sandcastle>(P006_Sandcastle::createScene(nullptr));
        return game;
    }
    YRLayerJson1x* layout() const { return layoutIn(game); }
    eng::Node* node(const std::string& name) const { return layout()->getSubNode(name); }
    eng::Vec2 at(eng::Node* n) const { return worldOf(n); }
    // The bounding box is in the parent's space, so the parent converts its middle; the area's own
    // conversion would apply its position twice.
    eng::Vec2 areaMiddle() const {
        eng::Node* area = node("sandArea");
        const eng::Rect box = area->getBoundingBox();
        return area->getParent()->convertToWorldSpace(eng::Vec2(box.getMidX(), box.getMidY()));
    }
    int played(const std::string& file) const {
        auto* audio = dynamic_cast<eng::RecordingAudioEngine*>(eng::AudioEngine::instance());
        // Returns -1 when the calls are not being recorded, so a test expecting one play fails
        // instead of reading silence as zero plays.
        if (!audio) return -1;
        return static_cast<int>(std::count_if(audio->calls().begin(), audio->calls().end(), [&](const std::string& line) {
            // The space after the name ends the match there, so a longer file name that starts the
            // same is not counted.
            return line.rfind("play " + file + " ", 0) == 0;
        }));
    }
    // Being enabled is not enough: a node that cannot be seen within its parents does not count as
    // touchable either. A node that is no YRBase gives false.
    bool touchable(eng::Node* n) const {
        YRBase* base = YRBase::convertToYRBase(n);
        return base && base->isEnabled() && YRUtils::isVisibleInParent(n);
    }
    // Drags a tool that has slid in onto the sand.
    void dropOnSand(const char* tool) {
        // The tools slide in from the right, so a tool counts as ready once it can be touched and
        // has come left of x = 1200. Grabbing it earlier would aim at a moving target.
        ASSERT_TRUE(robot.waitUntil([&] { return touchable(node(tool)) && at(node(tool)).x < 1200; }, 5.0f)) << tool;
        robot.drag(at(node(tool)), areaMiddle(), 20);
    }
    void buildPile() {
        // The bucket is only of use after the third load, and dropOnSand waits for the shovel to
        // return between the loads.
        for (int load = 1; load <= 3; ++load) dropOnSand("sandShovel");
        dropOnSand("bucket");
    }
    // Taps item `choice` of the scroll of `stage` once it has unrolled.
    void choose(int stage, int choice) {
        eng::Node* roll = node("castleRollLayer");
        // The same scroll layer serves all three stages, so its visibility says only that a scroll
        // is open; the item's name is what ties the tap to the stage.
        ASSERT_TRUE(robot.waitUntil([&] { return roll->isVisible(); }, 8.0f)) << "scroll " << stage;
        eng::Node* item = node(P006_Sandcastle::getScrollChildStr(stage) + "00" + std::to_string(choice));
        robot.tap(at(item));
        robot.advance(0.1f);
    }
    // Sweeps the scraper's working corner along rows over the piece until
    // the stage moves on.
    void scrape(int stage) {
        eng::Node* scraper = node("sandScratch");
        ASSERT_TRUE(robot.waitUntil([&] { return touchable(scraper) && at(scraper).x < 1200; }, 5.0f));
        // The pack's mask leaves real scraping to do on every layer.
        EXPECT_GT(game->getSandCells(stage).size(), stage == 3 ? 4u : 6u);
        eng::Node* piece = node("castle00" + std::to_string(stage));
        const eng::Rect box = piece->getBoundingBox();
        const eng::Vec2 low = piece->getParent()->convertToWorldSpace(eng::Vec2(box.getMinX(), box.getMinY()));
        const eng::Vec2 high = piece->getParent()->convertToWorldSpace(eng::Vec2(box.getMaxX(), box.getMaxY()));
        // A pass can miss cells, so up to four are made. Both loops also watch the stage and stop
        // as soon as it moves on, because the scraper must not be dragged on into the next stage.
        for (int pass = 0; pass < 4 && game->getStage() == stage; ++pass) {
            // Rows are 25 apart, half a cell, so one of them comes within reach of each cell
            // centre between the lowest and the highest row.
            for (float y = low.y; y <= high.y && game->getStage() == stage; y += 25) {
                // The grip is the distance from the scraper's own origin, its working corner, to
                // the point where it is held. With the scraper at (700, 400) and the corner at
                // (650, 360) it is (50, 40), so dragging to (350, 240) puts the corner on (300,
                // 200).
                const eng::Vec2 grip = at(scraper) - scraper->convertToWorldSpace(eng::Vec2(0, 0));
                robot.drag(at(scraper), eng::Vec2(low.x, y) + grip, 10);
                // The sweep to the right uses 40 small steps because one move takes at most one
                // cell; a few large steps would jump over some.
                robot.drag(at(scraper), eng::Vec2(high.x, y) + grip, 40);
            }
        }
        EXPECT_EQ(game->getStage(), stage + 1);
    }

    // A node of the flag dialog (or any dialog on the scene) by name.
    eng::Node* dialogNode(const std::string& name) const {
        // The search calls itself, which a plain auto lambda cannot do by name, hence
        // std::function. It goes depth first, asks a dialog for the name before entering its
        // children, and gives null when nothing matches.
        std::function<eng::Node*(eng::Node*)> search = [&](eng::Node* parent) -> eng::Node* {
            for (eng::Node* child : parent->getChildren()) {
                if (auto* dialog = dynamic_cast<TipDialog*>(child))
                    if (eng::Node* found = dialog->getSubNode(name)) return found;
                if (eng::Node* found = search(child)) return found;
            }
            return nullptr;
        };
        return search(game);
    }
    eng::Vec2 worldCentre(eng::Node* n) const {
        // Half the content size in the node's own space is its middle whatever its anchor point,
        // whereas at() gives the anchor's place.
        return n->convertToWorldSpace(eng::Vec2(n->getContentSize().width / 2, n->getContentSize().height / 2));
    }
    // Plays from the start to the flag dialog with these choices on the
    // three scrolls; each choice puts its picture on its castle piece and
    // leaves it alone on the scroll.
    void playToFlag(long seed, std::array<int, 3> choices) {
        ASSERT_NE(open(seed), nullptr);
        robot.advance(kIntroSeconds);
        buildPile();
        for (int stage = 1; stage <= 3; ++stage) {
            SCOPED_TRACE(stage);
            // Stages count from 1 and the array from 0.
            const int choice = choices[stage - 1];
            choose(stage, choice);
            auto* piece = dynamic_cast<YRSprite*>(node("castle00" + std::to_string(stage)));
            EXPECT_EQ(piece->getSpriteFileName(), "game/p006/sandcastle/sandcastle" + std::to_string(stage) + "_" +
                                                      std::to_string(choice) + ".png");
            auto* list = dynamic_cast<YRScrollLayer*>(node("castleRollList00" + std::to_string(stage)));
            EXPECT_EQ(list->getItemCount(), 1);
            scrape(stage);
        }
        // The canvas, the button and its readiness are tested in this order, so nothing is asked
        // of a dialog that is not there yet.
        ASSERT_TRUE(robot.waitUntil([&] { return game->getFlagCanvas() && dialogNode("yes") &&
                                                 touchable(dialogNode("yes")); },
                                    3.0f));
        robot.advance(0.5f);  // the dialog has zoomed in
    }
    void confirmFlag() {
        robot.tap(worldCentre(dialogNode("yes")));
        robot.advance(1.2f);
    }
    eng::Color4B flagPixel(int x, int y) {
        eng::RefPtr<eng::Image> image(game->getFlagCanvas()->getCanvasImageNew());
        // The RefPtr holds a reference of its own, so the one that came with the new image is
        // given back at once; otherwise each pixel read would leave an image behind.
        image->release();
        return image->getPixel(x, image->getHeight() - 1 - y);  // canvas y up, image rows from the top
    }
    eng::Node* camera() const { return node("photograph"); }
    int finishes() const { return played("sound/General_finish02.mp3"); }

    P006_Sandcastle* game = nullptr;
};

TEST_F(Sandcastle, PlayedByTouchToTheEndItFinishesOnceAndAsksForTheMap) {
    // A failed ASSERT inside a helper only leaves the helper, so this wrapper is needed to end the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(playToFlag(3, {1, 2, 3}));
    EXPECT_EQ(game->getShovelLoads(), 3);
    EXPECT_FALSE(node("sandShovel")->isVisible()) << "the third load never brings the shovel back";
    EXPECT_FALSE(node("sandScratch")->isVisible());
    robot.tap(worldCentre(dialogNode("color005")));
    robot.tap(worldCentre(dialogNode("paint")));
    confirmFlag();
    // A scale of exactly 1 means that the camera's bounce-in is over, so the tap below meets it at
    // rest.
    ASSERT_TRUE(robot.waitUntil([&] { return touchable(camera()) && camera()->getScale() == 1.0f; }, 3.0f));
    ASSERT_NE(game->getFlagPicture(), nullptr);

    robot.tap(worldCentre(camera()));
    EXPECT_FALSE(camera()->isVisible());
    eng::Node* close = nullptr;
    // The wait stores the button it finds in close, which is then used for the tap.
    ASSERT_TRUE(robot.waitUntil([&] { return (close = dialogNode("close")) && touchable(close); }, 3.0f));
    robot.advance(0.2f);
    robot.tap(worldCentre(close));
    robot.advance(1.0f);
    EXPECT_EQ(GameManager::getInstance()->getLastGameIndex(), 6);
    EXPECT_TRUE(GameManager::getInstance()->isLastGameFinished());

    // Before the map comes the small flag is still on the castle: tapping it
    // must neither reopen the painting nor bring the camera back.
    robot.tap(worldCentre(game->getFlagPicture()));
    robot.advance(0.8f);
    EXPECT_FALSE(touchable(dialogNode("yes"))) << "the flag dialog stayed shut";
    EXPECT_FALSE(camera()->isVisible());
    EXPECT_EQ(game->getFinishCount(), 1);
    EXPECT_EQ(finishes(), 1);
    robot.advance(2.0f);
    EXPECT_TRUE(Loading::s_isLoading) << "the map is asked for 2 s after the finish";
}

TEST_F(Sandcastle, ReopeningTheFlagKeepsThePaintingAndReusesTheFlagOnTheCastle) {
    ASSERT_NO_FATAL_FAILURE(playToFlag(5, {3, 1, 2}));
    robot.tap(worldCentre(dialogNode("paint")));  // no colour chosen: red
    EXPECT_EQ(flagPixel(210, 140), eng::Color4B(255, 0, 0, 255));
    confirmFlag();
    ASSERT_TRUE(robot.waitUntil([&] { return touchable(camera()) && camera()->getScale() == 1.0f; }, 3.0f));
    eng::Node* firstLayer = game->getFlagLayer();
    // The first picture is taken off the castle below, and this reference keeps it alive so that
    // its missing parent can still be checked.
    eng::RefPtr<eng::Node> firstPicture(game->getFlagPicture());
    ASSERT_NE(firstPicture, nullptr);
    // Counted after the first confirmation, so later ones have to leave the number unchanged.
    const size_t layoutChildren = layout()->getChildrenCount();

    // Two rounds, because a reopened dialog must leave everything ready to be opened once more.
    for (int again = 1; again <= 2; ++again) {
        SCOPED_TRACE(again);
        robot.tap(worldCentre(game->getFlagPicture()));
        robot.advance(0.6f);
        ASSERT_TRUE(touchable(dialogNode("yes"))) << "the small flag reopens the dialog";
        EXPECT_EQ(flagPixel(210, 140), eng::Color4B(255, 0, 0, 255)) << "the painting is as it was";
        confirmFlag();
        EXPECT_EQ(game->getFlagLayer(), firstLayer);
        EXPECT_EQ(firstPicture->getParent(), nullptr) << "the picture on the castle is renewed";
        EXPECT_EQ(game->getFlagPicture()->getParent(), firstLayer);
        EXPECT_EQ(firstLayer->getChildrenCount(), 2u) << "one pole and one picture";
        EXPECT_EQ(layout()->getChildrenCount(), layoutChildren) << "no layer is added per confirmation";
        EXPECT_EQ(camera()->getScale(), 1.0f) << "the camera, already shown, does not bounce again";
        EXPECT_TRUE(touchable(camera())) << "a bounce-in would have disabled it";
    }
}

// Strokes colour only the cloth, from the very first one: the pen the
// dialog starts with blends like the pen button's.
TEST_F(Sandcastle, FlagStrokesStayOnTheClothWithTheFirstPenAndAfterThePenButton) {
    ASSERT_NO_FATAL_FAILURE(playToFlag(8, {2, 3, 1}));
    YRCanvas* canvas = game->getFlagCanvas();
    const eng::Vec2 corner = canvas->convertToWorldSpace(eng::Vec2(0, 0));
    struct Case {
        const char* name;
        const char* tool;  // tapped first; null for the pen the dialog starts with
    };
    const Case cases[] = {{"first pen", nullptr}, {"pen button", "pen"}, {"brush button", "brush"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Wiping the canvas before each case makes sure that the colour read below was painted by
        // this case's tool.
        robot.tap(worldCentre(dialogNode("trash")));
        if (c.tool) robot.tap(worldCentre(dialogNode(c.tool)));
        // Below the cloth's wavy lower edge, then across its middle.
        robot.drag(corner + eng::Vec2(6, 6), corner + eng::Vec2(60, 6), 10);
        robot.drag(corner + eng::Vec2(100, 140), corner + eng::Vec2(300, 140), 20);
        EXPECT_EQ(flagPixel(30, 6).a, 0) << "nothing painted off the cloth";
        const eng::Color4B painted = flagPixel(200, 140);
        EXPECT_EQ(painted.a, 255);
        // The limits leave room for shading where the stroke blends with the cloth, yet still
        // demand a clear red.
        EXPECT_GT(painted.r, 200);
        EXPECT_LT(painted.g, 60) << "the cloth took the red stroke";
    }
}

TEST(SandcastleRules, FlagColoursFollowTheTableAndAnythingElseIsRed) {
    const struct {
        int number;
        eng::Color3B colour;
    } table[] = {
        {1, {255, 0, 0}},   {2, {255, 192, 0}}, {3, {255, 255, 0}}, {4, {29, 225, 98}}, {5, {0, 176, 240}},
        {6, {42, 101, 221}}, {7, {169, 0, 205}}, {0, {255, 0, 0}},   {8, {255, 0, 0}},   {-1, {255, 0, 0}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.number);
        EXPECT_EQ(P006_Sandcastle::flagColor(row.number), row.colour);
    }
}

TEST(SandcastleRules, AStageIsCompleteAtOneCellLeftAndTheTopAlreadyAtTwo) {
    const struct {
        int stage;
        size_t cellsLeft;
        bool complete;
    } table[] = {
        {1, 0, true}, {1, 1, true}, {1, 2, false}, {2, 1, true},  {2, 2, false},
        {2, 3, false}, {3, 1, true}, {3, 2, true},  {3, 3, false}, {3, 24, false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(std::to_string(row.stage) + " with " + std::to_string(row.cellsLeft));
        EXPECT_EQ(P006_Sandcastle::isStageComplete(row.stage, row.cellsLeft), row.complete);
    }
}

TEST(SandcastleRules, AScraperMoveTakesAtMostTheFirstCellWithinHalfACell) {
    // The centres are at x = 25, 75 and 125, all at y = 25. Reach is 25 on each axis separately
    // and inclusive: (100, 50) is 25 from the second centre both ways and equally far from the
    // third, so the earlier one goes. (75, 51) is 26 off in y and takes nothing.
    const P006_Sandcastle::Cells row = {{0, 0, 50, 50}, {50, 0, 50, 50}, {100, 0, 50, 50}};
    const struct {
        const char* name;
        eng::Vec2 point;
        int removed;  // index in `row`, -1 for none
    } table[] = {
        {"on a centre", {75, 25}, 1},
        {"25 off on both axes", {100, 50}, 1},
        {"between two centres: the first", {50, 25}, 0},
        {"just out of reach", {75, 51}, -1},
        {"far away", {400, 400}, -1},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        P006_Sandcastle::Cells cells = row;
        EXPECT_EQ(P006_Sandcastle::scrapeCellAt(cells, c.point), c.removed >= 0);
        ASSERT_EQ(cells.size(), row.size() - (c.removed >= 0 ? 1 : 0));
        // One cell fewer, and none left equal to the expected one, together mean that exactly that
        // cell was taken.
        if (c.removed >= 0)
            for (const eng::Rect& left : cells) EXPECT_FALSE(left.equals(row[c.removed]));
    }
}

class SandcastleCells : public render_test::GLTest {};

// Cells are the 50 x 50 squares of the layer whose centre lies on sand; the
// mask's row 0 is the top of the layer.
TEST_F(SandcastleCells, CutOutCellsFollowTheMaskAndTheLayerRectangle) {
    struct Case {
        const char* name;
        eng::Rect rect;
        int maskWidth, maskHeight;
        eng::Rect sand;  // mask pixels (rows from the top) holding sand
        uint8_t alpha;
        std::vector<eng::Vec2> expected;  // lower-left corners of the cells, in row order
    };
    // In the 120 x 70 layer the third column's centre would be at x = 125 and the second row's at
    // y = 75, both outside, which leaves two cells. The last case shows that the mask is read
    // relative to the layer, while the cells are given in the parent's space.
    const Case cases[] = {
        {"all sand", {0, 0, 100, 100}, 100, 100, {0, 0, 100, 100}, 255, {{0, 0}, {50, 0}, {0, 50}, {50, 50}}},
        {"no sand", {0, 0, 100, 100}, 100, 100, {0, 0, 0, 0}, 255, {}},
        {"a centre past the edge is no cell", {0, 0, 120, 70}, 120, 70, {0, 0, 120, 70}, 255, {{0, 0}, {50, 0}}},
        {"sand in the top rows only: the upper cells", {0, 0, 100, 100}, 100, 100, {0, 0, 100, 50}, 255, {{0, 50}, {50, 50}}},
        {"sand on the right only", {0, 0, 100, 100}, 100, 100, {50, 0, 50, 100}, 255, {{50, 0}, {50, 50}}},
        {"alpha 9 is no sand", {0, 0, 100, 50}, 100, 50, {0, 0, 100, 50}, 9, {}},
        {"alpha 10 is sand", {0, 0, 100, 50}, 100, 50, {0, 0, 100, 50}, 10, {{0, 0}, {50, 0}}},
        {"a layer placed in its parent", {200, 300, 100, 50}, 100, 50, {0, 0, 50, 50}, 255, {{200, 300}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::RefPtr<eng::Image> mask(eng::Image::create(c.maskWidth, c.maskHeight));
        for (int y = 0; y < c.maskHeight; ++y)
            for (int x = 0; x < c.maskWidth; ++x)
                if (c.sand.containsPoint(eng::Vec2(x + 0.5f, y + 0.5f))) mask->setPixel(x, y, eng::Color4B(255, 255, 255, c.alpha));
        P006_Sandcastle::Cells cells;
        P006_Sandcastle::separRect(cells, c.rect, 50, 50, mask.get());
        ASSERT_EQ(cells.size(), c.expected.size());
        for (size_t i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(cells[i].origin, c.expected[i]) << i;
            EXPECT_EQ(cells[i].size, eng::Size(50, 50));
        }
    }
}

TEST_F(SandcastleCells, AMissingMaskGivesNoCellsAndNoCrash) {
    P006_Sandcastle::Cells cells;
    // This overload takes the mask's path instead of an image; a file that cannot be loaded has to
    // leave the list empty.
    P006_Sandcastle::separRect(cells, eng::Rect(0, 0, 100, 100), 50, 50, "game/p006/sandcastle/no_such_mask.png");
    EXPECT_TRUE(cells.empty());
}

}  // namespace
