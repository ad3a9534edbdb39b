/*
 * Wraps a timed action and bends the progress it receives. The wrapper alone keeps time: the inner
 * action gets start, stop and update() calls but no step(), so its own elapsed time does not
 * advance.
 */
#include "engine/actions/EaseAction.h"

#include "engine/base/Log.h"

namespace eng {

bool EaseAction::init(ActionInterval* action, EasingType type, float parameter) {
    if (!action) {
        logWarn("actions", "EaseAction: no action to ease");
        return false;
    }
    inner_ = action;
    type_ = type;
    parameter_ = parameter;
    return initWithDuration(action->getDuration());
}

void EaseAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    inner_->startWithTarget(target);
    // Must follow the inner start, or this run would be timed with the duration of the previous
    // one.
    duration_ = inner_->getDuration();  // it may pick its duration on start
}

void EaseAction::stop() {
    inner_->stop();
    ActionInterval::stop();
}

void EaseAction::update(float progress) {
    if (target_) inner_->update(easing::ease(type_, progress, parameter_));
}

EaseAction* EaseAction::reverse() const {
    ActionInterval* back = inner_->reverse();
    if (!back) {
        logWarn("actions", "EaseAction has no reverse: its action has none");
        return nullptr;
    }
    return create(back, easing::reversed(type_), parameter_);
}

}  // namespace eng
