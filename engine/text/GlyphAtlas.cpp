/*
 * add() places an image at the pen on the current shelf, opens a shelf below when the row is full,
 * and grows the plane before copying pixels.
 */
#include "engine/text/GlyphAtlas.h"

#include <algorithm>
#include <cstring>

namespace eng {

// Row y starts at y * width, so a new width shifts every later row and a plain resize would shear
// the stored glyphs.
void GlyphAtlas::widen(int width) {
    std::vector<uint8_t> wider(static_cast<size_t>(width) * height_, 0);
    for (int y = 0; y < height_; ++y) std::memcpy(&wider[static_cast<size_t>(y) * width], row(y), width_);
    plane_.swap(wider);
    width_ = width;
}

GlyphAtlas::Region GlyphAtlas::add(const uint8_t* pixels, int width, int rows, int pitch, int left, int top) {
    Region r;
    r.left = left;
    r.top = top;
    if (!pixels || width <= 0 || rows <= 0) return r;
    if (width > width_) widen(width);
    if (penX_ + width > width_) {  // next shelf
        shelfY_ += shelfHeight_ + kGap;
        shelfHeight_ = 0;
        penX_ = 0;
    }
    r.x = penX_;
    r.y = shelfY_;
    r.width = width;
    r.height = rows;
    penX_ += width + kGap;
    shelfHeight_ = std::max(shelfHeight_, rows);
    if (shelfY_ + rows > height_) {
        // Doubling keeps growth rare; the plane is only ever written at its bottom.
        height_ = std::max(shelfY_ + rows, height_ * 2);
        plane_.resize(static_cast<size_t>(width_) * height_, 0);
    }
    // The signed offset lets a negative pitch step backwards from the first row.
    for (int y = 0; y < rows; ++y)
        std::memcpy(&plane_[static_cast<size_t>(r.y + y) * width_ + r.x], pixels + static_cast<long>(y) * pitch, width);
    return r;
}

}  // namespace eng
