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

int YRBase::globalMovingTouchId = YRBase::kNoTouch;

namespace {
int g_endTouchCounter = 0;

eng::EventDispatcher* dispatcher() { return eng::Director::getInstance()->getEventDispatcher(); }

// Gray or back to the standard look, for any sprite.
void switchGrayProgram(eng::Node* node, bool gray) {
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
    setClickAble(onClick_ || onDoubleClick_);
}

void YRBase::setOnDoubleClick(const TouchCallback& callback) {
    onDoubleClick_ = callback;
    setClickAble(onClick_ || onDoubleClick_);
}

void YRBase::setOnMoving(const TouchCallback& callback) {
    onMoving_ = callback;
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
    if (autoRegisterTouchEventListener_) removeTouchEventListener();
}

// ---- abilities ----

void YRBase::setClickAble(bool on) {
    clickAble_ = on;
    if (on && node_->isRunning()) autoAddTouchEventListener();
}

void YRBase::setMoveAble(bool on) {
    moveAble_ = on;
    if (on && node_->isRunning()) autoAddTouchEventListener();
}

void YRBase::setZoomAble(bool on, bool pinchAtFingers) {
    zoomAble_ = on;
    if (on) clickAble_ = true;
    pinchAtFingers_ = pinchAtFingers;
    if (on && node_->isRunning()) autoAddTouchEventListener();
}

void YRBase::setRotateAble(bool on, bool pinchAtFingers) {
    rotateAble_ = on;
    if (on) clickAble_ = true;
    pinchAtFingers_ = pinchAtFingers;
    if (on && node_->isRunning()) autoAddTouchEventListener();
}

void YRBase::setIsSelected(bool selected) {
    selected_ = selected;
    setEffect(selected);
    doEventSelected(node_, selected);
}

void YRBase::setCustomizeTouchRect(const eng::Rect& rect, bool inNodeSpace) {
    customizeTouchRect_ = rect;
    customizeTouchRectInNode_ = inNodeSpace;
    customizeTouchRectEnabled_ = true;
}

void YRBase::setTouchPriority(int priority) {
    const bool registered = singleTouchListener_ || multiTouchListener_;
    if (touchPriority_ == 0 && registered) return;  // scene-graph listeners keep their order
    touchPriority_ = priority;
    if (priority == 0) return;
    if (singleTouchListener_) dispatcher()->setPriority(singleTouchListener_, priority);
    if (multiTouchListener_) dispatcher()->setPriority(multiTouchListener_, priority);
}

void YRBase::setTouchSwallowsTouches(bool swallow) {
    if (swallow != touchSwallowsTouches_ && singleTouchListener_)
        singleTouchListener_->setSwallowTouches(swallow);
    touchSwallowsTouches_ = swallow;
}

void YRBase::setAutoRegisterTouchEventListener(bool on, bool recursive) {
    autoRegisterTouchEventListener_ = on;
    if (!recursive) return;
    for (eng::Node* child : node_->getChildren())
        if (YRBase* base = convertToYRBase(child)) base->setAutoRegisterTouchEventListener(on, true);
}

void YRBase::resetVariable() {
    if (globalMovingTouchId == touchId_) globalMovingTouchId = kNoTouch;
    touchId_ = kNoTouch;
    touching_ = false;
    multiTouched_ = false;
    pinching_ = false;
    pinchDistance_ = 0.0;
    pinchAngle_ = 0.0;
}

// ---- listeners ----

void YRBase::autoAddTouchEventListener() {
    if (autoRegisterTouchEventListener_) addTouchEventListener(clickAble_ || moveAble_, zoomAble_ || rotateAble_);
}

void YRBase::addTouchEventListener(bool single, bool multi) {
    auto registerListener = [this](eng::EventListener* listener) {
        if (touchPriority_ != 0) {
            dispatcher()->addEventListenerWithFixedPriority(listener, touchPriority_);
        } else {
            dispatcher()->addEventListenerWithSceneGraphPriority(listener, node_);
        }
    };
    if (single && !singleTouchListener_) {
        eng::TouchListenerOneByOne* listener = eng::TouchListenerOneByOne::create();
        listener->setSwallowTouches(touchSwallowsTouches_);
        listener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return touchBegan(t, e); };
        listener->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { touchMoved(t, e); };
        listener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { touchEnded(t, e); };
        listener->onTouchCancelled = [this](eng::Touch* t, eng::Event* e) { touchCancelled(t, e); };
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
    return parent ? parent->convertToNodeSpace(touch->getLocation()) : touchLastInParent_;
}

YRTouchEvent YRBase::makeEvent(eng::Touch* touch) {
    YRTouchEvent event;
    const eng::Vec2 world = touch->getLocation();
    event.position = touchInParent(touch);
    event.offsetFromStart = event.position - touchStartInParent_;
    event.dragDistance = world - touchStartInWorld_;
    maxDragDistance_.x = std::max(maxDragDistance_.x, std::fabs(event.dragDistance.x));
    maxDragDistance_.y = std::max(maxDragDistance_.y, std::fabs(event.dragDistance.y));
    event.maxDragDistance = maxDragDistance_;
    event.moveDelta = world - touchLastInWorld_;
    event.offsetFromTurn = world - turnPoint_;
    event.elapsedMs = YRUtils::millisecond() - touchBeganTime_;
    event.touch = touch;
    event.target = this;
    event.clickFlag = &isClick_;
    return event;
}

bool YRBase::hasPressedLook() const {
    const bool suffix = selectedSpriteSuffix_.has_value();
    return (clickAble_ && (clickEffect_ || suffix)) || (moveAble_ && (moveEffect_ || suffix));
}

bool YRBase::containsTouchLocation(eng::Touch* touch) {
    if (customizeTouchRectEnabled_) {
        const eng::Vec2 point =
            customizeTouchRectInNode_ ? node_->convertTouchToNodeSpace(touch) : touch->getLocation();
        return customizeTouchRect_.containsPoint(point);
    }
    return getContentRectInNode().containsPoint(node_->convertTouchToNodeSpace(touch));
}

bool YRBase::touchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    const eng::RefPtr<eng::Node> keepAlive(node_);  // a callback may remove the node
    if (!(moveAble_ || clickAble_) || !enabled_) return false;
    if (!invisibleTouchAble_ && !YRUtils::isVisibleInParent(node_)) return false;
    if (globalMovingTouchId != kNoTouch && globalMovingTouchId != touch->getId() && touchOneNodeOnce_)
        return false;
    if (touching_ || multiTouched_) return false;
    if (!containsTouchLocation(touch)) return false;

