#pragma once
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

// An extra drawing layer a framework node owns without making it a child: it
// is drawn right after the owner's own image, before the owner's children
// with non-negative z, and follows the owner's lifecycle, opacity and colour.
class ProtectedNode {
public:
    bool has() const { return node_ != nullptr; }
    eng::Node* get();  // made on first request
    eng::Node* peek() const { return node_.get(); }

    void visit(eng::Renderer& renderer, const eng::Mat4& transform, uint32_t flags);
    void onEnter();
    void onEnterTransitionDidFinish();
    void onExitTransitionDidStart();
    void onExit();
    void cleanup();
    // The owner's displayed values, or 255 and white when it does not cascade.
    void updateDisplayed(const eng::Node& owner);

private:
    eng::RefPtr<eng::Node> node_;
};
