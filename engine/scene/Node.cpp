/*
 * Keeps the scene graph: each node owns its children, places itself in its parent's space and
 * passes lifecycle, opacity, colour and drawing down the tree. Setters mostly store a value and
 * mark something stale; transforms are rebuilt when next asked for, and children are sorted when
 * next visited. Entering and leaving run user callbacks that may change the tree, so those walks
 * go over retained copies and check parentage again before each call. Schedules, actions and event
 * listeners live in the Director's services, keyed by the node, which pauses and resumes them as
 * it leaves and enters a running tree.
 */
#include "engine/scene/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <typeinfo>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

namespace eng {
namespace {

constexpr float kRadiansPerDegree = 3.14159265358979323846f / 180.0f;

// Shared by every node: a later arrival sorts after an earlier one of the same z.
uint32_t g_nextOrderOfArrival = 0;
// Grows with every change to which node is where in which order.
uint64_t g_treeGeneration = 0;

// Integer scaling where 255 leaves the value as it is and the fraction is dropped: 200 under 128
// gives 25600 / 255 = 100.
uint8_t scaleByte(uint8_t value, uint8_t parent) {
    return static_cast<uint8_t>(static_cast<unsigned>(value) * parent / 255u);
}

// A copy of a child list that keeps every child alive while lifecycle calls
// run: a callback may add, remove or destroy siblings.
std::vector<RefPtr<Node>> snapshot(const std::vector<Node*>& children) {
    return std::vector<RefPtr<Node>>(children.begin(), children.end());
}

}  // namespace

// The node is returned autoreleased, so a caller that wants to keep it past the pool's drain must
// retain it or add it to a parent. Null means that allocation or init failed.
Node* Node::create() {
    Node* node = new (std::nothrow) Node();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool Node::init() { return true; }

Node::Node() = default;

// The services hold entries keyed by this address, so they are cleared before the memory goes. The
// Director's services are used unchecked here and must therefore outlive every node.
Node::~Node() {
    Director* director = Director::getInstance();
    director->getScheduler()->unscheduleAllForTarget(this);
    director->getActionManager()->removeAllActionsFromTarget(this);
    director->getEventDispatcher()->removeEventListenersForTarget(this);
    if (!children_.empty()) ++g_treeGeneration;
    for (Node* child : children_) {
        // A child that someone else retains outlives this node, so its back pointer is cleared.
        // That has to come before the release, which may destroy the child.
        child->parent_ = nullptr;
        child->release();
    }
}

// ---------------------------------------------------------------- hierarchy

void Node::addChild(Node* child) {
    if (child) addChild(child, child->localZOrder_, child->tag_);
}

void Node::addChild(Node* child, int localZOrder) {
    if (child) addChild(child, localZOrder, child->tag_);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) {
        logError("Node", "addChild of a null child to %s; ignored", describe().c_str());
        return;
    }
    // Set before insertion, so a child that enters at once already sees its new tag in onEnter.
    child->tag_ = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) {
        logError("Node", "addChild of a null child to %s; ignored", describe().c_str());
        return;
    }
    child->name_ = name;
    insertChild(child, localZOrder);
}

// The common end of every addChild. It refuses a child that has a parent or would close a loop,
// then links it, brings its cascaded values up to date and, if this node is running, makes it
// enter.
void Node::insertChild(Node* child, int localZOrder) {
    if (child->parent_) {
        logError("Node", "%s already has a parent (%s); remove it first", child->describe().c_str(),
                 child->parent_->describe().c_str());
        return;
    }
    // The walk starts at this node itself, so adding a node to itself is caught along with adding
    // one of its ancestors.
    for (const Node* n = this; n; n = n->parent_) {
        if (n == child) {
            logError("Node", "adding %s under itself would make a loop; ignored", child->describe().c_str());
            return;
        }
    }
    // This reference is the parent's ownership; detachChild or the destructor gives it back.
    child->retain();
    children_.push_back(child);
    child->parent_ = this;
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = ++g_nextOrderOfArrival;
    ++g_treeGeneration;
    // The child is only appended here; its place by z-order is settled by the next
    // sortAllChildren.
    reorderChildDirty_ = true;
    child->markTransformDirty();

    // The child may have been given its opacity while it had no parent, so its displayed value is
    // worked out again under this one.
    if (cascadeOpacity_) child->updateDisplayedOpacity(displayedOpacity_);
    if (cascadeColor_) child->updateDisplayedColor(displayedColor_);

    if (running_) {
        // onEnter may remove the child again, so a reference is held until the checks after it are
        // done.
        RefPtr<Node> hold(child);
        child->onEnter();
        // A scene that has already finished its entrance will not send it again.
        if (enterTransitionFinished_ && child->parent_ == this && child->running_)
            child->onEnterTransitionDidFinish();
    }
}

