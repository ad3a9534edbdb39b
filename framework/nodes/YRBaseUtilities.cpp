// The everyday operations of framework nodes: save and restore, geometry
// between nodes, following, cloning and timed actions.
#include <cmath>

#include "engine/actions/ColorActions.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/MoveActions.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/TransformActions.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/LayerGradient.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Node.h"
#include "framework/nodes/YRActions.h"
#include "framework/nodes/YRBase.h"
#include "framework/platform/YRUtils.h"

namespace {
// Names the one scheduled callback that following uses. Scheduling and both places that unschedule
// must share this key, or the callback would go on running after following has stopped.
const char* const kFollowKey = "YRBaseFollow";

// Every framework node below `node`, at any depth.
template <class Fn>
void forEachFrameworkDescendant(eng::Node* node, Fn fn) {
    // The walk goes through plain nodes as well, so a framework node inside a plain container is
    // still reached, and a parent is visited before its children. The function is passed by value
    // at each level, so any state it gathers has to be captured by reference. It must not add or
    // remove children of the nodes being walked.
    for (eng::Node* child : node->getChildren()) {
        if (YRBase* base = YRBase::convertToYRBase(child)) fn(base);
        forEachFrameworkDescendant(child, fn);
    }
}
}  // namespace

// ---- save and restore ----

void YRBase::saveCurrentPosition() { saved_.position = node_->getPosition(); }

// A positive duration queues an action, so the node is still at its old place when the call
// returns. Zero or less sets the position before returning.
void YRBase::restoreSavedPosition(float duration) {
    if (duration > 0.0f) {
        node_->runAction(eng::MoveTo::create(duration, saved_.position));
    } else {
        node_->setPosition(saved_.position);
    }
}

void YRBase::restoreSavedPosition(float duration, bool enabledDuring, bool enabledAfter,
                                  bool recursive, float delay, const std::function<void()>& done) {
    // The steps run strictly in turn, so the node is in its "during" state through the delay as
    // well as the move. With a delay of 0.5 and a duration of 0.3, the final state is set and the
    // callback runs after about 0.8 seconds.
    node_->runAction(eng::Sequence::create(
        YRActionSetEnabled::create(enabledDuring, recursive), eng::DelayTime::create(delay),
        eng::MoveTo::create(duration, saved_.position), YRActionSetEnabled::create(enabledAfter, recursive),
        eng::CallFunc::create([done]() {
            // The function was captured by value, because the caller's object may be gone when the
            // sequence gets here. The test is needed since calling an empty std::function throws,
            // and so an empty one can stand for no callback.
            if (done) done();
        })));
}

void YRBase::saveCurrentScale() {
    // The axes are saved separately, so a stretched or mirrored node comes back with its
    // proportions.
    saved_.scaleX = node_->getScaleX();
    saved_.scaleY = node_->getScaleY();
}

void YRBase::restoreSavedScale(float duration) {
    if (duration > 0.0f) {
        node_->runAction(eng::ScaleTo::create(duration, saved_.scaleX, saved_.scaleY));
    } else {
        node_->setScale(saved_.scaleX, saved_.scaleY);
    }
}

void YRBase::saveCurrentRotation() { saved_.rotation = node_->getRotation(); }

void YRBase::restoreSavedRotation(float duration) {
    if (duration > 0.0f) {
        node_->runAction(eng::RotateTo::create(duration, saved_.rotation));
    } else {
        node_->setRotation(saved_.rotation);
    }
}

void YRBase::saveCurrentOpacity() { saved_.opacity = node_->getOpacity(); }

void YRBase::restoreSavedOpacity(float duration) {
    if (duration > 0.0f) {
        node_->runAction(eng::FadeTo::create(duration, saved_.opacity));
    } else {
        node_->setOpacity(saved_.opacity);
    }
}

