/*
 * Two kinds of movement share one pattern: startWithTarget() records where the node is, and
 * update() computes a position from that and the progress. The relative actions also remember the
 * position they last set, so they can tell their own movement from that of others. The absolute
 * ones overwrite whatever else moved the node.
 */
#include "engine/actions/MoveActions.h"

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace eng {

namespace {
// Point of a cubic curve that starts at the origin.
Vec2 bezierAt(const BezierConfig& c, float t) {
    // The start's own term, u * u * u times the start, is zero at the origin and left out. At t =
    // 0.5 the weights are 0.375, 0.375 and 0.125; at t = 1 only endPosition remains.
    const float u = 1.0f - t;
    return c.controlPoint1 * (3.0f * u * u * t) + c.controlPoint2 * (3.0f * u * t * t) +
           c.endPosition * (t * t * t);
}
}  // namespace

// ---- MoveBy ----

bool MoveBy::init(float duration, const Vec2& delta) {
    delta_ = delta;
    return initWithDuration(duration);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    // Both begin equal to the node's position, so the first update sees no outside movement.
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float progress) {
    if (!target_) return;
    // Whatever moved the node since our last step moves our path along with it.
    start_ += target_->getPosition() - previous_;
    // With start 0 and delta 100, progress 0.5 puts the node at 50. If something else then pushes
    // it to 60, start_ becomes 10 and progress 0.6 gives 70.
    const Vec2 position = start_ + delta_ * progress;
    target_->setPosition(position);
    previous_ = position;
}

// ---- MoveTo ----

bool MoveTo::init(float duration, const Vec2& position) {
    end_ = position;
    return initWithDuration(duration);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    start_ = target->getPosition();
}

void MoveTo::update(float progress) {
    if (!target_) return;
    // At exactly 1 the stored end is used, so rounding in the interpolation cannot leave the node
    // slightly off.
    target_->setPosition(progress == 1.0f ? end_ : Vec2::lerp(start_, end_, progress));
}

MoveTo* MoveTo::reverse() const {
    logWarn("actions", "MoveTo has no reverse; use MoveBy");
    return nullptr;
}

// ---- BezierBy ----

bool BezierBy::init(float duration, const BezierConfig& curve) {
    curve_ = curve;
    return initWithDuration(duration);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    start_ = previous_ = target->getPosition();
}

void BezierBy::update(float progress) {
    if (!target_) return;
    start_ += target_->getPosition() - previous_;
    const Vec2 position = start_ + bezierAt(curve_, progress);
    target_->setPosition(position);
    previous_ = position;
}

BezierBy* BezierBy::reverse() const {
    // Seen from the end, the start lies at -end and the control points swap.
    BezierConfig back;
    // For control points (20, 50) and (80, 50) with end (100, 0), the way back has (-20, 50),
    // (-80, 50) and end (-100, 0).
    back.controlPoint1 = curve_.controlPoint2 - curve_.endPosition;
    back.controlPoint2 = curve_.controlPoint1 - curve_.endPosition;
    back.endPosition = -curve_.endPosition;
    return create(duration_, back);
}

// ---- BezierTo ----

bool BezierTo::init(float duration, const BezierConfig& curve) {
    curve_ = curve;
    return initWithDuration(duration);
}

void BezierTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    start_ = target->getPosition();
}

void BezierTo::update(float progress) {
    if (!target_) return;
    if (progress == 1.0f) {
        target_->setPosition(curve_.endPosition);
        return;
    }
    // bezierAt() expects a curve from the origin, so the start is subtracted from each point and
    // added back to the result. start_ stays fixed during the run, which keeps the path's shape
    // the same from step to step.
    BezierConfig relative;
    relative.controlPoint1 = curve_.controlPoint1 - start_;
    relative.controlPoint2 = curve_.controlPoint2 - start_;
    relative.endPosition = curve_.endPosition - start_;
    target_->setPosition(start_ + bezierAt(relative, progress));
}

BezierTo* BezierTo::reverse() const {
    logWarn("actions", "BezierTo has no reverse; use BezierBy");
    return nullptr;
}

}  // namespace eng
