/*
 * Describes a rectangle by its origin and size and derives edges, hit tests, overlap and union
 * from them. The far edges are computed on each call as origin plus size. Nothing normalises a
 * negative width or height, which puts the max edge below the min edge.
 */
#pragma once
#include <algorithm>

#include "engine/math/Size.h"
#include "engine/math/Vec2.h"

namespace eng {

// An axis-aligned rectangle: origin is the bottom-left corner.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMidX() const { return origin.x + size.width * 0.5f; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMidY() const { return origin.y + size.height * 0.5f; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr Vec2 center() const { return {getMidX(), getMidY()}; }

    // Edges count as inside.
    constexpr bool containsPoint(Vec2 p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Touching edges count as intersecting.
    constexpr bool intersectsRect(const Rect& r) const {
        // Two rectangles miss only when one lies wholly past the other on some axis; the strict
        // comparisons let shared edges count.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    // The common part; a zero rectangle when they do not meet.
    Rect intersection(const Rect& r) const {
        const float minX = std::max(getMinX(), r.getMinX());
        const float minY = std::max(getMinY(), r.getMinY());
        const float maxX = std::min(getMaxX(), r.getMaxX());
        const float maxY = std::min(getMaxY(), r.getMaxY());
        // Equality passes, so x spans 0..4 and 4..6 give a strip of width 0 at x = 4, not the zero
        // rectangle.
        if (maxX < minX || maxY < minY) return Rect();
        return Rect(minX, minY, maxX - minX, maxY - minY);
    }
    // The smallest rectangle holding both.
    Rect unionWith(const Rect& r) const {
        // A zero rectangle is not skipped: joining (5, 5, 2, 2) with Rect() gives (0, 0, 7, 7).
        const float minX = std::min(getMinX(), r.getMinX());
        const float minY = std::min(getMinY(), r.getMinY());
        const float maxX = std::max(getMaxX(), r.getMaxX());
        const float maxY = std::max(getMaxY(), r.getMaxY());
        return Rect(minX, minY, maxX - minX, maxY - minY);
    }
    constexpr bool equals(const Rect& r) const { return origin == r.origin && size == r.size; }
    constexpr bool operator==(const Rect& r) const { return equals(r); }
    constexpr bool operator!=(const Rect& r) const { return !equals(r); }
    // Both sides must be exactly zero; a 0 by 5 strip does not count.
    constexpr bool isZeroSize() const { return size.width == 0.0f && size.height == 0.0f; }

    static const Rect Zero;
};

// Defined after the struct because a constexpr object needs the complete type.
inline constexpr Rect Rect::Zero{0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace eng
