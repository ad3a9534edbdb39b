#pragma once
#include <vector>

#include "engine/scene/Node.h"

namespace eng {

// Moves each child at its own rate as the node moves: with p the node's
// absolute position, a child sits at -p + p * ratio + offset (per axis), so
// on screen it moves by `ratio` of the node's movement.
//
// The absolute position is the sum of the positions of the node and its
// ancestors, plus the node's visit offset and the process-wide visit
// position offset (a capture that moves the drawn tree sets it, so the
// layers keep their on-screen places in the picture).
class ParallaxNode : public Node {
public:
    static ParallaxNode* create();

    void addChild(Node* child, int localZOrder, const Vec2& ratio, const Vec2& offset);
    // Children added without a ratio move with the node (ratio 1, their position as offset).
    using Node::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    static void setVisitPositionOffset(const Vec2& offset) { visitPositionOffset_ = offset; }
    static const Vec2& getVisitPositionOffset() { return visitPositionOffset_; }

    void visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    // Places the children for the node's current absolute position (visit does it too).
    void updateChildPositions();

protected:
    ParallaxNode() = default;
    friend struct Creator;

private:
    struct Entry {
        Node* child;  // not retained: the node's children list owns it
        Vec2 ratio;
        Vec2 offset;
    };
    Vec2 absolutePosition() const;
    Entry* entryFor(Node* child);
    void remember(Node* child, const Vec2& ratio, const Vec2& offset);

    std::vector<Entry> entries_;
    Vec2 lastPosition_{-1e9f, -1e9f};

    static Vec2 visitPositionOffset_;
};

}  // namespace eng
