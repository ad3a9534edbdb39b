// Design/device conversions, angles, and geometry on nodes.
#include <cmath>

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "framework/platform/YRUtils.h"

namespace {

// Converts design coordinates to device pixels and back, measures angles between points, and
// computes boxes, scales, rotations and anchor moves for scene nodes. The conversions read the
// scale and viewport origin from the director's view on each call, so a view must exist by then.
// The node helpers walk parent links up to the root or children downwards, and the box functions
// build on calculateAABBInWorld. No state is kept here; apart from the rect and anchor functions,
// which change their argument, the helpers only read.
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831853f;

const eng::View& view() { return *eng::Director::getInstance()->getView(); }

// The alignment decides how often the viewport offset is added: not at all for 1, twice for 2,
// otherwise once. With value 100, scale 1.5 and offset 20 the results are 150, 190 and 170. The
// cast drops the fraction towards zero.
int designToRuntime(float value, float scale, float offset, YRAlignment alignment) {
    switch (alignment) {
        case 1: return static_cast<int>(value * scale);
        case 2: return static_cast<int>(value * scale + 2.0f * offset);
        default: return static_cast<int>(value * scale + offset);
    }
}

}  // namespace

int YRUtils::design2RuntimeX(float x, YRAlignment alignment) {
    return designToRuntime(x, view().getScaleX(), view().getViewportRect().origin.x, alignment);
}

int YRUtils::design2RuntimeY(float y, YRAlignment alignment) {
    return designToRuntime(y, view().getScaleY(), view().getViewportRect().origin.y, alignment);
}

// Sizes are scaled only; the viewport offset matters for positions, not for lengths.
int YRUtils::design2RuntimeW(float w) { return static_cast<int>(w * view().getScaleX()); }
int YRUtils::design2RuntimeH(float h) { return static_cast<int>(h * view().getScaleY()); }
float YRUtils::runtime2DesignW(float w) { return w / view().getScaleX(); }
float YRUtils::runtime2DesignH(float h) { return h / view().getScaleY(); }

// ---- angles ----

float YRUtils::twoPointRadian(const eng::Vec2& a, const eng::Vec2& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    // atan of the slope lies between -pi/2 and pi/2, so swapping the points gives the same angle.
    // twoPointRadianNormal sorts out the direction.
    if (dx != 0.0f && dy != 0.0f) return std::atan(dy / dx);
    // A vertical line would divide by zero, so its angle is set directly.
    if (dx == 0.0f && dy != 0.0f) return kPi / 2.0f;
    return 0.0f;
}

// Widens the slope angle to a full turn, measured from b towards a. For a - b = (-1, -1) the slope
// gives pi/4, and adding pi gives 5pi/4; for (1, -1) it gives -pi/4, which becomes 7pi/4.
float YRUtils::twoPointRadianNormal(const eng::Vec2& a, const eng::Vec2& b) {
    const float t = twoPointRadian(a, b);
    const bool right = a.x > b.x;
    const bool up = a.y > b.y;
    if (right && up) return t;
    if (right) return t < 0.0f ? t + kTwoPi : t;
    if (!up) return t + kPi;
    return t < 0.0f ? t + kPi : t;
}

float YRUtils::twoPointDegreeNormal(const eng::Vec2& a, const eng::Vec2& b) {
    return twoPointRadianNormal(a, b) * 57.29578f;
}

// Gives the smaller angle between two directions, without a sign, for inputs within one turn: 10
// and 350 differ by -340, which becomes 20.
float YRUtils::subDegree(float a, float b) {
    const float c = a - b;
    if (c < -180.0f) return c + 360.0f;
    if (c < 0.0f) return -c;
    if (c > 180.0f) return 360.0f - c;
    return c;
}

void YRUtils::zoomRect(eng::Rect& rect, float factor) {
    // The origin moves by half the growth so the centre stays put, and must be moved before the
    // size changes. Factor 2 on width 100 shifts x by -50 and makes the width 200.
    rect.origin.x -= (factor - 1.0f) * 0.5f * rect.size.width;
    rect.origin.y -= (factor - 1.0f) * 0.5f * rect.size.height;
    rect.size.width *= factor;
    rect.size.height *= factor;
}

// ---- nodes ----

