#pragma once
#include <string>

#include "engine/math/Vec2.h"

namespace eng {
class Node;
}
class YRSkeletonAnimation;
class YRSprite;

// A thought bubble by a person's head showing the thing that person wants:
// it pops up next to a bone and follows it, and hides by shrinking to nothing.
namespace WishBubble {

constexpr float kPopSeconds = 0.2f;

// Adds an empty picture to the bubble, at its middle raised by `raise`, and
// returns it (null without a bubble).
YRSprite* addPicture(eng::Node* bubble, float raise);

// Shows `file` in the picture (what is wanted now).
void showWish(YRSprite* picture, const std::string& file);

// Pops the bubble up from nothing and keeps it at `offset` from the bone.
void popUp(eng::Node* bubble, YRSkeletonAnimation* person, const std::string& bone, eng::Vec2 offset);

// Shrinks the bubble to nothing and lets go of the person it followed.
void hide(eng::Node* bubble, YRSkeletonAnimation* person);

}  // namespace WishBubble
