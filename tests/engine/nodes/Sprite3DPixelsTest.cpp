// A 3D model drawn through its camera, with depth deciding what shows.
#include <gtest/gtest.h>

#include "../render/GLTestContext.h"
#include "engine/data/Model3D.h"
#include "engine/nodes/DrawNode3D.h"
#include "engine/nodes/Sprite3D.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Camera.h"

namespace {

// Both scenes look from z = 100 at z = 0 with a 60 degree view. At distance d the half view is d *
// tan 30, and it covers 16 pixels here, so changing this size moves the pixels probed below.
constexpr int kTarget = 32;

// A square of `half` units at depth `z`, every corner reading texture column `u`.
std::vector<eng::ModelVertex> square(float half, float z, float u) {
    // Corners run anticlockwise as seen from +z, where the camera stands.
    const eng::Vec3 c[4] = {{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}};
    std::vector<eng::ModelVertex> out;
    // Two triangles share the diagonal from corner 0 to corner 2, so those two corners are pushed
    // twice and the list holds six vertices without indices.
    for (int i : {0, 1, 2, 0, 2, 3}) out.push_back({c[i], u, 0.5f});
    return out;
}

class Sprite3DPixels : public render_test::GLTest {
protected:
    eng::Camera* frontCamera() {
        eng::Camera* camera = eng::Camera::createPerspective(60, 1, 1, 500);
        camera->lookAt({0, 0, 100}, {0, 0, 0});
        return camera;
    }
};

TEST_F(Sprite3DPixels, TheNearerMeshShowsWhateverTheDrawingOrder) {
    // Left texel red, right texel blue.
    eng::Image* picture = eng::Image::create(2, 1);
    picture->setPixel(0, 0, eng::Color4B(255, 0, 0, 255));
    picture->setPixel(1, 0, eng::Color4B(0, 0, 255, 255));
    eng::Texture2D* texture = eng::Texture2D::createWithImage(picture);
    ASSERT_NE(texture, nullptr);
    texture->setAliasTexParameters();

    struct Case { const char* name; bool nearFirst; };
    for (const Case& c : {Case{"near drawn first", true}, Case{"near drawn last", false}}) {
        SCOPED_TRACE(c.name);
        eng::Model3D* model = eng::Model3D::create();
        // u = 0.25 and 0.75 are the centres of the two texels, so near reads pure red and far pure
        // blue.
        if (c.nearFirst) model->addMesh("near", square(20, 10, 0.25f));
        model->addMesh("far", square(40, -10, 0.75f));
        if (!c.nearFirst) model->addMesh("near", square(20, 10, 0.25f));
        eng::Sprite3D* sprite = eng::Sprite3D::createWithModel(model, texture);
        ASSERT_NE(sprite, nullptr);
        eng::RefPtr<eng::Node> held(sprite);
        sprite->setCamera(frontCamera());
        // The larger square sets the size: it runs from -40 to 40, and the smaller one lies inside
        // it.
        EXPECT_EQ(sprite->getContentSize(), eng::Size(80, 80));

        eng::RefPtr<eng::Image> pixels = drawIntoTarget(sprite, kTarget);
        ASSERT_TRUE(pixels);
        // The near square is 90 away, so it reaches 20 / 52 * 16, about 6 pixels, from the centre.
        // The far one is 110 away and reaches 40 / 63.5 * 16, about 10. Pixel 16 is therefore in
        // both, pixel 8 in the far one alone and pixel 1 in neither.
        EXPECT_TRUE(render_test::colorNear(pixels->getPixel(16, 16), eng::Color4B(255, 0, 0, 255), 2)) << "near";
        EXPECT_TRUE(render_test::colorNear(pixels->getPixel(8, 16), eng::Color4B(0, 0, 255, 255), 2)) << "far";
        EXPECT_TRUE(render_test::colorNear(pixels->getPixel(1, 16), eng::Color4B(0, 0, 0, 0), 0)) << "outside";
    }
}

TEST_F(Sprite3DPixels, WithoutACameraNothingIsDrawn) {
    eng::Model3D* model = eng::Model3D::create();
    model->addMesh("near", square(20, 10, 0.25f));
    eng::Sprite3D* sprite = eng::Sprite3D::createWithModel(model, nullptr);
    eng::RefPtr<eng::Node> held(sprite);
    eng::RefPtr<eng::Image> pixels = drawIntoTarget(sprite, kTarget);
    ASSERT_TRUE(pixels);
    // With a camera this pixel would be covered, as in the test above. The drawing still yields an
    // image, just an untouched one.
    EXPECT_TRUE(render_test::colorNear(pixels->getPixel(16, 16), eng::Color4B(0, 0, 0, 0), 0));
}

TEST_F(Sprite3DPixels, AWireCubeDrawsItsEdgesOnly) {
    eng::DrawNode3D* wire = eng::DrawNode3D::create();
    eng::RefPtr<eng::Node> held(wire);
    wire->setCamera(frontCamera());
    eng::Vec3 corners[8];
    // The front face is 70 away and its edges land about 12 pixels from the centre. The back face
    // is 130 away and lands about 6 pixels out, which leaves pixel 16 clear of both.
    eng::AABB(eng::Vec3(-30, -30, -30), eng::Vec3(30, 30, 30)).getCorners(corners);
    wire->drawCube(corners, eng::Color4F(0, 1, 0, 1));
    eng::RefPtr<eng::Image> pixels = drawIntoTarget(wire, kTarget);
    ASSERT_TRUE(pixels);
    int green = 0;
    for (int y = 0; y < kTarget; ++y)
        for (int x = 0; x < kTarget; ++x) green += pixels->getPixel(x, y).g > 128;
    // The front outline alone is roughly 95 pixels long, so 20 leaves room for differences in how
    // lines are rasterised.
    EXPECT_GT(green, 20) << "edges drawn";
    EXPECT_EQ(pixels->getPixel(16, 16).a, 0) << "the middle of a wire cube is empty";
}

}  // namespace