    touchId_ = globalMovingTouchId = firstTouchId_ = touch->getId();
    secondTouchId_ = kNoTouch;
    touchEndedByCode_ = false;
    touching_ = true;
    nodeStartPosition_ = node_->getPosition();
    touchStartInParent_ = touchLastInParent_ = node_->getParent()
                                                   ? node_->getParent()->convertToNodeSpace(touch->getLocation())
                                                   : touch->getLocation();
    touchStartInWorld_ = touchLastInWorld_ = turnPoint_ = touch->getLocation();
    maxDragDistance_ = eng::Vec2();
    pinchDistance_ = pinchAngle_ = 0.0;
    touchBeganTime_ = YRUtils::millisecond();
    firstMove_ = true;
    isClick_ = true;

    YRTouchEvent event = makeEvent(touch);
    const bool accepted = doEventTouchAble(node_, &event);
    if (!accepted || touchEndedByCode_) {
        touchId_ = kNoTouch;
        globalMovingTouchId = kNoTouch;
        touching_ = false;
        multiTouched_ = false;
        return accepted;
    }
    if (hasPressedLook()) setEffect(true);
    return true;
}

void YRBase::touchMoved(eng::Touch* touch, eng::Event* /*event*/) {
    const eng::RefPtr<eng::Node> keepAlive(node_);  // a callback may remove the node
    const eng::Vec2 world = touch->getLocation();
    const eng::Vec2 inParent = touchInParent(touch);
    if (!pinching_ && !touchEndedByCode_) {
        if (isClick_) isClick_ = !multiTouched_ && isInClickZone(world);
        if (moveAble_) {
            YRTouchEvent event = makeEvent(touch);
            trackDirection(world);
            bool moved = true;
            if (horizontalMove_ || verticalMove_) {
                event.position = clampToMoveArea(dragTarget(inParent));
                const bool allowed = doEventWillMoveTo(node_, &event);
                if (!allowed || !moveAble_ || touchEndedByCode_) {
                    moved = false;
                } else {
                    node_->setPosition(event.position);
                }
            }
            if (moved) doEventMoving(node_, &event);
        }
        const bool suffix = selectedSpriteSuffix_.has_value();
        if (clickAble_ && !isClick_ && !moveAble_ && (clickEffect_ || suffix)) setEffect(selected_);
    }
    touchLastInParent_ = inParent;
    touchLastInWorld_ = world;
}