// Searches direct children only and returns the first match in current child order, which a sort
// can change. kInvalidTag marks an untagged node, so looking for it finds nothing rather than the
// first untagged child.
Node* Node::getChildByTag(int tag) const {
    if (tag == kInvalidTag) return nullptr;
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (Node* child : children_)
        if (child->name_ == name) return child;
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

// A null pointer or another node's child is ignored silently, which lets callers pass children
// that a callback has already moved away.
void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    detachChild(child, static_cast<size_t>(it - children_.begin()), cleanup);
}

// Exit callbacks and clean-up run while the child is still linked, so they can reach its parent
// and scene. They may also shift the siblings, so the index is not used and the position is looked
// up again afterwards.
void Node::detachChild(Node* child, size_t /*index*/, bool cleanup) {
    RefPtr<Node> hold(child);  // the exit callbacks may drop other references
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Clean-up also runs for a child that was not running, since it can hold paused schedules and
    // actions.
    if (cleanup) child->cleanup();
    // The callbacks may already have moved the child elsewhere.
    if (child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    children_.erase(it);
    child->parent_ = nullptr;
    ++g_treeGeneration;
    // 255 is the neutral parent value, so the child shows its own opacity again: one set to 200
    // and shown as 100 goes back to 200.
    if (cascadeOpacity_) child->updateDisplayedOpacity(255);
    if (cascadeColor_) child->updateDisplayedColor(Color3B::White);
    // Gives back the reference taken in insertChild; the local hold keeps the child alive until
    // this method returns.
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    Node* child = getChildByTag(tag);
    if (!child) {
        logWarn("Node", "removeChildByTag: no child tagged %d in %s", tag, describe().c_str());
        return;
    }
    removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    Node* child = getChildByName(name);
    if (!child) {
        logWarn("Node", "removeChildByName: no child named \"%s\" in %s", name.c_str(),
                describe().c_str());
        return;
    }
    removeChild(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Children that an earlier exit callback moved elsewhere fail removeChild's parent check and
    // are skipped. Children added by such a callback are not in the copy and stay.
    for (const RefPtr<Node>& child : snapshot(children_)) removeChild(child.get(), cleanup);
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this) {
        logWarn("Node", "reorderChild: not a child of %s", describe().c_str());
        return;
    }
    child->localZOrder_ = localZOrder;
    // A fresh arrival number puts the child after its siblings of equal z, even when z is
    // unchanged. With A (1) and B (2) both at z 0, reordering A to 0 gives it a later number, so
    // it is drawn after B.
    child->orderOfArrival_ = ++g_nextOrderOfArrival;
    ++g_treeGeneration;
    reorderChildDirty_ = true;
}

void Node::sortAllChildren() {
    if (!reorderChildDirty_) return;
    // std::sort does not keep the order of equal elements, so the arrival number breaks ties and
    // siblings of one z stay in the order they came.
    std::sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    reorderChildDirty_ = false;
}

// Climbs to the root and tests its type, so a detached subtree gives null and a scene gives
// itself.
Scene* Node::getScene() const {
    const Node* root = this;
    while (root->parent_) root = root->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// ---------------------------------------------------------------- geometry

void Node::setPosition(const Vec2& position) {
    if (position == position_) return;
    position_ = position;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchor == anchorPoint_) return;
    anchorPoint_ = anchor;
    // The anchor in points is kept for the transform and must follow both anchor and size: anchor
    // (0.5, 0.5) on a 100 by 40 node gives (50, 20).
    anchorPointInPoints_ = Vec2(anchor.x * contentSize_.width, anchor.y * contentSize_.height);
    markTransformDirty();
    onContentChanged();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == ignoreAnchorPointForPosition_) return;
    ignoreAnchorPointForPosition_ = ignore;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    if (size == contentSize_) return;
    contentSize_ = size;
    anchorPointInPoints_ = Vec2(anchorPoint_.x * size.width, anchorPoint_.y * size.height);
    // Separate from the transform flag: processParentFlags reports it to the next visit and clears
    // it there.
    contentSizeDirty_ = true;
    markTransformDirty();
    onContentChanged();
}

