/*
 * Both classes drive one inner action through repeated start, update and stop, but they measure
 * time differently. Repeat has a total duration and turns its progress into a round number plus a
 * fraction, while RepeatForever has no end and passes seconds straight to the inner action's
 * step(). A call into the inner action may stop the outer one, so target_ is tested again before
 * work continues.
 */
#include "engine/actions/Repeat.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace eng {

// ---- Repeat ----

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    // Refusing null here lets the other methods use inner_ unchecked.
    if (!action) {
        logWarn("actions", "Repeat: no action to repeat");
        return false;
    }
    inner_ = action;
    times_ = times;
    return initWithDuration(action->getDuration() * static_cast<float>(times));
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    innerRunning_ = false;
    if (times_ == 0 || !target) return;
    innerRunning_ = true;
    inner_->startWithTarget(target);
    // The inner action may pick its duration when it starts, so the total is worked out again from
    // the first round's value.
    duration_ = inner_->getDuration() * static_cast<float>(times_);
}

void Repeat::stop() {
    if (innerRunning_) {
        // Cleared before the call, so a nested stop() would not stop the inner action a second
        // time.
        innerRunning_ = false;
        inner_->stop();
    }
    ActionInterval::stop();
}

void Repeat::update(float progress) {
    // With three rounds, progress 0.5 gives 1.5: the loop finishes the first round, then the
    // second is updated at 0.5.
    const float rounds = progress * static_cast<float>(times_);
    // Finish every round the progress has passed, each one exactly once.
    while (target_ && completed_ < times_ &&
           (rounds >= static_cast<float>(completed_ + 1) || progress == 1.0f)) {
        if (!innerRunning_) {
            innerRunning_ = true;
            inner_->startWithTarget(target_);
        }
        // A round always gets its final update at 1, even when one large step passes over it
        // entirely.
        inner_->update(1.0f);
        if (!target_) return;  // stopped by a call-back inside
        innerRunning_ = false;
        inner_->stop();
        ++completed_;
    }
    // Zero repeats also leave here, without the inner action ever being started.
    if (!target_ || completed_ >= times_) return;
    if (!innerRunning_) {
        innerRunning_ = true;
        inner_->startWithTarget(target_);
        if (!target_) return;
    }
    float local = rounds - static_cast<float>(completed_);
    // An easing may move progress backwards. In the second round, 0.9 would give -0.1 and is held
    // at 0, since the finished first round is not reopened; only the first round can go below 0.
    if (completed_ > 0) local = std::max(local, 0.0f);
    inner_->update(std::min(local, 1.0f));
}

Repeat* Repeat::reverse() const {
    FiniteTimeAction* back = inner_->reverse();
    if (!back) {
        logWarn("actions", "Repeat has no reverse: its action has none");
        return nullptr;
    }
    return create(back, times_);
}

// ---- RepeatForever ----

bool RepeatForever::init(ActionInterval* action) {
    if (!action) {
        logWarn("actions", "RepeatForever: no action to repeat");
        return false;
    }
    inner_ = action;
    return true;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (target) inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    // A very long frame runs several rounds; a bound keeps a tiny round from
    // spinning through thousands of restarts in one frame.
    constexpr int kMaxRoundsPerStep = 64;
    if (!target_) return;
    inner_->step(dt);
    for (int round = 0; target_ && inner_->isDone() && round < kMaxRoundsPerStep; ++round) {
        // Read before the restart, while the inner action still holds the finished round's time:
        // 1.25 seconds elapsed of a 1 second round leaves 0.25 for the next.
        const float left = std::max(inner_->getElapsed() - inner_->getDuration(), 0.0f);
        inner_->stop();
        inner_->startWithTarget(target_);
        // A round of no length runs once per frame.
        if (inner_->getDuration() <= 0.0f) return;
        inner_->step(left);
    }
}

// Reverses the action inside each round; the result still runs without end.
RepeatForever* RepeatForever::reverse() const {
    ActionInterval* back = inner_->reverse();
    if (!back) {
        logWarn("actions", "RepeatForever has no reverse: its action has none");
        return nullptr;
    }
    return create(back);
}

}  // namespace eng