void YRBase::saveCurrentZOrder() { saved_.zOrder = node_->getLocalZOrder(); }
void YRBase::restoreSavedZOrder() { node_->setLocalZOrder(saved_.zOrder); }
void YRBase::saveCurrentGlobalZOrder() { saved_.globalZOrder = static_cast<int>(node_->getGlobalZOrder()); }
void YRBase::restoreSavedGlobalZOrder() { node_->setGlobalZOrder(static_cast<float>(saved_.globalZOrder)); }
void YRBase::saveCurrentVisible() { saved_.visible = node_->isVisible(); }
void YRBase::restoreSavedVisible() { node_->setVisible(saved_.visible); }

void YRBase::saveCurrentEnabled(bool recursive) {
    // This node's state is saved with or without the flag. Each descendant records its own state
    // and not a copy of this one, so that mixed states survive a later restore.
    saved_.enabled = enabled_;
    if (recursive) forEachFrameworkDescendant(node_, [](YRBase* base) { base->saved_.enabled = base->enabled_; });
}

void YRBase::restoreSavedEnabled(bool recursive) {
    // The false stops setEnabled from spreading this node's value downwards; the loop then has
    // each child apply its own. With a saved true here and a saved false in a child, the parent
    // ends up enabled and the child disabled.
    setEnabled(saved_.enabled, false);
    if (!recursive) return;
    for (eng::Node* child : node_->getChildren())
        if (YRBase* base = convertToYRBase(child)) base->restoreSavedEnabled(true);
}

void YRBase::setSavedEnabled(bool value, bool recursive) {
    // Writes the value a later restore will use and leaves enabled_ alone.
    saved_.enabled = value;
    if (!recursive) return;
    for (eng::Node* child : node_->getChildren())  // one level only
        if (YRBase* base = convertToYRBase(child)) base->saved_.enabled = value;
}

void YRBase::saveCurrentProperties() {
    saveCurrentPosition();
    saveCurrentRotation();
    saveCurrentScale();
    saveCurrentZOrder();
    saveCurrentGlobalZOrder();
    saveCurrentVisible();
    // Not recursive, in line with the other saves here, which all concern this node alone. Values
    // saved earlier in descendants stay as they were.
    saveCurrentEnabled(false);
    saveCurrentOpacity();
}

// ---- geometry between nodes ----

eng::Vec2 YRBase::getPositionWorld() const {
    // A node's position is given in its parent's space, so it is the parent that converts it. A
    // node without a parent is taken to be in world space already.
    const eng::Node* parent = node_->getParent();
    return parent ? parent->convertToWorldSpace(node_->getPosition()) : node_->getPosition();
}

void YRBase::setPositionWorld(const eng::Vec2& world) {
    // The inverse of getPositionWorld, and it needs a parent to convert the point; without one the
    // node stays where it is.
    if (const eng::Node* parent = node_->getParent()) node_->setPosition(parent->convertToNodeSpace(world));
}

eng::Vec2 YRBase::getPositionInNode(const eng::Node* node) const {
    // Goes by way of world space, so the two nodes need not be related in the tree. Null stands
    // for the world itself.
    return node ? node->convertToNodeSpace(getPositionWorld()) : getPositionWorld();
}

namespace {
eng::Vec2 worldPositionOf(const eng::Node* node) {
    // The same computation as getPositionWorld, but for any engine node, including one without
    // framework behaviour. The node must not be null.
    const eng::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}
}  // namespace

eng::Vec2 YRBase::getPositionFromNode(const eng::Node* node) const {
    // With null the node's own position comes back, so a caller that sets the result leaves the
    // node in place.
    if (!node) return node_->getPosition();
    const eng::Vec2 world = worldPositionOf(node);
    const eng::Node* parent = node_->getParent();
    // If the given node is at (300, 200) in the world and this node's parent has its origin at
    // (100, 50) without scale or rotation, the result is (200, 150).
    return parent ? parent->convertToNodeSpace(world) : world;
}

void YRBase::setPositionFromNode(const eng::Node* node) {
    // A node that is null or has no parent is ignored, so this node does not jump to a point that
    // belongs to no tree.
    if (node && node->getParent()) setPositionWorld(worldPositionOf(node));
}

