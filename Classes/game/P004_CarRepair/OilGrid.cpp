/*
 * Keeps one dirty flag per cell and a running count of cleared ones; a stroke is cut into samples,
 * each is mapped to a cell, and a cell is counted the first time it is hit.
 */
#include "Classes/game/P004_CarRepair/OilGrid.h"

#include <cmath>

void OilGrid::reset() {
    dirty_.fill(1);
    cleaned_ = 0;
}

int OilGrid::cellIndex(eng::Vec2 p) {
    if (!(p.x >= 0.0f && p.y >= 0.0f)) return -1;  // also NaN
    const int column = static_cast<int>(p.x) / kCellSize;
    const int row = static_cast<int>(p.y) / kCellSize;
    if (column >= kColumns || row >= kRows) return -1;
    // Cells are numbered column by column: point (25, 130) is column 2, row 13, so 13 + 2 * 60 =
    // 133.
    return row + column * kRows;
}

int OilGrid::cleanAlong(eng::Vec2 from, eng::Vec2 to, const ToOilSpace& toOil) {
    const float length = from.distance(to);
    if (!std::isfinite(length)) return 0;
    // A stroke of 7 points gives samples at 2, 4 and 6. Below 2 points the loop is skipped, so its
    // division by length never meets zero.
    const int samples = static_cast<int>(std::floor(length / kStep));
    int newlyClean = 0;
    for (int i = 1; i <= samples; ++i) {
        const eng::Vec2 world = from + (to - from) * (kStep * static_cast<float>(i) / length);
        const int index = cellIndex(toOil ? toOil(world) : world);
        if (index < 0) break;
        if (dirty_[index] == 0) continue;
        dirty_[index] = 0;
        ++cleaned_;
        ++newlyClean;
    }
    return newlyClean;
}
