/*
 * Builds, combines and inverts 2D affine maps. The factories start from the default identity and
 * overwrite just the fields they need.
 */
#include "engine/math/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace eng {

AffineTransform AffineTransform::translation(float x, float y) {
    AffineTransform t;
    t.tx = x;
    t.ty = y;
    return t;
}

AffineTransform AffineTransform::scaling(float sx, float sy) {
    AffineTransform t;
    t.a = sx;
    t.d = sy;
    return t;
}

AffineTransform AffineTransform::rotation(float radians) {
    AffineTransform t;
    const float cs = std::cos(radians), sn = std::sin(radians);
    t.a = cs;
    t.b = sn;
    t.c = -sn;
    t.d = cs;
    return t;
}

Rect AffineTransform::applyToRect(const Rect& r) const {
    const Vec2 corners[4] = {
        apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
        apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    // Rotation can make any corner the extreme one, so all four are compared.
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

AffineTransform AffineTransform::concat(const AffineTransform& t) const {
    AffineTransform r;
    r.a = t.a * a + t.c * b;
    r.b = t.b * a + t.d * b;
    r.c = t.a * c + t.c * d;
    r.d = t.b * c + t.d * d;
    // This map's offset goes through t's linear part before t's own offset is added: translation
    // by 3, then scaling by 2, gives tx = 6.
    r.tx = t.a * tx + t.c * ty + t.tx;
    r.ty = t.b * tx + t.d * ty + t.ty;
    return r;
}

AffineTransform AffineTransform::inverted() const {
    const float det = a * d - b * c;
    if (det == 0.0f) return AffineTransform();
    const float k = 1.0f / det;
    AffineTransform r;
    r.a = k * d;
    r.b = -k * b;
    r.c = -k * c;
    r.d = k * a;
    // The old offset is negated and passed through the inverse linear part: scale 2 with tx = 6
    // gives 1/4 * (0 - 2 * 6) = -3.
    r.tx = k * (c * ty - d * tx);
    r.ty = k * (b * tx - a * ty);
    return r;
}

}  // namespace eng
