/*
 * Tracks one mouse press and turns it into one-finger or two-finger events. press opens a gesture
 * and fixes its pivot, move reports only while it is open, and release or cancel closes it.
 */
#include "engine/window/MouseFingers.h"

namespace eng {

MouseFingers::Event MouseFingers::make(Event::Phase phase, float x, float y) const {
    Event event;
    event.phase = phase;
    event.count = pinching_ ? 2 : 1;
    event.xs[0] = x;
    event.ys[0] = y;
    if (pinching_) {
        // Reflects finger 0 through the pivot. A press at x 200 puts the pivot at 140 and finger 1
        // at 80; moving to 220 puts finger 1 at 60, so the gap grows from 120 to 160.
        event.xs[1] = 2.0f * pivotX_ - x;
        event.ys[1] = 2.0f * pivotY_ - y;
    }
    return event;
}

std::optional<MouseFingers::Event> MouseFingers::press(float x, float y, bool shift) {
    if (down_) return std::nullopt;
    down_ = true;
    pinching_ = shift;
    pivotX_ = x - kPinchPivotOffsetPx;
    pivotY_ = y;
    lastX_ = x;
    lastY_ = y;
    return make(Event::Phase::Began, x, y);
}

std::optional<MouseFingers::Event> MouseFingers::move(float x, float y) {
    if (!down_) return std::nullopt;
    lastX_ = x;
    lastY_ = y;
    return make(Event::Phase::Moved, x, y);
}

std::optional<MouseFingers::Event> MouseFingers::release(float x, float y) {
    if (!down_) return std::nullopt;
    // Built before the flags are cleared, because make reads pinching_ to decide whether one or
    // two fingers lift.
    Event event = make(Event::Phase::Ended, x, y);
    down_ = pinching_ = false;
    return event;
}

std::optional<MouseFingers::Event> MouseFingers::cancel() {
    if (!down_) return std::nullopt;
    // A cancel brings no position of its own, so the last one seen is used.
    Event event = make(Event::Phase::Cancelled, lastX_, lastY_);
    down_ = pinching_ = false;
    return event;
}

}  // namespace eng
