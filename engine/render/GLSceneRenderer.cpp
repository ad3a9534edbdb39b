/*
 * Draws one frame of a scene, or finishes the pending work of a frame that is not drawn. Both
 * paths complete background texture loads before rendering. A drawn frame then begins on the
 * target framebuffer, clears it, lets the scene queue its drawing, and renders the queue.
 */
#include "engine/render/GLSceneRenderer.h"

#include "engine/render/GLContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"

namespace eng {

void GLSceneRenderer::renderScene(Scene* scene, const View& view) {
    // Background loads finish before the frame, so their sprites draw in it.
    TextureCache::getInstance()->processAsyncLoads();
    Renderer& renderer = *Renderer::getInstance();
    const Size design = view.getDesignResolutionSize();
    const Mat4 projection = Mat4::orthographic(0, design.width, 0, design.height, -1024, 1024);
    // Without a context the frame goes to framebuffer 0, the default one.
    const GLuint framebuffer = context_ ? context_->getScreenFramebuffer() : 0;
    renderer.beginFrame(framebuffer, projection, view.getViewportRect());
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    const Size frame = view.getFrameSize();
    glViewport(0, 0, GLsizei(frame.width), GLsizei(frame.height));
    renderer.clear(clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
    // A null scene still gives a cleared frame.
    if (scene) scene->visit(renderer, Mat4::identity(), 0);
    renderer.render();
    lastDrawCalls_ = renderer.getDrawCalls();
    lastQuads_ = renderer.getQuadCount();
}

void GLSceneRenderer::finishUndrawnFrame() {
    TextureCache::getInstance()->processAsyncLoads();
    Renderer::getInstance()->render();  // only render-target passes are queued outside a visit
}

}  // namespace eng
