/*
 * Runs a set of child actions side by side from one progress value. init() keeps the non-null
 * children and takes the longest duration as its own, and startWithTarget() starts them and
 * measures again. update() turns the progress into elapsed seconds and gives running children
 * their own fraction of it. clone() and reverse() build a new child list and hand it to create(),
 * so a copy goes through the same set-up.
 */
#include "engine/actions/Spawn.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace eng {

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) { return createWith<Spawn>(actions); }

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    children_.clear();
    children_.reserve(actions.size());  // one block, right after this action's own
    for (FiniteTimeAction* action : actions) {
        // A null entry costs a warning, not the whole action. With no children left the duration
        // is 0.
        if (!action) {
            logWarn("actions", "Spawn: skipping a null action");
            continue;
        }
        Child child;
        child.action = action;
        children_.push_back(child);
    }
    refreshDuration();
    return initWithDuration(duration_);
}

void Spawn::refreshDuration() {
    float longest = 0.0f;
    for (const Child& child : children_) longest = std::max(longest, child.action->getDuration());
    duration_ = longest;
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (Child& child : children_) {
        child.running = true;
        child.fired = false;
        child.action->startWithTarget(target);
    }
    refreshDuration();  // a child may pick its duration on start
}

void Spawn::stop() {
    for (Child& child : children_) {
        if (!child.running) continue;
        // Cleared before the child's stop(), so a nested stop() that gets back here skips this
        // child.
        child.running = false;
        child.action->stop();
    }
    ActionInterval::stop();
}

void Spawn::update(float progress) {
    // With children of 1 s and 4 s, progress 0.5 is 2 s: the short child gets min(2 / 1, 1) = 1
    // and the long one 0.5.
    const float seconds = progress * duration_;
    for (Child& child : children_) {
        if (!target_) return;  // stopped by a child's call-back
        if (!child.running) continue;
        const float length = child.action->getDuration();
        // Instant children take this branch, which also keeps a zero length out of the division
        // below. The fired flag holds until the next startWithTarget().
        if (length <= 0.0f) {
            if (child.fired) continue;
            child.fired = true;
            child.action->update(1.0f);
            continue;
        }
        // The longest child follows the progress as given, overshoot included.
        const float local = length >= duration_ ? progress : std::min(seconds / length, 1.0f);
        child.action->update(local);
    }
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(children_.size());
    for (const Child& child : children_) {
        FiniteTimeAction* copy = child.action->clone();
        // Some actions cannot be copied; a copy without them would not be one.
        if (!copy) {
            logWarn("actions", "Spawn cannot be cloned: one of its actions cannot");
            return nullptr;
        }
        copies.push_back(copy);
    }
    return create(copies);
}

Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    reversed.reserve(children_.size());
    for (const Child& child : children_) {
        FiniteTimeAction* back = child.action->reverse();
        if (!back) {
            logWarn("actions", "Spawn has no reverse: one of its actions has none");
            return nullptr;
        }
        reversed.push_back(back);
    }
    return create(reversed);
}

}  // namespace eng