void Node::setScale(float scale) { setScale(scale, scale); }

void Node::setScale(float scaleX, float scaleY) {
    if (scaleX == scaleX_ && scaleY == scaleY_) return;
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    markTransformDirty();
}

void Node::setScaleX(float scaleX) { setScale(scaleX, scaleY_); }
void Node::setScaleY(float scaleY) { setScale(scaleX_, scaleY); }

void Node::setRotation(float degrees) {
    // Both values are compared because the rotation-skew setters can make them differ; a match
    // with only one still leaves work to do.
    if (degrees == rotation_ && degrees == rotationY_) return;
    rotation_ = degrees;
    rotationY_ = degrees;
    markTransformDirty();
}

void Node::setRotationSkewX(float degrees) {
    if (degrees == rotation_) return;
    rotation_ = degrees;
    markTransformDirty();
}

void Node::setRotationSkewY(float degrees) {
    if (degrees == rotationY_) return;
    rotationY_ = degrees;
    markTransformDirty();
}

void Node::setSkewX(float degrees) {
    if (degrees == skewX_) return;
    skewX_ = degrees;
    markTransformDirty();
}

void Node::setSkewY(float degrees) {
    if (degrees == skewY_) return;
    skewY_ = degrees;
    markTransformDirty();
}

// A hidden node returns from visit at once, so its whole subtree goes undrawn; its schedules and
// actions are not touched here.
void Node::setVisible(bool visible) { visible_ = visible; }

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(Vec2::Zero, contentSize_));
}

// ---------------------------------------------------------------- ordering

void Node::setLocalZOrder(int z) {
    // Setting the same z changes nothing, so the node keeps its place among equals; calling
    // reorderChild directly would move it behind them.
    if (z == localZOrder_) return;
    if (parent_)
        parent_->reorderChild(this, z);
    else
        localZOrder_ = z;
    ++g_treeGeneration;
}

// Leaves the order of children_ alone, but advances the tree generation because orders computed
// from the tree may depend on this value.
void Node::setGlobalZOrder(float z) {
    if (z == globalZOrder_) return;
    globalZOrder_ = z;
    ++g_treeGeneration;
}

uint64_t Node::getTreeGeneration() { return g_treeGeneration; }

// ---------------------------------------------------------------- opacity and colour

void Node::setOpacity(uint8_t opacity) {
    realOpacity_ = opacity;
    // The parent's opacity counts only if the parent cascades; otherwise the neutral 255 is used.
    const bool fromParent = parent_ && parent_->cascadeOpacity_;
    updateDisplayedOpacity(fromParent ? parent_->displayedOpacity_ : 255);
}

// Multiplies down the tree from the stored opacity, so repeated updates do not pile up: 128 under
// a parent shown at 128 gives 64. The walk stops at a node that does not cascade, as nothing below
// it depends on this value.
void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    displayedOpacity_ = scaleByte(realOpacity_, parentOpacity);
    if (!cascadeOpacity_) return;
    for (Node* child : children_) child->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (enabled == cascadeOpacity_) return;
    cascadeOpacity_ = enabled;
    if (enabled) {
        for (Node* child : children_) child->updateDisplayedOpacity(displayedOpacity_);
    } else {
        // With cascading off, the children must drop the share they had taken from this node.
        for (Node* child : children_) child->updateDisplayedOpacity(255);
    }
}

