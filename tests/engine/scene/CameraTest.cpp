// The perspective camera: the default one lines 3D up with the 2D drawing.
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Camera.h"

namespace {

const eng::Size kWindow(1363, 768);

TEST(Camera, DefaultCameraShowsThePlaneZeroAtOneUnitPerUnit) {
    eng::AutoreleasePool::Scope pool;
    eng::Camera* camera = eng::Camera::createDefault(kWindow);
    struct Case { eng::Vec3 world; eng::Vec2 view; };
    const Case cases[] = {
        {{0, 0, 0}, {0, 768}},           // bottom-left of the design is the view's bottom-left
        {{1363, 768, 0}, {1363, 0}},
        {{681.5f, 384, 0}, {681.5f, 384}},
        {{100, 700, 0}, {100, 68}},
    };
    for (const Case& c : cases) {
        const eng::Vec3 view = camera->project(kWindow, c.world);
        EXPECT_NEAR(view.x, c.view.x, 0.05f);
        EXPECT_NEAR(view.y, c.view.y, 0.05f);
        EXPECT_GT(view.z, 0.0f);
        EXPECT_LT(view.z, 1.0f);
    }
    // Nearer than the plane looks bigger: a point right of the centre moves further right.
    EXPECT_GT(camera->project(kWindow, {781.5f, 384, 50}).x, 781.5f);
}

TEST(Camera, UnprojectUndoesProjectAtEveryDepth) {
    eng::AutoreleasePool::Scope pool;
    eng::Camera* camera = eng::Camera::createPerspective(45, 4.0f / 3.0f, 1, 500);
    camera->lookAt({30, 40, 200}, {0, 0, 0}, {0, 1, 0});
    const eng::Size viewport(400, 300);
    const eng::Vec3 points[] = {{0, 0, 0}, {-20, 10, 30}, {15, -25, -80}};
    for (const eng::Vec3& p : points) {
        const eng::Vec3 back = camera->unproject(viewport, camera->project(viewport, p));
        EXPECT_NEAR(back.x, p.x, 0.05f);
        EXPECT_NEAR(back.y, p.y, 0.05f);
        EXPECT_NEAR(back.z, p.z, 0.05f);
    }
    // Depth 0 is on the near plane, 1 on the far one.
    const eng::Vec3 centre(200, 150, 0);
    const eng::Vec3 eye = camera->getEye();
    const eng::Vec3 nearPoint = camera->unproject(viewport, centre);
    const eng::Vec3 farPoint = camera->unproject(viewport, {200, 150, 1});
    EXPECT_NEAR((nearPoint - eye).length(), 1.0f, 0.01f);
    EXPECT_NEAR((farPoint - eye).length(), 500.0f, 1.0f);
}

}  // namespace
