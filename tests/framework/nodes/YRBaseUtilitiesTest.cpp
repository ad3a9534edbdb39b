/*
 * Drives node helpers frame by frame through a Robot and checks what they leave behind: saved
 * enabled flags and positions, clones under another parent, following, framework actions and scale
 * ratios. Nodes go into the robot's scene, and effects that need time are read after robot.frame()
 * or robot.advance(). Expected positions and scales are worked out by hand from the parents'
 * scales. The last test looks at pixels instead, drawing a sprite into a small target with the
 * gray program on and then off.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "../fixtures/GLPackTest.h"
#include "../fixtures/TouchNode.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/Sequence.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "framework/animation/YRSpriteShader.h"
#include "framework/nodes/YRActions.h"
#include "framework/nodes/YRSprite.h"
#include "support/Robot.h"

using testing_support::Robot;

namespace {

class NodeUtilities : public ::testing::Test {
protected:
    // With no parent given the node goes straight into the scene; with one, `at` is counted in
    // that parent's space, which the following test relies on.
    TouchNode* node(eng::Vec2 at = {100, 100}, eng::Node* parent = nullptr) {
        TouchNode* made = TouchNode::create(eng::Size(50, 50), at);
        (parent ? parent : robot.scene())->addChild(made);
        return made;
    }
    Robot robot;
};

TEST_F(NodeUtilities, SavedEnabledReachesOneLevelOrAllLevels) {
    TouchNode* top = node();
    TouchNode* child = node({0, 0}, top);
    TouchNode* grandchild = node({0, 0}, child);
    top->setSavedEnabled(false, true);
    EXPECT_FALSE(top->getSavedEnabled());
    EXPECT_FALSE(child->getSavedEnabled());
    EXPECT_TRUE(grandchild->getSavedEnabled()) << "one level only";

    // Changes the grandchild's live flag alone. The earlier setSavedEnabled left the live flags as
    // they were, so the save below turns the top's saved value back to true and the grandchild's
    // to false.
    grandchild->setEnabled(false, false);
    top->saveCurrentEnabled(true);
    EXPECT_TRUE(top->getSavedEnabled());
    EXPECT_FALSE(grandchild->getSavedEnabled()) << "every depth";
}

TEST_F(NodeUtilities, RestoreSavedPositionDisablesMovesEnablesThenCalls) {
    TouchNode* top = node({100, 100});
    TouchNode* child = node({0, 0}, top);
    top->saveCurrentPosition();
    top->setPosition(400, 100);
    bool done = false;
    // The move takes 0.2 seconds. One frame in, both nodes are disabled; 0.3 seconds later it is
    // over, so position, enabled state and callback can be checked together.
    top->restoreSavedPosition(0.2f, false, true, true, 0.0f, [&] { done = true; });
    robot.frame();
    EXPECT_FALSE(top->isEnabled());
    EXPECT_FALSE(child->isEnabled());
    robot.advance(0.3f);
    EXPECT_EQ(top->getPosition(), eng::Vec2(100, 100));
    EXPECT_TRUE(top->isEnabled());
    EXPECT_TRUE(child->isEnabled());
    EXPECT_TRUE(done);
}

TEST_F(NodeUtilities, CloneToNodeKeepsWorldPlacementAndOwnZOrder) {
    eng::Node* holder = eng::Node::create();
    holder->setPosition(50, 50);
    holder->setScale(2.0f);
    robot.scene()->addChild(holder);
    TouchNode* source = node({300, 200});
    source->setLocalZOrder(7);
    source->setRotation(30);
    // The copy must appear unmoved under a holder at (50, 50) with scale 2, so its local position
    // is ((300 - 50) / 2, (200 - 50) / 2) = (125, 75) and its scale 1 / 2 = 0.5. The holder is not
    // rotated, so the 30 degrees carry over as they are.
    YRBase* copy = source->cloneToNode(holder, YRBase::kOwnZOrder, true, false);
    ASSERT_NE(copy, nullptr);
    eng::Node* made = copy->nodeInstance();
    EXPECT_EQ(made->getParent(), holder);
    EXPECT_EQ(made->getLocalZOrder(), 7);
    EXPECT_TRUE(made->convertToWorldSpaceAR(eng::Vec2()).fuzzyEquals(eng::Vec2(300, 200), 1e-3f));
    EXPECT_FLOAT_EQ(made->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(made->getRotation(), 30.0f);
}

TEST_F(NodeUtilities, FollowingTracksTheOtherNodeAndLetsGoWhenItDies) {
    eng::Node* big = eng::Node::create();
    big->setScale(2.0f);
    robot.scene()->addChild(big);
    TouchNode* leader = node({100, 100}, big);
    TouchNode* follower = node({0, 0});
    // The leader at (100, 100) under a parent of scale 2 stands at (200, 200) in the world; the
    // offset is added unscaled, giving (210, 200). Moving the leader to x = 150 puts it at 300 and
    // the follower at 310.
    follower->followNode(leader, eng::Vec2(10, 0), true, false);
    robot.frame();
    EXPECT_EQ(follower->getPosition(), eng::Vec2(210, 200));
    EXPECT_FLOAT_EQ(follower->getScaleX(), 2.0f);
    leader->setPosition(150, 100);
    robot.frame();
    EXPECT_EQ(follower->getPosition(), eng::Vec2(310, 200));
    leader->removeFromParent();
    // Two frames pass before the check, so the follower need not let go in the very frame of the
    // removal.
    robot.frame();
    robot.frame();
    EXPECT_EQ(follower->getFollowingNode(), nullptr) << "a destroyed node is let go";
}

TEST_F(NodeUtilities, FrameworkActionsActAndCopy) {
    TouchNode* a = node();
    TouchNode* b = node();
    b->runAction(YRActionHide::create(a));
    robot.frame();
    EXPECT_FALSE(a->isVisible()) << "hides the node it was given";
    EXPECT_TRUE(b->isVisible());

    // A sequence holding framework steps clones into a working copy.
    eng::RefPtr<eng::Sequence> steps(eng::Sequence::create(
        YRActionSetZOrder::create(5), YRActionSetUserTag::create(3.5f), YRActionSetEnabled::create(false, false),
        YRActionShow::create(a)));
    // The original sequence is never run itself. Node a is still hidden from the first half of the
    // test, so seeing it again proves that the clone ran its last step.
    eng::Action* copy = steps->clone();
    ASSERT_NE(copy, nullptr);
    b->runAction(copy);
    robot.frame();
    EXPECT_EQ(b->getLocalZOrder(), 5);
    EXPECT_FLOAT_EQ(b->getUserTag(), 3.5f);
    EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(a->isVisible());
}

TEST_F(NodeUtilities, RandomDelayIsDrawnAnewEachRun) {
    // A fixed seed makes draws from the drand48 family repeat from run to run.
    srand48(7);
    // Equal bounds leave a single possible value, so the result can be compared exactly.
    YRActionDelayTimeRandom* fixed = YRActionDelayTimeRandom::create(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(fixed->getNewDuration(), 0.5f);
    // Held by a RefPtr because the same action object is run again after its first run has ended.
    eng::RefPtr<YRActionDelayTimeRandom> wait(YRActionDelayTimeRandom::create(1.0f, 3.0f));
    TouchNode* n = node();
    n->runAction(wait.get());
    const float first = wait->getDuration();
    // Longer than the upper bound of 3 seconds, so the first run is over whatever was drawn.
    robot.advance(3.1f);
    n->runAction(wait.get());
    const float second = wait->getDuration();
    EXPECT_GE(first, 1.0f);
    EXPECT_LT(first, 3.0f);
    EXPECT_NE(first, second);
}

TEST_F(NodeUtilities, ScaleRatiosSurviveAParentShrunkToNothing) {
    struct Case {
        const char* name;
        eng::Vec2 parentScale, otherScale;
        eng::Vec2 fromOther, inOther;  // getScaleFromNode(other), getScaleInNode(other)
    };
    // The node itself has scale (2, 3); a zero axis keeps it instead of dividing by zero.
    const Case cases[] = {
        {"plain", {1, 1}, {4, 4}, {4, 4}, {0.5f, 0.75f}},
        {"hidden parent", {0, 0}, {4, 4}, {2, 3}, {0, 0}},
        {"parent flat on x", {0, 2}, {4, 4}, {2, 2}, {0, 1.5f}},
        {"other shrunk to nothing", {1, 1}, {0, 0}, {0, 0}, {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TouchNode* parent = node({0, 0});
        parent->setScale(c.parentScale.x, c.parentScale.y);
        TouchNode* me = node({10, 10}, parent);
        me->setScale(2, 3);
        TouchNode* other = node({50, 50});
        other->setScale(c.otherScale.x, c.otherScale.y);
        // The first is the other's scale over the parent's: a parent of (0, 2) keeps x = 2 and
        // gives y = 4 / 2 = 2. The second is parent times own over the other's: the same row gives
        // 0 * 2 / 4 = 0 and 2 * 3 / 4 = 1.5.
        EXPECT_EQ(me->getScaleFromNode(other), c.fromOther);
        EXPECT_EQ(me->getScaleInNode(other), c.inOther);
    }
}

class GrayProgram : public GLPackTest {};

TEST_F(GrayProgram, IsSharedAndTurnsRedIntoItsLuminance) {
    eng::GLProgram* gray = YRSpriteShaderGray::getShader();
    ASSERT_NE(gray, nullptr);
    EXPECT_EQ(YRSpriteShaderGray::getShader(), gray);
    EXPECT_EQ(YRSpriteShader::getShader("never-added"), nullptr);

    writePicture("red.png", 8, 8, eng::Color4B(255, 0, 0, 255));
    YRSprite* sprite = YRSprite::create("red.png", true);
    ASSERT_NE(sprite, nullptr);
    // Anchored at its corner, the 8 x 8 sprite fills the lower left of the 16 x 16 target. Image
    // rows count from the top, so pixel (4, 11) lies inside it.
    sprite->setAnchorPoint({0, 0});
    sprite->setGrayEnabled(true, false);
    eng::RefPtr<eng::Image> pixels = drawIntoTarget(sprite, 16);
    ASSERT_TRUE(pixels);
    // The luminance of pure red is 0.299 * 255 = 76.2; the tolerance of 2 absorbs rounding.
    EXPECT_TRUE(render_test::colorNear(pixels->getPixel(4, 11), eng::Color4B(76, 76, 76, 255), 2));
    sprite->setGrayEnabled(false, false);
    pixels = drawIntoTarget(sprite, 16);
    EXPECT_TRUE(render_test::colorNear(pixels->getPixel(4, 11), eng::Color4B(255, 0, 0, 255), 2));
}

}  // namespace
