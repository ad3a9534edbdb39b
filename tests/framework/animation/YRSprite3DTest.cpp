// The 3D sprite's touch test: a ray from the camera against its oriented box.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../fixtures/GLPackTest.h"
#include "engine/events/Touch.h"
#include "engine/math/OBB.h"
#include "engine/nodes/DrawNode3D.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "framework/animation/YRSprite3D.h"
#include "support/LogCapture.h"

namespace {

// A 100-unit cube round the origin and, off to its right, a flag of its own.
const char* kToy = R"(o cube
v -50 -50 -50
v 50 -50 -50
v 50 50 -50
v -50 50 -50
v -50 -50 50
v 50 -50 50
v 50 50 50
v -50 50 50
f 1 2 3 4
f 5 6 7 8
f 1 2 6 5
f 2 3 7 6
f 3 4 8 7
f 4 1 5 8
o flag
v 150 -10 0
v 190 -10 0
v 190 30 0
f 9 10 11
)";

// The screen rectangle (design units, y up) of a world box's corners through a camera.
struct ScreenBox { float minX, minY, maxX, maxY; };
// Projects all eight corners and keeps their extremes, so the rectangle also holds for a turned
// box, whose outline is not a rectangle. The result bounds the outline from outside: a point
// beyond it misses the box, but a point inside it may miss too.
ScreenBox projected(eng::Camera* camera, const eng::OBB& box) {
    const eng::Size window = eng::Director::getInstance()->getWinSize();
    eng::Vec3 corners[8];
    box.getCorners(corners);
    // The bounds start inside out, so the first corner replaces all four of them.
    ScreenBox r{1e9f, 1e9f, -1e9f, -1e9f};
    for (const eng::Vec3& c : corners) {
        const eng::Vec3 v = camera->project(window, c);
        // project counts y down from the top of the window, while touches in these tests count it
        // up from the bottom.
        const float y = window.height - v.y;
        r = {std::min(r.minX, v.x), std::min(r.minY, y), std::max(r.maxX, v.x), std::max(r.maxY, y)};
    }
    return r;
}

// Writes the toy model before each test and holds the helpers that place it, touch it and work out
// its box in the world.
class Sprite3DTouch : public GLPackTest {
protected:
    void SetUp() override {
        GLPackTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be asked for
        // again here before the model is written.
        if (IsSkipped()) return;
        writeText("models/toy.obj", kToy);
    }
    // Puts the toy at (400, 300), the point from which the tests count their touch positions.
    // Without a camera the sprite is seen through the scene's default one. A failure is only
    // recorded here, because a gtest ASSERT cannot be used in a function that returns a value;
    // callers assert on the null result.
    YRSprite3D* makeToy(eng::Camera* camera = nullptr) {
        YRSprite3D* toy = YRSprite3D::create("models/toy.obj", camera);
        EXPECT_NE(toy, nullptr);
        if (!toy) return nullptr;
        toy->setPosition(400, 300);
        robot.scene()->addChild(toy);
        return toy;
    }
    // Asks the hit test directly, without sending an event through the scene, so neither listeners
    // nor click handlers play a part.
    static bool touches(YRSprite3D* toy, eng::Vec2 at) {
        eng::Touch touch(0, at);
        return toy->containsTouchLocation(&touch);
    }
    // Reads the toy's transform at the moment of the call, so position, turn and scale must be set
    // before it.
    static eng::OBB worldBox(YRSprite3D* toy, const eng::AABB& box) {
        eng::OBB oriented(box);
        oriented.transform(toy->getNodeToWorldTransform3D());
        return oriented;
    }
};

