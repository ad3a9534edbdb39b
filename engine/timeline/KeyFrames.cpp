/*
 * Implements the kinds of key frame a track can hold. On entry a frame writes its own values to
 * the track's node, and the tweening kinds also store the difference to the next frame. Later
 * calls to apply() ease the percentage and write start plus difference times percentage. The
 * stored difference is valid only after onEnter(), so entry must come before tweening. Kinds
 * without an onApply() simply hold their value until another key frame is entered.
 */
#include "engine/timeline/KeyFrames.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Easing.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/scene/Node.h"
#include "engine/timeline/ActionTimeline.h"

namespace eng::timeline {
namespace {

// Shared by the create() functions. The caller must take its own reference to keep the frame, as
// Track::addFrame() does with a RefPtr.
template <class T>
T* made(T* frame) {
    frame->autorelease();
    return frame;
}

// A cubic Bézier through (0,0), (x0,y0), (x1,y1), (1,1): y for the x = t.
float customEase(float t, const std::vector<float>& p) {
    // Too few control points fall back to linear.
    if (p.size() < 4) return t;
    const float x1 = p[0], y1 = p[1], x2 = p[2], y2 = p[3];
    // Solve x(u) = t by bisection: x is monotonic for editor curves, and
    // bisection never leaves [0, 1] even when it is not.
    float lo = 0.0f, hi = 1.0f, u = t;
    // Thirty halvings narrow u to about a billionth, finer than a float resolves near 1. For
    // points 0.5, 0, 1, 1 and t = 0.6875, u settles at 0.5 and the result is 0.5.
    for (int i = 0; i < 30; ++i) {
        u = (lo + hi) * 0.5f;
        const float v = 1.0f - u;
        // The term for the start point (0,0) vanishes, and the end point (1,1) leaves just u
        // cubed.
        const float x = 3 * v * v * u * x1 + 3 * v * u * u * x2 + u * u * u;
        if (x < t) lo = u; else hi = u;
    }
    const float v = 1.0f - u;
    return 3 * v * v * u * y1 + 3 * v * u * u * y2 + u * u * u;
}

}  // namespace

Node* Frame::getNode() const { return track_ ? track_->getNode() : nullptr; }

float Frame::easedPercent(float percent) const {
    // Must be tested first: the custom type is -1, which the range check below would treat as
    // linear.
    if (tweenType_ == kCustomEasing) return customEase(percent, easingParams_);
    // Type 0 and numbers beyond the last easing are linear, so the cast below only sees values
    // from 1 to BounceInOut.
    if (tweenType_ <= 0 || tweenType_ > static_cast<int>(EasingType::BounceInOut)) return percent;
    const auto type = static_cast<EasingType>(tweenType_);
    return easing::ease(type, percent, easing::defaultParameter(type));
}

void Frame::apply(float percent) {
    // Without tweening, or without a following frame of the same kind, the values set on entry
    // stay until the next key frame.
    if (!tween_ || !enteredWithNext_) return;
    onApply(easedPercent(percent));
}

// Leaves out track_ and enteredWithNext_, which belong to the original's place in its track. A
// clone gets them when it is added to a track and entered.
void Frame::copyFrameProperties(Frame* to) const {
    to->frameIndex_ = frameIndex_;
    to->tween_ = tween_;
    to->tweenType_ = tweenType_;
    to->easingParams_ = easingParams_;
}

// ---- visibility ----

VisibleFrame* VisibleFrame::create() { return made(new VisibleFrame()); }
// Visibility can't be blended, so enteredWithNext_ stays false and apply() does nothing for this
// kind.
void VisibleFrame::onEnter(Frame*, int) {
    if (Node* node = getNode()) node->setVisible(visible_);
}
Frame* VisibleFrame::clone() const {
    auto* frame = create();
    copyFrameProperties(frame);
    frame->visible_ = visible_;
    return frame;
}

// ---- position ----

PositionFrame* PositionFrame::create() { return made(new PositionFrame()); }
void PositionFrame::onEnter(Frame* next, int) {
    Node* node = getNode();
    if (!node) return;
    node->setPosition(position_);
    // The cast gives null both for the last frame and for a next frame of another kind; either way
    // there is nothing to tween to.
    auto* to = dynamic_cast<PositionFrame*>(next);
    enteredWithNext_ = to != nullptr;
    // Taken once on entry, so a later change to either frame's position needs a new entry to
    // correct the difference.
    if (to) between_ = to->position_ - position_;
}
void PositionFrame::onApply(float percent) {
    // Computed from the start value each time, not added to the node's position, so skipped or
    // uneven steps leave no error. From x 10 to 30, 0.25 gives 15.
    if (Node* node = getNode()) node->setPosition(position_ + between_ * percent);
}
// between_ is not copied because entering the clone computes it.
Frame* PositionFrame::clone() const {
    auto* frame = create();
    copyFrameProperties(frame);
    frame->position_ = position_;
    return frame;
}

// ---- scale ----

ScaleFrame* ScaleFrame::create() { return made(new ScaleFrame()); }
// The two axes tween separately but share one eased percentage.
void ScaleFrame::onEnter(Frame* next, int) {
    Node* node = getNode();
    if (!node) return;
    node->setScale(scaleX_, scaleY_);
    auto* to = dynamic_cast<ScaleFrame*>(next);
    enteredWithNext_ = to != nullptr;
    if (to) {
        betweenX_ = to->scaleX_ - scaleX_;
        betweenY_ = to->scaleY_ - scaleY_;
    }
}
void ScaleFrame::onApply(float percent) {
    if (Node* node = getNode()) node->setScale(scaleX_ + betweenX_ * percent, scaleY_ + betweenY_ * percent);
}
Frame* ScaleFrame::clone() const {
    auto* frame = create();
    copyFrameProperties(frame);
    frame->setScale(scaleX_, scaleY_);
    return frame;
}

// ---- rotation skew ----

RotationSkewFrame* RotationSkewFrame::create() { return made(new RotationSkewFrame()); }
void RotationSkewFrame::onEnter(Frame* next, int) {
    Node* node = getNode();
    if (!node) return;
    node->setRotationSkewX(skewX_);
    node->setRotationSkewY(skewY_);
    auto* to = dynamic_cast<RotationSkewFrame*>(next);
    enteredWithNext_ = to != nullptr;
    if (to) {
        betweenX_ = to->skewX_ - skewX_;
        betweenY_ = to->skewY_ - skewY_;
    }
}
// Interpolates the plain difference and takes no shorter way round: from 350 to 10 it turns back
// through 180 at the halfway point.
void RotationSkewFrame::onApply(float percent) {
    Node* node = getNode();
    if (!node) return;
    node->setRotationSkewX(skewX_ + betweenX_ * percent);
    node->setRotationSkewY(skewY_ + betweenY_ * percent);
}
Frame* RotationSkewFrame::clone() const {
    auto* frame = create();
    copyFrameProperties(frame);
    frame->setSkew(skewX_, skewY_);
    return frame;
}

// ---- colour ----

ColorFrame* ColorFrame::create() { return made(new ColorFrame()); }
void ColorFrame::onEnter(Frame* next, int) {
    Node* node = getNode();
    if (!node) return;
    node->setColor(color_);
    auto* to = dynamic_cast<ColorFrame*>(next);
    enteredWithNext_ = to != nullptr;
    if (to) {
        // Differences are floats because they can be negative: 200 to 50 is -150, and halfway
        // gives 125.
        between_[0] = float(to->color_.r) - float(color_.r);
        between_[1] = float(to->color_.g) - float(color_.g);
        between_[2] = float(to->color_.b) - float(color_.b);
    }
}
void ColorFrame::onApply(float percent) {
    Node* node = getNode();
    if (!node) return;
    auto channel = [percent](uint8_t from, float by) {
        // Easing may overshoot 0..1, and converting a float outside the range of uint8_t is
        // undefined, so clamp first. The cast then drops the fraction.
        return static_cast<uint8_t>(std::clamp(float(from) + by * percent, 0.0f, 255.0f));
    };
    node->setColor(Color3B(channel(color_.r, between_[0]), channel(color_.g, between_[1]),
                           channel(color_.b, between_[2])));
}
Frame* ColorFrame::clone() const {
    auto* frame = create();
    copyFrameProperties(frame);
    frame->color_ = color_;
    return frame;
}

// ---- opacity ----

AlphaFrame* AlphaFrame::create() { return made(new AlphaFrame()); }
void AlphaFrame::onEnter(Frame* next, int) {
    Node* node = getNode();
    if (!node) return;
    node->setOpacity(alpha_);
    auto* to = dynamic_cast<AlphaFrame*>(next);
    enteredWithNext_ = to != nullptr;
    // Signed for fading out: from 255 to 0 the difference is -255, and 0.3 of the way gives 178.
    if (to) between_ = float(to->alpha_) - float(alpha_);
}
void AlphaFrame::onApply(float percent) {
    if (Node* node = getNode())
        node->setOpacity(static_cast<uint8_t>(std::clamp(float(alpha_) + between_ * percent, 0.0f, 255.0f)));
}
Frame* AlphaFrame::clone() const {
    auto* frame = create();
    copyFrameProperties(frame);
    frame->alpha_ = alpha_;
    return frame;
}

// ---- anchor point, z-order ----

AnchorPointFrame* AnchorPointFrame::create() { return made(new AnchorPointFrame()); }
// Switches at the key frame without blending, even when tween_ is set, as there is no onApply()
// here.
void AnchorPointFrame::onEnter(Frame*, int) {
    if (Node* node = getNode()) node->setAnchorPoint(anchor_);
}
Frame* AnchorPointFrame::clone() const {
    auto* frame = create();
    copyFrameProperties(frame);
    frame->anchor_ = anchor_;
    return frame;
}

ZOrderFrame* ZOrderFrame::create() { return made(new ZOrderFrame()); }
// Draw order also changes in one step on entry.
void ZOrderFrame::onEnter(Frame*, int) {
    if (Node* node = getNode()) node->setLocalZOrder(zOrder_);
}
Frame* ZOrderFrame::clone() const {
    auto* frame = create();
    copyFrameProperties(frame);
    frame->zOrder_ = zOrder_;
    return frame;
}

// ---- texture ----

TextureFrame* TextureFrame::create() { return made(new TextureFrame()); }
void TextureFrame::onEnter(Frame*, int) {
    // Null when the node is missing or is not a Sprite; the frame then has no effect.
    auto* sprite = dynamic_cast<Sprite*>(getNode());
    // An empty name keeps the picture the sprite already shows.
    if (!sprite || textureName_.empty()) return;
    // A cached sprite frame wins over an image file of the same name.
    if (SpriteFrameCache::getInstance()->hasSpriteFrame(textureName_)) {
        sprite->setSpriteFrame(textureName_);
    } else {
        sprite->setTexture(textureName_);
    }
}
Frame* TextureFrame::clone() const {
    auto* frame = create();
    copyFrameProperties(frame);
    frame->textureName_ = textureName_;
    return frame;
}

// ---- event ----

EventFrame* EventFrame::create() { return made(new EventFrame()); }
void EventFrame::onEnter(Frame*, int currentFrameIndex) {
    // Only when the timeline really stands on this frame, not when it jumps past.
    if (currentFrameIndex != frameIndex_ || !track_ || !track_->getTimeline()) return;
    track_->getTimeline()->emitFrameEvent(this);
}
Frame* EventFrame::clone() const {
    auto* frame = create();
    copyFrameProperties(frame);
    frame->event_ = event_;
    return frame;
}

// ---- inner action ----

InnerActionFrame* InnerActionFrame::create() { return made(new InnerActionFrame()); }
void InnerActionFrame::onEnter(Frame*, int) {}
// Kept apart from clone() so that a derived frame can copy these fields into an object of its own
// type.
void InnerActionFrame::copyInnerProperties(InnerActionFrame* to) const {
    copyFrameProperties(to);
    to->type_ = type_;
    to->singleFrameIndex_ = singleFrameIndex_;
    to->startFrameIndex_ = startFrameIndex_;
    to->endFrameIndex_ = endFrameIndex_;
    to->enterWithName_ = enterWithName_;
    to->animationName_ = animationName_;
}
Frame* InnerActionFrame::clone() const {
    auto* frame = create();
    copyInnerProperties(frame);
    return frame;
}

}  // namespace eng::timeline
