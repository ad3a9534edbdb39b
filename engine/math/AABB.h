#pragma once
#include <algorithm>

#include "engine/math/Vec3.h"

namespace eng {

// An axis-aligned box; empty until a point is added.
//
// Corner order (front = +z): 0 left-top-front, 1 left-bottom-front,
// 2 right-bottom-front, 3 right-top-front, 4 right-top-back,
// 5 right-bottom-back, 6 left-bottom-back, 7 left-top-back. So 0-1-2-3 is the
// front face, 4-5-6-7 the back one, and 0-7, 1-6, 2-5, 3-4 join them.
struct AABB {
    Vec3 min{1e30f, 1e30f, 1e30f};
    Vec3 max{-1e30f, -1e30f, -1e30f};

    AABB() = default;
    AABB(const Vec3& min_, const Vec3& max_) : min(min_), max(max_) {}

    bool isEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    Vec3 getCenter() const { return (min + max) * 0.5f; }
    Vec3 getSize() const { return isEmpty() ? Vec3() : max - min; }
    void add(const Vec3& p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    void merge(const AABB& o) {
        if (o.isEmpty()) return;
        add(o.min);
        add(o.max);
    }
    void getCorners(Vec3 out[8]) const {
        out[0] = {min.x, max.y, max.z};
        out[1] = {min.x, min.y, max.z};
        out[2] = {max.x, min.y, max.z};
        out[3] = {max.x, max.y, max.z};
        out[4] = {max.x, max.y, min.z};
        out[5] = {max.x, min.y, min.z};
        out[6] = {min.x, min.y, min.z};
        out[7] = {min.x, max.y, min.z};
    }
    bool operator==(const AABB& o) const { return min == o.min && max == o.max; }
};

}  // namespace eng
