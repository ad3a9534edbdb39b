#pragma once
#include <array>
#include <functional>

#include "engine/math/Vec2.h"

// Which parts of the oil on the father are scrubbed clean: 28 columns by 60
// rows of 10 x 10 cells over the oil picture. The brush's path is walked in
// steps of 2 points; a step off the picture ends the walk.
class OilGrid {
public:
    static constexpr int kColumns = 28;
    static constexpr int kRows = 60;
    static constexpr int kCellSize = 10;
    static constexpr int kCells = kColumns * kRows;  // 1680
    static constexpr int kDoneAbove = 899;            // clean at 900 cells, not when it looks spotless
    static constexpr float kStep = 2.0f;

    // World (or any) point to the oil picture's own space.
    using ToOilSpace = std::function<eng::Vec2(eng::Vec2)>;

    OilGrid() { reset(); }
    void reset();

    // The cell under a point of the oil's space, -1 off the picture. The
    // picture is [0, 280) x [0, 600): its right and top edges are outside.
    static int cellIndex(eng::Vec2 inOil);

    // Cleans the cells on the way from `from` to `to`; answers how many were
    // dirty before.
    int cleanAlong(eng::Vec2 from, eng::Vec2 to, const ToOilSpace& toOil);

    int cleanedCells() const { return cleaned_; }
    bool isDone() const { return cleaned_ > kDoneAbove; }
    bool isDirty(int index) const { return index >= 0 && index < kCells && dirty_[index] != 0; }

private:
    std::array<int, kCells> dirty_{};  // 1 dirty, 0 clean
    int cleaned_ = 0;
};
