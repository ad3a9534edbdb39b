#pragma once
#include "engine/math/AABB.h"
#include "engine/math/Mat4.h"
#include "engine/math/Vec3.h"

namespace eng {

// An oriented box: a centre, three unit axes and the half-size along each.
struct OBB {
    Vec3 center;
    Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 extents;  // half sizes along the axes

    OBB() = default;
    explicit OBB(const AABB& box);

    // The box carried by `m` (rotation, scale, translation; no perspective).
    void transform(const Mat4& m);
    // Corners in the AABB's order.
    void getCorners(Vec3 out[8]) const;
};

}  // namespace eng
