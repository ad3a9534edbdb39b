/*
 * Moves a node's scale or rotation from the value it has at the start towards an end value.
 * startWithTarget() must run before update(), because it captures the start that the interpolation
 * uses. ScaleBy only replaces the end and leaves the stepping to ScaleTo, while RotateBy also
 * takes in turns made by others between its updates.
 */
#include "engine/actions/TransformActions.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace eng {

// ---- ScaleTo ----

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    endX_ = scaleX;
    endY_ = scaleY;
    return initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float progress) {
    if (!target_) return;
    // Set directly, because start + (end - start) can miss the end by a rounding error.
    if (progress == 1.0f) {
        target_->setScale(endX_, endY_);
        return;
    }
    target_->setScale(startX_ + (endX_ - startX_) * progress, startY_ + (endY_ - startY_) * progress);
}

ScaleTo* ScaleTo::reverse() const {
    logWarn("actions", "ScaleTo has no reverse; use ScaleBy");
    return nullptr;
}

// ---- ScaleBy ----

bool ScaleBy::init(float duration, float factorX, float factorY) {
    factorX_ = factorX;
    factorY_ = factorY;
    return ScaleTo::init(duration, factorX, factorY);
}

void ScaleBy::startWithTarget(Node* target) {
    // The base call comes first because it reads the start scale used below: a start of 2 and a
    // factor of 3 give an end of 6.
    ScaleTo::startWithTarget(target);
    endX_ = startX_ * factorX_;
    endY_ = startY_ * factorY_;
}

ScaleBy* ScaleBy::reverse() const {
    if (factorX_ == 0.0f || factorY_ == 0.0f) {
        logWarn("actions", "ScaleBy with a zero factor has no reverse");
        return nullptr;
    }
    return create(duration_, 1.0f / factorX_, 1.0f / factorY_);
}

// ---- RotateTo ----

bool RotateTo::init(float duration, float degrees) {
    end_ = degrees;
    return initWithDuration(duration);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    start_ = target->getRotation();
    // From 350 to 10 the difference is -340, which becomes a turn of +20.
    turn_ = std::remainder(end_ - start_, 360.0f);  // -180..180
}

void RotateTo::update(float progress) {
    if (!target_) return;
    // start + turn equals the end modulo a full turn; land on the angle as given.
    target_->setRotation(progress == 1.0f ? end_ : start_ + turn_ * progress);
}

RotateTo* RotateTo::reverse() const {
    logWarn("actions", "RotateTo has no reverse; use RotateBy");
    return nullptr;
}

// ---- RotateBy ----

bool RotateBy::init(float duration, float degrees) {
    delta_ = degrees;
    return initWithDuration(duration);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    // Equal at first, so the first update() sees no foreign turn.
    start_ = previous_ = target->getRotation();
}

void RotateBy::update(float progress) {
    if (!target_) return;
    // Adds what others turned since the last update. With start 0 and delta 90, progress 0.5 sets
    // 45; if another action makes that 55, start becomes 10 and the turn ends at 100.
    start_ += target_->getRotation() - previous_;
    const float angle = start_ + delta_ * progress;
    target_->setRotation(angle);
    previous_ = angle;
}

}  // namespace eng
