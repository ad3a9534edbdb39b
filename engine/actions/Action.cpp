#include "engine/actions/Action.h"

#include <algorithm>

#include "engine/actions/ActionMemory.h"

namespace eng {

void* Action::operator new(size_t bytes) { return ActionMemory::allocate(bytes); }
void Action::operator delete(void* block, size_t bytes) { ActionMemory::release(block, bytes); }

void Action::startWithTarget(Node* target) {
    originalTarget_ = target;
    target_ = target;
}

// Composites look at target_ after each child call: a null target means the
// action was stopped meanwhile (its node removed) and must not go on.
void Action::stop() { target_ = nullptr; }

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float /*dt*/) {
    done_ = true;  // before update: the effect may stop or re-run this action
    update(1.0f);
}

bool ActionInterval::initWithDuration(float duration) {
    duration_ = std::max(duration, 0.0f);
    elapsed_ = 0.0f;
    firstTick_ = true;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0.0f;
    firstTick_ = true;
}

void ActionInterval::step(float dt) {
    firstTick_ = false;
    elapsed_ += std::max(dt, 0.0f);
    const float progress = duration_ > 0.0f ? std::min(elapsed_ / duration_, 1.0f) : 1.0f;
    update(progress);
}

}  // namespace eng
