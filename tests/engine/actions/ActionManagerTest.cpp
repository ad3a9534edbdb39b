#include <string>
#include <vector>

#include "ActionFixture.h"
#include "engine/actions/Actions.h"
#include "support/LogCapture.h"

namespace {

using namespace eng;
using actions_test::ActionFixture;

class ActionManagerTest : public ActionFixture {
protected:
    Action* tagged(Action* action, int tag) {
        action->setTag(tag);
        return action;
    }
};

TEST_F(ActionManagerTest, StopByTag) {
    struct Case {
        const char* name;
        void (*stop)(Node* node);
        size_t left;         // actions still running
        float movedX;        // how far the two tag-7 moves got (5 each when running)
    };
    const Case kCases[] = {
        {"stop one by tag", [](Node* n) { n->stopActionByTag(7); }, 2, 5.0f},
        {"stop all by tag", [](Node* n) { n->stopAllActionsByTag(7); }, 1, 0.0f},
        {"unknown tag stops nothing", [](Node* n) { n->stopAllActionsByTag(99); }, 3, 10.0f},
        {"the invalid tag stops nothing", [](Node* n) { n->stopAllActionsByTag(Action::kInvalidTag); }, 3, 10.0f},
        {"stop all", [](Node* n) { n->stopAllActions(); }, 0, 0.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        node_->setPosition(0, 0);
        node_->setRotation(0);
        node_->runAction(tagged(MoveBy::create(1.0f, Vec2(5, 0)), 7));
        node_->runAction(tagged(MoveBy::create(1.0f, Vec2(5, 0)), 7));
        node_->runAction(tagged(RotateBy::create(2.0f, 90.0f), 8));
        c.stop(node_.get());
        EXPECT_EQ(node_->getNumberOfRunningActions(), c.left);
        advance(0.5f, 2);
        EXPECT_NEAR(node_->getPositionX(), c.movedX, 1e-4f);
        node_->stopAllActions();
    }
}

TEST_F(ActionManagerTest, GetByTag) {
    Action* first = node_->runAction(tagged(DelayTime::create(1.0f), 3));
    node_->runAction(tagged(DelayTime::create(1.0f), 3));
    EXPECT_EQ(node_->getActionByTag(3), first);
    EXPECT_EQ(node_->getActionByTag(4), nullptr);
    RefPtr<Node> other = addNode();
    EXPECT_EQ(other->getActionByTag(3), nullptr) << "tags are per node";
    node_->stopAction(first);
    EXPECT_NE(node_->getActionByTag(3), nullptr);
    EXPECT_NE(node_->getActionByTag(3), first);
}

// A stopped action is told so and no longer touches the node.
TEST_F(ActionManagerTest, StoppedActionLeavesTheNodeAlone) {
    RefPtr<Action> move(MoveBy::create(1.0f, Vec2(100, 0)));
    node_->runAction(move.get());
    advance(0.25f);
    node_->stopAction(move.get());
    EXPECT_EQ(move->getTarget(), nullptr);
    advance(0.25f, 4);
    EXPECT_NEAR(node_->getPositionX(), 25.0f, 1e-4f);
}

// The classic crash: a call-back at the end of a chain removes the node, the
// last reference goes, and the chain still has steps after it.
TEST_F(ActionManagerTest, CallbackRemovesAndDestroysItsOwnNode) {
    Node* raw = node_.get();
    bool after = false;
    raw->runAction(Sequence::create(MoveBy::create(0.25f, Vec2(10, 0)), CallFunc::create([this] {
                                        node_->removeFromParent();
                                        node_.reset();  // nothing else holds it
                                    }),
                                    CallFunc::create([&after] { after = true; }), MoveBy::create(0.25f, Vec2(10, 0))));
    raw->runAction(RotateBy::create(1.0f, 90.0f));
    pool_.pool().drain();  // only the parent and node_ hold the node now
    advance(10.0f);        // jumps over the whole chain in one step
    EXPECT_FALSE(after) << "nothing after the removal runs";
    EXPECT_EQ(node_.get(), nullptr);
    EXPECT_EQ(root_->getChildrenCount(), 0u);
    advance(0.25f, 2);  // and nothing is left to step
}

TEST_F(ActionManagerTest, RemoveSelf) {
    const struct {
        const char* name;
        bool cleanup;
        size_t actionsLeft;  // the node's other action
    } kCases[] = {{"with clean-up", true, 0}, {"without clean-up", false, 1}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        RefPtr<Node> node = addNode();
        node->runAction(Sequence::create(DelayTime::create(0.5f), RemoveSelf::create(c.cleanup)));
        node->runAction(MoveBy::create(5.0f, Vec2(10, 0)));
        advance(0.25f, 3);
        EXPECT_EQ(node->getParent(), nullptr);
        EXPECT_EQ(node->getNumberOfRunningActions(), c.actionsLeft);
        node->stopAllActions();
    }
}

// From inside a call-back: stop everything the node runs, the running chain
// included, and start something new; the new action runs from the next frame.
TEST_F(ActionManagerTest, CallbackReplacesTheNodesActions) {
    bool tail = false;
    node_->runAction(RotateBy::create(1.0f, 90.0f));
    node_->runAction(Sequence::create(CallFunc::create([this] {
                                          node_->stopAllActions();
                                          node_->runAction(MoveBy::create(0.5f, Vec2(20, 0)));
                                      }),
                                      CallFunc::create([&tail] { tail = true; })));
    advance(0.25f);
    EXPECT_FALSE(tail);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1u);
    EXPECT_NEAR(node_->getPositionX(), 0.0f, 1e-4f);
    advance(0.25f, 2);
    EXPECT_NEAR(node_->getPositionX(), 20.0f, 1e-4f);
    EXPECT_NEAR(node_->getRotation(), 22.5f, 1e-4f) << "stepped once, before the chain stopped it";
}

// One node's call-back stopping another node's actions, including ones later
// in the same frame, and destroying that other node.
TEST_F(ActionManagerTest, CallbackStopsAnotherNode) {
    RefPtr<Node> other = addNode();
    Node* otherRaw = other.get();
    node_->runAction(CallFunc::create([&other] {
        other->removeFromParent();
        other.reset();
    }));
    otherRaw->runAction(MoveBy::create(1.0f, Vec2(10, 0)));
    pool_.pool().drain();
    advance(0.25f, 2);
    EXPECT_EQ(other.get(), nullptr);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, StoppingTheRunningActionFromItsOwnCallback) {
    int calls = 0;
    RefPtr<Action> forever(RepeatForever::create(Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] {
        ++calls;
        node_->stopAction(forever.get());
    }))));
    node_->runAction(forever.get());
    advance(0.25f, 4);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, PausedTargetsDoNotStep) {
    RefPtr<Node> loose(Node::create());  // not in a running tree: starts paused
    loose->runAction(MoveBy::create(1.0f, Vec2(10, 0)));
    node_->runAction(MoveBy::create(1.0f, Vec2(10, 0)));
    node_->pause();
    advance(0.25f, 2);
    EXPECT_EQ(loose->getPositionX(), 0.0f);
    EXPECT_EQ(node_->getPositionX(), 0.0f);
    node_->resume();
    loose->onEnter();
    advance(0.25f, 2);
    EXPECT_NEAR(loose->getPositionX(), 5.0f, 1e-4f);
    EXPECT_NEAR(node_->getPositionX(), 5.0f, 1e-4f);
    loose->onExit();
    loose->stopAllActions();
}