// Per axis; a zero divisor (a node shrunk to nothing, often a hidden parent)
// gives no ratio, so that axis keeps this node's own scale rather than inf.
eng::Vec2 YRBase::scaleRatio(const eng::Vec2& over, const eng::Vec2& under) const {
    // World scale is the product of the scales along the chain, so dividing takes the parent's
    // part out again. A wanted world scale of 2 under a parent at 0.5 gives 4, and 4 times 0.5 is
    // 2.
    return {under.x != 0.0f ? over.x / under.x : node_->getScaleX(),
            under.y != 0.0f ? over.y / under.y : node_->getScaleY()};
}

eng::Vec2 YRBase::getScaleFromNode(const eng::Node* node) const {
    // Divides by the scale of the parent and not of this node, since the result replaces this
    // node's own scale.
    return scaleRatio(YRUtils::getNodeToWorldScale(node), YRUtils::getNodeToWorldScale(node_->getParent()));
}

eng::Vec2 YRBase::getScaleInNode(const eng::Node* node) const {
    return scaleRatio(YRUtils::getNodeToWorldScale(node_), YRUtils::getNodeToWorldScale(node));
}

float YRBase::getRotationFromNode(const eng::Node* node) const {
    // Rotations add up along the chain, so the parent's share is subtracted. A node at 90 degrees
    // in the world and a parent at 30 give 60.
    return YRUtils::getNodeToWorldRotation(node) - YRUtils::getNodeToWorldRotation(node_->getParent());
}

float YRBase::getRotationInNode(const eng::Node* node) const {
    // For example, this node at 45 degrees in the world and the other at 30 give 15, the angle it
    // would need as a child there.
    return YRUtils::getNodeToWorldRotation(node_) - YRUtils::getNodeToWorldRotation(node);
}

eng::Vec2 YRBase::getRotationFromNodeXY(const eng::Node* node) const {
    return YRUtils::getNodeToWorldRotationXY(node) - YRUtils::getNodeToWorldRotationXY(node_->getParent());
}

eng::Vec2 YRBase::getRotationInNodeXY(const eng::Node* node) const {
    return YRUtils::getNodeToWorldRotationXY(node_) - YRUtils::getNodeToWorldRotationXY(node);
}

// ---- following ----

void YRBase::followNode(eng::Node* node, const eng::Vec2& offset, bool followScale, bool followRotation) {
    // Read before the reference is overwritten below. The callback is scheduled only when
    // following starts, so a switch from one live node to another keeps the running callback and
    // merely changes its target.
    const bool wasFollowing = follow_.node.get() != nullptr;
    if (node && !wasFollowing) {
        node_->schedule([this](float) { updateFollowing(); }, kFollowKey);
    } else if (!node && wasFollowing) {
        // Passing null is the way to stop following.
        node_->unschedule(kFollowKey);
    }
    follow_.node = node;
    follow_.offset = offset;
    follow_.scale = followScale;
    follow_.rotation = followRotation;
}

void YRBase::updateFollowing() {
    eng::Node* followed = follow_.node.get();
    if (!followed) {
        node_->unschedule(kFollowKey);  // the followed node is gone
        return;
    }
    // While either node is off the running scene nothing moves, but the callback stays scheduled,
    // so following picks up again once both are back.
    if (!followed->isRunning() || !node_->isRunning()) return;
    // The offset is added after the conversion, so scaling or rotating the followed node does not
    // change it. It does go through the transform of this node's parent: an offset of 10 under a
    // parent scaled by 2 is 20 in the world.
    const eng::Vec2 target = getPositionFromNode(followed) + follow_.offset;
    // The setters in this method run only when a value differs, so a follower at rest is not
    // written to on each tick.
    if (target != node_->getPosition()) node_->setPosition(target);
    if (follow_.scale) {
        const eng::Vec2 scale = getScaleFromNode(followed);
        if (scale.x != node_->getScaleX() || scale.y != node_->getScaleY()) node_->setScale(scale.x, scale.y);
    }
    if (follow_.rotation) {
        // The two skew angles are compared and set one by one, so a followed node that is skewed
        // and not just turned is matched as well.
        const eng::Vec2 rotation = getRotationFromNodeXY(followed);
        if (rotation.x != node_->getRotationSkewX()) node_->setRotationSkewX(rotation.x);
        if (rotation.y != node_->getRotationSkewY()) node_->setRotationSkewY(rotation.y);
    }
}

