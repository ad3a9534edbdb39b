#pragma once
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace eng {

// Draws its children only where its stencil node drew (or, inverted, only
// where it did not). The stencil is any node, drawn into the stencil buffer
// only, with this node's transform; it is not a child, but it enters and
// leaves the scene with this node so its actions run.
//
// Alpha threshold: stencil pixels whose alpha is at or below it do not
// count (sprites in the stencil are drawn with an alpha-test program while
// the stencil is written). 1, the default, counts every pixel drawn.
// Clipping nodes nest, up to 8 deep (one stencil bit each).
class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    void setStencil(Node* stencil);
    Node* getStencil() const { return stencil_.get(); }
    void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }
    float getAlphaThreshold() const { return alphaThreshold_; }
    void setInverted(bool inverted) { inverted_ = inverted; }
    bool isInverted() const { return inverted_; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    ClippingNode() = default;
    ~ClippingNode() override;
    friend struct Creator;

private:
    void visitStencil(Renderer& renderer, uint32_t flags);

    RefPtr<Node> stencil_;
    float alphaThreshold_ = 1.0f;
    bool inverted_ = false;
};

}  // namespace eng
