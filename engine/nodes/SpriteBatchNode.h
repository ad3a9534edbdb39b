#pragma once
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/render/GLTypes.h"
#include "engine/scene/Node.h"

namespace eng {

class Sprite;
class Texture2D;

// Draws every sprite below it (children, their sprite children, in z
// order) in one submission with the batch's texture. Only sprites of that
// texture may be added; anything else is refused with a log line.
class SpriteBatchNode : public Node {
public:
    static SpriteBatchNode* create(const std::string& file);
    static SpriteBatchNode* createWithTexture(Texture2D* texture);

    Texture2D* getTexture() const { return texture_.get(); }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    using Node::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    size_t getLastQuadCount() const { return quads_.size(); }

protected:
    SpriteBatchNode() = default;
    ~SpriteBatchNode() override;
    friend struct Creator;
    bool initWithTexture(Texture2D* texture);

private:
    bool accepts(Node* child) const;
    void collect(Node* node, const AffineTransform& toBatch);

    RefPtr<Texture2D> texture_;
    BlendFunc blend_ = BlendFunc::AlphaPremultiplied;
    std::vector<Quad> quads_;
};

}  // namespace eng
