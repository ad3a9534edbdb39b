/*
 * Lets the node tests find out whether the system font is there and measure what a draw left
 * behind. A picture is reduced to the box around its visible pixels, which tests compare with
 * expected edges and centres.
 */
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/text/FontCache.h"
#include "engine/text/FontFreeType.h"
#include "engine/render/Image.h"

namespace nodes_test {

// The system's DejaVu Sans, read straight from disk; null when the machine lacks it.
inline std::shared_ptr<eng::FontFreeType> systemFont() {
    // The file is read on the first call only, and a null result is remembered as well.
    static std::shared_ptr<eng::FontFreeType> font = [] {
        std::ifstream in(eng::FontCache::kSystemFont, std::ios::binary);
        if (!in) return std::shared_ptr<eng::FontFreeType>();
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return eng::FontFreeType::fromData(std::move(bytes), eng::FontCache::kSystemFont);
    }();
    return font;
}

// The box around every pixel whose alpha is above `threshold`; rows from the top.
struct Ink {
    // Starting inside out lets the first visible pixel set all four sides; with none, maxX stays
    // -1 and empty() is true.
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    bool empty() const { return maxX < 0; }
    float centreX() const { return (minX + maxX) * 0.5f; }
    float centreY() const { return (minY + maxY) * 0.5f; }
};

inline Ink inkOf(const uint8_t* rgba, int width, int height, int threshold = 0) {
    Ink ink;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Alpha is the fourth byte of each pixel, and a value equal to the threshold doesn't
            // count.
            if (rgba[(static_cast<size_t>(y) * width + x) * 4 + 3] <= threshold) continue;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
        }
    }
    return ink;
}

inline Ink inkOf(const eng::Image& image, int threshold = 0) {
    return inkOf(image.getData(), image.getWidth(), image.getHeight(), threshold);
}

}  // namespace nodes_test
