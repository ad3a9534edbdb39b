#pragma once
#include "engine/math/AffineTransform.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"

namespace eng {

// A 4x4 matrix in column-major order (m[column * 4 + row]), as GL expects.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return {}; }
    static Mat4 fromAffine(const AffineTransform& t);
    static Mat4 translation(float x, float y, float z);
    static Mat4 scaling(float x, float y, float z);
    static Mat4 rotationZ(float radians);
    static Mat4 rotationX(float radians);
    static Mat4 rotationY(float radians);
    static Mat4 orthographic(float left, float right, float bottom, float top, float near, float far);
    // Vertical field of view in degrees; depth maps near..far to -1..1.
    static Mat4 perspective(float fieldOfViewDegrees, float aspect, float near, float far);
    // A view from `eye` towards `target`; `up` need not be exactly upright.
    static Mat4 lookAt(const Vec3& eye, const Vec3& target, const Vec3& up);

    Mat4 operator*(const Mat4& o) const;  // applies `o` first, then this
    bool operator==(const Mat4& o) const;
    Vec2 transformPoint(Vec2 p) const;    // z = 0, w = 1
    void transformPoint(float* x, float* y, float* z) const;  // divides by w
    Vec3 transformPoint(const Vec3& p) const;
    Vec3 transformVector(const Vec3& v) const;  // no translation, no w
    // Identity for a matrix that cannot be inverted.
    Mat4 inverted() const;
    AffineTransform toAffine() const;  // drops z and perspective
};

}  // namespace eng
