/*
 * Turns a drag on a thumb sprite into unit directions handed to callbacks. A factory builds the
 * stick through initJoyStick, and entering the scene registers the touch listener. onTouchBegan
 * claims a touch, later moves go through updateJoyStick, which places the thumb and reports the
 * direction, and the end of the touch sends the thumb back. touching_ ties these steps together:
 * moves and ends are ignored unless a touch was claimed first.
 */
#include "framework/physics/HVJoyStick.h"

#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/render/TextureCache.h"

namespace {
constexpr float kRadiusOfBaseWidth = 0.25f;

// A touch exactly on the centre has no direction and gives (0, 0) instead of a division by zero.
eng::Vec2 unit(eng::Vec2 d) {
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    return length > 0 ? eng::Vec2(d.x / length, d.y / length) : eng::Vec2(0, 0);
}
}  // namespace

HVJoyStick* HVJoyStick::createWithFile(const char* baseFile, const char* thumbFile) {
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    eng::Texture2D* base = baseFile ? cache->addImage(baseFile) : nullptr;
    eng::Texture2D* thumb = thumbFile ? cache->addImage(thumbFile) : nullptr;
    auto* stick = new HVJoyStick();
    if (!stick->initJoyStick(base, thumb)) {
        // The object has not been autoreleased yet, so this function is its only owner and deletes
        // it directly.
        delete stick;
        return nullptr;
    }
    stick->autorelease();
    return stick;
}

HVJoyStick* HVJoyStick::createWithSprite(eng::Sprite* base, eng::Sprite* thumb) {
    auto* stick = new HVJoyStick();
    // Only the textures are taken from the two sprites; the sprites themselves are neither kept
    // nor added as children.
    if (!base || !stick->initJoyStick(base->getTexture(), thumb ? thumb->getTexture() : nullptr)) {
        delete stick;
        return nullptr;
    }
    stick->autorelease();
    return stick;
}

HVJoyStick::~HVJoyStick() {
    // The listener's lambdas capture this, so it must not stay registered after the joystick is
    // destroyed.
    if (touchListener_) getEventDispatcher()->removeEventListener(touchListener_.get());
}

bool HVJoyStick::initJoyStick(eng::Texture2D* base, eng::Texture2D* thumb) {
    if (!base || !initWithTexture(base)) return false;
    // A base 200 wide gives a reach of 50; the cast drops the fraction, so a width of 130 gives
    // 32.
    raduis_ = static_cast<int>(getContentSize().width * kRadiusOfBaseWidth);
    // Without a thumb texture an empty sprite stands in, so the rest of the class still has a
    // thumb to move.
    thumb_ = thumb ? eng::Sprite::createWithTexture(thumb) : eng::Sprite::create();
    if (!thumb_) return false;
    thumb_->setPosition(centre());
    addChild(thumb_);
    return true;
}

void HVJoyStick::bindingControl(eng::Ref* target, DirectionCallback move, DirectionCallback end) {
    target_ = savedTarget_ = eng::WeakRef<eng::Ref>(target);
    // The saved copy takes over the argument and the live one is copied from it, so both can be
    // called.
    moveCallback_ = savedMoveCallback_ = std::move(move);
    endCallback_ = savedEndCallback_ = std::move(end);
}

void HVJoyStick::unBindingControl() {
    target_ = eng::WeakRef<eng::Ref>();
    moveCallback_ = nullptr;
    endCallback_ = nullptr;
}

void HVJoyStick::reBindingControl() {
    // Before the first bindingControl the saved values are empty, so this then leaves the stick
    // unbound.
    target_ = savedTarget_;
    moveCallback_ = savedMoveCallback_;
    endCallback_ = savedEndCallback_;
}

void HVJoyStick::setDragSound(SoundHook start, SoundHook stop) {
    startSound_ = std::move(start);
    stopSound_ = std::move(stop);
}

eng::Vec2 HVJoyStick::centre() const {
    const eng::Size size = getContentSize();
    return eng::Vec2(size.width / 2, size.height / 2);
}

eng::Vec2 HVJoyStick::directionTo(eng::Touch* touch) const {
    return unit(convertToNodeSpace(touch->getLocation()) - centre());
}

void HVJoyStick::onEnter() {
    eng::Sprite::onEnter();
    addTouchEventListener();
}

void HVJoyStick::addTouchEventListener() {
    // onEnter runs each time the node enters a scene; this test keeps one listener instead of
    // adding another.
    if (touchListener_) return;
    touchListener_ = eng::TouchListenerOneByOne::create();
    touchListener_->setSwallowTouches(true);
    touchListener_->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
    touchListener_->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { onTouchMoved(t, e); };
    touchListener_->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onTouchEnded(t, e); };
    touchListener_->onTouchCancelled = [this](eng::Touch* t, eng::Event* e) { onTouchCancelled(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_.get(), this);
}

bool HVJoyStick::onTouchBegan(eng::Touch* touch, eng::Event*) {
    if (disabled_ || !touch || !thumb_) return false;
    const eng::Size base = getContentSize();
    const eng::Size thumb = thumb_->getContentSize();
    // The hit area is the thumb's rest place in the base's coordinates, even while the thumb is
    // still springing back. A base 200 wide with a thumb 80 wide accepts x from 60 to 140.
    const eng::Rect atRest((base.width - thumb.width) / 2, (base.height - thumb.height) / 2, thumb.width, thumb.height);
    if (!atRest.containsPoint(convertToNodeSpace(touch->getLocation()))) return false;
    if (startSound_) startSound_();
    // The move callback already fires here for the initial touch, while isTouching() still returns
    // false.
    updateJoyStick(touch);
    touching_ = true;
    return true;
}

void HVJoyStick::updateJoyStick(eng::Touch* touch) {
    if (!touch || !thumb_) return;
    const eng::Vec2 d = convertToNodeSpace(touch->getLocation()) - centre();
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    eng::Vec2 n = unit(d);
    if (onlyAllowX_) n.y = 0;  // not normalised again: a drag straight up gives (0, 0)
    // With a radius of 50, a finger 80 away puts the thumb at 50 and one 30 away puts it at 30.
    const float reach = length > static_cast<float>(raduis_) ? static_cast<float>(raduis_) : length;
    // A return animation still running would pull the thumb away from the position set next.
    thumb_->stopAllActions();
    thumb_->setPosition(centre() + eng::Vec2(n.x * reach, n.y * reach));
    if (moveCallback_) moveCallback_(n);
}

void HVJoyStick::onTouchMoved(eng::Touch* touch, eng::Event*) {
    if (!disabled_ && touching_) updateJoyStick(touch);
}

void HVJoyStick::onTouchEnded(eng::Touch* touch, eng::Event*) {
    if (disabled_ || !touching_) return;
    if (stopSound_) stopSound_();
    touching_ = false;
    rebackJoyStick();
    // Called last, so the callback finds isTouching() false and the thumb already on its way back.
    if (endCallback_ && touch) endCallback_(directionTo(touch));
}

// Unlike an ended touch, a cancelled one resets the stick even while it is disabled, and no end
// direction is reported.
void HVJoyStick::onTouchCancelled(eng::Touch*, eng::Event*) {
    touching_ = false;
    rebackJoyStick();
}

void HVJoyStick::rebackJoyStick() {
    if (!thumb_) return;
    thumb_->stopAllActions();
    thumb_->runAction(eng::MoveTo::create(kReturnSeconds, centre()));
}
