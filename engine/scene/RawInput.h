#pragma once
#include <vector>

#include "engine/events/Event.h"

namespace eng {

// One input exactly as a back end handed it to the view: device pixels, y down,
// the back end's finger ids. Recorded sessions store these and feed them back.
struct RawInput {
    enum class Kind { TouchBegin, TouchMove, TouchEnd, TouchCancel, CancelAll, Key };
    struct Finger {
        int id = 0;
        float x = 0.0f;
        float y = 0.0f;
    };

    Kind kind = Kind::TouchBegin;
    std::vector<Finger> fingers;  // touch kinds only
    KeyCode key = KeyCode::Unknown;  // Key only
    bool pressed = false;            // Key only
};

}  // namespace eng
