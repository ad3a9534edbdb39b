#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

namespace actions_test {

// A running root with one child node, stepped through the director's action
// manager with fixed time steps.
class ActionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = eng::Node::create();
        root_->onEnter();  // actions on nodes outside a running tree stay paused
        node_ = eng::Node::create();
        root_->addChild(node_.get());
    }

    void TearDown() override {
        manager()->removeAllActions();
        if (root_) root_->onExit();
    }

    eng::ActionManager* manager() const { return eng::Director::getInstance()->getActionManager(); }

    void advance(float dt, int frames = 1) {
        for (int i = 0; i < frames; ++i) manager()->update(dt);
    }

    // A fresh running child of the root.
    eng::RefPtr<eng::Node> addNode() {
        eng::RefPtr<eng::Node> node(eng::Node::create());
        root_->addChild(node.get());
        return node;
    }

    eng::AutoreleasePool::Scope pool_;  // first: drains after the nodes let go
    eng::RefPtr<eng::Node> root_;
    eng::RefPtr<eng::Node> node_;
};

// What an action may change on a node, compared as a whole so an action that
// writes the wrong property shows.
struct NodeState {
    eng::Vec2 position;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float rotation = 0.0f;
    int opacity = 255;
    eng::Color3B color = eng::Color3B::White;
    bool visible = true;

    static NodeState of(const eng::Node& node) {
        NodeState s;
        s.position = node.getPosition();
        s.scaleX = node.getScaleX();
        s.scaleY = node.getScaleY();
        s.rotation = node.getRotation();
        s.opacity = node.getOpacity();
        s.color = node.getColor();
        s.visible = node.isVisible();
        return s;
    }

    void applyTo(eng::Node* node) const {
        node->setPosition(position);
        node->setScale(scaleX, scaleY);
        node->setRotation(rotation);
        node->setOpacity(static_cast<uint8_t>(opacity));
        node->setColor(color);
        node->setVisible(visible);
    }
};

inline void expectState(const NodeState& actual, const NodeState& expected) {
    constexpr float kTolerance = 1e-3f;
    EXPECT_NEAR(actual.position.x, expected.position.x, kTolerance);
    EXPECT_NEAR(actual.position.y, expected.position.y, kTolerance);
    EXPECT_NEAR(actual.scaleX, expected.scaleX, kTolerance);
    EXPECT_NEAR(actual.scaleY, expected.scaleY, kTolerance);
    EXPECT_NEAR(actual.rotation, expected.rotation, kTolerance);
    EXPECT_EQ(actual.opacity, expected.opacity);
    EXPECT_EQ(actual.color.r, expected.color.r);
    EXPECT_EQ(actual.color.g, expected.color.g);
    EXPECT_EQ(actual.color.b, expected.color.b);
    EXPECT_EQ(actual.visible, expected.visible);
}

}  // namespace actions_test
