#pragma once
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

// Gives an engine node kind a protected node: an extra drawing layer the
// owner keeps without making it a child. It draws right after the owner's own
// image and before the owner's children with non-negative z, and follows the
// owner's lifecycle, opacity and colour (255 and white when the owner does
// not cascade).
template <class NodeKind>
class WithProtectedNode : public NodeKind {
public:
    bool hasProtectedNode() const { return protected_ != nullptr; }

    // Made on first request.
    eng::Node* getProtectedNode() {
        if (!protected_) {
            protected_ = eng::Node::create();
            protected_->setCascadeOpacityEnabled(true);
            protected_->setCascadeColorEnabled(true);
            updateProtectedDisplay();
            if (this->isRunning()) protected_->onEnter();
        }
        return protected_.get();
    }

    void onEnter() override {
        NodeKind::onEnter();
        if (protected_) protected_->onEnter();
    }
    void onExit() override {
        NodeKind::onExit();
        if (protected_ && protected_->isRunning()) protected_->onExit();
    }
    void onEnterTransitionDidFinish() override {
        NodeKind::onEnterTransitionDidFinish();
        if (protected_) protected_->onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        NodeKind::onExitTransitionDidStart();
        if (protected_) protected_->onExitTransitionDidStart();
    }
    void cleanup() override {
        NodeKind::cleanup();
        if (protected_) protected_->cleanup();
    }
    void draw(eng::Renderer& renderer, const eng::Mat4& transform, uint32_t flags) override {
        NodeKind::draw(renderer, transform, flags);
        if (protected_) protected_->visit(renderer, transform, flags);
    }
    void updateDisplayedOpacity(uint8_t parentOpacity) override {
        NodeKind::updateDisplayedOpacity(parentOpacity);
        updateProtectedDisplay();
    }
    void updateDisplayedColor(const eng::Color3B& parentColor) override {
        NodeKind::updateDisplayedColor(parentColor);
        updateProtectedDisplay();
    }
    void setCascadeOpacityEnabled(bool enabled) override {
        NodeKind::setCascadeOpacityEnabled(enabled);
        updateProtectedDisplay();
    }
    void setCascadeColorEnabled(bool enabled) override {
        NodeKind::setCascadeColorEnabled(enabled);
        updateProtectedDisplay();
    }

protected:
    WithProtectedNode() = default;
    eng::Node* peekProtectedNode() const { return protected_.get(); }

private:
    void updateProtectedDisplay() {
        if (!protected_) return;
        protected_->updateDisplayedOpacity(this->isCascadeOpacityEnabled() ? this->getDisplayedOpacity() : 255);
        protected_->updateDisplayedColor(this->isCascadeColorEnabled() ? this->getDisplayedColor()
                                                                        : eng::Color3B::White);
    }

    eng::RefPtr<eng::Node> protected_;
};
