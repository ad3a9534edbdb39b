// Touch handling of the framework's nodes: listeners, clicks, drags, pinches
// and the pressed, selected, disabled and gray looks.
#include "framework/nodes/YRBase.h"

#include <cmath>
#include <memory>

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/GLProgram.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "framework/platform/YRUtils.h"

// The finger now claimed, shared by all nodes, or kNoTouch when free. touchBegan claims it. Nodes
// with oneNodeOnce set refuse any other finger while it is held, so every path that ends a touch
// has to give it back.
int YRBase::globalMovingTouchId = YRBase::kNoTouch;

namespace {
// Numbers the keys used by endThisTouch, so two pending ends never share a key.
int g_endTouchCounter = 0;

eng::EventDispatcher* dispatcher() { return eng::Director::getInstance()->getEventDispatcher(); }

// Gray or back to the standard look, for any sprite.
void switchGrayProgram(eng::Node* node, bool gray) {
    // Nodes that are not sprites are skipped without notice, so callers may pass any child.
    auto* sprite = dynamic_cast<eng::Sprite*>(node);
    if (!sprite) return;
    if (gray) {
        sprite->setProgram(eng::GLProgram::kGray);  // the engine's own, the one the gray shader sprite uses
    } else {
        sprite->setProgram(eng::GLProgram::kPositionTextureColorNoMVP);
    }
}
}  // namespace

YRBase::YRBase(eng::Node* node) : node_(node) {}

YRBase::~YRBase() {
    // A node destroyed mid-touch must not leave the shared finger claimed.
    resetVariable();
    // The listeners' lambdas capture this, so they must leave the dispatcher before the object is
    // gone.
    removeTouchEventListener();
}

// ---- identity ----

YRBase* YRBase::convertToYRBase(eng::Node* node) { return dynamic_cast<YRBase*>(node); }

int YRBase::nodeYRInstanceType(eng::Node* node) {
    YRBase* base = convertToYRBase(node);
    return base ? base->getYRInstanceType() : kTypeNone;
}

// ---- callbacks ----

void YRBase::setOnClick(const TouchCallback& callback) {
    onClick_ = callback;
    // The ability follows both click callbacks: clearing one keeps clicks on while the other is
    // still set.
    setClickAble(onClick_ || onDoubleClick_);
}

void YRBase::setOnDoubleClick(const TouchCallback& callback) {
    onDoubleClick_ = callback;
    setClickAble(onClick_ || onDoubleClick_);
}

void YRBase::setOnMoving(const TouchCallback& callback) {
    onMoving_ = callback;
    // Any one of the three move callbacks is enough to keep the node draggable.
    setMoveAble(onMoving_ || onWillMoveTo_ || onMoveEnded_);
}

void YRBase::setOnMoveEnded(const TouchCallback& callback) {
    onMoveEnded_ = callback;
    setMoveAble(onMoving_ || onWillMoveTo_ || onMoveEnded_);
}

void YRBase::setOnWillMoveTo(const AskCallback& callback) {
    onWillMoveTo_ = callback;
    setMoveAble(onMoving_ || onWillMoveTo_ || onMoveEnded_);
}

void YRBase::setOnTouchAble(const AskCallback& callback) { onTouchAble_ = callback; }
void YRBase::setOnTouchEnded(const TouchCallback& callback) { onTouchEnded_ = callback; }
void YRBase::setOnTouchCancelled(const TouchCallback& callback) { onTouchCancelled_ = callback; }
void YRBase::setOnSelected(const SelectedCallback& callback) { onSelected_ = callback; }

bool YRBase::doEventTouchAble(eng::Node* node, YRTouchEvent* event) {
    // With no callback set, the touch is accepted. doEventWillMoveTo has the same default, so a
    // plain node needs no handlers to be touched or moved.
    return onTouchAble_ ? onTouchAble_(node, event) : true;
}
void YRBase::doEventClick(eng::Node* node, YRTouchEvent* event) {
    if (onClick_) onClick_(node, event);
}
void YRBase::doEventDblClick(eng::Node* node, YRTouchEvent* event) {
    if (onDoubleClick_) onDoubleClick_(node, event);
}
bool YRBase::doEventWillMoveTo(eng::Node* node, YRTouchEvent* event) {
    return onWillMoveTo_ ? onWillMoveTo_(node, event) : true;
}
void YRBase::doEventMoving(eng::Node* node, YRTouchEvent* event) {
    if (onMoving_) onMoving_(node, event);
}
void YRBase::doEventMoveEnded(eng::Node* node, YRTouchEvent* event) {
    if (onMoveEnded_) onMoveEnded_(node, event);
}
void YRBase::doEventSelected(eng::Node* node, bool selected) {
    if (onSelected_) onSelected_(node, selected);
}
void YRBase::doEventTouchEnded(eng::Node* node, YRTouchEvent* event) {
    if (onTouchEnded_) onTouchEnded_(node, event);
}
void YRBase::doEventTouchCancelled(eng::Node* node, YRTouchEvent* event) {
    if (onTouchCancelled_) onTouchCancelled_(node, event);
}

