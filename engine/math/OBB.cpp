/*
 * Builds an oriented box from an axis-aligned one, carries it through a matrix and lists its
 * corners.
 */
#include "engine/math/OBB.h"

namespace eng {

OBB::OBB(const AABB& box) {
    // An empty box leaves the defaults: zero centre and extents, with the standard axes.
    if (box.isEmpty()) return;
    center = box.getCenter();
    extents = (box.max - box.min) * 0.5f;
}

void OBB::transform(const Mat4& m) {
    m.transformPoint(&center.x, &center.y, &center.z);
    // Each half-axis is carried at full size, so its new length is the new extent: extent 2 scaled
    // by 3 gives 6.
    for (int i = 0; i < 3; ++i) {
        Vec3 axis = m.transformVector(axes[i] * (&extents.x)[i]);
        const float length = axis.length();
        (&extents.x)[i] = length;
        // A flattened axis keeps its old direction so the box stays a box.
        if (length > 0.0f) axes[i] = axis * (1.0f / length);
    }
}

void OBB::getCorners(Vec3 out[8]) const {
    const Vec3 x = axes[0] * extents.x, y = axes[1] * extents.y, z = axes[2] * extents.z;
    out[0] = center - x + y + z;
    out[1] = center - x - y + z;
    out[2] = center + x - y + z;
    out[3] = center + x + y + z;
    out[4] = center + x + y - z;
    out[5] = center + x - y - z;
    out[6] = center - x - y - z;
    out[7] = center - x + y - z;
}

}  // namespace eng