// Actions given to a paused node wait for it to resume, even when the node ran
// nothing at the moment it was paused.
TEST_F(ActionManagerTest, ActionsGivenWhilePausedWait) {
    node_->pause();
    node_->runAction(MoveBy::create(1.0f, Vec2(10, 0)));
    advance(0.25f, 2);
    EXPECT_EQ(node_->getPositionX(), 0.0f);
    node_->resume();
    advance(0.25f, 2);
    EXPECT_NEAR(node_->getPositionX(), 5.0f, 1e-4f);
}

TEST_F(ActionManagerTest, RunningARunningActionAgainIsIgnored) {
    testing_support::LogCapture log;
    Action* move = node_->runAction(MoveBy::create(1.0f, Vec2(10, 0)));
    advance(0.25f);
    node_->runAction(move);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(log.count("already running"), 1u);
    advance(0.25f, 3);
    EXPECT_NEAR(node_->getPositionX(), 10.0f, 1e-4f) << "stepped once a frame, not restarted";
}

// A node freed and another made at the same address must not inherit actions.
TEST_F(ActionManagerTest, DestroyedNodeTakesItsActionsWithIt) {
    {
        AutoreleasePool::Scope inner;
        Node* temporary = Node::create();
        root_->addChild(temporary);
        temporary->runAction(MoveBy::create(1.0f, Vec2(10, 0)));
        temporary->removeFromParentAndCleanup(false);  // no clean-up: the destructor must do it
    }
    RefPtr<Node> fresh = addNode();
    EXPECT_EQ(fresh->getNumberOfRunningActions(), 0u);
    advance(0.25f, 2);
    EXPECT_EQ(fresh->getPositionX(), 0.0f);
}

// Most nodes of a scene stop at once (a clean-up); the rest go on untouched
// and can still be found by tag.
TEST_F(ActionManagerTest, ManyNodesStoppingLeaveTheRestRunning) {
    std::vector<RefPtr<Node>> nodes;
    for (int i = 0; i < 12; ++i) {
        nodes.push_back(addNode());
        nodes.back()->runAction(tagged(MoveBy::create(1.0f, Vec2(static_cast<float>(i), 0)), 100 + i));
    }
    advance(0.25f);
    for (int i = 0; i < 12; ++i) {
        if (i % 4 != 0) nodes[i]->stopAllActions();
    }
    advance(0.25f, 3);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE("node " + std::to_string(i));
        const bool kept = i % 4 == 0;
        EXPECT_NEAR(nodes[i]->getPositionX(), kept ? i : i * 0.25f, 1e-4f);
        EXPECT_EQ(nodes[i]->getNumberOfRunningActions(), 0u);
    }
    for (int i = 0; i < 12; ++i) nodes[i]->runAction(tagged(DelayTime::create(1.0f), 200 + i));
    advance(0.25f);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE("node " + std::to_string(i));
        ASSERT_NE(nodes[i]->getActionByTag(200 + i), nullptr);
        EXPECT_EQ(nodes[i]->getActionByTag(200 + i)->getTarget(), nodes[i].get());
    }
}

}  // namespace