void YRBase::doOnEnter() { autoAddTouchEventListener(); }

void YRBase::doOnExit() {
    // Always let go of the finger: a node leaving mid-drag must not block others.
    resetVariable();
    // Without auto-registration the listeners belong to whoever added them and stay registered
    // through an exit.
    if (autoRegisterTouchEventListener_) removeTouchEventListener();
}

// ---- abilities ----

void YRBase::setClickAble(bool on) {
    click_.able = on;
    // A node that is not running yet gets its listener later, from doOnEnter. Switching the
    // ability off leaves the listener in place, since touchBegan tests the flags itself.
    if (on && node_->isRunning()) autoAddTouchEventListener();
}

void YRBase::setMoveAble(bool on) {
    drag_.able = on;
    if (on && node_->isRunning()) autoAddTouchEventListener();
}

void YRBase::setZoomAble(bool on, bool pinchAtFingers) {
    pinch_.zoomAble = on;
    // A pinch can only start while touching is set, and touchBegan sets that only for a node that
    // can be clicked or dragged. Zooming therefore switches clicking on too.
    if (on) click_.able = true;
    pinch_.atFingers = pinchAtFingers;
    if (on && node_->isRunning()) autoAddTouchEventListener();
}

void YRBase::setRotateAble(bool on, bool pinchAtFingers) {
    pinch_.rotateAble = on;
    if (on) click_.able = true;
    // Zoom and rotation share this flag, so the later of the two calls decides for both.
    pinch_.atFingers = pinchAtFingers;
    if (on && node_->isRunning()) autoAddTouchEventListener();
}

void YRBase::setIsSelected(bool selected) {
    selected_ = selected;
    setEffect(selected);
    doEventSelected(node_, selected);
}

void YRBase::setCustomizeTouchRect(const eng::Rect& rect, bool inNodeSpace) {
    touch_.customRect = rect;
    touch_.customRectInNode = inNodeSpace;
    touch_.customRectEnabled = true;
}

void YRBase::setTouchPriority(int priority) {
    const bool registered = singleTouchListener_ || multiTouchListener_;
    if (touch_.priority == 0 && registered) return;  // scene-graph listeners keep their order
    touch_.priority = priority;
    // Zero stands for scene-graph order, which is chosen when a listener is added, so there is no
    // fixed number to pass on here.
    if (priority == 0) return;
    if (singleTouchListener_) dispatcher()->setPriority(singleTouchListener_, priority);
    if (multiTouchListener_) dispatcher()->setPriority(multiTouchListener_, priority);
}

void YRBase::setTouchSwallowsTouches(bool swallow) {
    // Only a live listener needs telling. One made later reads the stored value in
    // addTouchEventListener.
    if (swallow != touch_.swallows && singleTouchListener_)
        singleTouchListener_->setSwallowTouches(swallow);
    touch_.swallows = swallow;
}

void YRBase::setAutoRegisterTouchEventListener(bool on, bool recursive) {
    autoRegisterTouchEventListener_ = on;
    if (!recursive) return;
    // The walk goes down through framework nodes only: below a plain child nothing is reached,
    // even if framework nodes sit there.
    for (eng::Node* child : node_->getChildren())
        if (YRBase* base = convertToYRBase(child)) base->setAutoRegisterTouchEventListener(on, true);
}

void YRBase::resetVariable() {
    // Gives the shared finger back only when this node holds it, so resetting an idle node does
    // not free a finger another node is dragging with.
    if (globalMovingTouchId == touch_.id) globalMovingTouchId = kNoTouch;
    touch_.id = kNoTouch;
    touch_.touching = false;
    touch_.multiTouched = false;
    pinch_.pinching = false;
    pinch_.distance = 0.0;
    pinch_.angle = 0.0;
}

