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
};

}  // namespace eng
