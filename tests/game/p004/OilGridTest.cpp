/*
 * Drives strokes across a grid of 10 x 10 oil cells and checks which cells come clean and how many
 * are counted. Tests that stroke begin with a fresh OilGrid, so a count comes only from the
 * strokes made on it. Points reach the grid through a ToOilSpace function, which is the identity
 * except where the mapping itself is tested.
 */
#include <gtest/gtest.h>

#include "Classes/game/P004_CarRepair/OilGrid.h"

namespace {

const OilGrid::ToOilSpace kSame = [](eng::Vec2 p) { return p; };

// One pass along a row, from the left edge to the right.
int scrubRow(OilGrid& grid, int row) {
    // The row's middle keeps the stroke off its borders, and x = 279 still lies in the last
    // column, so an untouched row gives 28.
    const float y = row * 10.0f + 5.0f;
    return grid.cleanAlong(eng::Vec2(0, y), eng::Vec2(279, y), kSame);
}

TEST(OilGrid, CellsAreTheHalfOpenPicture) {
    struct Case {
        eng::Vec2 at;
        int index;
    };
    // Cells are numbered up each column, 60 to a column: (279.9, 599.9) is column 27, row 59, cell
    // 1679.
    const Case cases[] = {
        {{0, 0}, 0},          {{9.9f, 9.9f}, 0},     {{10, 0}, 60},  {{0, 10}, 1},
        {{279.9f, 599.9f}, 27 * 60 + 59},            {{280, 5}, -1},  // the right edge is outside
        {{5, 600}, -1},       // was row 60 of column 0: cell 60, the bottom of column 1
        {{-0.1f, 5}, -1},     {{5, -0.1f}, -1},      {{1e9f, 5}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(OilGrid::cellIndex(c.at), c.index) << c.at.x << ", " << c.at.y;
}

TEST(OilGrid, AWalkCountsEachCellOnceAndStopsAtTheEdge) {
    struct Case {
        const char* what;
        eng::Vec2 from, to;
        int cleaned;
    };
    const Case cases[] = {
        {"ten cells along a row", {0, 5}, {99, 5}, 10},
        {"a diagonal through the corners", {0, 0}, {40, 40}, 4},
        {"leaving at the right edge stops there", {250, 5}, {320, 5}, 3},
        {"leaving at the top stops there", {5, 575}, {5, 640}, 3},
        {"starting outside cleans nothing", {300, 5}, {200, 5}, 0},
        {"shorter than a step samples nothing", {5, 5}, {6.5f, 5}, 0},
    };
    for (const Case& c : cases) {
        OilGrid grid;
        EXPECT_EQ(grid.cleanAlong(c.from, c.to, kSame), c.cleaned) << c.what;
        EXPECT_EQ(grid.cleanedCells(), c.cleaned) << c.what;
    }
}

TEST(OilGrid, TheTopEdgeDoesNotCleanTheNextColumn) {
    OilGrid grid;
    grid.cleanAlong(eng::Vec2(5, 590), eng::Vec2(5, 700), kSame);
    EXPECT_FALSE(grid.isDirty(59));
    EXPECT_TRUE(grid.isDirty(60)) << "the bottom cell of column 1";
    EXPECT_EQ(grid.cleanedCells(), 1);
}

TEST(OilGrid, TheSameStrokeTwiceCountsOnce) {
    OilGrid grid;
    const int first = grid.cleanAlong(eng::Vec2(20, 20), eng::Vec2(200, 300), kSame);
    EXPECT_GT(first, 0);
    EXPECT_EQ(grid.cleanAlong(eng::Vec2(20, 20), eng::Vec2(200, 300), kSame), 0);
    EXPECT_EQ(grid.cleanedCells(), first);
}

TEST(OilGrid, DoneAtNineHundredCellsNotAtEightNinetyNine) {
    OilGrid grid;
    // The part row adds columns 0 to 2 for 899; the next stroke starts in the clean column 2 and
    // adds only column 3, the 900th cell.
    for (int row = 0; row < 32; ++row) ASSERT_EQ(scrubRow(grid, row), 28);  // 896
    EXPECT_EQ(grid.cleanAlong(eng::Vec2(0, 325), eng::Vec2(29, 325), kSame), 3);
    EXPECT_EQ(grid.cleanedCells(), 899);
    EXPECT_FALSE(grid.isDone());
    EXPECT_EQ(grid.cleanAlong(eng::Vec2(29, 325), eng::Vec2(39, 325), kSame), 1);
    EXPECT_TRUE(grid.isDone());
    EXPECT_EQ(OilGrid::kCells, 1680);
}

TEST(OilGrid, TheWalkSamplesInTheOilsOwnSpace) {
    OilGrid grid;
    // The picture shown at half size with its corner at (100, 100) of the world.
    const OilGrid::ToOilSpace halfSize = [](eng::Vec2 world) { return (world - eng::Vec2(100, 100)) * 2.0f; };
    // World (100, 102) maps to (0, 4) and (149, 102) to (98, 4), so 49 world units cross ten
    // columns.
    EXPECT_EQ(grid.cleanAlong(eng::Vec2(100, 102), eng::Vec2(149, 102), halfSize), 10);
}

}  // namespace
