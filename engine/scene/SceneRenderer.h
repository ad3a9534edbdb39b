#pragma once

namespace eng {

class Scene;
class View;

// What the director calls once per frame to draw the running scene. The
// render module supplies the implementation; without one, frames still tick.
class SceneRenderer {
public:
    virtual ~SceneRenderer() = default;
    virtual void renderScene(Scene* scene, const View& view) = 0;
    // A frame left undrawn still does what drawing would have done besides
    // the picture (finishing background loads, off-screen drawing queued by
    // touches), so leaving frames undrawn never changes the game.
    virtual void finishUndrawnFrame() {}
};

}  // namespace eng
