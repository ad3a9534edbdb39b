/*
 * Checks rectangles, affine transforms and 4x4 matrices against values worked out by hand or
 * reached a second way. The rectangle tests walk tables of named cases, while the transform tests
 * compare a combined or inverted transform with the separate steps it stands for. The matrix test
 * takes an affine transform as its reference, so a change to the affine code can fail it too.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/AffineTransform.h"
#include "engine/math/Mat4.h"
#include "engine/math/Rect.h"

namespace {

using eng::AffineTransform;
using eng::Rect;
using eng::Vec2;

TEST(Rect, ContainmentIncludesEdges) {
    // Origin first, then size: the far corner is (10 + 30, 20 + 40) = (40, 60).
    const Rect r(10, 20, 30, 40);
    struct Case { const char* name; Vec2 p; bool inside; };
    const Case cases[] = {
        {"bottom-left corner", {10, 20}, true},
        {"top-right corner", {40, 60}, true},
        {"centre", {25, 40}, true},
        {"just left", {9.99f, 30}, false},
        {"just above", {20, 60.01f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(r.containsPoint(c.p), c.inside);
    }
}

TEST(Rect, IntersectionAndUnion) {
    struct Case { const char* name; Rect a, b; Rect inter; Rect uni; };
    // Rects that don't meet give the all-zero rect; ones that share an edge keep its place and
    // height with zero width.
    const Case cases[] = {
        {"overlap", {0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, {0, 0, 15, 15}},
        {"apart", {0, 0, 1, 1}, {5, 5, 1, 1}, {0, 0, 0, 0}, {0, 0, 6, 6}},
        {"inside", {0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, {0, 0, 10, 10}},
        {"touching edge", {0, 0, 5, 5}, {5, 0, 5, 5}, {5, 0, 0, 5}, {0, 0, 10, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.intersection(c.b), c.inter);
        EXPECT_EQ(c.a.unionWith(c.b), c.uni);
    }
}

TEST(AffineTransform, BoundingBoxOfRotatedRect) {
    // A 10x10 square rotated 45 degrees about the origin spans 10*sqrt(2) each way.
    const AffineTransform t = AffineTransform::rotation(static_cast<float>(M_PI / 4));
    const Rect box = t.applyToRect(Rect(0, 0, 10, 10));
    const float d = 10.0f * std::sqrt(2.0f);
    EXPECT_NEAR(box.size.width, d, 1e-4);
    EXPECT_NEAR(box.size.height, d, 1e-4);
    // The corner (0, 10) turns to (-d/2, d/2) while the origin stays put, which sets both minima.
    EXPECT_NEAR(box.getMinX(), -d / 2, 1e-4);
    EXPECT_NEAR(box.getMinY(), 0, 1e-4);
}

TEST(AffineTransform, ConcatAppliesFirstThenSecondAndInvertRoundTrips) {
    const AffineTransform scale = AffineTransform::scaling(2, 3);
    const AffineTransform move = AffineTransform::translation(5, -1);
    const AffineTransform both = scale.concat(move);
    const Vec2 p(1, 1);
    // (1, 1) scales to (2, 3), then moves to (7, 2); the other order would give (12, 0).
    EXPECT_EQ(both.apply(p), move.apply(scale.apply(p)));
    const Vec2 back = both.inverted().apply(both.apply(Vec2(3, 4)));
    EXPECT_TRUE(back.fuzzyEquals(Vec2(3, 4), 1e-5f));
}

TEST(AffineTransform, SingularInverseIsIdentityNotNaN) {
    // A zero x scale makes the determinant 0, so no true inverse exists.
    const AffineTransform flat = AffineTransform::scaling(0, 1);
    EXPECT_EQ(flat.inverted(), AffineTransform::identity());
}

TEST(Mat4, MatchesAffineAndInverts) {
    const AffineTransform t =
        AffineTransform::rotation(0.3f).concat(AffineTransform::translation(7, 9));
    const eng::Mat4 m = eng::Mat4::fromAffine(t);
    const Vec2 p(2, -3);
    EXPECT_TRUE(m.transformPoint(p).fuzzyEquals(t.apply(p), 1e-5f));
    EXPECT_TRUE(m.inverted().transformPoint(m.transformPoint(p)).fuzzyEquals(p, 1e-4f));
    const eng::Mat4 product = eng::Mat4::translation(1, 2, 0) * eng::Mat4::scaling(2, 2, 1);
    // The right-hand factor acts first: (1, 1) doubles to (2, 2), then moves to (3, 4).
    EXPECT_TRUE(product.transformPoint(Vec2(1, 1)).fuzzyEquals(Vec2(3, 4), 1e-6f));
}

}  // namespace
