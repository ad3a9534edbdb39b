/*
 * Keeps a ratio and an offset per child and, at the start of each visible visit, turns them into
 * child positions before the base class visits the tree. The adding methods let Node take the
 * child first and then record it, the removing ones drop the record first, and a cached position
 * skips the work while nothing has moved.
 */
#include "engine/nodes/ParallaxNode.h"

#include <algorithm>

#include "engine/base/Create.h"

namespace eng {

Vec2 ParallaxNode::visitPositionOffset_;

ParallaxNode* ParallaxNode::create() { return createWith<ParallaxNode>(); }

ParallaxNode::Entry* ParallaxNode::entryFor(Node* child) {
    for (Entry& entry : entries_) {
        if (entry.child == child) return &entry;
    }
    return nullptr;
}

// Updates the child's entry if there is one, so a child is listed once. Resetting lastPosition_ to
// a far-off value is needed because a node that stands still would otherwise skip placing the
// child.
void ParallaxNode::remember(Node* child, const Vec2& ratio, const Vec2& offset) {
    if (!child || child->getParent() != this) return;  // the add was refused
    if (Entry* entry = entryFor(child)) {
        entry->ratio = ratio;
        entry->offset = offset;
    } else {
        entries_.push_back({child, ratio, offset});
    }
    lastPosition_ = Vec2(-1e9f, -1e9f);  // place it at the next visit
}

void ParallaxNode::addChild(Node* child, int localZOrder, const Vec2& ratio, const Vec2& offset) {
    if (!child) return;
    Node::addChild(child, localZOrder, child->getTag());
    remember(child, ratio, offset);
}

void ParallaxNode::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    const Vec2 offset = child->getPosition();
    Node::addChild(child, localZOrder, tag);
    // A child that already has an entry keeps its ratio and offset.
    if (!entryFor(child)) remember(child, Vec2::One, offset);
}

void ParallaxNode::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    const Vec2 offset = child->getPosition();
    Node::addChild(child, localZOrder, name);
    if (!entryFor(child)) remember(child, Vec2::One, offset);
}

void ParallaxNode::removeChild(Node* child, bool cleanup) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [child](const Entry& entry) { return entry.child == child; }),
                   entries_.end());
    Node::removeChild(child, cleanup);
}

void ParallaxNode::removeAllChildrenWithCleanup(bool cleanup) {
    entries_.clear();
    Node::removeAllChildrenWithCleanup(cleanup);
}

Vec2 ParallaxNode::absolutePosition() const {
    Vec2 p = position_ + visitOffset_ + visitPositionOffset_;
    // Ancestors add their own visit offsets too; scale and rotation are not counted.
    for (const Node* n = parent_; n; n = n->getParent()) p += n->getPosition() + n->getVisitOffset();
    return p;
}

void ParallaxNode::updateChildPositions() {
    const Vec2 p = absolutePosition();
    // A position set on a child from outside therefore stays until p changes or remember resets
    // the cache.
    if (p == lastPosition_) return;
    // Every removal comes through removeChild, but stay safe against a stale entry.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [this](const Entry& entry) {
                                      return std::find(children_.begin(), children_.end(), entry.child) ==
                                             children_.end();
                                  }),
                   entries_.end());
    // With p.x = 100, ratio 0.5 and offset 20 the child goes to -30, which is 70 once p is added;
    // at p.x = 0 it was 20, so it moved 50 for the node's 100.
    for (const Entry& entry : entries_) {
        entry.child->setPosition(-p.x + p.x * entry.ratio.x + entry.offset.x,
                                 -p.y + p.y * entry.ratio.y + entry.offset.y);
    }
    lastPosition_ = p;
}

void ParallaxNode::visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!visible_) return;
    updateChildPositions();
    Node::visit(renderer, parentTransform, parentFlags);
}

}  // namespace eng