// Still a click while the finger stays within a small square of where it began.
bool YRBase::isInClickZone(eng::Vec2 world) const {
    return std::fabs(world.x - touchStartInWorld_.x) < kClickZonePoints &&
           std::fabs(world.y - touchStartInWorld_.y) < kClickZonePoints;
}

// A drag that turns back resets the point its drag-outs are measured from.
void YRBase::trackDirection(eng::Vec2 world) {
    const float dy = world.y - touchLastInWorld_.y;
    const float dx = world.x - touchLastInWorld_.x;
    bool vertical = lastVerticalDirection_;
    if (dy > kDirectionThresholdPoints) vertical = true;
    if (dy < -kDirectionThresholdPoints) vertical = false;
    bool horizontal = lastHorizontalDirection_;
    if (dx > kDirectionThresholdPoints) horizontal = true;
    if (dx < -kDirectionThresholdPoints) horizontal = false;
    if (!firstMove_ && (vertical != lastVerticalDirection_ || horizontal != lastHorizontalDirection_))
        turnPoint_ = touchLastInWorld_;
    lastVerticalDirection_ = vertical;
    lastHorizontalDirection_ = horizontal;
    firstMove_ = false;
}

// Where the finger takes the node, on the axes it may move along: from its
// last place (relative moves) or from where the drag began.
eng::Vec2 YRBase::dragTarget(eng::Vec2 inParent) const {
    eng::Vec2 target;
    if (relativeMove_) {
        target = node_->getPosition();
        if (horizontalMove_) target.x += inParent.x - touchLastInParent_.x;
        if (verticalMove_) target.y += inParent.y - touchLastInParent_.y;
    } else {
        target = nodeStartPosition_;
        if (horizontalMove_) target.x += inParent.x - touchStartInParent_.x;
        if (verticalMove_) target.y += inParent.y - touchStartInParent_.y;
    }
    return target;
}

// Inside the move area, when one is set (an empty one leaves the node free).
eng::Vec2 YRBase::clampToMoveArea(eng::Vec2 target) const {
    if (moveAbleRect_.size.width == 0.0f && moveAbleRect_.size.height == 0.0f) return target;
    if (target.x < moveAbleRect_.getMinX()) target.x = moveAbleRect_.getMinX();
    else if (target.x > moveAbleRect_.getMaxX()) target.x = moveAbleRect_.getMaxX();
    if (target.y < moveAbleRect_.getMinY()) target.y = moveAbleRect_.getMinY();
    else if (target.y > moveAbleRect_.getMaxY()) target.y = moveAbleRect_.getMaxY();
    return target;
}

void YRBase::touchEnded(eng::Touch* touch, eng::Event* /*event*/) {
    const eng::RefPtr<eng::Node> keepAlive(node_);  // a callback may remove the node
    if (touchEndedByCode_ || !touching_) return;
    if (hasPressedLook()) setEffect(selected_);
    YRTouchEvent event = makeEvent(touch);
    if (clickAble_ && isClick_ && !multiTouched_ && enabled_) {
        const int64_t now = YRUtils::millisecond();
        if (now - lastClickTime_ <= doubleClickSpeed_ && onDoubleClick_) {
            doEventDblClick(node_, &event);
        } else {
            doEventClick(node_, &event);
        }
        lastClickTime_ = now;
    }
    if (moveAble_ && (!isClick_ || !clickAble_)) doEventMoveEnded(node_, &event);
    if (globalMovingTouchId == touchId_) globalMovingTouchId = kNoTouch;
    touchId_ = kNoTouch;
    touching_ = false;
    multiTouched_ = false;
    doEventTouchEnded(node_, &event);
}