// ---- listeners ----

void YRBase::autoAddTouchEventListener() {
    // Clicks and drags use the one-by-one listener, pinches the all-at-once one. A node with both
    // abilities has both, and they work together through touch_ and drag_.
    if (autoRegisterTouchEventListener_) addTouchEventListener(click_.able || drag_.able, pinch_.zoomAble || pinch_.rotateAble);
}

void YRBase::addTouchEventListener(bool single, bool multi) {
    auto registerListener = [this](eng::EventListener* listener) {
        if (touch_.priority != 0) {
            dispatcher()->addEventListenerWithFixedPriority(listener, touch_.priority);
        } else {
            dispatcher()->addEventListenerWithSceneGraphPriority(listener, node_);
        }
    };
    // A listener that exists is kept, so repeated calls from the ability setters and doOnEnter do
    // not register twice.
    if (single && !singleTouchListener_) {
        eng::TouchListenerOneByOne* listener = eng::TouchListenerOneByOne::create();
        listener->setSwallowTouches(touch_.swallows);
        listener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return touchBegan(t, e); };
        listener->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { touchMoved(t, e); };
        listener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { touchEnded(t, e); };
        listener->onTouchCancelled = [this](eng::Touch* t, eng::Event* e) { touchCancelled(t, e); };
        // This is the object's own reference, paired with the release in removeTouchEventListener.
        listener->retain();
        singleTouchListener_ = listener;
        registerListener(listener);
    }
    if (multi && !multiTouchListener_) {
        eng::TouchListenerAllAtOnce* listener = eng::TouchListenerAllAtOnce::create();
        listener->onTouchesBegan = [this](const std::vector<eng::Touch*>& t, eng::Event* e) { touchesBegan(t, e); };
        listener->onTouchesMoved = [this](const std::vector<eng::Touch*>& t, eng::Event* e) { touchesMoved(t, e); };
        listener->onTouchesEnded = [this](const std::vector<eng::Touch*>& t, eng::Event* e) { touchesEnded(t, e); };
        listener->onTouchesCancelled = [this](const std::vector<eng::Touch*>& t, eng::Event* e) {
            touchesCancelled(t, e);
        };
        listener->retain();
        multiTouchListener_ = listener;
        registerListener(listener);
    }
}

void YRBase::removeTouchEventListener() {
    if (singleTouchListener_) {
        // Unregistered first and released second, so the pointer handed to the dispatcher is still
        // valid.
        dispatcher()->removeEventListener(singleTouchListener_);
        singleTouchListener_->release();
        singleTouchListener_ = nullptr;
    }
    if (multiTouchListener_) {
        dispatcher()->removeEventListener(multiTouchListener_);
        multiTouchListener_->release();
        multiTouchListener_ = nullptr;
    }
}

// ---- events ----

eng::Vec2 YRBase::touchInParent(eng::Touch* touch) const {
    const eng::Node* parent = node_->getParent();
    // With no parent there is no space to convert into. The last known point is returned instead,
    // so a node detached during a touch sees no jump.
    return parent ? parent->convertToNodeSpace(touch->getLocation()) : drag_.lastInParent;
}

// Not a pure read: it also widens drag_.maxDistance. It has to run before touchMoved stores the
// new last point, or moveDelta would be zero. A finger going from x 100 to 130 and back to 110 has
// a dragDistance of 10 but a maxDragDistance of 30.
YRTouchEvent YRBase::makeEvent(eng::Touch* touch) {
    YRTouchEvent event;
    const eng::Vec2 world = touch->getLocation();
    event.position = touchInParent(touch);
    event.offsetFromStart = event.position - drag_.startInParent;
    event.dragDistance = world - drag_.startInWorld;
    drag_.maxDistance.x = std::max(drag_.maxDistance.x, std::fabs(event.dragDistance.x));
    drag_.maxDistance.y = std::max(drag_.maxDistance.y, std::fabs(event.dragDistance.y));
    event.maxDragDistance = drag_.maxDistance;
    event.moveDelta = world - drag_.lastInWorld;
    event.offsetFromTurn = world - drag_.turnPoint;
    event.elapsedMs = YRUtils::millisecond() - touch_.beganTime;
    event.touch = touch;
    event.target = this;
    // Points at the live flag rather than copying it, so the record must not outlive this object.
    event.clickFlag = &click_.isClick;
    return event;
}

