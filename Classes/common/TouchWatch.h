#pragma once
#include <functional>

#include "engine/math/Size.h"

class YRLayer;

// A see-through layer over the whole window that says when a finger goes
// down anywhere and when it lifts (or is cancelled), while every touch still
// reaches what lies beneath. The games time their spoken tips from it.
// Add it to the scene above everything that takes touches.
YRLayer* createTouchWatch(const eng::Size& window, std::function<void()> onDown, std::function<void()> onUp);
