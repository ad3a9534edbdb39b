/*
 * Flattens a tree of sprites into one list of quads and hands it to the renderer in a single call.
 * Children are checked when they are added: the overridden addChild methods drop a node that is
 * not a sprite of the batch's texture. On a visit the quad list is rebuilt from scratch, with
 * collect walking down the tree and turning each sprite's corners into batch space. The renderer
 * then places them all with the batch's own model-view matrix.
 */
#include "engine/nodes/SpriteBatchNode.h"

#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/GLProgram.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace eng {

namespace {
constexpr const char* kTag = "SpriteBatchNode";
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& file) {
    return createWithTexture(TextureCache::getInstance()->addImage(file));
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture) {
    auto* batch = new SpriteBatchNode();
    // A null texture fails here, so create also returns null when the texture cache gives none.
    if (!batch->initWithTexture(texture)) {
        delete batch;
        return nullptr;
    }
    batch->autorelease();
    return batch;
}

SpriteBatchNode::~SpriteBatchNode() = default;

bool SpriteBatchNode::initWithTexture(Texture2D* texture) {
    // The texture is tested before Node::init runs, so after a failure on null the node base is
    // still uninitialised; TMXTiledMap relies on this and calls Node::init itself.
    if (!texture || !Node::init()) return false;
    texture_ = texture;
    blend_ = texture->hasPremultipliedAlpha() ? BlendFunc::AlphaPremultiplied : BlendFunc::AlphaNonPremultiplied;
    return true;
}

// Looks at the child alone, not at sprites already hanging below it; collect tests the texture
// again for those. A null child fails the cast and is refused as well.
bool SpriteBatchNode::accepts(Node* child) const {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) {
        logWarn(kTag, "only sprites can join a batch; %s refused", child ? child->describe().c_str() : "null");
        return false;
    }
    if (sprite->getTexture() != texture_.get()) {
        logWarn(kTag, "%s has another texture than its batch; refused", sprite->describe().c_str());
        return false;
    }
    return true;
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag) {
    if (accepts(child)) Node::addChild(child, localZOrder, tag);
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name) {
    if (accepts(child)) Node::addChild(child, localZOrder, name);
}

// Appends the quads of node and its subtree in drawing order; toBatch maps node's local space to
// the batch's. Children at z -1, 0 and 2 give the order: child -1, node itself, child 0, child 2.
// The split needs sorted children, hence the sort first.
void SpriteBatchNode::collect(Node* node, const AffineTransform& toBatch) {
    if (!node->isVisible()) return;
    node->sortAllChildren();
    const auto& children = node->getChildren();
    size_t i = 0;
    auto visitChild = [&](Node* child) {
        collect(child, child->getNodeToParentTransform().concat(toBatch));
    };
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) visitChild(children[i]);
    auto* sprite = dynamic_cast<Sprite*>(node);
    // A sprite with another texture adds no quad, since the single draw call binds one texture,
    // but its children are still walked.
    if (sprite && sprite->getTexture() == texture_.get()) {
        // Works on a copy, so the sprite keeps its local corners for the next visit.
        Quad q = sprite->getQuad();
        for (QuadVertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
            const Vec2 p = toBatch.apply(Vec2(v->x, v->y));
            v->x = p.x;
            v->y = p.y;
        }
        quads_.push_back(q);
    }
    for (; i < children.size(); ++i) visitChild(children[i]);
}

void SpriteBatchNode::visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Returning here leaves quads_ as the last visible visit filled it, and getLastQuadCount with
    // it.
    if (!visible_) return;
    processParentFlags(parentTransform, parentFlags);
    sortAllChildren();
    quads_.clear();
    for (Node* child : children_) collect(child, child->getNodeToParentTransform());
    if (quads_.empty()) return;
    GLProgram* program = ProgramCache::getInstance()->getProgram(GLProgram::kPositionTextureColor);
    if (!program) return;
    renderer.addQuads(globalZOrder_, texture_.get(), program, blend_, quads_.data(), quads_.size(), modelView_);
}

}  // namespace eng
