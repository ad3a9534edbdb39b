#pragma once
#include "engine/math/AffineTransform.h"
#include "engine/math/Vec2.h"

namespace eng {

// A 4x4 matrix in column-major order (m[column * 4 + row]), as GL expects.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return {}; }
    static Mat4 fromAffine(const AffineTransform& t);
    static Mat4 translation(float x, float y, float z);
    static Mat4 scaling(float x, float y, float z);
    static Mat4 rotationZ(float radians);
    static Mat4 orthographic(float left, float right, float bottom, float top, float near, float far);

    Mat4 operator*(const Mat4& o) const;  // applies `o` first, then this
    bool operator==(const Mat4& o) const;
    Vec2 transformPoint(Vec2 p) const;    // z = 0, w = 1
    void transformPoint(float* x, float* y, float* z) const;
    // Identity for a matrix that cannot be inverted.
    Mat4 inverted() const;
    AffineTransform toAffine() const;  // drops z and perspective
};

}  // namespace eng
