/*
 * Wraps one inner action and forwards its life cycle, scaling only the time passed to step().
 */
#include "engine/actions/Speed.h"

#include "engine/base/Log.h"

namespace eng {

bool Speed::init(Action* action, float speed) {
    if (!action) {
        logWarn("actions", "Speed: no action to run");
        return false;
    }
    inner_ = action;
    // Goes through the setter, so a negative speed becomes 0 here too.
    setSpeed(speed);
    return true;
}

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (target) inner_->startWithTarget(target);
}

void Speed::stop() {
    inner_->stop();
    Action::stop();
}

void Speed::step(float dt) {
    if (target_) inner_->step(dt * speed_);
}

void Speed::update(float progress) {
    // Progress is a fraction, not a time, so the speed does not apply.
    if (target_) inner_->update(progress);
}

Speed* Speed::reverse() const {
    Action* back = inner_->reverse();
    if (!back) {
        logWarn("actions", "Speed has no reverse: its action has none");
        return nullptr;
    }
    return create(back, speed_);
}

}  // namespace eng
