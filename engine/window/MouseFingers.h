#pragma once
#include <optional>

namespace eng {

// Turns a mouse into fingers, in device pixels: the left button is finger 0;
// Shift held at the press also puts down finger 1, mirrored around a pivot
// kPinchPivotOffsetPx left of the press, so moving the mouse spreads or
// pinches the pair. The window feeds each result to the view.
class MouseFingers {
public:
    static constexpr float kPinchPivotOffsetPx = 60.0f;

    struct Event {
        enum class Phase { Began, Moved, Ended, Cancelled };
        Phase phase = Phase::Began;
        int count = 0;  // 1 or 2
        int ids[2] = {0, 1};
        float xs[2] = {0, 0};
        float ys[2] = {0, 0};
    };

    // Nothing to send (no event) when the state does not change: a second
    // press while down, a move or release with no finger down.
    std::optional<Event> press(float x, float y, bool shift);
    std::optional<Event> move(float x, float y);
    std::optional<Event> release(float x, float y);
    std::optional<Event> cancel();  // focus lost while pressed

    bool isDown() const { return down_; }
    bool isPinching() const { return pinching_; }

private:
    Event make(Event::Phase phase, float x, float y) const;

    bool down_ = false;
    bool pinching_ = false;
    float pivotX_ = 0.0f, pivotY_ = 0.0f;
    float lastX_ = 0.0f, lastY_ = 0.0f;
};

}  // namespace eng