bool YRBase::hasPressedLook() const {
    // A suffix alone gives a pressed look, even with both effect flags off, as long as the
    // matching ability is on.
    const bool suffix = look_.selectedSuffix.has_value();
    return (click_.able && (click_.effect || suffix)) || (drag_.able && (drag_.effect || suffix));
}

bool YRBase::containsTouchLocation(eng::Touch* touch) {
    if (touch_.customRectEnabled) {
        // A custom rect is tested either in the node's own space, where it follows the node as it
        // moves or scales, or against the raw touch location, where it stays put.
        const eng::Vec2 point =
            touch_.customRectInNode ? node_->convertTouchToNodeSpace(touch) : touch->getLocation();
        return touch_.customRect.containsPoint(point);
    }
    return getContentRectInNode().containsPoint(node_->convertTouchToNodeSpace(touch));
}

bool YRBase::touchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    const eng::RefPtr<eng::Node> keepAlive(node_);  // a callback may remove the node
    // None of the refusals down to the hit test change any state, so a refused second finger
    // leaves a touch in progress as it was.
    if (!(drag_.able || click_.able) || !enabled_) return false;
    if (!touch_.whileInvisible && !YRUtils::isVisibleInParent(node_)) return false;
    if (globalMovingTouchId != kNoTouch && globalMovingTouchId != touch->getId() && touch_.oneNodeOnce)
        return false;
    if (touch_.touching || touch_.multiTouched) return false;
    if (!containsTouchLocation(touch)) return false;

    // id is cleared when the touch ends, while firstId stays, so touchesBegan can tell the first
    // finger from the second.
    touch_.id = globalMovingTouchId = touch_.firstId = touch->getId();
    touch_.secondId = kNoTouch;
    touch_.endedByCode = false;
    touch_.touching = true;
    drag_.nodeStart = node_->getPosition();
    // Without a parent the world location stands in for the parent-space one.
    drag_.startInParent = drag_.lastInParent = node_->getParent()
                                                   ? node_->getParent()->convertToNodeSpace(touch->getLocation())
                                                   : touch->getLocation();
    drag_.startInWorld = drag_.lastInWorld = drag_.turnPoint = touch->getLocation();
    drag_.maxDistance = eng::Vec2();
    pinch_.distance = pinch_.angle = 0.0;
    touch_.beganTime = YRUtils::millisecond();
    drag_.firstMove = true;
    click_.isClick = true;

    // Built after the start points are set, so the offsets and distances in this first record are
    // zero.
    YRTouchEvent event = makeEvent(touch);
    const bool accepted = doEventTouchAble(node_, &event);
    // The callback may itself call endThisTouch or cancelThisTouch, and both set endedByCode. The
    // claim is then dropped here, before any pressed look is applied that nothing would take back.
    if (!accepted || touch_.endedByCode) {
        touch_.id = kNoTouch;
        globalMovingTouchId = kNoTouch;
        touch_.touching = false;
        touch_.multiTouched = false;
        return accepted;
    }
    if (hasPressedLook()) setEffect(true);
    return true;
}

void YRBase::touchMoved(eng::Touch* touch, eng::Event* /*event*/) {
    const eng::RefPtr<eng::Node> keepAlive(node_);  // a callback may remove the node
    const eng::Vec2 world = touch->getLocation();
    const eng::Vec2 inParent = touchInParent(touch);
    if (!pinch_.pinching && !touch_.endedByCode) {
        // Goes one way only: once the finger has left the zone, or a second finger has joined,
        // coming back does not make it a click again.
        if (click_.isClick) click_.isClick = !touch_.multiTouched && isInClickZone(world);
        if (drag_.able) {
            // Taken before trackDirection, so on the move that turns back offsetFromTurn is still
            // measured from the old turning point.
            YRTouchEvent event = makeEvent(touch);
            trackDirection(world);
            bool moved = true;
            if (drag_.horizontal || drag_.vertical) {
                // From here the record's position is where the node would go, not where the finger
                // is. setPosition reads it after the callback, so a handler can adjust the target,
                // but its change is not clamped again.
                event.position = clampToMoveArea(dragTarget(inParent));
                const bool allowed = doEventWillMoveTo(node_, &event);
                // The ability and the ended flag are tested again because the callback may just
                // have changed them.
                if (!allowed || !drag_.able || touch_.endedByCode) {
                    moved = false;
                } else {
                    node_->setPosition(event.position);
                }
            }
            // With neither axis enabled the node stays put, yet the callback still runs and gets
            // the finger's position.
            if (moved) doEventMoving(node_, &event);
        }
        const bool suffix = look_.selectedSuffix.has_value();
        // For a node that only clicks, leaving the zone ends the chance of a click, so the pressed
        // look falls back to the selected state.
        if (click_.able && !click_.isClick && !drag_.able && (click_.effect || suffix)) setEffect(selected_);
    }
    // Stored even during a pinch or after an ended touch: touchesMoved reads lastInWorld as the
    // first finger's place.
    drag_.lastInParent = inParent;
    drag_.lastInWorld = world;
}