eng::Rect YRUtils::calculateAABBInWorld(const eng::Node* node) {
    if (!node) return eng::Rect::Zero;
    const eng::Rect box = node->getBoundingBox();
    const eng::Node* parent = node->getParent();
    if (!parent) return box;
    // The bounding box is in the parent's space, so the parent's transform applies, not the node's
    // own; using that would count the node's transform twice.
    return parent->getNodeToWorldTransform().applyToRect(box);
}

eng::Rect YRUtils::combineAABBInWorld(const eng::Rect& rect, const eng::Node* node) {
    return rect.unionWith(calculateAABBInWorld(node));
}

eng::Rect YRUtils::combineAABBInWorld(std::initializer_list<const eng::Node*> nodes) {
    eng::Rect result = eng::Rect::Zero;
    bool first = true;
    for (const eng::Node* node : nodes) {
        if (!node) break;  // the list ends at the first null, as callers write it
        // The first box is taken as it is; a union with the zero rect would stretch the result to
        // the world origin.
        result = first ? calculateAABBInWorld(node) : combineAABBInWorld(result, node);
        first = false;
    }
    return result;
}

// Multiplies the scales of the node and its ancestors; a null node gives (1, 1).
eng::Vec2 YRUtils::getNodeToWorldScale(const eng::Node* node) {
    eng::Vec2 scale(1.0f, 1.0f);
    for (const eng::Node* n = node; n; n = n->getParent()) {
        scale.x *= n->getScaleX();
        scale.y *= n->getScaleY();
    }
    return scale;
}

float YRUtils::getNodeToWorldRotation(const eng::Node* node) {
    return getNodeToWorldRotationXY(node).x;
}

// Adds up the rotations along the parent chain; a null node gives zero.
eng::Vec2 YRUtils::getNodeToWorldRotationXY(const eng::Node* node) {
    eng::Vec2 sum;
    for (const eng::Node* n = node; n; n = n->getParent()) {
        sum.x += n->getRotationSkewX();
        sum.y += n->getRotationSkewY();
    }
    return sum;
}

void YRUtils::setNodeAnchorPoint(eng::Node* node, const eng::Vec2& anchor) {
    if (!node) return;
    const eng::Vec2 old = node->getAnchorPoint();
    const eng::Size& size = node->getContentSize();
    eng::Vec2 position = node->getPosition();
    // Shifts the position by the anchor change in scaled size, so the node stays where it is
    // drawn. Going from anchor 0 to 0.5 with width 100 and scale 2 moves x by 100. Rotation does
    // not enter this formula.
    position.x -= (old.x - anchor.x) * size.width * node->getScaleX();
    position.y -= (old.y - anchor.y) * size.height * node->getScaleY();
    node->setPosition(position);
    node->setAnchorPoint(anchor);
}

void YRUtils::setNodeAnchorPoint2(eng::Node* node, const eng::Vec2& anchor) {
    if (!node) return;
    if (!node->isIgnoreAnchorPointForPosition()) {
        const eng::Size& size = node->getContentSize();
        const eng::Vec2 inNode(anchor.x * size.width, anchor.y * size.height);
        // Finds where the new anchor point lies in the world while the old anchor still applies,
        // then places the node there. Going through world space takes rotation into account too.
        const eng::Vec2 world = node->convertToWorldSpace(inNode);
        const eng::Node* parent = node->getParent();
        node->setPosition(parent ? parent->convertToNodeSpace(world) : world);
    }
    node->setAnchorPoint(anchor);
}

bool YRUtils::isVisibleInParent(const eng::Node* node) {
    for (const eng::Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

eng::Node* YRUtils::findChildByTag(eng::Node* node, int tag) {
    if (!node) return nullptr;
    // Direct children are tried before any deeper search, so a near match wins over one further
    // down an earlier branch.
    if (eng::Node* direct = node->getChildByTag(tag)) return direct;
    for (eng::Node* child : node->getChildren())
        if (eng::Node* found = findChildByTag(child, tag)) return found;
    return nullptr;
}

eng::Node* YRUtils::findChildByNameStartWith(eng::Node* node, const std::string& prefix) {
    if (!node) return nullptr;
    for (eng::Node* child : node->getChildren())
        if (startWith(child->getName(), prefix)) return child;
    // Deeper levels are searched only after no direct child matched.
    for (eng::Node* child : node->getChildren())
        if (eng::Node* found = findChildByNameStartWith(child, prefix)) return found;
    return nullptr;
}