void Node::setColor(const Color3B& color) {
    realColor_ = color;
    const bool fromParent = parent_ && parent_->cascadeColor_;
    updateDisplayedColor(fromParent ? parent_->displayedColor_ : Color3B::White);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    // Each channel is scaled on its own, so white as the parent colour changes nothing and black
    // turns the result black.
    displayedColor_ = Color3B(scaleByte(realColor_.r, parentColor.r), scaleByte(realColor_.g, parentColor.g),
                              scaleByte(realColor_.b, parentColor.b));
    if (!cascadeColor_) return;
    for (Node* child : children_) child->updateDisplayedColor(displayedColor_);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (enabled == cascadeColor_) return;
    cascadeColor_ = enabled;
    const Color3B passed = enabled ? displayedColor_ : Color3B::White;
    for (Node* child : children_) child->updateDisplayedColor(passed);
}

// ---------------------------------------------------------------- transforms

// position · rotation · skew · scale · (−anchor), read right to left. Rotation
// is clockwise on screen, so it enters as −angle; with separate rotation-skew
// values the x axis turns by the Y value and the y axis by the X value.
const AffineTransform& Node::getNodeToParentTransform() const {
    // The cached value is handed out by reference, so a caller that keeps the reference sees it
    // change after the next rebuild.
    if (!transformDirty_) return transform_;

    const float rx = -rotation_ * kRadiansPerDegree;
    const float ry = -rotationY_ * kRadiansPerDegree;
    // Rotation columns: where the unit x and y axes go.
    float a = std::cos(ry), b = std::sin(ry);
    // At 90 degrees clockwise both angles are -90, so (a, b) = (0, -1) and (c, d) = (1, 0): the x
    // axis points down and the y axis right.
    float c = -std::sin(rx), d = std::cos(rx);

    if (skewX_ != 0.0f || skewY_ != 0.0f) {
        // R · K with K = [1 tan(skewX); tan(skewY) 1]
        const float kx = std::tan(skewX_ * kRadiansPerDegree);
        const float ky = std::tan(skewY_ * kRadiansPerDegree);
        // All four products need the old a to d, so the results wait in temporaries until the last
        // one is done.
        const float na = a + c * ky, nb = b + d * ky;
        const float nc = a * kx + c, nd = b * kx + d;
        a = na;
        b = nb;
        c = nc;
        d = nd;
    }
    // Scale acts before skew and rotation, so each factor multiplies a whole column: X takes a and
    // b, Y takes c and d.
    a *= scaleX_;
    b *= scaleX_;
    c *= scaleY_;
    d *= scaleY_;

    AffineTransform t;
    t.a = a;
    t.b = b;
    t.c = c;
    t.d = d;
    t.tx = position_.x;
    t.ty = position_.y;
    if (!ignoreAnchorPointForPosition_) {
        // Subtracts where the matrix sends the anchor, so the anchor itself lands on the position.
        // At position (100, 100), scale 2 and anchor (50, 20), tx is 100 - 100 = 0 and ty is 100 -
        // 40 = 60; the anchor then maps to (100, 100).
        t.tx -= a * anchorPointInPoints_.x + c * anchorPointInPoints_.y;
        t.ty -= b * anchorPointInPoints_.x + d * anchorPointInPoints_.y;
    }
    transform_ = t;
    transformDirty_ = false;
    return transform_;
}

AffineTransform Node::getParentToNodeTransform() const {
    // Two flags are needed: getNodeToParentTransform may already have cleared transformDirty_
    // while the inverse is still the old one.
    if (inverseDirty_ || transformDirty_) {
        inverse_ = getNodeToParentTransform().inverted();
        inverseDirty_ = false;
    }
    return inverse_;
}

// Built afresh from the node up to its root, so it is right even before a visit. Unlike
// modelView_, it leaves out visit offsets and additional transforms.
AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = t.concat(p->getNodeToParentTransform());
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverted(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // Moves the origin from the corner to the anchor: with the anchor at (50, 20), node point (60,
    // 25) becomes (10, 5).
    return convertToNodeSpace(worldPoint) - anchorPointInPoints_;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + anchorPointInPoints_);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    // A null touch gives the zero point, which a caller cannot tell from a real touch there.
    if (!touch) return Vec2::Zero;
    return convertToNodeSpace(touch->getLocation());
}

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    if (!touch) return Vec2::Zero;
    return convertToNodeSpaceAR(touch->getLocation());
}