// Still a click while the finger stays within a small square of where it began.
bool YRBase::isInClickZone(eng::Vec2 world) const {
    return std::fabs(world.x - drag_.startInWorld.x) < kClickZonePoints &&
           std::fabs(world.y - drag_.startInWorld.y) < kClickZonePoints;
}

// A drag that turns back resets the point its drag-outs are measured from.
void YRBase::trackDirection(eng::Vec2 world) {
    // Moves no larger than the threshold keep the former direction, so jitter does not count as a
    // turn. On a turn the previous finger point becomes the turning point. The first move only
    // records a direction, as there is nothing yet to compare it with.
    const float dy = world.y - drag_.lastInWorld.y;
    const float dx = world.x - drag_.lastInWorld.x;
    bool vertical = drag_.lastVerticalDirection;
    if (dy > kDirectionThresholdPoints) vertical = true;
    if (dy < -kDirectionThresholdPoints) vertical = false;
    bool horizontal = drag_.lastHorizontalDirection;
    if (dx > kDirectionThresholdPoints) horizontal = true;
    if (dx < -kDirectionThresholdPoints) horizontal = false;
    if (!drag_.firstMove && (vertical != drag_.lastVerticalDirection || horizontal != drag_.lastHorizontalDirection))
        drag_.turnPoint = drag_.lastInWorld;
    drag_.lastVerticalDirection = vertical;
    drag_.lastHorizontalDirection = horizontal;
    drag_.firstMove = false;
}

// Where the finger takes the node, on the axes it may move along: from its
// last place (relative moves) or from where the drag began.
eng::Vec2 YRBase::dragTarget(eng::Vec2 inParent) const {
    eng::Vec2 target;
    // The two modes differ once the area clamps. Take a node at x 10, a limit of 30 and a finger
    // going 100, 130, 125. Relative moves give 40, clamped to 30, then 25, so the node turns back
    // at once. Moves from the start give 40, then 35, both clamped to 30, so it waits until the
    // finger is back inside.
    if (drag_.relative) {
        target = node_->getPosition();
        if (drag_.horizontal) target.x += inParent.x - drag_.lastInParent.x;
        if (drag_.vertical) target.y += inParent.y - drag_.lastInParent.y;
    } else {
        target = drag_.nodeStart;
        if (drag_.horizontal) target.x += inParent.x - drag_.startInParent.x;
        if (drag_.vertical) target.y += inParent.y - drag_.startInParent.y;
    }
    return target;
}

// Inside the move area, when one is set (an empty one leaves the node free).
eng::Vec2 YRBase::clampToMoveArea(eng::Vec2 target) const {
    // Only an area with both sides zero is ignored. With one side zero that axis is pinned: a
    // height of 0 at y 50 holds the node at y 50 while x still moves.
    if (drag_.area.size.width == 0.0f && drag_.area.size.height == 0.0f) return target;
    if (target.x < drag_.area.getMinX()) target.x = drag_.area.getMinX();
    else if (target.x > drag_.area.getMaxX()) target.x = drag_.area.getMaxX();
    if (target.y < drag_.area.getMinY()) target.y = drag_.area.getMinY();
    else if (target.y > drag_.area.getMaxY()) target.y = drag_.area.getMaxY();
    return target;
}

