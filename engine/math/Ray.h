#pragma once
#include "engine/math/AABB.h"
#include "engine/math/OBB.h"
#include "engine/math/Vec3.h"

namespace eng {

// A half-line from `origin` along the unit `direction`.
struct Ray {
    Vec3 origin;
    Vec3 direction{0, 0, -1};

    Ray() = default;
    Ray(const Vec3& origin_, const Vec3& direction_) : origin(origin_), direction(direction_.normalized()) {}

    // True when the ray meets the box at or after its origin (a ray starting
    // inside meets it). `distance`, when given, receives the entry distance.
    bool intersects(const AABB& box, float* distance = nullptr) const;
    bool intersects(const OBB& box, float* distance = nullptr) const;
};

}  // namespace eng
