/*
 * Finds where a ray enters a box by narrowing one near..far distance interval slab by slab, with
 * oriented boxes first turned into axis-aligned ones.
 */
#include "engine/math/Ray.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Slab test along one axis; false when the ray misses that slab.
bool clipSlab(float origin, float direction, float low, float high, float* near, float* far) {
    // A ray parallel to the slab never crosses its planes, so the origin alone decides, and
    // nothing is divided by zero.
    if (std::fabs(direction) < 1e-12f) return origin >= low && origin <= high;
    float t0 = (low - origin) / direction, t1 = (high - origin) / direction;
    // A negative direction meets the high plane first.
    if (t0 > t1) std::swap(t0, t1);
    *near = std::max(*near, t0);
    *far = std::min(*far, t1);
    return *near <= *far;
}

}  // namespace

bool Ray::intersects(const AABB& box, float* distance) const {
    if (box.isEmpty()) return false;
    // Starting at 0 rules out hits behind the origin and gives distance 0 for a ray that starts
    // inside.
    float near = 0.0f, far = 1e30f;
    if (!clipSlab(origin.x, direction.x, box.min.x, box.max.x, &near, &far) ||
        !clipSlab(origin.y, direction.y, box.min.y, box.max.y, &near, &far) ||
        !clipSlab(origin.z, direction.z, box.min.z, box.max.z, &near, &far))
        return false;
    if (distance) *distance = near;
    return true;
}

bool Ray::intersects(const OBB& box, float* distance) const {
    // In the box's own frame the box is axis-aligned around the origin.
    const Vec3 offset = origin - box.center;
    const Vec3 localOrigin(offset.dot(box.axes[0]), offset.dot(box.axes[1]), offset.dot(box.axes[2]));
    const Vec3 localDirection(direction.dot(box.axes[0]), direction.dot(box.axes[1]), direction.dot(box.axes[2]));
    const Ray local(localOrigin, localDirection);
    return local.intersects(AABB(-box.extents, box.extents), distance);
}

}  // namespace eng