// ---- cloning ----

YRBase* YRBase::cloneToNode(eng::Node* parent, int zOrder, bool copyTouch, bool clonePlainChildren) {
    YRBase* copy = clone(copyTouch, clonePlainChildren);
    // Without a parent the copy is returned unattached, with the transform clone() gave it. The
    // caller has to add it to a tree.
    if (!copy || !parent) return copy;
    eng::Node* node = copy->nodeInstance();
    // The values are taken from this node and expressed in the new parent's space, replacing the
    // copy's own transform, so the copy appears where the original is even if the two parents are
    // scaled or turned differently.
    node->setPosition(getPositionInNode(parent));
    node->setRotation(getRotationInNode(parent));
    const eng::Vec2 scale = getScaleInNode(parent);
    node->setScale(scale.x, scale.y);
    // Any number other than kOwnZOrder is used as it stands, zero and negative ones included.
    parent->addChild(node, zOrder == kOwnZOrder ? node_->getLocalZOrder() : zOrder);
    return copy;
}

namespace {

eng::Node* plainCopy(eng::Node* child) {
    // The first matching cast wins, so a class has to be tested before any class it derives from;
    // keep to that when adding a kind. A null result means the kind is not supported and the
    // caller skips the child. The copy comes without the children of the original.
    if (auto* gradient = dynamic_cast<eng::LayerGradient*>(child)) {
        auto* copy = eng::LayerGradient::create(eng::Color4B(gradient->getStartColor(), gradient->getStartOpacity()),
                                                eng::Color4B(gradient->getEndColor(), gradient->getEndOpacity()),
                                                gradient->getVector());
        // The factory call above takes no size, so it is carried over separately.
        copy->setContentSize(gradient->getContentSize());
        return copy;
    }
    if (auto* layer = dynamic_cast<eng::LayerColor*>(child)) {
        return eng::LayerColor::create(eng::Color4B(layer->getColor(), layer->getOpacity()),
                                       layer->getContentSize().width, layer->getContentSize().height);
    }
    if (auto* slices = dynamic_cast<eng::NineSliceSprite*>(child)) {
        eng::NineSliceSprite* copy = eng::NineSliceSprite::create();
        // A node without a texture still yields a copy, with the insets and the size set but
        // nothing loaded.
        if (slices->getTexture()) {
            const eng::Size original = slices->getOriginalSize();
            // The rectangle covers the original image size and not the current content size, which
            // may be stretched.
            copy->initWithTexture(slices->getTexture(), eng::Rect(0, 0, original.width, original.height));
        }
        // Insets and size follow the texture, so that initialising from it cannot replace them.
        copy->setCapInsets(slices->getCapInsets());
        copy->setContentSize(slices->getContentSize());
        copy->setScale9Enabled(slices->isScale9Enabled());
        return copy;
    }
    if (auto* sprite = dynamic_cast<eng::Sprite*>(child)) {
        // The copy uses the same texture object and loads no image. The rectangle and the rotated
        // flag travel along, so a sprite cut from a shared sheet shows the same region the right
        // way round.
        eng::Sprite* copy = sprite->getTexture()
                                ? eng::Sprite::createWithTexture(sprite->getTexture(), sprite->getTextureRect(),
                                                                 sprite->isTextureRectRotated())
                                : eng::Sprite::create();
        // The factory can return null, hence the test; the caller checks the result again.
        if (copy) copy->setBlendFunc(sprite->getBlendFunc());
        return copy;
    }
    return nullptr;
}

}  // namespace

