#pragma once
#include "engine/math/Rect.h"

namespace eng {

class Image;
class Node;

// Pictures of what is on screen, rendered synchronously into an off-screen
// target (RGBA8888, depth 24 + stencil 8) and returned upright.
namespace ScreenCapture {

// The running scene at the frame's pixel size, as the screen shows it.
// Null (and a log line) without a running scene or GL context.
Image* captureScene();
// `node` (with its children) drawn in world space, `area` in design units
// mapped to `scale` pixels per unit. The caller owns a reference to the image.
Image* captureNode(Node* node, const Rect& area, float scale = 1.0f);

}  // namespace ScreenCapture
}  // namespace eng
