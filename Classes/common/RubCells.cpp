/*
 * Lays a grid over a picture and tracks which cells are still to be rubbed off. separRect fills
 * the caller's vector, removeAround shrinks it and isDone judges what is left. Nothing is kept
 * here, so the caller must remember the starting count to pass as total.
 */
#include "Classes/common/RubCells.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"
#include "framework/drawing/YRGraphics.h"

namespace RubCells {

void separRect(std::vector<eng::Rect>& cells, const eng::Rect& rect, float cellWidth, float cellHeight,
               const eng::Image* mask) {
    if (!mask || cellWidth <= 0 || cellHeight <= 0) return;
    const float minX = rect.getMinX(), minY = rect.getMinY();
    const float maxX = rect.getMaxX(), maxY = rect.getMaxY();
    for (float y = minY; y < maxY; y += cellHeight) {
        for (float x = minX; x < maxX; x += cellWidth) {
            const eng::Vec2 centre(x + cellWidth / 2, y + cellHeight / 2);
            // Drops edge cells: a width of 100 with cells of 30 starts one at 90, whose centre,
            // 105, lies outside.
            if (centre.x >= maxX || centre.y >= maxY) continue;
            eng::Color4B pixel;
            const int column = static_cast<int>(centre.x - minX);
            // Flips y, since mask rows run downwards: with height 100, a centre 10 above the
            // bottom reads row 90.
            const int row = static_cast<int>(rect.size.height - (centre.y - minY));
            if (!YRGraphics::getImagePointColor(mask, column, row, &pixel)) continue;
            if (pixel.a >= 10) cells.emplace_back(x, y, cellWidth, cellHeight);
        }
    }
}

void separRect(std::vector<eng::Rect>& cells, const eng::Rect& rect, float cellWidth, float cellHeight,
               const std::string& maskFile) {
    eng::RefPtr<eng::Image> mask(eng::Image::createFromFile(maskFile));
    if (!mask) {
        eng::logWarn("YRUtils", "%s: %s", "cells: no mask picture", maskFile.c_str());
        return;
    }
    separRect(cells, rect, cellWidth, cellHeight, mask.get());
}

bool isDone(Rule rule, int total, int remaining) {
    if (remaining <= 0) return true;
    // Whole division: 25 cells give 2, so FewerThanATenth finishes at 1 left and AtMostATenth at
    // 2.
    const int tenth = total / 10;
    return rule == Rule::FewerThanATenth ? remaining < tenth : remaining <= tenth;
}

int removeAround(std::vector<eng::Rect>& cells, const eng::Vec2& point, float side, bool all) {
    const eng::Rect square(point.x - side / 2, point.y - side / 2, side, side);
    int removed = 0;
    for (auto it = cells.begin(); it != cells.end();) {
        const eng::Vec2 centre(it->getMidX(), it->getMidY());
        if (square.containsPoint(centre)) {
            // erase already yields the next cell; advancing again would skip one.
            it = cells.erase(it);
            ++removed;
            if (!all) break;
        } else {
            ++it;
        }
    }
    return removed;
}

}  // namespace RubCells
