#pragma once
// What the scroll layer's files share: its tuning and one small helper. Only
// the scroll layer's own sources include this.
#include <cstdint>

#include "engine/events/Touch.h"
#include "engine/scene/Node.h"

namespace scroll_layer {
constexpr const char* kTag = "YRScrollLayer";
constexpr const char* kResumeKey = "scrollResumeKey";
constexpr const char* kLockBackgroundKey = "scrollLockBackgroundKey";

// Release rules.
constexpr int64_t kFlingMinMs = 1;
constexpr int64_t kFlingMaxMs = 299;
constexpr float kFlingMinDistance = 30.0f;
constexpr float kFlingGain = 200.0f;      // target = c + (kFlingGain / ms, whole) * distance
constexpr float kPageSwipeDistance = 100.0f;
constexpr float kOvershoot = 50.0f;       // how far a fling may run past an end before it comes back
constexpr float kDragResistance = 50.0f;  // past an end a step follows 50 / (overrun + 50) of the finger
constexpr float kPageSeconds = 0.3f;
constexpr float kFlingSeconds = 0.3f;
constexpr float kOvershootSeconds = 0.1f;
constexpr float kBounceBackSeconds = 0.2f;
constexpr float kResumeDelaySeconds = 0.1f;
// A remainder longer than this fraction of a window makes one more page.
constexpr float kPageRemainder = 0.05f;

inline eng::Vec2 touchInSpaceOf(const eng::Node* space, const eng::Touch* touch) {
    return space ? space->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
}
}  // namespace scroll_layer
