#pragma once

namespace eng {
class RenderTarget;
}

// How canvases and pens draw into their render targets: at once (the
// default), or queued to draw with the frame. One switch that both sides read,
// so neither needs to know the other.
namespace draw_targets {

void setQueued(bool queued);
bool isQueued();
// Begin and end a target in the current mode.
void begin(eng::RenderTarget* target);
void end(eng::RenderTarget* target);

}  // namespace draw_targets
