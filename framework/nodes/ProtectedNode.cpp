/*
 * Makes the layer lazily and passes the owner's calls on to it. Until get() has been called there
 * is no node and each forwarder returns after a null test, so the owner can call them
 * unconditionally.
 */
#include "framework/nodes/ProtectedNode.h"

eng::Node* ProtectedNode::get() {
    if (!node_) {
        node_ = eng::Node::create();
        node_->setCascadeOpacityEnabled(true);
        node_->setCascadeColorEnabled(true);
    }
    return node_.get();
}

void ProtectedNode::visit(eng::Renderer& renderer, const eng::Mat4& transform, uint32_t flags) {
    if (node_) node_->visit(renderer, transform, flags);
}

void ProtectedNode::onEnter() {
    if (node_) node_->onEnter();
}

void ProtectedNode::onEnterTransitionDidFinish() {
    if (node_) node_->onEnterTransitionDidFinish();
}

void ProtectedNode::onExitTransitionDidStart() {
    if (node_) node_->onExitTransitionDidStart();
}

void ProtectedNode::onExit() {
    // A layer made while the owner was already running was not entered by get(), so the running
    // test avoids an exit without a matching enter.
    if (node_ && node_->isRunning()) node_->onExit();
}

void ProtectedNode::cleanup() {
    if (node_) node_->cleanup();
}

void ProtectedNode::updateDisplayed(const eng::Node& owner) {
    if (!node_) return;
    node_->updateDisplayedOpacity(owner.isCascadeOpacityEnabled() ? owner.getDisplayedOpacity() : 255);
    node_->updateDisplayedColor(owner.isCascadeColorEnabled() ? owner.getDisplayedColor() : eng::Color3B::White);
}