void YRBase::touchEnded(eng::Touch* touch, eng::Event* /*event*/) {
    const eng::RefPtr<eng::Node> keepAlive(node_);  // a callback may remove the node
    // Returns when code has already ended the touch or is waiting for the scheduled end, so the
    // callbacks do not run twice.
    if (touch_.endedByCode || !touch_.touching) return;
    if (hasPressedLook()) setEffect(selected_);
    YRTouchEvent event = makeEvent(touch);
    if (click_.able && click_.isClick && !touch_.multiTouched && enabled_) {
        const int64_t now = YRUtils::millisecond();
        // The first tap reports a click at once, without waiting for a second. With a
        // doubleClickSpeed of 300, taps at 1000, 1200 and 1400 give a click, a double click and
        // another double click, because lastTime moves on with each tap.
        if (now - click_.lastTime <= click_.doubleClickSpeed && onDoubleClick_) {
            doEventDblClick(node_, &event);
        } else {
            doEventClick(node_, &event);
        }
        click_.lastTime = now;
    }
    // A node that cannot be clicked reports the end of a move even if the finger hardly moved. One
    // that can be clicked does so only once the touch has stopped being a click.
    if (drag_.able && (!click_.isClick || !click_.able)) doEventMoveEnded(node_, &event);
    // The finger is given back before onTouchEnded runs, so that handler already finds the node
    // idle. The click and move-ended handlers run while it is still claimed.
    if (globalMovingTouchId == touch_.id) globalMovingTouchId = kNoTouch;
    touch_.id = kNoTouch;
    touch_.touching = false;
    touch_.multiTouched = false;
    doEventTouchEnded(node_, &event);
}

void YRBase::touchCancelled(eng::Touch* touch, eng::Event* event) {
    const eng::RefPtr<eng::Node> keepAlive(node_);  // a callback may remove the node
    eng::logDebug("YRUtils", "%s: %s", "touchCancelled", "touch cancelled");
    YRTouchEvent record = makeEvent(touch);
    // Told before touchEnded, which does the shared cleanup and, for a touch still active, calls
    // onTouchEnded as well.
    doEventTouchCancelled(node_, &record);
    touchEnded(touch, event);
}

// ---- pinch ----

void YRBase::touchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* /*event*/) {
    const eng::RefPtr<eng::Node> keepAlive(node_);  // a callback may remove the node
    // secondId is cleared only by touchBegan, so one touch has at most one pinch: after the second
    // finger lifts, another finger is ignored until a new touch starts.
    if (!touch_.touching || !(pinch_.zoomAble || pinch_.rotateAble) || touch_.secondId != kNoTouch) return;
    for (eng::Touch* touch : touches) {
        if (!touch || touch->getId() == touch_.firstId) continue;
        pinch_.pinching = true;
        touch_.multiTouched = true;
        touch_.secondId = touch->getId();
        click_.isClick = false;
        if (pinch_.atFingers && !node_->isIgnoreAnchorPointForPosition()) {
            // Moves the anchor to the midpoint between the fingers, so zoom and rotation turn
            // about it. Position and anchor change together, which leaves the picture where it
            // was. In a 200 by 100 node, fingers at (40, 20) and (80, 60) have their middle at
            // (60, 40) and give the anchor (0.3, 0.4). The middle is worked out first because
            // setPosition shifts the node's own space.
            const eng::Vec2 a = node_->convertToNodeSpace(drag_.lastInWorld);
            const eng::Vec2 b = node_->convertTouchToNodeSpace(touch);
            const eng::Vec2 middle = a + (b - a) * 0.5f;
            const eng::Vec2 world = node_->convertToWorldSpace(middle);
            const eng::Node* parent = node_->getParent();
            node_->setPosition(parent ? parent->convertToNodeSpace(world) : world);
            const eng::Size& size = node_->getContentSize();
            // A side of zero would divide by zero, so the anchor then stays as it is.
            if (size.width != 0.0f && size.height != 0.0f)
                node_->setAnchorPoint(eng::Vec2(middle.x / size.width, middle.y / size.height));
        }
        return;  // only one second finger
    }
}

namespace {
float clampScaleKeepingSign(float scale, float minimum, float maximum) {
    // Limits the size but keeps a mirrored node mirrored: -3 with limits 0.5 and 2 becomes -2.
    const float magnitude = std::min(std::max(std::fabs(scale), minimum), maximum);
    return scale < 0.0f ? -magnitude : magnitude;
}
}  // namespace

