/*
 * Reads and changes RGBA images in place: single pixels, conversion to and from premultiplied
 * alpha, a flood fill bounded by colours, and the share of an area that is opaque enough. The
 * functions are static and keep no state, and a null image gives a neutral result or no change.
 * The fill uses ccc4BEqual to recognise boundary pixels, while the alpha and coverage loops walk
 * the raw bytes.
 */
#include "framework/drawing/YRGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "engine/render/Image.h"

using eng::Color4B;

Color4B YRGraphics::getPointColor(const eng::Image* image, int x, int y) {
    return image ? image->getPixel(x, y) : Color4B(0, 0, 0, 0);
}

// Unlike getPointColor, this checks the range itself, so a caller can tell a miss from a pixel
// that really is transparent black. On a miss `out` keeps its old value.
bool YRGraphics::getImagePointColor(const eng::Image* image, int x, int y, Color4B* out) {
    if (!image || !out || x < 0 || y < 0 || x >= image->getWidth() || y >= image->getHeight()) return false;
    *out = image->getPixel(x, y);
    return true;
}

void YRGraphics::setPointColor(eng::Image* image, int x, int y, const Color4B& color) {
    if (image) image->setPixel(x, y, color);
}

void YRGraphics::blendAlpha(eng::Image* image) {
    if (!image) return;
    uint8_t* p = image->getData();
    for (size_t i = 0; i + 3 < image->getDataSize(); i += 4) {
        const unsigned a = p[i + 3];
        // The division truncates: 128 at alpha 128 becomes 64, and unblendAlpha turns that into
        // 127, so a round trip can lose a little.
        for (int c = 0; c < 3; ++c) p[i + c] = uint8_t(p[i + c] * a / 255u);
    }
}

void YRGraphics::unblendAlpha(eng::Image* image) {
    if (!image) return;
    uint8_t* p = image->getData();
    for (size_t i = 0; i + 3 < image->getDataSize(); i += 4) {
        const unsigned a = p[i + 3];
        if (a == 0) continue;
        // Capped because a colour byte above its alpha would pass 255 and wrap in the cast: 200 at
        // alpha 100 gives 510.
        for (int c = 0; c < 3; ++c) p[i + c] = uint8_t(std::min(255u, p[i + c] * 255u / a));
    }
}

bool YRGraphics::ccc4BEqual(const Color4B& color, const std::vector<Color4B>& list, int tolerance) {
    for (const Color4B& other : list) {
        const int diff = std::abs(int(color.r) - other.r) + std::abs(int(color.g) - other.g) +
                         std::abs(int(color.b) - other.b) + std::abs(int(color.a) - other.a);
        if (diff <= tolerance) return true;
    }
    return false;
}

void YRGraphics::fillColor(eng::Image* image, const eng::Vec2& seed, const Color4B& fill,
                           const Color4B& boundary, int tolerance) {
    fillColor(image, seed, fill, std::vector<Color4B>{boundary}, tolerance);
}

void YRGraphics::fillColor(eng::Image* image, const eng::Vec2& seedPoint, const Color4B& fill,
                           const std::vector<Color4B>& boundaries, int tolerance) {
    // The sideways scans stop at x = 1 and x = w - 2 and new rows stay within 1 to h - 2, so a
    // smaller image leaves the fill no room to spread.
    if (!image || image->getWidth() < 3 || image->getHeight() < 3) return;
    const int w = image->getWidth();
    const int h = image->getHeight();
    auto isBoundary = [&](int x, int y) { return ccc4BEqual(image->getPixel(x, y), boundaries, tolerance); };
    auto isFill = [&](int x, int y) { return image->getPixel(x, y) == fill; };
    std::vector<std::pair<int, int>> seeds;
    seeds.emplace_back(std::clamp(int(seedPoint.x), 0, w - 1), std::clamp(int(seedPoint.y), 0, h - 1));
    // Every pass paints at least one pixel or is dropped, so the stack empties.
    while (!seeds.empty()) {
        const auto [sx, sy] = seeds.back();
        seeds.pop_back();
        // Several seeds can land in the same stretch; the later ones find it painted and are
        // dropped here.
        if (isFill(sx, sy)) continue;
        int left = sx;
        int right = sx - 1;
        for (int x = sx - 1; x >= 1 && !isBoundary(x, sy); --x) {
            image->setPixel(x, sy, fill);
            left = x;
        }
        for (int x = sx; x <= w - 2 && !isBoundary(x, sy); ++x) {
            image->setPixel(x, sy, fill);
            right = x;
        }
        if (right < left) continue;
        for (int row : {sy - 1, sy + 1}) {
            if (row < 1 || row > h - 2) continue;
            bool inStretch = false;
            for (int x = left; x <= right; ++x) {
                const bool open = !isFill(x, row) && !isBoundary(x, row);
                if (open) inStretch = true;
                // Pushes one seed per unbroken stretch, at its last open pixel: with 4 to 7 open
                // and 8 closed, x reaches 8 and 7 is pushed. A stretch that runs up to `right`
                // pushes `right` itself.
                if (inStretch && (!open || x == right)) {
                    seeds.emplace_back(open ? x : x - 1, row);
                    inStretch = false;
                }
            }
        }
    }
}

float YRGraphics::coverage(const eng::Image* image, const eng::Rect& area, uint8_t minAlpha) {
    if (!image) return 0.0f;
    // Rounds outwards, so a pixel the area only touches counts whole: x 1.2 with width 2 covers
    // columns 1, 2 and 3.
    const int x0 = std::max(0, int(std::floor(area.origin.x)));
    const int y0 = std::max(0, int(std::floor(area.origin.y)));
    const int x1 = std::min(image->getWidth(), int(std::ceil(area.origin.x + area.size.width)));
    const int y1 = std::min(image->getHeight(), int(std::ceil(area.origin.y + area.size.height)));
    if (x1 <= x0 || y1 <= y0) return 0.0f;
    const uint8_t* data = image->getData();
    const size_t stride = size_t(image->getWidth()) * 4;
    size_t covered = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (data[size_t(y) * stride + size_t(x) * 4 + 3] >= minAlpha) ++covered;
    return float(covered) / float((x1 - x0) * (y1 - y0));
}