void YRBase::cloneSubNodes(eng::Node* from, eng::Node* to, bool copyTouch, bool clonePlainChildren) {
    // The two must be different nodes, since the loop would otherwise add to the list of children
    // it is walking.
    if (!from || !to) return;
    for (eng::Node* child : from->getChildren()) {
        if (YRBase* base = convertToYRBase(child)) {
            // A framework child copies itself, its kind deciding how, so no transform is set here.
            // Z-order and tag are handed to addChild because they belong to the place in the
            // parent.
            if (YRBase* copy = base->clone(copyTouch, clonePlainChildren))
                to->addChild(copy->nodeInstance(), child->getLocalZOrder(), child->getTag());
            continue;
        }
        if (!clonePlainChildren) continue;
        eng::Node* copy = plainCopy(child);
        if (!copy) continue;
        // plainCopy reproduces what the node draws and not where it sits, so the placement is set
        // by hand from here on.
        copy->setPosition(child->getPosition());
        copy->setScale(child->getScaleX());
        copy->setRotationSkewX(child->getRotationSkewX());
        copy->setRotationSkewY(child->getRotationSkewY());
        copy->setVisible(child->isVisible());
        copy->setAnchorPoint(child->getAnchorPoint());
        to->addChild(copy, child->getLocalZOrder(), child->getTag());
    }
}

void YRBase::copyProperties(YRBase* from, YRBase* to, bool copyTouch) {
    if (!from || !to) return;
    // The flag covers callbacks, abilities, touch settings and the pressed effect. Transform,
    // visibility, name, custom touch rectangle, selected look and enabled state are copied in
    // either case.
    if (copyTouch) {
        to->setOnTouchAble(from->onTouchAble_);
        to->setOnClick(from->onClick_);
        to->setOnDoubleClick(from->onDoubleClick_);
        to->setOnMoveEnded(from->onMoveEnded_);
        to->setOnTouchEnded(from->onTouchEnded_);
        to->setOnMoving(from->onMoving_);
        to->setOnWillMoveTo(from->onWillMoveTo_);
    }
    eng::Node* source = from->node_;
    eng::Node* target = to->node_;
    // The two axes are copied one by one, here and for the rotation, so stretched and skewed nodes
    // keep their shape.
    target->setScaleX(source->getScaleX());
    target->setScaleY(source->getScaleY());
    target->setRotationSkewX(source->getRotationSkewX());
    target->setRotationSkewY(source->getRotationSkewY());
    target->setAnchorPoint(source->getAnchorPoint());
    target->setPosition(source->getPosition());
    target->setVisible(source->isVisible());
    target->setName(source->getName());
    if (copyTouch) {
        // Comes after the callback setters above, because those also adjust the click and move
        // abilities. In this order the source's own flags win, for example when its click callback
        // is set but clicking was switched off.
        to->drag_.able = from->drag_.able;
        to->drag_.horizontal = from->drag_.horizontal;
        to->drag_.vertical = from->drag_.vertical;
        to->click_.able = from->click_.able;
        to->touch_.priority = from->touch_.priority;
        to->touch_.swallows = from->touch_.swallows;
        to->drag_.effect = from->drag_.effect;
        to->click_.effect = from->click_.effect;
        to->look_.color = from->look_.color;
        to->look_.opacity = from->look_.opacity;
        to->look_.colorEnabled = from->look_.colorEnabled;
        to->look_.opacityEnabled = from->look_.opacityEnabled;
    }
    // A rectangle that is stored but switched off on the source is not carried over.
    if (from->touch_.customRectEnabled)
        to->setCustomizeTouchRect(from->touch_.customRect, from->touch_.customRectInNode);
    // Passes false for asynchronous loading whatever the source uses. The suffix is set before the
    // selected state in the next step, so the pressed image is known by then.
    to->setSelectedSpriteSuffix(from->getSelectedSpriteSuffix(), from->look_.selectedSuffixExtra.c_str(), false);
    to->setIsSelected(from->isSelected());
    if (copyTouch) {
        to->pinch_.zoomAble = from->pinch_.zoomAble;
        to->pinch_.minScale = from->pinch_.minScale;
        to->pinch_.maxScale = from->pinch_.maxScale;
        to->pinch_.rotateAble = from->pinch_.rotateAble;
        // Assigned after setIsSelected, so carrying over the selected state does not report to a
        // callback copied from the source.
        to->onSelected_ = from->onSelected_;
    }
    to->enabled_ = from->enabled_;
    to->touch_.whileInvisible = from->touch_.whileInvisible;
    to->drag_.relative = from->drag_.relative;
    // Of the user data only the tag is copied; the text and the referenced object stay with the
    // source.
    to->user_.tag = from->user_.tag;
}