void YRBase::touchesMoved(const std::vector<eng::Touch*>& touches, eng::Event* /*event*/) {
    const eng::RefPtr<eng::Node> keepAlive(node_);  // a callback may remove the node
    if (!touch_.touching || !pinch_.pinching || touch_.endedByCode) return;
    eng::Touch* second = nullptr;
    for (eng::Touch* touch : touches)
        if (touch && touch->getId() == touch_.secondId) second = touch;
    if (!second) return;
    // Measured from the first finger, whose last place touchMoved keeps up to date.
    const double dx = static_cast<double>(second->getLocation().x) - drag_.lastInWorld.x;
    const double dy = static_cast<double>(second->getLocation().y) - drag_.lastInWorld.y;
    const double dist = std::sqrt(dx * dx + dy * dy);
    // Zero means no earlier measurement: the first move of a pinch only records the distance and
    // changes nothing.
    if (pinch_.distance != 0.0) {
        if (pinch_.zoomAble) {
            const float width = eng::Director::getInstance()->getWinSize().width;
            // Spreading the fingers by half the window width doubles the scale. In a window 1000
            // wide, going from 100 to 150 apart gives 1 + 2 * 50 / 1000 = 1.1.
            const float factor = 1.0f + 2.0f * static_cast<float>(dist - pinch_.distance) / width;
            const float sx = clampScaleKeepingSign(node_->getScaleX() * factor, pinch_.minScale, pinch_.maxScale);
            if (node_->getScaleX() == node_->getScaleY()) {
                node_->setScale(sx);
            } else {
                // Each axis is clamped on its own, so the proportions can change once one of them
                // reaches a limit.
                const float sy =
                    clampScaleKeepingSign(node_->getScaleY() * factor, pinch_.minScale, pinch_.maxScale);
                node_->setScale(sx, sy);
            }
        }
        // Two fingers at one point have no direction: leave the rotation alone.
        if (pinch_.rotateAble && dist > 0.0) {
            // atan of the absolute values gives 0 to 90 degrees, and the signs then pick the
            // quadrant. With equal sides, up-left gives 135, down-left 225 and down-right 315.
            double angle = std::atan(std::fabs(dy) / std::fabs(dx)) * 57.295780181884766;
            if (dy > 0 && dx < 0) angle = 180.0 - angle;
            else if (dy < 0 && dx < 0) angle = 180.0 + angle;
            else if (dy < 0 && dx > 0) angle = 360.0 - angle;
            if (pinch_.angle != 0.0) {
                // The node's rotation runs against the measured angle, hence the minus, and is
                // brought back into 0 to 360. A rotation of 10 with the angle going from 30 to 50
                // gives -10, stored as 350.
                double rotation = node_->getRotation() - (angle - pinch_.angle);
                if (rotation > 360.0) rotation -= 360.0;
                if (rotation < 0.0) rotation += 360.0;
                node_->setRotation(static_cast<float>(rotation));
            }
            pinch_.angle = angle;
        }
    }
    // Updated on every move, so each factor covers only the change since the last one.
    pinch_.distance = dist;
}

void YRBase::touchesEnded(const std::vector<eng::Touch*>& /*touches*/, eng::Event* /*event*/) {
    // The pinch stops whichever finger was lifted. multiTouched stays set, so the rest of this
    // touch can drag again but cannot become a click.
    pinch_.pinching = false;
    pinch_.distance = pinch_.angle = 0.0;
}

void YRBase::touchesCancelled(const std::vector<eng::Touch*>& touches, eng::Event* event) {
    eng::logDebug("YRUtils", "%s: %s", "touchesCancelled", "touches cancelled");
    touchesEnded(touches, event);
}

// ---- ending a touch from code ----

void YRBase::endThisTouch(eng::Touch* touch) {
    if (!touch) return;
    // Blocks moves and the real finger's end until the scheduled call runs.
    touch_.endedByCode = true;
    // A copy, so the later call does not depend on the engine's touch object still being there.
    auto copy = std::make_shared<eng::Touch>(*touch);
    ++g_endTouchCounter;
    // Keyed on the node: a node destroyed before the tick drops the call.
    node_->scheduleOnce(
        [this, copy](float) {
            // Lifted just for this one call, which would otherwise return at once, and then set
            // again so that the finger's real release is ignored. touchBegan clears it for the
            // next touch.
            touch_.endedByCode = false;
            touchEnded(copy.get(), nullptr);
            touch_.endedByCode = true;
        },
        0.0f, "EndTouchId" + std::to_string(g_endTouchCounter));
}

void YRBase::cancelThisTouch(eng::Touch* /*touch*/) {
    // The look is put back here because touchEnded will return early from now on. No ended or
    // cancelled callback is made from this method.
    if (hasPressedLook()) setEffect(selected_);
    touch_.endedByCode = true;
    resetVariable();
}

