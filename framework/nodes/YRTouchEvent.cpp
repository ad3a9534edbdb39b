/*
 * Classifies a drag by direction from distances already gathered in the event; nothing here
 * changes state. The one-way tests check the sign of the main axis, the two-way tests its absolute
 * value, and isDragOut accepts either axis.
 */
#include "framework/nodes/YRTouchEvent.h"

#include <cmath>

namespace {
// |num| / |den| > a / b, where a zero denominator counts as infinitely steep.
bool steeper(float num, float den, float a, float b) {
    // With a = 2 and b = 10 the limit is 0.2, so a drag of 30 by 5 passes with a ratio of 6.
    const float ratio = std::fabs(den) == 0.0f ? INFINITY : std::fabs(num) / std::fabs(den);
    const float limit = b == 0.0f ? INFINITY : a / b;
    return ratio > limit;
}
}  // namespace

bool YRTouchEvent::isDragOutLeft(float a, float b, float c) const {
    // The drift test uses the largest value reached, so a finger that strayed by b and came back
    // is still refused.
    return dragDistance.x < -c && maxDragDistance.y < b && steeper(dragDistance.x, dragDistance.y, a, b);
}

bool YRTouchEvent::isDragOutRight(float a, float b, float c) const {
    return dragDistance.x > c && maxDragDistance.y < b && steeper(dragDistance.x, dragDistance.y, a, b);
}

bool YRTouchEvent::isDragOutLeftRight(float a, float b, float c) const {
    return std::fabs(dragDistance.x) > c && maxDragDistance.y < b &&
           steeper(dragDistance.x, dragDistance.y, a, b);
}

bool YRTouchEvent::isDragOutUp(float a, float b, float c) const {
    // Positive y counts as up.
    return dragDistance.y > c && maxDragDistance.x < b && steeper(dragDistance.y, dragDistance.x, a, b);
}

bool YRTouchEvent::isDragOutDown(float a, float b, float c) const {
    return dragDistance.y < -c && maxDragDistance.x < b && steeper(dragDistance.y, dragDistance.x, a, b);
}

bool YRTouchEvent::isDragOutUpDown(float a, float b, float c) const {
    return std::fabs(dragDistance.y) > c && maxDragDistance.x < b &&
           steeper(dragDistance.y, dragDistance.x, a, b);
}

bool YRTouchEvent::isDragOut(float a, float b, float c) const {
    return isDragOutLeftRight(a, b, c) || isDragOutUpDown(a, b, c);
}
