/*
 * Checks how a scene graph node orders and draws its children, maps points between spaces, passes
 * opacity and colour down, and enters, leaves and dies. Tests build a small node tree, change it
 * and compare the outcome with fixed values, often from a table whose row name goes into
 * SCOPED_TRACE so that a failure tells its case. Nodes that write their calls into a log make the
 * order of events comparable as a list. Time is advanced by explicit director()->step() calls, and
 * the lifetime tests drain the autorelease pool first, because its references would otherwise keep
 * removed nodes alive.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"
#include "engine/base/WeakRef.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"

namespace {

using eng::Node;
using eng::Rect;
using eng::Size;
using eng::Vec2;
using scene_test::Log;
using scene_test::RecNode;
using scene_test::RecScene;

// Takes director() and log from the fixture base, which resets the director before and after each
// test, so a test need not take down the scene it ran.
class NodeTest : public scene_test::DirectorFixture {
protected:
    // A scene that is running and has finished its entrance.
    eng::Scene* runScene(eng::Scene* scene) {
        director()->runWithScene(scene);
        // A step of zero seconds lets the entrance complete without giving schedules or actions
        // any elapsed time. Tests that add children afterwards rely on the scene being past both
        // entering calls.
        director()->step(0.0f);
        return scene;
    }
};

// Joins the names without a separator, so the result reads as an order only while each name is a
// single letter.
std::string names(const std::vector<Node*>& nodes) {
    std::string text;
    for (const Node* node : nodes) text += node->getName();
    return text;
}

// ---------------------------------------------------------------- ordering

TEST_F(NodeTest, ChildrenSortByZThenArrivalAndReorderCountsAsArrival) {
    // The RefPtr keeps the parent alive for the whole test; the children can stay raw pointers
    // because the parent holds them once they are added.
    eng::RefPtr<Node> parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    Node* e = Node::create();
    parent->addChild(a, 0, "A");
    parent->addChild(b, -1, "B");
    parent->addChild(c, 0, "C");
    parent->addChild(d, 1, "D");
    parent->addChild(e, -1, "E");

    // The changes are lambdas without captures, which convert to plain function pointers; that is
    // why the nodes they act on are passed in as arguments.
    struct Step {
        const char* name;
        void (*change)(Node* parent, Node* a, Node* c);
        const char* order;
    };
    // The steps build on each other, so their order matters. At the start -1 holds B, E, then 0
    // holds A, C, then 1 holds D: BEACD. Reordering A to its own z puts it behind C: BECAD. Moving
    // C to -1 places it after B and E, which happens to spell BECAD again, but C now belongs to
    // the lower group. Its return to 0 therefore counts as a new arrival behind A, giving BEACD.
    const Step steps[] = {
        {"by z, ties by arrival", [](Node*, Node*, Node*) {}, "BEACD"},
        {"reorder to the same z moves it behind its peers",
         [](Node* p, Node* a, Node*) { p->reorderChild(a, 0); }, "BECAD"},
        {"setting an unchanged z keeps the place", [](Node*, Node*, Node* c) { c->setLocalZOrder(0); },
         "BECAD"},
        {"a new z moves it among its new peers", [](Node*, Node*, Node* c) { c->setLocalZOrder(-1); },
         "BECAD"},
        {"back to z 0 after A arrived", [](Node*, Node*, Node* c) { c->setLocalZOrder(0); }, "BEACD"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(parent.get(), a, c);
        // Sorting explicitly means the check does not depend on when the node would sort by
        // itself.
        parent->sortAllChildren();
        EXPECT_EQ(names(parent->getChildren()), step.order);
    }
}

// The children are added out of z order on purpose. Sorted they are d (-5), b (-1), c (0), hidden
// (1), a (2), and the parent draws itself between b and c, so z 0 already counts as in front of
// it. The invisible node is skipped together with its visible child.
TEST_F(NodeTest, VisitDrawsNegativeZChildrenThenSelfThenTheRest) {
    eng::RefPtr<RecNode> parent = RecNode::create("P", &log);
    parent->addChild(RecNode::create("a", &log), 2);
    parent->addChild(RecNode::create("b", &log), -1);
    parent->addChild(RecNode::create("c", &log), 0);
    parent->addChild(RecNode::create("d", &log), -5);
    Node* hidden = RecNode::create("hidden", &log);
    hidden->addChild(RecNode::create("under-hidden", &log));
    hidden->setVisible(false);
    parent->addChild(hidden, 1);

    parent->visit(scene_test::noRenderer(), eng::Mat4::identity(), 0);
    EXPECT_EQ(log, (Log{"draw d", "draw b", "draw P", "draw c", "draw a"}));
}

// A child that removes itself (and a sibling) while it is being drawn.
class SelfRemover : public Node {
public:
    static SelfRemover* create(Log* log) {
        auto* node = new SelfRemover();
        node->log_ = log;
        node->autorelease();
        return node;
    }
    // Not owned: the sibling must still be alive when draw() runs, which holds here as long as the
    // parent keeps it.
    Node* alsoRemove = nullptr;
    // Logs first and removes itself last. Removal may give up the last reference to this node, so
    // no member is touched after it.
    void draw(eng::Renderer&, const eng::Mat4&, uint32_t) override {
        log_->push_back("draw remover");
        if (alsoRemove) alsoRemove->removeFromParent();
        removeFromParent();
    }

private:
    Log* log_ = nullptr;
};

TEST_F(NodeTest, RemovingChildrenDuringVisitIsSafe) {
    eng::RefPtr<RecNode> parent = RecNode::create("P", &log);
    parent->addChild(RecNode::create("first", &log), 0);
    SelfRemover* remover = SelfRemover::create(&log);
    parent->addChild(remover, 1);
    RecNode* victim = RecNode::create("victim", &log);
    parent->addChild(victim, 2);
    parent->addChild(RecNode::create("last", &log), 3);
    remover->alsoRemove = victim;
    // Watches the node without keeping it alive, so the test can tell destruction apart from mere
    // removal.
    eng::WeakRef<Node> removerAlive(remover);
    eng::AutoreleasePool::current().drain();  // the parent is now the only owner

    parent->visit(scene_test::noRenderer(), eng::Mat4::identity(), 0);
    // The remover at z 1 takes out the victim at z 2 before its turn, so the victim is cleaned up
    // but not drawn, while "last" must still be reached although the list shrank by two. There is
    // no exit entry because the parent was never running.
    EXPECT_EQ(log, (Log{"draw P", "draw first", "draw remover", "cleanup victim", "draw last"}));
    EXPECT_EQ(parent->getChildrenCount(), 2u);
    // The visit may need the remover alive while its draw() is on the stack, but must not hold on
    // to it after returning.
    EXPECT_TRUE(removerAlive.expired());
}

// ---------------------------------------------------------------- transforms

struct TransformCase {
    const char* name;
    Vec2 position;
    Vec2 anchor;
    Size size;
    bool ignoreAnchor;
    Vec2 scale;
    float rotation;  // degrees clockwise
    // NAN stands for "leave the setter uncalled". Zero could not do that job, as the rows that
    // turn a single axis pass 0 as a real angle for the other one.
    float rotationSkewX, rotationSkewY;  // applied after rotation when not NAN
    float skewX, skewY;
    Vec2 nodePoint;
    Vec2 parentPoint;  // worked out by hand
};

// Checks each row in both directions: the node point must land on the parent point, and the
// inverse must bring it back. A new row therefore needs a transform that can be inverted, so
// neither scale may be 0.
TEST_F(NodeTest, NodeToParentTransformMatchesHandWorkedPoints) {
    const float none = NAN;
    // Rows follow one recipe: take the point relative to the anchor, scale, turn, then add the
    // position. For "scale about the anchor" the anchor is (20, 10), so the corner is at (-20,
    // -10), scaled (-40, -30), placed (60, 70). For "90 degrees about the centre" (20, 5) is (10,
    // 0) from the anchor, turned (0, -10), placed (50, 40). A clockwise quarter turn takes (x, y)
    // to (y, -x). A 45 degree skew shifts by the full other coordinate, since tan 45 is 1.
    const TransformCase cases[] = {
        {"position only", {10, 20}, {0, 0}, {100, 50}, false, {1, 1}, 0, none, none, 0, 0, {0, 0}, {10, 20}},
        {"anchor in the middle", {100, 100}, {0.5f, 0.5f}, {40, 20}, false, {1, 1}, 0, none, none, 0, 0,
         {0, 0}, {80, 90}},
        {"anchor ignored", {100, 100}, {0.5f, 0.5f}, {40, 20}, true, {1, 1}, 0, none, none, 0, 0, {0, 0},
         {100, 100}},
        {"scale about the anchor", {100, 100}, {0.5f, 0.5f}, {40, 20}, false, {2, 3}, 0, none, none, 0, 0,
         {0, 0}, {60, 70}},
        {"90 degrees turns x clockwise onto -y", {0, 0}, {0, 0}, {10, 10}, false, {1, 1}, 90, none, none, 0,
         0, {1, 0}, {0, -1}},
        {"90 degrees about the centre", {50, 50}, {0.5f, 0.5f}, {20, 10}, false, {1, 1}, 90, none, none, 0,
         0, {20, 5}, {50, 40}},
        {"-90 degrees is counter-clockwise", {0, 0}, {0, 0}, {10, 10}, false, {1, 1}, -90, none, none, 0, 0,
         {1, 0}, {0, 1}},
        {"skew x leans the top right", {0, 0}, {0, 0}, {10, 10}, false, {1, 1}, 0, none, none, 45, 0,
         {0, 10}, {10, 10}},
        {"skew y lifts the right side", {0, 0}, {0, 0}, {10, 10}, false, {1, 1}, 0, none, none, 0, 45,
         {10, 0}, {10, 10}},
        // (3, 1) = 3 x-axis + 1 y-axis; 45 degrees clockwise takes (0, 1) to (0.7071, 0.7071)
        {"rotation skew x turns the y axis only", {0, 0}, {0, 0}, {10, 10}, false, {1, 1}, 0, 45, 0, 0, 0,
         {3, 1}, {3.7071068f, 0.7071068f}},
        {"rotation skew y turns the x axis only", {0, 0}, {0, 0}, {10, 10}, false, {1, 1}, 0, 0, 45, 0, 0,
         {3, 1}, {2.1213203f, -1.1213203f}},
        {"mirrored x", {100, 0}, {0, 0}, {10, 10}, false, {-1, 1}, 0, none, none, 0, 0, {10, 0}, {90, 0}},
        {"scale, then rotate, then place", {10, 10}, {0, 0}, {10, 10}, false, {2, 2}, 90, none, none, 0, 0,
         {1, 0}, {10, 8}},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.name);
        eng::RefPtr<Node> node = Node::create();
        node->setContentSize(c.size);
        node->setAnchorPoint(c.anchor);
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        node->setPosition(c.position);
        node->setScale(c.scale.x, c.scale.y);
        node->setRotation(c.rotation);
        // isnan() is needed because NAN compares unequal even to itself, so a test against none
        // would not detect it.
        if (!std::isnan(c.rotationSkewX)) node->setRotationSkewX(c.rotationSkewX);
        if (!std::isnan(c.rotationSkewY)) node->setRotationSkewY(c.rotationSkewY);
        node->setSkewX(c.skewX);
        node->setSkewY(c.skewY);

        const Vec2 got = node->getNodeToParentTransform().apply(c.nodePoint);
        EXPECT_TRUE(got.fuzzyEquals(c.parentPoint, 1e-4f)) << got.x << ", " << got.y;
        const Vec2 back = node->getParentToNodeTransform().apply(c.parentPoint);
        EXPECT_TRUE(back.fuzzyEquals(c.nodePoint, 1e-4f)) << back.x << ", " << back.y;
    }
}

// Reads the transform between the changes, so a matrix kept from an earlier read would show up as
// a wrong point. With anchor (1, 1) and size 10 the origin moves to (-10, -10).
TEST_F(NodeTest, ChangingAPropertyAfterReadingTheTransformTakesEffect) {
    eng::RefPtr<Node> node = Node::create();
    node->setContentSize(Size(10, 10));
    EXPECT_EQ(node->getNodeToParentTransform().apply(Vec2(0, 0)), Vec2(0, 0));
    node->setAnchorPoint(Vec2(1, 1));
    EXPECT_EQ(node->getNodeToParentTransform().apply(Vec2(0, 0)), Vec2(-10, -10));
    node->setContentSize(Size(20, 20));  // the anchor in points follows the size
    EXPECT_EQ(node->getAnchorPointInPoints(), Vec2(20, 20));
    // Asks for the inverse straight after the resize, with no forward read in between, so the
    // inverse has to notice the change on its own.
    EXPECT_EQ(node->getParentToNodeTransform().apply(Vec2(0, 0)), Vec2(20, 20));
}

TEST_F(NodeTest, ConversionsThroughNestedParents) {
    // parent: at (100, 100), twice the size, turned 90 degrees clockwise.
    eng::RefPtr<Node> root = Node::create();
    // The parent has no content size, so its anchor adds no offset and it scales and turns about
    // its own origin. The root stays at identity, which makes its space the world space.
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2.0f);
    parent->setRotation(90);
    root->addChild(parent);
    Node* child = Node::create();
    child->setContentSize(Size(4, 4));
    child->setAnchorPoint(Vec2::AnchorMiddle);
    child->setPosition(10, 0);
    parent->addChild(child);

    struct Case {
        const char* name;
        Vec2 (*convert)(const Node*, Vec2);
        Vec2 in;
        Vec2 out;
    };
    // The rows come in pairs that undo each other. One unit right of the anchor is (11, 0) in the
    // parent, doubled (22, 0), turned (0, -22), placed (100, 78). The touch rows feed in world
    // points: (100, 80) is the anchor, which lies (2, 2) from the corner of a 4 by 4 node.
    const Case cases[] = {
        // child's corner (0,0) is (8,-2) in the parent: x2 -> (16,-4), turned -> (-4,-16), +(100,100)
        {"corner to world", [](const Node* n, Vec2 p) { return n->convertToWorldSpace(p); }, {0, 0}, {96, 84}},
        {"world to corner", [](const Node* n, Vec2 p) { return n->convertToNodeSpace(p); }, {96, 84}, {0, 0}},
        // the anchor sits at the child's position (10,0): x2 -> (20,0), turned -> (0,-20)
        {"anchor to world", [](const Node* n, Vec2 p) { return n->convertToWorldSpaceAR(p); }, {0, 0},
         {100, 80}},
        {"world to anchor", [](const Node* n, Vec2 p) { return n->convertToNodeSpaceAR(p); }, {100, 80},
         {0, 0}},
        {"one unit right of the anchor", [](const Node* n, Vec2 p) { return n->convertToWorldSpaceAR(p); },
         {1, 0}, {100, 78}},
        {"touch relative to the anchor",
         [](const Node* n, Vec2 p) {
             eng::Touch touch(0, p);
             return n->convertTouchToNodeSpaceAR(&touch);
         },
         {100, 78}, {1, 0}},
        {"touch relative to the corner",
         [](const Node* n, Vec2 p) {
             eng::Touch touch(0, p);
             return n->convertTouchToNodeSpace(&touch);
         },
         {100, 80}, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec2 got = c.convert(child, c.in);
        // Compares with a tolerance because the sine and cosine of 90 degrees are not exact in
        // float, and the error grows with coordinates near 100.
        EXPECT_TRUE(got.fuzzyEquals(c.out, 1e-3f)) << got.x << ", " << got.y;
    }
}

TEST_F(NodeTest, BoundingBoxOfARotatedNodeIsInParentSpace) {
    struct Case {
        const char* name;
        float rotation;
        Vec2 scale;
        Rect box;
    };
    // Half the extent of the turned box, the same on both axes: (50 + 25) * 0.70711 = 53.033.
    const float h = 53.033009f;  // 50 cos 45 + 25 sin 45
    // The node sits at the origin with its anchor in the middle, so each box is centred on (0, 0).
    // In the last row the width becomes 200 and the quarter turn swaps the sides to 50 by 200; the
    // size stays positive although the scale is negative.
    const Case cases[] = {
        {"upright", 0, {1, 1}, Rect(-50, -25, 100, 50)},
        {"quarter turn", 90, {1, 1}, Rect(-25, -50, 50, 100)},
        {"eighth turn", 45, {1, 1}, Rect(-h, -h, 2 * h, 2 * h)},
        {"mirrored and turned", 90, {-2, 1}, Rect(-25, -100, 50, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::RefPtr<Node> node = Node::create();
        node->setContentSize(Size(100, 50));
        node->setAnchorPoint(Vec2::AnchorMiddle);
        node->setRotation(c.rotation);
        node->setScale(c.scale.x, c.scale.y);
        const Rect box = node->getBoundingBox();
        EXPECT_NEAR(box.origin.x, c.box.origin.x, 1e-3f);
        EXPECT_NEAR(box.origin.y, c.box.origin.y, 1e-3f);
        EXPECT_NEAR(box.size.width, c.box.size.width, 1e-3f);
        EXPECT_NEAR(box.size.height, c.box.size.height, 1e-3f);
    }
}

// The offset goes into the matrix built by visit(), giving (10 + 5, 10 - 5) = (15, 5), so the
// visit must come before that matrix is read. Point conversion ignores the offset and still
// answers (10, 10).
TEST_F(NodeTest, VisitOffsetMovesTheDrawOnly) {
    eng::RefPtr<Node> node = Node::create();
    node->setPosition(10, 10);
    node->setVisitOffset(Vec2(5, -5));
    node->visit(scene_test::noRenderer(), eng::Mat4::identity(), 0);
    EXPECT_EQ(node->getModelViewTransform().transformPoint(Vec2(0, 0)), Vec2(15, 5));
    EXPECT_EQ(node->convertToWorldSpace(Vec2(0, 0)), Vec2(10, 10));
}

// ---------------------------------------------------------------- opacity and colour

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhenEnabled) {
    struct Case {
        const char* name;
        bool cascade;
        bool setParentFirst;  // before or after the child is added
        uint8_t parentOpacity, childOpacity, grandchildOpacity;
        uint8_t childShows, grandchildShows;
    };
    // Displayed opacity is the product of the two values over 255: 128 * 128 / 255 gives 64. The
    // grandchild shows 255 in each row because the child never has cascading switched on, so what
    // it receives stops there.
    const Case cases[] = {
        {"cascade halves, stops at a non-cascading child", true, true, 128, 255, 255, 128, 255},
        {"cascade multiplies", true, false, 128, 128, 255, 64, 255},  // the child does not cascade
        {"cascade off", false, true, 128, 200, 255, 200, 255},
        {"opaque parent changes nothing", true, false, 255, 77, 255, 77, 255},
        {"transparent parent hides", true, true, 0, 255, 255, 0, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::RefPtr<Node> parent = Node::create();
        parent->setCascadeOpacityEnabled(c.cascade);
        Node* child = Node::create();
        Node* grandchild = Node::create();
        child->addChild(grandchild);
        child->setOpacity(c.childOpacity);
        grandchild->setOpacity(c.grandchildOpacity);
        // Setting the opacity before or after addChild() covers two routes: the child must pick up
        // the parent's value on joining, and must also follow a later change.
        if (c.setParentFirst) parent->setOpacity(c.parentOpacity);
        parent->addChild(child);
        if (!c.setParentFirst) parent->setOpacity(c.parentOpacity);

        EXPECT_EQ(child->getDisplayedOpacity(), c.childShows);
        EXPECT_EQ(grandchild->getDisplayedOpacity(), c.grandchildShows);
        EXPECT_EQ(child->getOpacity(), c.childOpacity);  // its own value is kept

        // Detaching must drop the inherited share at once. The child is still valid here because
        // the pool has not been drained since it was created.
        child->removeFromParent();
        EXPECT_EQ(child->getDisplayedOpacity(), c.childOpacity);
    }
}

// The flag on a node decides what it hands to its children, so both levels need it for the
// grandchild to be tinted. Channels multiply like opacity: (255, 128, 0) with (128, 255, 255)
// gives (128, 128, 0).
TEST_F(NodeTest, ColourCascadesThroughEveryCascadingLevel) {
    eng::RefPtr<Node> parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    parent->setCascadeColorEnabled(true);
    child->setCascadeColorEnabled(true);

    parent->setColor(eng::Color3B(255, 128, 0));
    child->setColor(eng::Color3B(128, 255, 255));
    EXPECT_EQ(child->getDisplayedColor(), eng::Color3B(128, 128, 0));
    EXPECT_EQ(grandchild->getDisplayedColor(), eng::Color3B(128, 128, 0));

    // Switching the flag off must push new values down without another setColor(). The child falls
    // back to its own colour and, still cascading, hands that to the grandchild.
    parent->setCascadeColorEnabled(false);
    EXPECT_EQ(child->getDisplayedColor(), eng::Color3B(128, 255, 255));
    EXPECT_EQ(grandchild->getDisplayedColor(), eng::Color3B(128, 255, 255));
}

// ---------------------------------------------------------------- lifecycle

TEST_F(NodeTest, ChildAddedToARunningSceneEntersAndFinishesEntering) {
    eng::Scene* scene = runScene(eng::Scene::create());
    RecNode* child = RecNode::create("child", &log);
    child->addChild(RecNode::create("grandchild", &log));

    // The scene has already finished its entrance, so the newcomer gets both calls within
    // addChild(). They run as two full passes, parent before child: the whole subtree enters
    // before any of it is told that the entrance has finished.
    scene->addChild(child);
    EXPECT_EQ(log, (Log{"enter child", "enter grandchild", "entered child", "entered grandchild"}));
    EXPECT_TRUE(child->isRunning());
}

TEST_F(NodeTest, ChildAddedBeforeTheSceneRunsEntersWithIt) {
    RecScene* scene = RecScene::create("scene", &log);
    RecNode* child = RecNode::create("child", &log);
    scene->addChild(child);
    // Joining a scene that is not running must trigger no lifecycle call; the calls arrive when
    // the scene itself enters.
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(child->isRunning());

    runScene(scene);
    EXPECT_EQ(log, (Log{"enter scene", "enter child", "entered scene", "entered child"}));
}

TEST_F(NodeTest, RemovalExitsTheChildAndCleansUpWhenAsked) {
    struct Case {
        const char* name;
        bool running;
        bool cleanup;
        Log expected;
    };
    // Each stage passes over the whole subtree, outer node first, before the next one starts:
    // leaving, exit, cleanup. A tree that was not running has nothing to leave, so it gets at most
    // the clean-up.
    const Case cases[] = {
        {"running, with clean-up", true, true,
         {"leaving child", "leaving inner", "exit child", "exit inner", "cleanup child", "cleanup inner"}},
        {"running, without clean-up", true, false,
         {"leaving child", "leaving inner", "exit child", "exit inner"}},
        {"not running, with clean-up", false, true, {"cleanup child", "cleanup inner"}},
        {"not running, without clean-up", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        director()->reset();
        // Hides the fixture's log so that each row starts empty. The director is reset inside the
        // loop body while this list still exists, in case a node left on stage writes its exit.
        Log log;
        eng::Scene* scene = eng::Scene::create();
        if (c.running) runScene(scene);
        // In the rows that do not run the scene, only the pool would hold it, and the drain below
        // would destroy it.
        eng::RefPtr<eng::Scene> keepScene(scene);
        RecNode* child = RecNode::create("child", &log);
        child->addChild(RecNode::create("inner", &log));
        scene->addChild(child);
        eng::WeakRef<Node> alive(child);
        eng::AutoreleasePool::current().drain();
        // Drops the entering calls logged by the running rows, leaving only what the removal
        // causes.
        log.clear();

        scene->removeChild(child, c.cleanup);
        EXPECT_EQ(log, c.expected);
        // The child dies in every row, with or without clean-up, yet only the rows that ask for it
        // expect cleanup entries: destruction does not stand in for it.
        EXPECT_TRUE(alive.expired());  // the parent held the last reference
        director()->reset();
    }
}

// The RefPtr carries the node through both removals, so the counter shows what happens to the
// schedule rather than to the node. It goes 1 on stage, 1 while detached, 2 after returning, and
// stays 2 once clean-up has erased the schedule.
TEST_F(NodeTest, CleanupStopsSchedulesAndDetachingPausesThem) {
    eng::Scene* scene = runScene(eng::Scene::create());
    eng::RefPtr<Node> node = Node::create();
    int calls = 0;
    node->schedule([&](float) { ++calls; }, "tick");

    scene->addChild(node.get());
    director()->step(0.1f);
    EXPECT_EQ(calls, 1);

    node->removeFromParentAndCleanup(false);  // off stage: paused, not forgotten
    director()->step(0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(node->isScheduled("tick"));

    scene->addChild(node.get());
    director()->step(0.1f);
    EXPECT_EQ(calls, 2);

    node->removeFromParent();  // with clean-up
    EXPECT_FALSE(node->isScheduled("tick"));
    scene->addChild(node.get());
    director()->step(0.1f);
    EXPECT_EQ(calls, 2);
}

// Even a delay of 0 must not fire off stage, neither in the first step nor in the one inside
// runScene(), which comes before the node is added. Of the two steps after that, the first fires
// the callback and the second shows that it does not repeat.
TEST_F(NodeTest, ScheduleOnANodeOffStageWaitsUntilItEnters) {
    eng::RefPtr<Node> node = Node::create();
    int calls = 0;
    node->scheduleOnce([&](float) { ++calls; }, 0.0f, "once");
    director()->step(0.1f);
    EXPECT_EQ(calls, 0);
    runScene(eng::Scene::create())->addChild(node.get());
    director()->step(0.1f);
    director()->step(0.1f);
    EXPECT_EQ(calls, 1);
}

// Counts its steps; finishes after `duration`.
class CountingAction : public eng::ActionInterval {
public:
    static CountingAction* create(float duration, int* updates) {
        auto* action = new CountingAction();
        action->initWithDuration(duration);
        action->updates_ = updates;
        action->autorelease();
        return action;
    }
    // The copy shares the counter pointer, so steps of the original and of its clones add up in
    // one int. That int belongs to the caller and must outlive them.
    CountingAction* clone() const override { return create(duration_, updates_); }
    CountingAction* reverse() const override { return clone(); }
    void update(float) override { ++*updates_; }

private:
    int* updates_ = nullptr;
};

TEST_F(NodeTest, CleanupStopsActionsAndOffStageActionsWait) {
    eng::Scene* scene = runScene(eng::Scene::create());
    eng::RefPtr<Node> node = Node::create();
    int updates = 0;
    // Ten seconds is far longer than the few 0.1 second steps taken here, so the action cannot end
    // by itself and a count of 0 must come from the clean-up.
    node->runAction(CountingAction::create(10.0f, &updates));
    director()->step(0.1f);
    EXPECT_EQ(updates, 0);  // not running: the action waits

    scene->addChild(node.get());
    director()->step(0.1f);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

    node->removeFromParent();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    scene->addChild(node.get());
    director()->step(0.1f);
    EXPECT_EQ(updates, 1);
}

TEST_F(NodeTest, DestroyedNodeLeavesNoScheduleBehind) {
    int calls = 0;
    {
        eng::RefPtr<Node> node = Node::create();
        runScene(eng::Scene::create())->addChild(node.get());
        node->schedule([&](float) { ++calls; }, "tick");
        node->removeFromParentAndCleanup(false);
        // Resuming after a removal without clean-up leaves the schedule in place and no longer
        // paused, the state in which a leftover entry would be called.
        node->resume();  // running state aside, nothing may call into a dead node
        // Gives up the pool's reference, so the RefPtr is the last owner and the node is destroyed
        // at the closing brace, before the next step.
        eng::AutoreleasePool::current().drain();
    }
    director()->step(0.1f);
    EXPECT_EQ(calls, 0);
}

TEST_F(NodeTest, NodeRemovedFromItsOwnTouchCallbackIsSafe) {
    eng::Scene* scene = runScene(eng::Scene::create());
    Node* button = Node::create();
    scene->addChild(button);
    eng::WeakRef<Node> alive(button);
    auto* listener = eng::TouchListenerOneByOne::create();
    int ends = 0;
    // The captured pointer dangles once removeFromParent() returns, so the lambda must not use it
    // again. Returning true still claims the touch, which is what would normally bring the
    // matching end call.
    listener->onTouchBegan = [button](eng::Touch*, eng::Event*) {
        button->removeFromParent();  // its last owner lets go: it dies here
        return true;
    };
    listener->onTouchEnded = [&](eng::Touch*, eng::Event*) { ++ends; };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, button);
    eng::AutoreleasePool::current().drain();

    const int finger = 0;
    const float x = 10, y = 10;
    director()->getView()->handleTouchesBegin(1, &finger, &x, &y);
    EXPECT_TRUE(alive.expired());
    // Lifts the same finger id that was pressed. The end must not reach the listener, as the node
    // it was registered for is gone.
    director()->getView()->handleTouchesEnd(1, &finger, &x, &y);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// The second addChild() must leave the child where it was rather than move it. Adding an ancestor
// under its own descendant would close a loop in which the nodes own each other, so both ends have
// to stay unchanged.
TEST_F(NodeTest, AddingAChildTwiceOrUnderItselfIsRefused) {
    eng::RefPtr<Node> a = Node::create();
    eng::RefPtr<Node> b = Node::create();
    Node* child = Node::create();
    a->addChild(child);
    b->addChild(child);
    EXPECT_EQ(child->getParent(), a.get());
    EXPECT_EQ(b->getChildrenCount(), 0u);

    child->addChild(a.get());
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(child->getChildrenCount(), 0u);
}

// The type of the third addChild() argument picks the overload, a number for the tag and a string
// for the name. The button finds its scene through the layer in between, and does so although the
// scene was never run.
TEST_F(NodeTest, LookupByTagAndNameAndGetScene) {
    eng::Scene* scene = eng::Scene::create();
    Node* layer = Node::create();
    scene->addChild(layer, 0, 4004);
    Node* button = Node::create();
    layer->addChild(button, 0, "back");
    EXPECT_EQ(scene->getChildByTag(4004), layer);
    EXPECT_EQ(layer->getChildByName("back"), button);
    EXPECT_EQ(layer->getChildByName("missing"), nullptr);
    EXPECT_EQ(button->getScene(), scene);
    eng::RefPtr<Node> loose = Node::create();
    EXPECT_EQ(loose->getScene(), nullptr);
}

}  // namespace
