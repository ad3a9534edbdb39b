// Lines and wire boxes in 3D: the cube's edges and the vertex store's growth.
#include <gtest/gtest.h>

#include "../render/GLTestContext.h"
#include "engine/math/AABB.h"
#include "engine/nodes/DrawNode3D.h"

namespace {

TEST(DrawNode3D, ACubeIsTwelveEdgesBetweenTheBoxCorners) {
    eng::AutoreleasePool::Scope pool;
    eng::DrawNode3D* node = eng::DrawNode3D::create();
    eng::Vec3 corners[8];
    eng::AABB(eng::Vec3(-1, -2, -3), eng::Vec3(1, 2, 3)).getCorners(corners);
    node->drawCube(corners, eng::Color4F(0, 1, 0, 1));
    const auto& v = node->getVertices();
    // Two vertices for each of 12 lines; edges share no vertices.
    ASSERT_EQ(v.size(), 24u);
    // front face, back face, then the four edges joining them
    const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 7}, {1, 6}, {2, 5}, {3, 4}};
    for (int e = 0; e < 12; ++e) {
        SCOPED_TRACE(e);
        // Edge e sits at vertices 2e and 2e + 1, so the table has to follow the order and
        // direction in which drawCube emits its lines.
        EXPECT_EQ(v[size_t(2 * e)].position, corners[edges[e][0]]);
        EXPECT_EQ(v[size_t(2 * e + 1)].position, corners[edges[e][1]]);
        // Every edge of a box changes exactly one coordinate.
        const eng::Vec3 d = corners[edges[e][1]] - corners[edges[e][0]];
        EXPECT_EQ((d.x != 0) + (d.y != 0) + (d.z != 0), 1);
        EXPECT_EQ(v[size_t(2 * e)].color, eng::Color4B(0, 255, 0, 255));
    }
}

TEST(DrawNode3D, RoomGrowsByTheRequestOrTheOldCapacity) {
    eng::AutoreleasePool::Scope pool;
    eng::DrawNode3D* node = eng::DrawNode3D::create();
    struct Case { size_t linesInAll; size_t capacity; };
    // Capacity counts vertices, two to a line. 256 lines fill the first 512 exactly, the 257th
    // needs 514 and doubles the room to 1024, and the 513th needs 1026 and doubles it to 2048.
    const Case cases[] = {{0, 512}, {256, 512}, {257, 1024}, {512, 1024}, {513, 2048}};
    // Carries over from case to case, each adding only the missing lines, so the rows must stay in
    // ascending order.
    size_t lines = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.linesInAll);
        for (; lines < c.linesInAll; ++lines) node->drawLine({0, 0, 0}, {1, float(lines), 0}, {1, 1, 1, 1});
        EXPECT_EQ(node->getCapacity(), c.capacity);
        EXPECT_EQ(node->getVertices().size(), 2 * c.linesInAll);
    }
    node->clear();
    EXPECT_TRUE(node->getVertices().empty());
    EXPECT_EQ(node->getCapacity(), 2048u) << "clearing keeps the room";
}

}  // namespace