// ---------------------------------------------------------------- lifecycle

void Node::onEnter() {
    // Set before the children enter, so a child added by one of their callbacks enters through
    // insertChild, and the check below keeps it from entering twice.
    running_ = true;
    for (const RefPtr<Node>& child : snapshot(children_)) {
        // Children added by a sibling's onEnter have entered already.
        if (child->parent_ == this && !child->running_) child->onEnter();
    }
    // Schedules, actions and listeners wake only after the children present have entered. An
    // override that skips the base call leaves them paused.
    resume();
}

void Node::onEnterTransitionDidFinish() {
    // Set first so that a child added during these callbacks gets its own call from insertChild;
    // the check on each child prevents a second one.
    enterTransitionFinished_ = true;
    for (const RefPtr<Node>& child : snapshot(children_)) {
        if (child->parent_ == this && child->running_ && !child->enterTransitionFinished_)
            child->onEnterTransitionDidFinish();
    }
}

void Node::onExitTransitionDidStart() {
    // Cleared before the children are told, so a child added meanwhile is not sent a finished
    // entrance.
    enterTransitionFinished_ = false;
    for (const RefPtr<Node>& child : snapshot(children_)) {
        if (child->parent_ == this) child->onExitTransitionDidStart();
    }
}

void Node::onExit() {
    // Leaving only pauses. A node removed without clean-up keeps its schedules and actions, and
    // they go on when it enters again.
    pause();
    running_ = false;
    enterTransitionFinished_ = false;
    for (const RefPtr<Node>& child : snapshot(children_)) {
        if (child->parent_ == this && child->running_) child->onExit();
    }
}

void Node::cleanup() {
    // Event listeners are not removed here; they are dropped in the destructor.
    stopAllActions();
    unscheduleAllCallbacks();
    for (const RefPtr<Node>& child : snapshot(children_)) {
        if (child->parent_ == this) child->cleanup();
    }
}

// ---------------------------------------------------------------- scheduling

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

