#pragma once
#include <functional>

#include "engine/math/Vec2.h"

namespace eng {
class Node;
}

// A family member walking into or out of a scene: a straight move with a
// bobbing step on top, then a call when the move ends.
namespace PersonWalk {

constexpr int kSteps = 3;
constexpr float kStepHeight = 10.0f;
constexpr float kHalfStepSeconds = 0.15f;

// Moves `person` by `by` in `seconds` while it bobs kSteps times, then calls
// `arrived` (may be empty).
void walk(eng::Node* person, eng::Vec2 by, float seconds, std::function<void()> arrived);

}  // namespace PersonWalk
