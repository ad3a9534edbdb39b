/*
 * Runs single actions and small chains on one node and compares the node's state with values
 * worked out by hand. A table gives each action's start, middle and end; one test walks it,
 * building every action fresh and putting the start state on the shared node first, since relative
 * actions begin from what the node holds. Separate tests cover moves that add up, a node moved
 * from outside mid-action, and an easing that overshoots.
 */
#include <functional>

#include "ActionFixture.h"
#include "engine/actions/Actions.h"

namespace {

using namespace eng;
using actions_test::ActionFixture;
using actions_test::expectState;
using actions_test::NodeState;

// Builds node states for the table rows.
struct St : NodeState {
    // Returns the object itself, so calls chain and a row names only what differs from a default
    // NodeState, as in St().alpha(0).scale(2).hidden(). The setters below work alike.
    St& pos(float x, float y) { position = Vec2(x, y); return *this; }
    St& scale(float s) { scaleX = scaleY = s; return *this; }
    St& scale(float x, float y) { scaleX = x; scaleY = y; return *this; }
    St& rot(float degrees) { rotation = degrees; return *this; }
    St& alpha(int value) { opacity = value; return *this; }
    St& tint(uint8_t r, uint8_t g, uint8_t b) { color = Color3B(r, g, b); return *this; }
    St& hidden() { visible = false; return *this; }
};

// Every action here lasts 1 s (instants: none) and is stepped at 0.25 s:
// two steps reach the middle, four the end.
struct StepCase {
    const char* name;
    // A factory rather than an action, so nothing is created until the test reaches the row.
    std::function<Action*()> make;
    St start;
    St middle;
    St end;
};

// Halves round up: white tinted to (0, 100, 200) is at 127.5, 177.5 and 227.5 midway and shows
// 128, 178, 228. A turn passes through raw angles and only lands on the one asked for: 0 to 270
// goes by -45, and 350 to 90 goes 100 degrees forward by 400. The bezier's middle weighs its three
// points 3, 3 and 1 over 8, so x is (0 + 300 + 100) / 8 = 50 and y is (300 + 300) / 8 = 75.
const StepCase kStepCases[] = {
    {"move by", [] { return MoveBy::create(1.0f, Vec2(100, -40)); },
     St().pos(10, 20), St().pos(60, 0), St().pos(110, -20)},
    {"move to", [] { return MoveTo::create(1.0f, Vec2(100, 100)); },
     St(), St().pos(50, 50), St().pos(100, 100)},
    {"scale to, uniform", [] { return ScaleTo::create(1.0f, 3.0f); },
     St(), St().scale(2), St().scale(3)},
    {"scale to, x and y", [] { return ScaleTo::create(1.0f, 2.0f, 0.5f); },
     St(), St().scale(1.5f, 0.75f), St().scale(2.0f, 0.5f)},
    {"scale by multiplies the start", [] { return ScaleBy::create(1.0f, 2.0f); },
     St().scale(1.5f), St().scale(2.25f), St().scale(3.0f)},
    {"rotate to turns the short way", [] { return RotateTo::create(1.0f, 270.0f); },
     St(), St().rot(-45), St().rot(270)},
    {"rotate to across 360", [] { return RotateTo::create(1.0f, 90.0f); },
     St().rot(350), St().rot(400), St().rot(90)},
    {"rotate by", [] { return RotateBy::create(1.0f, 90.0f); },
     St().rot(30), St().rot(75), St().rot(120)},
    {"fade out", [] { return FadeOut::create(1.0f); },
     St(), St().alpha(128), St().alpha(0)},
    {"fade in", [] { return FadeIn::create(1.0f); },
     St().alpha(0), St().alpha(128), St().alpha(255)},
    {"fade to", [] { return FadeTo::create(1.0f, 55); },
     St(), St().alpha(155), St().alpha(55)},
    {"tint to", [] { return TintTo::create(1.0f, Color3B(0, 100, 200)); },
     St(), St().tint(128, 178, 228), St().tint(0, 100, 200)},
    {"tint by clamps at 0", [] { return TintBy::create(1.0f, -100, 50, -300); },
     St().tint(200, 100, 250), St().tint(150, 125, 100), St().tint(100, 150, 0)},
    {"bezier by, relative to the start", [] { return BezierBy::create(1.0f, {{0, 100}, {100, 100}, {100, 0}}); },
     St().pos(10, 10), St().pos(60, 85), St().pos(110, 10)},
    {"bezier to, in the parent", [] { return BezierTo::create(1.0f, {{0, 100}, {100, 100}, {100, 0}}); },
     St(), St().pos(50, 75), St().pos(100, 0)},
    {"show", [] { return Show::create(); }, St().hidden(), St(), St()},
    {"hide", [] { return Hide::create(); }, St(), St().hidden(), St().hidden()},
    {"toggle visibility", [] { return ToggleVisibility::create(); }, St().hidden(), St(), St()},
    {"place", [] { return Place::create(Vec2(5, 6)); }, St().pos(1, 1), St().pos(5, 6), St().pos(5, 6)},
    {"delay changes nothing", [] { return DelayTime::create(1.0f); },
     St().pos(3, 4).rot(10), St().pos(3, 4).rot(10), St().pos(3, 4).rot(10)},
    {"eased move", [] { return EaseAction::create(MoveBy::create(1.0f, Vec2(100, 0)), EasingType::QuadIn); },
     St(), St().pos(25, 0), St().pos(100, 0)},
    {"back-out overshoot still ends on the target",
     [] { return EaseAction::create(ScaleTo::create(1.0f, 1.0f), EasingType::BackOut); },
     St().scale(0), St().scale(1.0876975f), St().scale(1)},
    {"sequence of moves", [] {
         // At 0.5 s the first move is complete and the second has not moved the node yet.
         return Sequence::create(MoveBy::create(0.5f, Vec2(100, 0)), MoveBy::create(0.5f, Vec2(0, 100)));
     },
     St(), St().pos(100, 0), St().pos(100, 100)},
    {"spawn with a shorter child", [] {
         return Spawn::create(MoveBy::create(1.0f, Vec2(100, 0)), RotateBy::create(0.5f, 90.0f));
     },
     St(), St().pos(50, 0).rot(90), St().pos(100, 0).rot(90)},
    {"repeat adds up", [] { return Repeat::create(MoveBy::create(0.25f, Vec2(10, 0)), 4); },
     St(), St().pos(20, 0), St().pos(40, 0)},
    {"speed doubles", [] { return Speed::create(MoveBy::create(2.0f, Vec2(100, 0)), 2.0f); },
     St(), St().pos(50, 0), St().pos(100, 0)},
    {"fade, scale and call in a sequence", [] {
         // Hide takes no time, so it fires in the very step that ends the spawn, and the middle
         // state is already hidden.
         return Sequence::create(Spawn::create(FadeTo::create(0.5f, 0), ScaleTo::create(0.5f, 2.0f)),
                                 Hide::create(), DelayTime::create(0.5f));
     },
     St(), St().alpha(0).scale(2).hidden(), St().alpha(0).scale(2).hidden()},
};

class ActionStepTest : public ActionFixture {};

TEST_F(ActionStepTest, MiddleAndEndStates) {
    for (const StepCase& c : kStepCases) {
        SCOPED_TRACE(c.name);
        c.start.applyTo(node_.get());
        node_->runAction(c.make());
        advance(0.25f, 2);
        {
            SCOPED_TRACE("middle");
            expectState(NodeState::of(*node_), c.middle);
        }
        advance(0.25f, 2);
        {
            SCOPED_TRACE("end");
            expectState(NodeState::of(*node_), c.end);
        }
        EXPECT_EQ(node_->getNumberOfRunningActions(), 0u) << "a finished action is removed";
        // One more step shows that nothing still writes to the node.
        advance(0.25f);
        expectState(NodeState::of(*node_), c.end);
    }
}

// Moves that run together on one node add up, as a walk with a bob does.
TEST_F(ActionStepTest, MoveBysStack) {
    node_->runAction(MoveBy::create(1.0f, Vec2(600, 0)));
    node_->runAction(Repeat::create(
        Sequence::create(MoveBy::create(0.125f, Vec2(0, 10)), MoveBy::create(0.125f, Vec2(0, -10))), 4));
    node_->runAction(BezierBy::create(1.0f, {{0, 50}, {0, 50}, {0, 0}}));
    advance(0.0625f, 2);
    // After 0.125 s x is 600 * 0.125 = 75. In y the bob stands at its top, 10, and the curve adds
    // 150 * 0.125 * 0.875, about 16.4, which makes about 26.4 together.
    EXPECT_NEAR(node_->getPositionX(), 75.0f, 1e-3f);
    EXPECT_GT(node_->getPositionY(), 10.0f) << "bob and curve both lift the node";
    advance(0.0625f, 14);
    EXPECT_NEAR(node_->getPositionX(), 600.0f, 1e-3f);
    EXPECT_NEAR(node_->getPositionY(), 0.0f, 1e-3f);
}

// Something else moving the node mid-way moves a MoveBy's path with it.
TEST_F(ActionStepTest, MoveByFollowsOutsideMoves) {
    node_->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
    advance(0.25f, 2);
    // The move has brought x to 50 by now. Writing the first start plus an offset from here on
    // would pull y back to 0; the expected (100, 30) needs the shift to be kept.
    node_->setPosition(node_->getPosition() + Vec2(0, 30));
    advance(0.25f, 2);
    EXPECT_NEAR(node_->getPositionX(), 100.0f, 1e-3f);
    EXPECT_NEAR(node_->getPositionY(), 30.0f, 1e-3f);
}

// An overshooting easing must not wrap opacity round past 255.
TEST_F(ActionStepTest, OvershootingFadeIsClamped) {
    node_->setOpacity(0);
    node_->runAction(EaseAction::create(FadeTo::create(1.0f, 255), EasingType::BackOut));
    advance(0.5f);
    // BackOut stands at about 1.0877 halfway, and 255 * 1.0877 is about 277, which a byte would
    // wrap to 21.
    EXPECT_EQ(node_->getOpacity(), 255);
}

}  // namespace