void YRBase::touchCancelled(eng::Touch* touch, eng::Event* event) {
    const eng::RefPtr<eng::Node> keepAlive(node_);  // a callback may remove the node
    eng::logDebug("YRUtils", "%s: %s", "touchCancelled", "touch cancelled");
    YRTouchEvent record = makeEvent(touch);
    doEventTouchCancelled(node_, &record);
    touchEnded(touch, event);
}

// ---- pinch ----

void YRBase::touchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* /*event*/) {
    const eng::RefPtr<eng::Node> keepAlive(node_);  // a callback may remove the node
    if (!touching_ || !(zoomAble_ || rotateAble_) || secondTouchId_ != kNoTouch) return;
    for (eng::Touch* touch : touches) {
        if (!touch || touch->getId() == firstTouchId_) continue;
        pinching_ = true;
        multiTouched_ = true;
        secondTouchId_ = touch->getId();
        isClick_ = false;
        if (pinchAtFingers_ && !node_->isIgnoreAnchorPointForPosition()) {
            const eng::Vec2 a = node_->convertToNodeSpace(touchLastInWorld_);
            const eng::Vec2 b = node_->convertTouchToNodeSpace(touch);
            const eng::Vec2 middle = a + (b - a) * 0.5f;
            const eng::Vec2 world = node_->convertToWorldSpace(middle);
            const eng::Node* parent = node_->getParent();
            node_->setPosition(parent ? parent->convertToNodeSpace(world) : world);
            const eng::Size& size = node_->getContentSize();
            if (size.width != 0.0f && size.height != 0.0f)
                node_->setAnchorPoint(eng::Vec2(middle.x / size.width, middle.y / size.height));
        }
        return;  // only one second finger
    }
}

namespace {
float clampScaleKeepingSign(float scale, float minimum, float maximum) {
    const float magnitude = std::min(std::max(std::fabs(scale), minimum), maximum);
    return scale < 0.0f ? -magnitude : magnitude;
}
}  // namespace

void YRBase::touchesMoved(const std::vector<eng::Touch*>& touches, eng::Event* /*event*/) {
    const eng::RefPtr<eng::Node> keepAlive(node_);  // a callback may remove the node
    if (!touching_ || !pinching_ || touchEndedByCode_) return;
    eng::Touch* second = nullptr;
    for (eng::Touch* touch : touches)
        if (touch && touch->getId() == secondTouchId_) second = touch;
    if (!second) return;
    const double dx = static_cast<double>(second->getLocation().x) - touchLastInWorld_.x;
    const double dy = static_cast<double>(second->getLocation().y) - touchLastInWorld_.y;
    const double dist = std::sqrt(dx * dx + dy * dy);
    if (pinchDistance_ != 0.0) {
        if (zoomAble_) {
            const float width = eng::Director::getInstance()->getWinSize().width;
            const float factor = 1.0f + 2.0f * static_cast<float>(dist - pinchDistance_) / width;
            const float sx = clampScaleKeepingSign(node_->getScaleX() * factor, zoomMinScale_, zoomMaxScale_);
            if (node_->getScaleX() == node_->getScaleY()) {
                node_->setScale(sx);
            } else {
                const float sy =
                    clampScaleKeepingSign(node_->getScaleY() * factor, zoomMinScale_, zoomMaxScale_);
                node_->setScale(sx, sy);
            }
        }
        // Two fingers at one point have no direction: leave the rotation alone.
        if (rotateAble_ && dist > 0.0) {
            double angle = std::atan(std::fabs(dy) / std::fabs(dx)) * 57.295780181884766;
            if (dy > 0 && dx < 0) angle = 180.0 - angle;
            else if (dy < 0 && dx < 0) angle = 180.0 + angle;
            else if (dy < 0 && dx > 0) angle = 360.0 - angle;
            if (pinchAngle_ != 0.0) {
                double rotation = node_->getRotation() - (angle - pinchAngle_);
                if (rotation > 360.0) rotation -= 360.0;
                if (rotation < 0.0) rotation += 360.0;
                node_->setRotation(static_cast<float>(rotation));
            }
            pinchAngle_ = angle;
        }
    }
    pinchDistance_ = dist;
}