// ---- timed actions ----

namespace {

// One node's own fade step: optional stop, start opacity, wait, show, fade.
void fadeNodeTo(eng::Node* node, float duration, int opacity, uint8_t savedOpacity, float delay, bool show,
                bool stopActions) {
    // Has to come first: later it would also stop the fade queued below.
    if (stopActions) node->stopAllActions();
    uint8_t target;
    if (opacity == -1 || opacity == -2) {
        // Read before the node is set to zero in the next step. A node at 180 called with -1 gets
        // the target 180, drops to 0 and fades back up to 180 after the delay.
        target = opacity == -1 ? node->getOpacity() : savedOpacity;
        node->setOpacity(0);
    } else {
        // Clamped before the narrowing cast, which would otherwise wrap: 300 becomes 255 and not
        // 44. The opacity is not reset on this path, so the fade starts from whatever the node has
        // when its turn comes.
        target = static_cast<uint8_t>(std::min(std::max(opacity, 0), 255));
    }
    // A delay of zero length stands in when nothing is to be shown, so the sequence has the same
    // three steps either way. The cast gives both branches of the conditional a common pointer
    // type.
    eng::FiniteTimeAction* showStep = show ? static_cast<eng::FiniteTimeAction*>(eng::Show::create())
                                           : eng::DelayTime::create(0.0f);
    // Showing comes after the wait, so a hidden node stays hidden until its fade begins.
    node->runAction(eng::Sequence::create(eng::DelayTime::create(delay), showStep,
                                          eng::FadeTo::create(duration, target)));
}

bool isPlainLayer(YRBase* base) {
    // A layer that does not cascade leaves its children's looks unchanged when its own opacity
    // changes, so callers fade the children and merely show or hide the layer.
    return base->getYRInstanceType() == YRBase::kTypeLayer && !base->nodeInstance()->isCascadeOpacityEnabled();
}

void fadeNodeOut(eng::Node* node, float duration, float delay, bool hide, bool stopActions) {
    if (stopActions) node->stopAllActions();
    eng::FiniteTimeAction* hideStep = hide ? static_cast<eng::FiniteTimeAction*>(eng::Hide::create())
                                           : eng::DelayTime::create(0.0f);
    // Hiding is last, so the node stays visible until it has faded out completely.
    node->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::FadeOut::create(duration), hideStep));
}

}  // namespace

void YRBase::runActionFadeTo(float duration, int opacity, float delay, bool show, int depth, bool stopActions) {
    if (!isPlainLayer(this)) {
        fadeNodeTo(node_, duration, opacity, saved_.opacity, delay, show, stopActions);
    } else if (show && !node_->isVisible()) {
        // Shown when the delay is over, the moment the children start to fade.
        node_->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::Show::create()));
    }
    // A cascading node passes its opacity on to its children, so fading them as well would apply
    // the fade twice.
    if (node_->isCascadeOpacityEnabled()) return;
    for (eng::Node* child : node_->getChildren()) {
        if (YRBase* base = convertToYRBase(child)) {
            // The depth decides who is shown, while the fade goes on down regardless. With depth 1
            // this node and its children are shown, but the grandchildren get depth 0 and a show
            // flag of false for their own children. With depth 0 only this node is shown.
            base->runActionFadeTo(duration, opacity, delay, show && depth > 0, depth - 1, stopActions);
        } else {
            // A plain node has no saved opacity, so 255 takes its place when -2 is asked for. Its
            // own children are not visited.
            fadeNodeTo(child, duration, opacity, 255, delay, show && depth > 0, stopActions);
        }
    }
}

void YRBase::runActionFadeIn(float duration, float delay, bool show, int depth, bool stopActions) {
    // Sets the starting point now, because a fixed target such as 255 does not make fadeNodeTo
    // reset the opacity itself.
    setOpacityAndChildren(0);
    runActionFadeTo(duration, 255, delay, show, depth, stopActions);
}

