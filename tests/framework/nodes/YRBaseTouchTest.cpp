/*
 * Checks the touch rules of YRBase through a bare TouchNode that writes its callbacks into a log.
 * Each test adds a node to the robot's scene, plays presses, moves and releases on it, and
 * compares the log or the node's position, scale and look. The id of the touch that holds a node
 * is global, so a touch left open would affect later nodes. It is reset before each test, and
 * several tests check that it ends up free. Cases reuse the same spot and therefore remove their
 * nodes before the next one starts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../fixtures/TouchNode.h"
#include "support/Robot.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "framework/nodes/YRBase.h"
#include "framework/platform/YRUtils.h"

using testing_support::Robot;
using Log = std::vector<std::string>;

namespace {

const eng::Vec2 kCentre(300, 300);
const eng::Size kBox(100, 100);  // covers 250..350 on both axes

class YRBaseTouch : public ::testing::Test {
protected:
    // The id is static and outlives a test. If one failed with a finger still down, the next would
    // start with its touches refused.
    void SetUp() override { YRBase::globalMovingTouchId = YRBase::kNoTouch; }

    // Adds to the scene unless a parent is given. The parent then holds the node, so the returned
    // pointer is good for as long as the node stays attached or is retained.
    TouchNode* addNode(eng::Vec2 at = kCentre, eng::Node* parent = nullptr) {
        TouchNode* node = TouchNode::create(kBox, at);
        (parent ? parent : robot.scene())->addChild(node);
        return node;
    }

    Robot robot;
};

TEST_F(YRBaseTouch, ClickZoneIsStrictlyUnderFifteenPoints) {
    // The limit is measured from the press point: 14.9 still clicks, 15 does not. Leaving the zone
    // once spoils the click for good, so going to 330 and back to 300 gives none.
    struct Case { const char* name; std::vector<eng::Vec2> path; bool clicks; };
    const Case cases[] = {
        {"no move", {}, true},
        {"14.9 points right", {{314.9f, 300}}, true},
        {"exactly 15 points right", {{315, 300}}, false},
        {"15 points down", {{300, 285}}, false},
        {"out of the zone and back", {{330, 300}, {300, 300}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TouchNode* node = addNode();
        node->recordClicks();
        robot.press(kCentre);
        for (eng::Vec2 p : c.path) robot.move(p);
        // The finger lifts where it last was, which is the press point when the path is empty.
        robot.release(c.path.empty() ? kCentre : c.path.back());
        EXPECT_EQ(node->log, c.clicks ? Log{"click"} : Log{});
        node->removeFromParent();
    }
}

TEST_F(YRBaseTouch, DoubleClickWithinTheDoubleClickSpeed) {
    // 250 ms still counts as a double click and 251 does not. The first tap reports its click at
    // once, without waiting to see whether a second follows, and the double click then takes the
    // place of the second click.
    struct Case { const char* name; int gapMs; bool hasDoubleClick; Log expected; };
    const Case cases[] = {
        {"250 ms apart", 250, true, {"click", "double"}},
        {"251 ms apart", 251, true, {"click", "click"}},
        {"no double-click callback", 100, false, {"click", "click"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TouchNode* node = addNode();
        node->recordClicks();
        if (c.hasDoubleClick) node->recordDoubleClicks();
        robot.tap(kCentre);
        robot.waitMilliseconds(c.gapMs);
        robot.tap(kCentre);
        EXPECT_EQ(node->log, c.expected);
        node->removeFromParent();
        // Keeps the last tap of this case far outside the double-click time of the next one's
        // first tap.
        robot.waitMilliseconds(1000);
    }
}

TEST_F(YRBaseTouch, ClickAndDragAreExclusive) {
    TouchNode* node = addNode();
    node->recordClicks();
    node->recordMoves();
    robot.tap(kCentre);
    EXPECT_EQ(node->log, Log{"click"});
    node->log.clear();
    // Goes 100 points to the right, well past the click zone, so the gesture must end as a move
    // with no click in the log.
    robot.drag(kCentre, {400, 300}, 4);
    ASSERT_FALSE(node->log.empty());
    EXPECT_EQ(node->log.back(), "moveEnded");
    EXPECT_EQ(std::count(node->log.begin(), node->log.end(), "click"), 0);
    EXPECT_FLOAT_EQ(node->getPositionX(), 400);
}

TEST_F(YRBaseTouch, WillMoveToCanVetoOrRewriteEachStep) {
    // A negative rewriteY means the callback leaves the position alone. With 123, the step to
    // (350, 300) becomes (350, 123).
    struct Case { const char* name; bool allow; float rewriteY; eng::Vec2 expected; int movingEvents; };
    const Case cases[] = {
        {"veto keeps the node in place", false, -1, kCentre, 0},
        {"rewrite moves it where the callback says", true, 123, {350, 123}, 1},
        {"plain step follows the finger", true, -1, {350, 300}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TouchNode* node = addNode();
        int moving = 0;
        node->setOnMoving([&](eng::Node*, YRTouchEvent*) { ++moving; });
        node->setOnWillMoveTo([&](eng::Node*, YRTouchEvent* e) {
            // The callback edits the event itself, and the node moves to whatever position it
            // finds there afterwards.
            if (c.rewriteY >= 0) e->position.y = c.rewriteY;
            return c.allow;
        });
        robot.press(kCentre);
        robot.move({350, 300});
        EXPECT_EQ(node->getPosition(), c.expected);
        // A vetoed step is not reported as moving at all, unlike a step held back by an axis lock.
        EXPECT_EQ(moving, c.movingEvents);
        robot.release({350, 300});
        node->removeFromParent();
    }
}

TEST_F(YRBaseTouch, AxisLocksAndMoveAbleRect) {
    struct Case {
        const char* name;
        bool horizontal, vertical;
        eng::Rect limits;
        eng::Vec2 finger;
        eng::Vec2 expected;
    };
    // The thin rectangle has no width and a height of 50, so x is pinned to 100 and y stays within
    // 100..150: a finger at y 330 gives 150 and one at y 20 gives 100. A rectangle of all zeros
    // means no limits.
    const Case cases[] = {
        {"free", true, true, {}, {340, 330}, {340, 330}},
        {"vertical only", false, true, {}, {340, 330}, {300, 330}},
        {"neither axis: never moves", false, false, {}, {340, 330}, {300, 300}},
        {"zero rectangle never clamps", true, true, {0, 0, 0, 0}, {600, 10}, {600, 10}},
        {"thin rectangle pins x and bounds y", true, true, {100, 100, 0, 50}, {340, 330}, {100, 150}},
        {"below the rectangle", true, true, {100, 100, 0, 50}, {340, 20}, {100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TouchNode* node = addNode();
        node->recordMoves();
        node->setHorizontalMove(c.horizontal);
        node->setVerticalMove(c.vertical);
        node->setMoveAbleRect(c.limits);
        robot.press(kCentre);
        robot.move(c.finger);
        EXPECT_EQ(node->getPosition(), c.expected);
        // Moving events come even when nothing moves.
        EXPECT_EQ(std::count(node->log.begin(), node->log.end(), "moving"), 1);
        robot.release(c.finger);
        node->removeFromParent();
    }
}

TEST_F(YRBaseTouch, PinchZoomsByFingerSpreadAndClamps) {
    // The zoom is measured against the window width, so the finger steps are derived from it to
    // hold for any window size.
    const float quarter = eng::Director::getInstance()->getWinSize().width / 4.0f;
    TouchNode* node = addNode({600, 400});
    node->setZoomAble(true, false);
    EXPECT_TRUE(node->isClickAble()) << "zooming makes a node click-able";
    node->recordClicks();
    robot.press({600, 400}, 0);
    robot.press({620, 400}, 1);
    robot.move({620, 400}, 1);  // first step only records the distance
    // Spreading the fingers by a quarter of the window width adds 0.5 to the scale. The next move
    // adds two more quarters, which would make 2.5, and is held at 2.
    robot.move({620 + quarter, 400}, 1);
    EXPECT_NEAR(node->getScale(), 1.5f, 1e-3);
    robot.move({620 + 3 * quarter, 400}, 1);
    EXPECT_FLOAT_EQ(node->getScale(), 2.0f) << "clamped at the zoom maximum";
    robot.release({620 + 3 * quarter, 400}, 1);
    robot.release({600, 400}, 0);
    EXPECT_TRUE(node->log.empty()) << "a second finger prevents the click";
}

TEST_F(YRBaseTouch, FingersAtOnePointLeaveRotationAlone) {
    TouchNode* node = addNode({600, 400});
    node->setRotateAble(true, false);
    robot.press({600, 400}, 0);
    robot.press({650, 400}, 1);
    robot.move({650, 400}, 1);
    // With both fingers on one point, the line between them has no length and so no angle. A NaN
    // stored as rotation would spoil each later step, so such steps must be passed over. The
    // second identical move covers a step that starts from no length as well.
    robot.move({600, 400}, 1);  // on top of the first finger
    robot.move({600, 400}, 1);
    EXPECT_FALSE(std::isnan(node->getRotation()));
    robot.release({600, 400}, 1);
    robot.release({600, 400}, 0);
}

TEST_F(YRBaseTouch, EndThisTouchDeliversTheEndNextFrame) {
    TouchNode* node = addNode();
    node->recordTouchEnds();
    node->setOnMoveEnded([&](eng::Node*, YRTouchEvent*) { node->log.push_back("moveEnded"); });
    node->setOnMoving([&](eng::Node*, YRTouchEvent* e) {
        node->log.push_back("moving");
        // Ends the touch from inside its own moving callback. The end events must not arrive
        // during this call; they wait for the next frame.
        node->endThisTouch(e->touch);
    });
    robot.press(kCentre);
    robot.move({340, 300});
    EXPECT_EQ(node->log, Log{"moving"});
    robot.move({380, 300});  // ignored: the touch was ended by code
    robot.frame();
    // The extra brackets keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(node->log, (Log{"moving", "moveEnded", "touchEnded"}));
    robot.release({380, 300});
    // The real release comes after the touch has ended and must not deliver the end events a
    // second time.
    EXPECT_EQ(node->log.size(), 3u);
    EXPECT_EQ(YRBase::globalMovingTouchId, YRBase::kNoTouch);
}

TEST_F(YRBaseTouch, OneFingerPerNodeAndReleaseWhenTheHolderLeaves) {
    // While the holder has its finger down, a second finger on another node is refused. Removing
    // the holder frees the touch at once, whether it lives on or is destroyed.
    struct Case { const char* name; bool removeHolder; bool destroyHolder; bool secondAccepted; };
    const Case cases[] = {
        {"holder still dragging", false, false, false},
        {"holder removed mid-touch", true, false, true},
        {"holder destroyed mid-touch", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TouchNode* holder = addNode({200, 200});
        TouchNode* other = addNode({600, 600});
        holder->recordMoves();
        other->recordClicks();
        robot.press({200, 200}, 0);
        if (c.removeHolder) {
            // Keeps the removed holder alive past the next frame; the release further down gives
            // this reference back.
            if (!c.destroyHolder) holder->retain();
            holder->removeFromParent();
            robot.frame();  // the pool lets go: a destroyed holder is gone now
        }
        robot.tap({600, 600}, 1);
        EXPECT_EQ(other->log.size(), c.secondAccepted ? 1u : 0u);
        // The finger lifts after its node has left the scene or been destroyed, and this late
        // event must do no harm.
        robot.release({200, 200}, 0);
        if (c.removeHolder && !c.destroyHolder) holder->release();
        // A destroyed holder must not be touched again, so the pointer is used just in the two
        // cases where it is still valid.
        if (!c.removeHolder) holder->removeFromParent();
        other->removeFromParent();
        EXPECT_EQ(YRBase::globalMovingTouchId, YRBase::kNoTouch);
    }
}

TEST_F(YRBaseTouch, HiddenParentRefusesUnlessInvisibleTouchAble) {
    for (bool invisibleTouchAble : {false, true}) {
        SCOPED_TRACE(invisibleTouchAble ? "invisible touch-able" : "default");
        eng::Node* parent = eng::Node::create();
        robot.scene()->addChild(parent);
        // The node itself stays visible; it is the hidden parent that makes it refuse the touch.
        parent->setVisible(false);
        TouchNode* node = addNode(kCentre, parent);
        node->recordClicks();
        node->setInvisibleTouchAble(invisibleTouchAble);
        robot.tap(kCentre);
        EXPECT_EQ(node->log.size(), invisibleTouchAble ? 1u : 0u);
        parent->removeFromParent();
    }
}

TEST_F(YRBaseTouch, EngineCancelGivesCancelledThenClickThenEnd) {
    TouchNode* node = addNode();
    node->recordClicks();
    node->recordTouchEnds();
    robot.press(kCentre);
    // The finger has not moved, so a touch cancelled by the engine still gives a click, after the
    // cancelled event and before the end.
    robot.cancel(kCentre);
    EXPECT_EQ(node->log, (Log{"cancelled", "click", "touchEnded"}));
}

TEST_F(YRBaseTouch, PressedLookAndSuffixFollowTheFinger) {
    TouchNode* node = addNode();
    node->recordClicks();
    {
        std::string suffix = "_s";  // gone before the press: the node keeps its own copy
        // The string dies with the block, so a node that kept just the pointer would read freed
        // memory at the press.
        node->setSelectedSpriteSuffix(suffix.c_str(), "", false);
    }
    robot.press(kCentre);
    EXPECT_EQ(node->getColor(), eng::Color3B(166, 166, 166));
    EXPECT_EQ(node->getOpacity(), 200);
    robot.release(kCentre);
    EXPECT_EQ(node->getColor(), eng::Color3B::White);
    EXPECT_EQ(node->getOpacity(), 255);
    // The normal picture is back before the click callback runs, so a callback that changes the
    // picture has the last word.
    EXPECT_EQ(node->log, (Log{"add _s", "remove _s", "click"}));
}

TEST_F(YRBaseTouch, RefusingTouchAblePassesTheTouchOn) {
    TouchNode* below = addNode();
    below->recordClicks();
    // Added later at the same place, so it lies on top and is asked first. Its refusal must leave
    // the touch free for the node below, not swallow it.
    TouchNode* above = addNode();
    above->recordClicks();
    above->setOnTouchAble([](eng::Node*, YRTouchEvent*) { return false; });
    robot.tap(kCentre);
    EXPECT_TRUE(above->log.empty());
    EXPECT_EQ(below->log, Log{"click"});
}

}  // namespace

namespace {

TEST_F(YRBaseTouch, NodeRemovingItselfFromItsOwnCallbacks) {
    struct Case { const char* name; bool onClick; };
    const Case cases[] = {{"click", true}, {"moving", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TouchNode* node = addNode();
        // After this frame the pool's reference is gone, so removing the node inside a callback
        // destroys it while its own touch code is still running.
        robot.frame();  // only the scene holds it now
        auto leave = [](eng::Node* n, YRTouchEvent*) { n->removeFromParent(); };
        if (c.onClick) {
            node->setOnClick(leave);
        } else {
            node->setOnMoving(leave);
        }
        robot.press(kCentre);
        // Moves 40 points, past the click zone. In the moving case the node leaves here, and the
        // later events find nothing. In the click case this gesture gives no click, and the tap
        // that follows removes the node.
        robot.move({340, 300});
        robot.release({340, 300});
        robot.tap(kCentre);
        robot.frame();
        EXPECT_EQ(YRBase::globalMovingTouchId, YRBase::kNoTouch);
    }
}

}  // namespace
