#include "engine/actions/Sequence.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace eng {

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return createWith<Sequence>(actions);
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    children_.clear();
    children_.reserve(actions.size());  // one block, right after this action's own
    for (FiniteTimeAction* action : actions) {
        if (!action) {
            logWarn("actions", "Sequence: skipping a null action");
            continue;
        }
        children_.emplace_back(action);
    }
    refreshDuration();
    return initWithDuration(duration_);
}

void Sequence::refreshDuration() {
    float total = currentStart_;
    for (size_t i = current_; i < children_.size(); ++i) total += children_[i]->getDuration();
    duration_ = total;
}

void Sequence::startWithTarget(Node* target) {
    current_ = 0;
    currentStarted_ = false;
    currentStart_ = 0.0f;
    refreshDuration();
    ActionInterval::startWithTarget(target);
}

void Sequence::stop() {
    if (current_ < children_.size() && currentStarted_) {
        currentStarted_ = false;
        children_[current_]->stop();
    }
    ActionInterval::stop();
}

void Sequence::startCurrent() {
    currentStarted_ = true;
    children_[current_]->startWithTarget(target_);
    // It may have picked a new duration; the rest of the timing follows it.
    refreshDuration();
}

void Sequence::step(float dt) {
    // Seconds rather than progress: a child that changed its duration on start
    // keeps real time.
    firstTick_ = false;
    elapsed_ += std::max(dt, 0.0f);
    advanceTo(elapsed_, true);
}

void Sequence::update(float progress) {
    if (progress == 1.0f) {
        advanceTo(duration_, true);
    } else {
        advanceTo(progress * duration_, false);
    }
}

void Sequence::advanceTo(float seconds, bool clampLast) {
    // Every call into a child may stop this sequence (a call-back removing the
    // node); a null target means stop at once and touch nothing more.
    while (target_ && current_ < children_.size()) {
        if (!currentStarted_) {
            startCurrent();
            if (!target_) return;
        }
        FiniteTimeAction* child = children_[current_].get();
        const float length = child->getDuration();
        const float end = currentStart_ + length;
        const bool last = current_ + 1 == children_.size();
        const bool reached = seconds >= end;

        // An easing dipping below 0 can hold time before an instant: it waits.
        if (!reached && length <= 0.0f) return;
        if (!reached || (last && length > 0.0f && !clampLast)) {
            float local = (seconds - currentStart_) / length;
            // Only the first child sees negative progress (an easing dipping
            // below 0); a later one never goes back before its start.
            if (current_ > 0) local = std::max(local, 0.0f);
            child->update(local);
            return;
        }

        child->update(1.0f);
        if (!target_) return;
        currentStarted_ = false;
        child->stop();
        currentStart_ = end;
        ++current_;
    }
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(children_.size());
    for (const RefPtr<FiniteTimeAction>& child : children_) {
        FiniteTimeAction* copy = child->clone();
        // Some actions cannot be copied; a copy without them would not be one.
        if (!copy) {
            logWarn("actions", "Sequence cannot be cloned: one of its actions cannot");
            return nullptr;
        }
        copies.push_back(copy);
    }
    return create(copies);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    reversed.reserve(children_.size());
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        FiniteTimeAction* back = (*it)->reverse();
        if (!back) {
            logWarn("actions", "Sequence has no reverse: one of its actions has none");
            return nullptr;
        }
        reversed.push_back(back);
    }
    return create(reversed);
}

}  // namespace eng