// The update starts paused if the node is not running yet, and the resume in onEnter sets it
// going; schedule and runAction do the same.
void Node::scheduleUpdateWithPriority(int priority) {
    // The scheduler skips a destroyed target, and the destructor unschedules: `this` is safe.
    getScheduler()->scheduleUpdate(this, priority, !running_, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() { getScheduler()->unscheduleUpdate(this); }

void Node::update(float /*dt*/) {}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned repeat,
                    float delay, const std::string& key) {
    getScheduler()->schedule(callback, this, interval, repeat, delay, !running_, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key) {
    schedule(callback, interval, Scheduler::kRepeatForever, 0.0f, key);
}

void Node::schedule(const std::function<void(float)>& callback, const std::string& key) {
    schedule(callback, 0.0f, Scheduler::kRepeatForever, 0.0f, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key) {
    // Repeat counts the runs after the first, so 0 gives a single run once the delay has passed.
    schedule(callback, 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) { getScheduler()->unschedule(key, this); }

void Node::unscheduleAllCallbacks() { getScheduler()->unscheduleAllForTarget(this); }

bool Node::isScheduled(const std::string& key) const { return getScheduler()->isScheduled(key, this); }

void Node::pause() {
    getScheduler()->pauseTarget(this);
    getActionManager()->pauseTarget(this);
    getEventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume() {
    getScheduler()->resumeTarget(this);
    getActionManager()->resumeTarget(this);
    getEventDispatcher()->resumeEventListenersForTarget(this);
}

// ---------------------------------------------------------------- actions

Action* Node::runAction(Action* action) {
    if (!action) {
        logError("Node", "runAction with a null action on %s; ignored", describe().c_str());
        return nullptr;
    }
    // The same action is returned afterwards, so the caller can keep it for stopAction.
    getActionManager()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { getActionManager()->removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) {
    if (action) getActionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag) { getActionManager()->removeActionByTag(tag, this); }

void Node::stopAllActionsByTag(int tag) { getActionManager()->removeAllActionsByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return getActionManager()->getActionByTag(tag, this); }

size_t Node::getNumberOfRunningActions() const {
    return getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// ---------------------------------------------------------------- drawing

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags) {
    const AffineTransform& local = getNodeToParentTransform();
    Mat4 modelView;
    if (visitOffset_ == Vec2::Zero) {
        modelView = parentTransform * Mat4::fromAffine(local);
    } else {
        // The offset goes into a copy, so the cached transform, the bounding box and the space
        // conversions do not see it.
        AffineTransform shifted = local;
        shifted.tx += visitOffset_.x;
        shifted.ty += visitOffset_.y;
        modelView = parentTransform * Mat4::fromAffine(shifted);
    }
    // Multiplied on the right, it acts in the node's own space; being part of modelView_, it
    // reaches the children as well.
    if (hasAdditionalTransform_) modelView = modelView * additionalTransform_;
    uint32_t flags = parentFlags;
    // Comparing the finished matrix catches a change from any source: the node, an ancestor, an
    // offset or the additional transform.
    if (!(modelView == modelView_)) {
        modelView_ = modelView;
        flags |= kVisitTransformDirty;
    }
    // Reported once, but the flags also go down to the children in this visit, so they learn that
    // the parent's size changed.
    if (contentSizeDirty_) {
        flags |= kVisitContentSizeDirty;
        contentSizeDirty_ = false;
    }
    return flags;
}

void Node::visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Returning this early leaves modelView_ as it was and a pending size change unreported until
    // the node is visible again.
    if (!visible_) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    sortAllChildren();

    // Index walk that survives a child removing itself or a sibling mid-visit:
    // after each child, find where it is now and carry on after it.
    bool drewSelf = false;
    size_t i = 0;
    while (i < children_.size()) {
        Node* child = children_[i];
        // The node draws itself just before its first child with z of 0 or more: children at -1, 0
        // and 2 give child -1, the node, child 0, child 2. The index stays put, so the child is
        // read again after draw.
        if (!drewSelf && child->localZOrder_ >= 0) {
            drewSelf = true;
            draw(renderer, modelView_, flags);
            continue;
        }
        // The child may remove itself during its visit, and its pointer is still needed for the
        // search below.
        RefPtr<Node> hold(child);
        child->visit(renderer, modelView_, flags);
        if (i < children_.size() && children_[i] == child) {
            ++i;
        } else {
            auto it = std::find(children_.begin(), children_.end(), child);
            if (it != children_.end()) i = static_cast<size_t>(it - children_.begin()) + 1;
            // else: it was removed, and whatever followed it now sits at i
        }
    }
    // Reached without drawing when there are no children or all have a negative z.
    if (!drewSelf) draw(renderer, modelView_, flags);
}

void Node::setAdditionalTransform(const Mat4* transform) {
    // The matrix is copied, so the caller's need not live on. Nothing is marked dirty, because
    // processParentFlags multiplies it in on each visit and compares the result.
    hasAdditionalTransform_ = transform != nullptr;
    additionalTransform_ = transform ? *transform : Mat4();
}

void Node::draw(Renderer& /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) {}

// ---------------------------------------------------------------- services

Scheduler* Node::getScheduler() const { return Director::getInstance()->getScheduler(); }
ActionManager* Node::getActionManager() const { return Director::getInstance()->getActionManager(); }
EventDispatcher* Node::getEventDispatcher() const { return Director::getInstance()->getEventDispatcher(); }

std::string Node::describe() const {
    int status = 0;
    // typeid on the object gives its dynamic type, so a subclass is logged under its own name.
    const char* mangled = typeid(*this).name();
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // Falls back to the raw type name if demangling fails. The text is copied before the buffer,
    // which __cxa_demangle allocates with malloc, is freed.
    std::string text = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // An eng::Node with tag 7 and name hud reads: Node tag=7 name="hud".
    if (text.rfind("eng::", 0) == 0) text.erase(0, 5);
    if (tag_ != kInvalidTag) text += " tag=" + std::to_string(tag_);
    if (!name_.empty()) text += " name=\"" + name_ + "\"";
    return text;
}

}  // namespace eng
