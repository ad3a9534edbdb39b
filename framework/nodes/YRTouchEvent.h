#pragma once
#include <cstdint>

#include "engine/math/Vec2.h"

namespace eng {
class Touch;
}
class YRBase;

// What every touch callback receives. Valid during the call only.
struct YRTouchEvent {
    // Touch location in the node's parent space; in will-move and moving
    // events, where the node is about to be placed (a will-move callback may
    // rewrite it).
    eng::Vec2 position;
    eng::Vec2 offsetFromStart;  // parent space, from where the touch began
    eng::Vec2 dragDistance;     // world, from where the touch began
    eng::Vec2 maxDragDistance;  // largest |dragDistance| per axis so far
    eng::Vec2 moveDelta;        // world, since the previous event
    eng::Vec2 offsetFromTurn;   // world, since the drag last changed direction
    int64_t elapsedMs = 0;      // since the touch began
    eng::Touch* touch = nullptr;
    YRBase* target = nullptr;
    // The target's own "still a click" flag, which a callback may read or
    // clear; the event knows the flag, not the node behind it.
    bool* clickFlag = nullptr;

    bool isClick() const { return clickFlag && *clickFlag; }
    void setIsClick(bool click) {
        if (clickFlag) *clickFlag = click;
    }

    // Drag-direction tests: beyond c points one way, off-axis drift below b,
    // and a steep enough ratio a/b. A zero denominator passes the ratio test.
    bool isDragOutLeft(float a, float b, float c) const;
    bool isDragOutRight(float a, float b, float c) const;
    bool isDragOutLeftRight(float a, float b, float c) const;
    bool isDragOutUp(float a, float b, float c) const;
    bool isDragOutDown(float a, float b, float c) const;
    bool isDragOutUpDown(float a, float b, float c) const;
    bool isDragOut(float a, float b, float c) const;
};
