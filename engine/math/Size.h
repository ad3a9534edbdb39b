/*
 * Holds a width and a height with componentwise arithmetic and conversion to and from Vec2.
 */
#pragma once
#include "engine/math/Vec2.h"

namespace eng {

// A width and height in design units (or pixels where a name says so).
struct Size {
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    // Explicit, so a point is not taken for a size by accident.
    explicit constexpr Size(Vec2 v) : width(v.x), height(v.y) {}

    constexpr Size operator*(float k) const { return {width * k, height * k}; }
    // The divisor is used as given, so k must be non-zero for a finite result.
    constexpr Size operator/(float k) const { return {width / k, height / k}; }
    constexpr Size operator+(Size o) const { return {width + o.width, height + o.height}; }
    constexpr Size operator-(Size o) const { return {width - o.width, height - o.height}; }
    constexpr bool operator==(Size o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(Size o) const { return !(*this == o); }
    constexpr Vec2 toVec2() const { return {width, height}; }
    // Exact comparison: both sides must be zero, with no tolerance.
    constexpr bool isZero() const { return width == 0.0f && height == 0.0f; }

    static const Size Zero;
};

inline constexpr Size Size::Zero{0.0f, 0.0f};

}  // namespace eng