// ---- looks ----

void YRBase::setEffect(bool on) {
    if (look_.selectedSuffix) {
        if (on) {
            loadSpriteTextureAddSuffix(look_.selectedSuffix->c_str(), look_.selectedSuffixExtra.c_str(),
                                       look_.selectedAsync);
        } else {
            loadSpriteTextureRemoveSuffix(look_.selectedSuffix->c_str(), look_.selectedAsync);
        }
    }
    // Switching off writes plain white and 255, not the values the node had before, so a tint set
    // elsewhere is lost when these looks are enabled.
    if (look_.colorEnabled) setColorAndChildren(on ? look_.color : eng::Color3B::White);
    if (look_.opacityEnabled) setOpacityAndChildren(on ? look_.opacity : 255);
}

void YRBase::noClickMoveEffect() {
    // Leaves a selected suffix alone, so a node with one still changes its picture when pressed.
    drag_.effect = click_.effect = false;
    look_.color = eng::Color3B::White;
    look_.opacity = 255;
    look_.opacityEnabled = look_.colorEnabled = false;
}

void YRBase::defaultClickMoveEffect() {
    drag_.effect = click_.effect = true;
    look_.color = eng::Color3B(166, 166, 166);
    look_.opacity = 180;
    look_.opacityEnabled = look_.colorEnabled = true;
}

void YRBase::setOpacityAndChildren(uint8_t opacity) {
    node_->setOpacity(opacity);
    // A cascading node hands the value down by itself, so going on would apply it twice. Otherwise
    // framework children repeat this test for themselves, and plain children are set one level
    // deep.
    if (node_->isCascadeOpacityEnabled()) return;
    for (eng::Node* child : node_->getChildren()) {
        if (YRBase* base = convertToYRBase(child)) {
            base->setOpacityAndChildren(opacity);
        } else {
            child->setOpacity(opacity);
        }
    }
}

void YRBase::setColorAndChildren(const eng::Color3B& color) {
    node_->setColor(color);
    if (node_->isCascadeColorEnabled()) return;
    for (eng::Node* child : node_->getChildren()) {
        if (YRBase* base = convertToYRBase(child)) {
            base->setColorAndChildren(color);
        } else {
            child->setColor(color);
        }
    }
}

void YRBase::setSelectedSpriteSuffix(const char* suffix, const char* extra, bool async) {
    // Null means something different for each argument: a null suffix removes the look, while a
    // null extra keeps the earlier one.
    if (suffix) {
        look_.selectedSuffix = suffix;
    } else {
        look_.selectedSuffix.reset();
    }
    if (extra) look_.selectedSuffixExtra = extra;
    look_.selectedAsync = async;
}

const char* YRBase::getSelectedSpriteSuffix() const {
    // The pointer belongs to the stored string and is good only until the suffix is set again or
    // the object is destroyed.
    return look_.selectedSuffix ? look_.selectedSuffix->c_str() : nullptr;
}

void YRBase::setDisabledSpriteSuffix(const char* suffix, const char* extra) {
    if (suffix) {
        look_.disabledSuffix = suffix;
    } else {
        look_.disabledSuffix.reset();
    }
    if (extra) look_.disabledSuffixExtra = extra;
}

const char* YRBase::getDisabledSpriteSuffix() const {
    return look_.disabledSuffix ? look_.disabledSuffix->c_str() : nullptr;
}

void YRBase::setEnabled(bool enabled, bool recursive) {
    // Only the flag changes, not the look. A touch in progress goes on and still reports its end,
    // but touchEnded makes no click from it, and touchBegan refuses new touches.
    enabled_ = enabled;
    if (!recursive) return;
    for (eng::Node* child : node_->getChildren())
        if (YRBase* base = convertToYRBase(child)) base->setEnabled(enabled, true);
}

void YRBase::setGrayEnabled(bool gray, bool recursive) {
    // The node's own program is switched only on a real change, so repeating a call does not
    // replace a program set in between. Plain children carry no such flag and are switched on each
    // recursive call.
    if (gray != grayEnabled_) {
        grayEnabled_ = gray;
        switchGrayProgram(node_, gray);
    }
    if (!recursive) return;
    for (eng::Node* child : node_->getChildren()) {
        if (YRBase* base = convertToYRBase(child)) {
            base->setGrayEnabled(gray, true);
        } else {
            switchGrayProgram(child, gray);
        }
    }
}