void YRBase::touchesEnded(const std::vector<eng::Touch*>& /*touches*/, eng::Event* /*event*/) {
    pinching_ = false;
    pinchDistance_ = pinchAngle_ = 0.0;
}

void YRBase::touchesCancelled(const std::vector<eng::Touch*>& touches, eng::Event* event) {
    eng::logDebug("YRUtils", "%s: %s", "touchesCancelled", "touches cancelled");
    touchesEnded(touches, event);
}

// ---- ending a touch from code ----

void YRBase::endThisTouch(eng::Touch* touch) {
    if (!touch) return;
    touchEndedByCode_ = true;
    auto copy = std::make_shared<eng::Touch>(*touch);
    ++g_endTouchCounter;
    // Keyed on the node: a node destroyed before the tick drops the call.
    node_->scheduleOnce(
        [this, copy](float) {
            touchEndedByCode_ = false;
            touchEnded(copy.get(), nullptr);
            touchEndedByCode_ = true;
        },
        0.0f, "EndTouchId" + std::to_string(g_endTouchCounter));
}

void YRBase::cancelThisTouch(eng::Touch* /*touch*/) {
    if (hasPressedLook()) setEffect(selected_);
    touchEndedByCode_ = true;
    resetVariable();
}

// ---- looks ----

void YRBase::setEffect(bool on) {
    if (selectedSpriteSuffix_) {
        if (on) {
            loadSpriteTextureAddSuffix(selectedSpriteSuffix_->c_str(), selectedSpriteSuffixExtra_.c_str(),
                                       selectedSpriteAsync_);
        } else {
            loadSpriteTextureRemoveSuffix(selectedSpriteSuffix_->c_str(), selectedSpriteAsync_);
        }
    }
    if (effectColorEnabled_) setColorAndChildren(on ? effectColor_ : eng::Color3B::White);
    if (effectOpacityEnabled_) setOpacityAndChildren(on ? effectOpacity_ : 255);
}

void YRBase::noClickMoveEffect() {
    moveEffect_ = clickEffect_ = false;
    effectColor_ = eng::Color3B::White;
    effectOpacity_ = 255;
    effectOpacityEnabled_ = effectColorEnabled_ = false;
}

void YRBase::defaultClickMoveEffect() {
    moveEffect_ = clickEffect_ = true;
    effectColor_ = eng::Color3B(166, 166, 166);
    effectOpacity_ = 180;
    effectOpacityEnabled_ = effectColorEnabled_ = true;
}

void YRBase::setOpacityAndChildren(uint8_t opacity) {
    node_->setOpacity(opacity);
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
    if (suffix) {
        selectedSpriteSuffix_ = suffix;
    } else {
        selectedSpriteSuffix_.reset();
    }
    if (extra) selectedSpriteSuffixExtra_ = extra;
    selectedSpriteAsync_ = async;
}

const char* YRBase::getSelectedSpriteSuffix() const {
    return selectedSpriteSuffix_ ? selectedSpriteSuffix_->c_str() : nullptr;
}

void YRBase::setDisabledSpriteSuffix(const char* suffix, const char* extra) {
    if (suffix) {
        disabledSpriteSuffix_ = suffix;
    } else {
        disabledSpriteSuffix_.reset();
    }
    if (extra) disabledSpriteSuffixExtra_ = extra;
}

const char* YRBase::getDisabledSpriteSuffix() const {
    return disabledSpriteSuffix_ ? disabledSpriteSuffix_->c_str() : nullptr;
}

void YRBase::setEnabled(bool enabled, bool recursive) {
    enabled_ = enabled;
    if (!recursive) return;
    for (eng::Node* child : node_->getChildren())
        if (YRBase* base = convertToYRBase(child)) base->setEnabled(enabled, true);
}

void YRBase::setGrayEnabled(bool gray, bool recursive) {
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