TEST_F(Sprite3DTouch, HitsInsideTheProjectedBoxAndMissesOutside) {
    const eng::AABB cube(eng::Vec3(-50, -50, -50), eng::Vec3(50, 50, 50));
    struct Case {
        const char* name;
        eng::Vec3 turn;
        float scale;
    };
    const Case cases[] = {
        {"upright", {0, 0, 0}, 1.0f},
        {"turned about y", {0, 45, 0}, 1.0f},
        {"turned about x and z", {30, 0, 20}, 1.0f},
        {"scaled up", {0, 0, 0}, 1.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YRSprite3D* toy = makeToy();
        ASSERT_NE(toy, nullptr);
        // Mesh 1 is the flag, the second object in the model. With it hidden, the touch box is the
        // cube from -50 to 50 that the expected rectangle is computed from.
        toy->setMeshVisible(1, false);  // the cube alone
        toy->setRotation3D(c.turn);
        toy->setScale(c.scale);
        const ScreenBox s = projected(robot.scene()->getDefaultCamera(), worldBox(toy, cube));
        const eng::Vec2 centre(400, 300);
        EXPECT_TRUE(touches(toy, centre));
        // Beyond every projected corner nothing can be hit.
        EXPECT_FALSE(touches(toy, {s.minX - 2, centre.y}));
        EXPECT_FALSE(touches(toy, {s.maxX + 2, centre.y}));
        EXPECT_FALSE(touches(toy, {centre.x, s.minY - 2}));
        EXPECT_FALSE(touches(toy, {centre.x, s.maxY + 2}));
        // Along the middle lines the silhouette reaches the projected extremes
        // for an upright or y-turned box; the tilted one only near its middle.
        const float reach = c.turn.x == 0.0f ? 3.0f : (s.maxX - s.minX) * 0.3f;
        EXPECT_TRUE(touches(toy, {s.maxX - reach, centre.y}));
        EXPECT_TRUE(touches(toy, {s.minX + reach, centre.y}));
        toy->removeFromParent();
    }
}

TEST_F(Sprite3DTouch, TheTouchBoxIsTheVisibleMeshesOrTheCustomBox) {
    YRSprite3D* toy = makeToy();
    ASSERT_NE(toy, nullptr);
    // In the toy's own units these are (180, 5), (45, 0) and (320, 0). The cube spans x -50 to 50
    // and the box round both meshes spans -50 to 190, so the first point needs the flag, the
    // second only the cube, and the third is outside both.
    const eng::Vec2 onFlag(400 + 180, 300 + 5), onCubeEdge(400 + 45, 300), beyondBoth(400 + 320, 300);
    struct Case {
        const char* name;
        bool flagVisible;
        bool custom;
        bool flag, cubeEdge, beyond;
    };
    const Case cases[] = {
        {"both meshes: one box round cube and flag", true, false, true, true, false},
        {"hidden flag leaves the cube", false, false, false, true, false},
        {"custom small box wins over the meshes", true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toy->setMeshVisible(1, c.flagVisible);
        // One toy serves all the cases, so the custom box is set or cancelled each time; otherwise
        // it would carry over into the next case.
        if (c.custom) {
            toy->setCustomizeTouchAABB(eng::AABB(eng::Vec3(-10, -10, -10), eng::Vec3(10, 10, 10)));
        } else {
            toy->cancelCustomizeTouchAABB();
        }
        EXPECT_TRUE(touches(toy, {400, 300}));
        EXPECT_EQ(touches(toy, onFlag), c.flag);
        EXPECT_EQ(touches(toy, onCubeEdge), c.cubeEdge);
        EXPECT_EQ(touches(toy, beyondBoth), c.beyond);
    }
    // A custom box reaches where no mesh is.
    toy->setCustomizeTouchAABB(eng::AABB(eng::Vec3(250, -20, -5), eng::Vec3(350, 20, 5)));
    // The local point x = 320 lies within 250 to 350, while the toy's own centre at 0 is now
    // outside the box.
    EXPECT_TRUE(touches(toy, beyondBoth));
    EXPECT_FALSE(touches(toy, {400, 300}));
}

TEST_F(Sprite3DTouch, WithoutAnyCameraItIsNeverTouched) {
    YRSprite3D* toy = makeToy();
    ASSERT_NE(toy, nullptr);
    int clicks = 0;
    toy->setOnClick([&](eng::Node*, YRTouchEvent*) { ++clicks; });
    robot.tap({400, 300});
    EXPECT_EQ(clicks, 1) << "through the scene's default camera";

    // Holds a reference of its own, so the camera stays alive after the scene lets go of it and
    // can be given to the toy further down.
    eng::RefPtr<eng::Camera> sceneCamera(robot.scene()->getDefaultCamera());
    robot.scene()->setDefaultCamera(nullptr);
    EXPECT_FALSE(touches(toy, {400, 300}));
    robot.tap({400, 300});
    EXPECT_EQ(clicks, 1);

    toy->setCamera3d(sceneCamera.get());  // its own camera does not need the scene's
    EXPECT_EQ(toy->getCamera3d(), sceneCamera.get());
    robot.tap({400, 300});
    EXPECT_EQ(clicks, 2);
}

TEST_F(Sprite3DTouch, ItsOwnCameraDecidesWhereItIs) {
    // A camera looking at the sprite from far to its right sees it left of the centre.
    const eng::Size window = eng::Director::getInstance()->getWinSize();
    eng::Camera* side = eng::Camera::createDefault(window);
    // Eye and target move by the same 300 units, so the view keeps its direction and the toy
    // appears 300 further left, at 400 - 300 = 100.
    side->lookAt(side->getEye() + eng::Vec3(300, 0, 0), side->getTarget() + eng::Vec3(300, 0, 0));
    YRSprite3D* toy = makeToy(side);
    ASSERT_NE(toy, nullptr);
    EXPECT_FALSE(touches(toy, {400, 300}));
    EXPECT_TRUE(touches(toy, {100, 300}));
}

TEST_F(Sprite3DTouch, DebugDrawingShowsTheTouchBoxAsAGreenCube) {
    YRSprite3D* toy = makeToy();
    ASSERT_NE(toy, nullptr);
    // The width runs from the cube's left side to the flag's tip, 190 + 50 = 240. The flag's y
    // range of -10 to 30 lies within the cube's, so the height stays 100.
    EXPECT_EQ(toy->getContentSize(), eng::Size(240, 100)) << "the box of cube and flag";
    toy->setDebugDrawEnabled(true);
    eng::DrawNode3D* wire = toy->getDebugDrawNode();
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(wire->getParent(), toy);
    robot.frame();
    // A box has 12 edges, and each is a line with two end points.
    ASSERT_EQ(wire->getVertices().size(), 24u);
    EXPECT_EQ(wire->getVertices()[0].color, eng::Color4B(0, 255, 0, 255));
    toy->setCustomizeTouchAABB(eng::AABB(eng::Vec3(-1, -2, -3), eng::Vec3(1, 2, 3)));
    robot.frame();
    // The first vertex is the corner with the least x and the greatest y and z, so it shows
    // whether the new box was taken up.
    EXPECT_EQ(wire->getVertices()[0].position, eng::Vec3(-1, 2, 3)) << "redrawn every frame";
    toy->setDebugDrawEnabled(false);
    EXPECT_EQ(wire->getParent(), nullptr);
    toy->setDebugDrawEnabled(true);
    // Switching the drawing off only detaches the node; switching it on again must bring back the
    // same one.
    EXPECT_EQ(toy->getDebugDrawNode(), wire) << "made once";
}

TEST_F(Sprite3DTouch, ClonesKeepTheModelBoxAndCameraAndAnimationsLogOnce) {
    eng::Camera* camera = robot.scene()->getDefaultCamera();
    YRSprite3D* toy = makeToy(camera);
    ASSERT_NE(toy, nullptr);
    toy->setCustomizeTouchAABB(eng::AABB(eng::Vec3(-5, -5, -5), eng::Vec3(5, 5, 5)));
    int clicks = 0;
    toy->setOnClick([&](eng::Node*, YRTouchEvent*) { ++clicks; });
    auto* copy = dynamic_cast<YRSprite3D*>(toy->clone(true, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getModelFileName(), "models/toy.obj");
    EXPECT_EQ(copy->getCamera3d(), camera);
    EXPECT_EQ(copy->getTouchAABB(), toy->getTouchAABB());
    EXPECT_EQ(YRBase::nodeYRInstanceType(copy), YRBase::kTypeSprite3D);

    // Capturing starts after the sprites are made, so only the two playAnimation calls can add
    // lines.
    testing_support::LogCapture log;
    EXPECT_EQ(toy->playAnimation(0, 1, 1, true), nullptr);
    EXPECT_EQ(copy->playAnimation("models/toy.obj", "spin", 0, 1, 0, false), nullptr);
    // Two failed calls on two sprites may leave one line at most. The missing model is tried after
    // this check, so whatever it logs is not counted.
    EXPECT_LE(log.lines().size(), 1u);
    EXPECT_EQ(YRSprite3D::create("models/missing.obj", nullptr), nullptr);
}

}  // namespace
