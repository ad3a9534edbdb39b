#pragma once
#include <functional>
#include <string>

#include "engine/math/Vec2.h"

namespace eng {
class Node;
}
class YRSkeletonAnimation;

// The moves of a thing the child drags onto a target: picked up, flown home
// when it is not wanted there, flown into place when it is. Every game with
// items to drag uses the same feel.
namespace ItemDrag {

constexpr int kZOrderLifted = 1000;  // above everything else in its layer

// Remembers where the item lies and its z-order, and turns off the
// framework's own press and drag looks (the game moves it itself).
void makeDraggable(eng::Node* item);

// Raises the item and nudges it from its saved place by `nudge` in `seconds`,
// as an action tagged `tag`, so a touch end can stop it.
void lift(eng::Node* item, eng::Vec2 nudge, float seconds, int tag);

// Flies the item back to its saved place in `seconds`, untouchable on the way,
// and gives it back its saved z-order.
void flyHome(eng::Node* item, float seconds);

// True when the two nodes' world content rectangles meet.
bool meets(eng::Node* item, eng::Node* target);

// Flies the item to the bone's current world place in `seconds`, then calls
// `arrived` (the item may then be bound to the bone).
void flyToBone(eng::Node* item, YRSkeletonAnimation* skeleton, const std::string& bone, float seconds,
               std::function<void()> arrived);

}  // namespace ItemDrag
