#pragma once
#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"

namespace eng {

// A 2D affine map:  x' = a*x + c*y + tx,  y' = b*x + d*y + ty.
struct AffineTransform {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f;
    float tx = 0.0f, ty = 0.0f;

    static constexpr AffineTransform identity() { return {}; }
    static AffineTransform translation(float x, float y);
    static AffineTransform scaling(float sx, float sy);
    static AffineTransform rotation(float radians);  // counter-clockwise

    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec2 applyToVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // The axis-aligned bounding box of the four transformed corners.
    Rect applyToRect(const Rect& r) const;

    // `this` first, then `then`: (then ∘ this)(p) == then.apply(this->apply(p)).
    AffineTransform concat(const AffineTransform& then) const;
    // Identity for a transform that cannot be inverted (zero scale).
    AffineTransform inverted() const;
    bool isInvertible() const { return a * d - b * c != 0.0f; }
    bool operator==(const AffineTransform& o) const {
        return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
    }
};

}  // namespace eng
