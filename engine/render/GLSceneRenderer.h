#pragma once
#include "engine/math/Color.h"
#include "engine/scene/SceneRenderer.h"

namespace eng {

class GLContext;

// Draws the running scene for the director into the context's screen:
// background loads are finished first, then the screen is cleared, the scene
// visited with an orthographic projection over the design size and the
// view's viewport, and the queue rendered. Swapping is the app's business.
class GLSceneRenderer : public SceneRenderer {
public:
    explicit GLSceneRenderer(GLContext* context) : context_(context) {}
    void renderScene(Scene* scene, const View& view) override;
    void finishUndrawnFrame() override;
    void setClearColor(Color4F color) { clearColor_ = color; }
    int getLastDrawCalls() const { return lastDrawCalls_; }
    int getLastQuadCount() const { return lastQuads_; }

private:
    GLContext* context_;  // not owned
    Color4F clearColor_{0.0f, 0.0f, 0.0f, 1.0f};
    int lastDrawCalls_ = 0;
    int lastQuads_ = 0;
};

}  // namespace eng
