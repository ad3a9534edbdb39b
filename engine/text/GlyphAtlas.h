#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

// Rasterised glyph coverage (8 bits a pixel) packed into one growing plane,
// row by row on shelves, so a label that changes only copies what FreeType
// drew once. Positions never move: the plane grows at the bottom, or to the
// right for a glyph wider than it.
class GlyphAtlas {
public:
    struct Region {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        int left = 0;  // pen to the image's left edge
        int top = 0;   // baseline up to the image's top edge
    };

    // Copies `rows` rows of `width` coverage values, `pitch` bytes apart.
    Region add(const uint8_t* pixels, int width, int rows, int pitch, int left, int top);

    int width() const { return width_; }
    const uint8_t* row(int y) const { return plane_.data() + static_cast<size_t>(y) * width_; }
    size_t bytes() const { return plane_.size(); }

private:
    void widen(int width);

    static constexpr int kInitialWidth = 512;
    static constexpr int kGap = 1;  // keeps neighbours apart
    int width_ = kInitialWidth;
    int height_ = 0;
    int shelfY_ = 0;
    int shelfHeight_ = 0;
    int penX_ = 0;
    std::vector<uint8_t> plane_;
};

}  // namespace eng
