/*
 * Plays finger presses, drags and releases on a joystick and checks the directions it reports,
 * where its thumb ends up and which touches it leaves to the sprite beneath. The fixture binds two
 * callbacks that append to `moves` and `ends`, so a test reads a gesture's history from those
 * lists. Further tests unbind, rebind and disable the stick, the last of these also in the middle
 * of a drag.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../fixtures/GLPackTest.h"
#include "engine/scene/Scene.h"
#include "framework/nodes/YRSprite.h"
#include "framework/physics/HVJoyStick.h"

namespace {

const eng::Vec2 kCentre(400, 300);  // a 200 x 200 base: the thumb keeps within 50 of it

class JoyStickTest : public GLPackTest {
protected:
    // A skip in the base SetUp returns from that function alone, so it has to be asked for here
    // before anything is built.
    void SetUp() override {
        GLPackTest::SetUp();
        if (IsSkipped()) return;
        writePicture("stick/base.png", 200, 200, eng::Color4B(90, 90, 200, 255));
        writePicture("stick/thumb.png", 60, 60, eng::Color4B(240, 240, 240, 255));
        // Twice the base's size and centred on the same point, but at a lower z order: it lies
        // under the whole joystick and counts the clicks that get through.
        writePicture("stick/under.png", 400, 400, eng::Color4B(10, 200, 10, 255));
        under = YRSprite::create("stick/under.png", true);
        under->setPosition(kCentre);
        under->setOnClick([this](eng::Node*, YRTouchEvent*) { ++underClicks; });
        robot.scene()->addChild(under, 0);
        stick = HVJoyStick::createWithFile("stick/base.png", "stick/thumb.png");
        ASSERT_NE(stick, nullptr);
        stick->setPosition(kCentre);
        robot.scene()->addChild(stick, 1);
        stick->bindingControl(
            stick, [this](eng::Vec2 d) { moves.push_back(d); }, [this](eng::Vec2 d) { ends.push_back(d); });
        robot.frame();
    }
    // The thumb's position is in the stick's own space; taken to the world and measured from the
    // centre, it is (0, 0) at rest.
    eng::Vec2 thumbOffset() const { return stick->convertToWorldSpace(stick->getThumb()->getPosition()) - kCentre; }

    HVJoyStick* stick = nullptr;
    YRSprite* under = nullptr;
    int underClicks = 0;
    std::vector<eng::Vec2> moves, ends;
};

void expectNear(eng::Vec2 got, eng::Vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 0.02f) << what;
    EXPECT_NEAR(got.y, want.y, 0.02f) << what;
}

TEST_F(JoyStickTest, DirectionsAndThumbPlacesFollowTheFingerInsideTheCircle) {
    // One axis of a unit diagonal, about 0.707. A thumb held at the circle's edge on the diagonal
    // is therefore at 50 * 0.707 = 35.4 on both axes.
    const float h = std::sqrt(0.5f);
    struct Case {
        const char* name;
        bool onlyX;
        eng::Vec2 to;  // relative to the centre
        eng::Vec2 direction, thumb;
    };
    // With the sideways switch on, y is dropped after the direction is normalised: (30, 30)
    // reports (0.707, 0), not (1, 0), and a straight upward drag still reports a move, of (0, 0).
    const Case cases[] = {
        {"right, inside", false, {30, 0}, {1, 0}, {30, 0}},
        {"left, beyond the circle", false, {-300, 0}, {-1, 0}, {-50, 0}},
        {"up, beyond", false, {0, 120}, {0, 1}, {0, 50}},
        {"down, inside", false, {0, -20}, {0, -1}, {0, -20}},
        {"up-right, far", false, {400, 400}, {h, h}, {50 * h, 50 * h}},
        {"down-left, near", false, {-10, -10}, {-h, -h}, {-10, -10}},
        {"sideways only: up-right", true, {30, 30}, {h, 0}, {30, 0}},
        {"sideways only: straight up", true, {0, 80}, {0, 0}, {0, 0}},
        {"sideways only: far left", true, {-200, 0}, {-1, 0}, {-50, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One stick serves all the cases, so the switch is set anew and both lists are emptied
        // before the next press.
        stick->setOnlyAllowX(c.onlyX);
        moves.clear();
        ends.clear();
        robot.press(kCentre);
        robot.move(kCentre + c.to);
        ASSERT_FALSE(moves.empty());
        expectNear(moves.back(), c.direction, "move direction");
        EXPECT_LE(std::hypot(moves.back().x, moves.back().y), 1.0001f);
        expectNear(thumbOffset(), c.thumb, "thumb");
        robot.release(kCentre + c.to);
        ASSERT_EQ(ends.size(), 1u);
        // The end direction keeps both axes whatever the sideways switch says.
        const float l = std::hypot(c.to.x, c.to.y);
        expectNear(ends.back(), eng::Vec2(c.to.x / l, c.to.y / l), "end direction");
        // The thumb must be back before the next case presses at the centre: 60 wide and pushed 50
        // aside, it would no longer lie under the finger.
        robot.advance(0.2f);
        expectNear(thumbOffset(), eng::Vec2(0, 0), "sprung back");
    }
    EXPECT_EQ(underClicks, 0) << "the drags were the joystick's";
}

TEST_F(JoyStickTest, ATouchOffTheThumbIsLeftToWhatLiesBeneath) {
    // (80, 80) is inside the base, which reaches 100 from the centre, but outside the thumb, which
    // reaches 30.
    robot.tap(kCentre + eng::Vec2(80, 80));  // on the base, not on the thumb
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(underClicks, 1);
}

TEST_F(JoyStickTest, UnboundItMovesForNobodyAndReboundItReportsAgain) {
    stick->unBindingControl();
    robot.drag(kCentre, kCentre + eng::Vec2(40, 0), 4);
    EXPECT_TRUE(moves.empty());
    EXPECT_TRUE(ends.empty());
    EXPECT_EQ(stick->getTarget(), nullptr);
    // Takes no arguments: the target and both callbacks come back from the earlier binding, as the
    // filled lists show below.
    stick->reBindingControl();
    EXPECT_EQ(stick->getTarget(), stick);
    robot.advance(0.2f);
    robot.drag(kCentre, kCentre + eng::Vec2(40, 0), 4);
    EXPECT_FALSE(moves.empty());
    EXPECT_EQ(ends.size(), 1u);
}

TEST_F(JoyStickTest, DisabledItRefusesNewTouchesAndLeavesARunningDragWhereItIs) {
    stick->setDisableJoyStick(true);
    robot.drag(kCentre, kCentre + eng::Vec2(40, 0), 4);
    EXPECT_TRUE(moves.empty());
    EXPECT_TRUE(ends.empty());

    stick->setDisableJoyStick(false);
    robot.press(kCentre);
    robot.move(kCentre + eng::Vec2(0, 30));
    const size_t movesBefore = moves.size();
    // Disabling in mid-drag freezes the stick. The later move to 45 and the release are ignored,
    // so no end is reported and the thumb stays at 30 instead of springing back.
    stick->setDisableJoyStick(true);
    robot.move(kCentre + eng::Vec2(0, 45));
    robot.release(kCentre + eng::Vec2(0, 45));
    robot.advance(0.2f);
    EXPECT_EQ(moves.size(), movesBefore);
    EXPECT_TRUE(ends.empty());
    expectNear(thumbOffset(), eng::Vec2(0, 30), "left where it was");
}

}  // namespace
