#pragma once
#include <string>
#include <vector>

#include "engine/math/Rect.h"

namespace eng {
class Image;
}

// Rubbing something off (cream, a mask, dirt) is judged on a grid of cells:
// the cells lying over the picture's visible part, removed as the finger
// passes their centres.
namespace RubCells {

// Appends to `cells` every cellWidth x cellHeight cell of `rect` whose centre
// lies inside it and over a pixel of `mask` with alpha 10 or more. The mask
// is laid over `rect` from its lower-left corner (mask rows run from the top).
void separRect(std::vector<eng::Rect>& cells, const eng::Rect& rect, float cellWidth, float cellHeight,
               const eng::Image* mask);
// The same from a picture in the pack; a missing picture is logged and adds no cell.
void separRect(std::vector<eng::Rect>& cells, const eng::Rect& rect, float cellWidth, float cellHeight,
               const std::string& maskFile);

// How finished rubbing is judged. Both forms are reached once every cell is
// gone, so a small picture can always be finished.
enum class Rule {
    FewerThanATenth,  // done when fewer than a tenth of the cells remain
    AtMostATenth,     // done when at most a tenth remain
};
bool isDone(Rule rule, int total, int remaining);

// Removes the first cell (or every cell, when `all`) whose centre lies in the
// square of side `side` centred on `point`; returns how many went.
int removeAround(std::vector<eng::Rect>& cells, const eng::Vec2& point, float side, bool all);

}  // namespace RubCells