void YRBase::runActionFadeInCurrentOpacity(float duration, float delay, bool show, int depth, bool stopActions) {
    runActionFadeTo(duration, -1, delay, show, depth, stopActions);
}

void YRBase::runActionFadeInSavedOpacity(float duration, float delay, bool show, int depth, bool stopActions) {
    runActionFadeTo(duration, -2, delay, show, depth, stopActions);
}

void YRBase::runActionFadeOut(float duration, float delay, bool hide, int depth, bool stopActions) {
    if (!isPlainLayer(this)) {
        fadeNodeOut(node_, duration, delay, hide, stopActions);
    } else if (hide) {
        // A plain layer does not fade, so it waits for its children: with a delay of 0.5 and a
        // duration of 0.3 it is hidden after 0.8 seconds. Hiding it earlier would cut their fade
        // short.
        node_->runAction(eng::Sequence::create(eng::DelayTime::create(delay + duration), eng::Hide::create()));
    }
    if (node_->isCascadeOpacityEnabled()) return;
    for (eng::Node* child : node_->getChildren()) {
        if (YRBase* base = convertToYRBase(child)) {
            // With depth 1 the framework children are hidden at the end; theirs get depth 0, so
            // they still fade but stay visible as nodes.
            base->runActionFadeOut(duration, delay, depth >= 1 ? hide : false, depth - 1, stopActions);
        } else if (child->isVisible()) {
            fadeNodeOut(child, duration, delay, hide, stopActions);
        }
    }
}

void YRBase::runActionMoveTo(float duration, const eng::Vec2& position, float delay) {
    if (delay > 0.0f) {
        node_->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::MoveTo::create(duration, position)));
    } else {
        node_->runAction(eng::MoveTo::create(duration, position));
    }
}

void YRBase::runActionMoveIn(float duration, const eng::Vec2& offset, float delay) {
    // The present position is taken as the destination, so call this while the node rests at its
    // proper place. With a home of (100, 50) and an offset of (0, 200) it starts at (100, 250) and
    // slides back to (100, 50).
    const eng::Vec2 home = node_->getPosition();
    node_->setPosition(home + offset);
    // Keeps the node from being seen at the displaced position while the delay runs.
    node_->setVisible(false);
    node_->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::Show::create(),
                                           eng::MoveTo::create(duration, home)));
}

void YRBase::runActionMoveOut(float duration, const eng::Vec2& offset, float delay) {
    const eng::Vec2 home = node_->getPosition();
    // The last step puts the node back home, so that showing it again or calling runActionMoveIn
    // finds it in its place. It follows the hide step, so the jump back is not seen.
    node_->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::MoveTo::create(duration, home + offset),
                                           eng::Hide::create(), eng::MoveTo::create(0.0f, home)));
}

void YRBase::runActionDelayRemoveSelf(float delay) {
    // The node leaves its parent when the delay ends, so anyone who uses it after that needs a
    // reference of their own.
    node_->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::RemoveSelf::create(true)));
}

void YRBase::runActionDelay(float delay, const std::function<void()>& callback) {
    // The wait is an action of this node, so whatever stops the node's actions drops the callback
    // too, for instance a fade called with stopActions set.
    node_->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::CallFunc::create(callback)));
}

void YRBase::runActionRepeat(float interval, unsigned times, const std::function<void()>& callback) {
    // The delay is part of each round and comes first. An interval of 2 and 3 times give calls
    // after about 2, 4 and 6 seconds.
    node_->runAction(eng::Repeat::create(
        eng::Sequence::create(eng::DelayTime::create(interval), eng::CallFunc::create(callback)), times));
}

void YRBase::runActionRepeatForever(float interval, const std::function<void()>& callback) {
    // Has no end of its own: it goes on until the node's actions are stopped. What the callback
    // captures must therefore stay valid for as long as the node runs it.
    node_->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::DelayTime::create(interval), eng::CallFunc::create(callback))));
}
