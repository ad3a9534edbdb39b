#pragma once
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"

namespace eng {
class Image;
}

// Pixel work on 8-bit RGBA images (rows from the top): reads, writes,
// premultiplying, a scanline flood fill and coverage counts.
class YRGraphics {
public:
    static eng::Color4B getPointColor(const eng::Image* image, int x, int y);
    static bool getImagePointColor(const eng::Image* image, int x, int y, eng::Color4B* out);
    static void setPointColor(eng::Image* image, int x, int y, const eng::Color4B& color);
    static void setImagePointColor(eng::Image* image, int x, int y, const eng::Color4B& color) {
        setPointColor(image, x, y, color);
    }
    static void blendAlpha(eng::Image* image);
    // Pixels with alpha 0 are left as they are.
    static void unblendAlpha(eng::Image* image);
    // True when the summed channel difference to some colour of `list` is at most `tolerance`.
    static bool ccc4BEqual(const eng::Color4B& color, const std::vector<eng::Color4B>& list, int tolerance);
    static void fillColor(eng::Image* image, const eng::Vec2& seed, const eng::Color4B& fill,
                          const std::vector<eng::Color4B>& boundaries, int tolerance);
    static void fillColor(eng::Image* image, const eng::Vec2& seed, const eng::Color4B& fill,
                          const eng::Color4B& boundary, int tolerance);
    // Share (0..1) of the pixels in `area` (image pixels, rows from the top,
    // clipped to the image) whose alpha is at least `minAlpha`.
    static float coverage(const eng::Image* image, const eng::Rect& area, uint8_t minAlpha);
};
