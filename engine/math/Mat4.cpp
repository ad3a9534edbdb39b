/*
 * Builds, multiplies and inverts 4x4 matrices and applies them to points. Storage is column-major,
 * element (row, col) at m[col * 4 + row], so the translation sits in m[12] to m[14]. Vectors are
 * columns, which makes the right-hand factor of a product act first. The builders write only the
 * elements that differ from the identity a default Mat4 holds, so they depend on that default.
 */
#include "engine/math/Mat4.h"

#include <cmath>

namespace eng {

Mat4 Mat4::fromAffine(const AffineTransform& t) {
    Mat4 r;
    r.m[0] = t.a;
    r.m[1] = t.b;
    r.m[4] = t.c;
    r.m[5] = t.d;
    r.m[12] = t.tx;
    r.m[13] = t.ty;
    return r;
}

// Keeps only the x and y parts; depth and perspective terms are dropped, so the round trip is
// exact only for a matrix that has none.
AffineTransform Mat4::toAffine() const {
    AffineTransform t;
    t.a = m[0];
    t.b = m[1];
    t.c = m[4];
    t.d = m[5];
    t.tx = m[12];
    t.ty = m[13];
    return t;
}

Mat4 Mat4::translation(float x, float y, float z) {
    Mat4 r;
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

Mat4 Mat4::scaling(float x, float y, float z) {
    Mat4 r;
    r.m[0] = x;
    r.m[5] = y;
    r.m[10] = z;
    return r;
}

Mat4 Mat4::rotationZ(float radians) {
    Mat4 r;
    const float c = std::cos(radians), s = std::sin(radians);
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    return r;
}

Mat4 Mat4::rotationX(float radians) {
    Mat4 r;
    const float c = std::cos(radians), s = std::sin(radians);
    r.m[5] = c;
    r.m[6] = s;
    r.m[9] = -s;
    r.m[10] = c;
    return r;
}

// The sines have opposite signs to those in rotationX, which keeps the turn right-handed: a
// quarter turn takes +z to +x.
Mat4 Mat4::rotationY(float radians) {
    Mat4 r;
    const float c = std::cos(radians), s = std::sin(radians);
    r.m[0] = c;
    r.m[2] = -s;
    r.m[8] = s;
    r.m[10] = c;
    return r;
}

Mat4 Mat4::perspective(float fieldOfViewDegrees, float aspect, float near, float far) {
    // Degrees * pi / 360 is half the angle in radians. A vertical field of 90 degrees gives
    // tan(45) = 1, so f = 1.
    const float f = 1.0f / std::tan(fieldOfViewDegrees * 3.14159265358979f / 360.0f);
    Mat4 p;
    p.m[0] = f / aspect;
    p.m[5] = f;
    p.m[10] = (far + near) / (near - far);
    // Makes w equal to -z, so the later division shrinks distant points. With near 1 and far 3, z
    // = -1 lands at depth -1 and z = -3 at depth 1.
    p.m[11] = -1.0f;
    p.m[14] = 2.0f * far * near / (near - far);
    // Clears the identity's 1, which would otherwise be added to w.
    p.m[15] = 0.0f;
    return p;
}

Mat4 Mat4::lookAt(const Vec3& eye, const Vec3& target, const Vec3& up) {
    // eye and target must differ and up must not be parallel to the line between them, or no
    // direction or side can be derived.
    const Vec3 forward = (target - eye).normalized();
    const Vec3 side = forward.cross(up).normalized();
    // Already of unit length, since side and forward are perpendicular unit vectors; up itself
    // need not be exactly perpendicular to the view.
    const Vec3 trueUp = side.cross(forward);
    Mat4 v;
    v.m[0] = side.x;
    v.m[4] = side.y;
    v.m[8] = side.z;
    v.m[1] = trueUp.x;
    v.m[5] = trueUp.y;
    v.m[9] = trueUp.z;
    // The camera looks down -z, hence the negated row. From eye (0, 0, 5) towards the origin, the
    // origin ends up at z = -5.
    v.m[2] = -forward.x;
    v.m[6] = -forward.y;
    v.m[10] = -forward.z;
    v.m[12] = -side.dot(eye);
    v.m[13] = -trueUp.dot(eye);
    v.m[14] = forward.dot(eye);
    return v;
}

Vec3 Mat4::transformPoint(const Vec3& p) const {
    Vec3 r = p;
    transformPoint(&r.x, &r.y, &r.z);
    return r;
}

// Leaves out translation and the division by w, as suits directions rather than positions.
Vec3 Mat4::transformVector(const Vec3& v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Mat4 Mat4::orthographic(float l, float r, float b, float t, float n, float f) {
    Mat4 o;
    o.m[0] = 2.0f / (r - l);
    o.m[5] = 2.0f / (t - b);
    o.m[10] = -2.0f / (f - n);
    // Shifts the range's centre to 0: with l = 0 and r = 800, x = 0 maps to -1 and x = 800 to 1.
    o.m[12] = -(r + l) / (r - l);
    o.m[13] = -(t + b) / (t - b);
    o.m[14] = -(f + n) / (f - n);
    return o;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            // Row of this matrix times column of o, so o is applied first. That is the reverse of
            // AffineTransform::concat: a.concat(b) corresponds to the matrix of b times the matrix
            // of a.
            for (int k = 0; k < 4; ++k) sum += m[k * 4 + row] * o.m[col * 4 + k];
            r.m[col * 4 + row] = sum;
        }
    }
    return r;
}

bool Mat4::operator==(const Mat4& o) const {
    for (int i = 0; i < 16; ++i)
        if (m[i] != o.m[i]) return false;
    return true;
}

// Treats the point as lying in the z = 0 plane and discards the resulting depth.
Vec2 Mat4::transformPoint(Vec2 p) const {
    float x = p.x, y = p.y, z = 0.0f;
    transformPoint(&x, &y, &z);
    return {x, y};
}

void Mat4::transformPoint(float* x, float* y, float* z) const {
    // Copied first because the outputs overwrite the inputs while later rows still need them.
    const float ix = *x, iy = *y, iz = *z;
    float w = m[3] * ix + m[7] * iy + m[11] * iz + m[15];
    // A point with w = 0 has no finite projection; dividing by 1 instead returns its undivided
    // coordinates.
    if (w == 0.0f) w = 1.0f;
    *x = (m[0] * ix + m[4] * iy + m[8] * iz + m[12]) / w;
    *y = (m[1] * ix + m[5] * iy + m[9] * iz + m[13]) / w;
    *z = (m[2] * ix + m[6] * iy + m[10] * iz + m[14]) / w;
}

Mat4 Mat4::inverted() const {
    // Cofactor expansion; small and exact enough for 2D scene transforms.
    const float* a = m;
    // Filled with the transposed cofactors, which become the inverse once divided by the
    // determinant.
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] +
             a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] +
             a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] -
              a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] +
              a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along the first column, reusing the cofactors already computed for the inverse's
    // first row.
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // A singular matrix yields the identity, as AffineTransform::inverted does, so the caller
    // cannot tell this case from the result alone.
    if (det == 0.0f) return Mat4();
    Mat4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
    return r;
}

}  // namespace eng
