#pragma once
#include <GLES2/gl2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/math/Mat4.h"
#include "engine/math/Rect.h"
#include "engine/render/GLTypes.h"

namespace eng {

class GLProgram;
class RenderTarget;
class Texture2D;
class UniformValues;

// Collects render commands during a visit and executes them at flush.
//
// Order: by global z-order, then by order of submission (a stable sort), so
// a scene with every global z at 0 draws in visit order. Quad commands are
// transformed to world space at submission; consecutive quads that share
// texture, program, blend function and uniform set are drawn with one
// glDrawElements. Custom commands run a callback at their ordered position
// with the projection and viewport of the pass they belong to; they may call
// any GLES2 function and the renderer re-applies its own state afterwards.
//
// A blend whose source factor is SRC_ALPHA writes alpha with (ONE, dst), so
// straight-alpha drawing leaves correct coverage in render targets.
//
// Render targets open nested passes (pushPass/popPass): the commands between
// begin() and end() draw into the target when the enclosing pass executes,
// or at once when the target draws immediately.
class Renderer {
public:
    // The renderer of the current GL context, made on first use.
    static Renderer* getInstance();
    static void destroyInstance();  // before the GL context goes away

    // ---- submission (during a visit) ----
    // `quads` are in the node's space; `modelView` takes them to world space.
    // A null texture draws untextured (for position-colour programs).
    void addQuads(float globalZ, Texture2D* texture, GLProgram* program, BlendFunc blend,
                  const Quad* quads, size_t count, const Mat4& modelView,
                  const UniformValues* uniforms = nullptr);
    // Already in world space.
    void addWorldQuads(float globalZ, Texture2D* texture, GLProgram* program, BlendFunc blend,
                       const Quad* quads, size_t count, const UniformValues* uniforms = nullptr);
    // A callback at an ordered position (clipping, stencils, blend equations, own GL drawing).
    void addCustom(float globalZ, std::function<void()> callback);

    // ---- frames and passes ----
    // The screen pass: its framebuffer (0 for a window), projection and viewport.
    void beginFrame(GLuint framebuffer, const Mat4& projection, const Rect& viewportPx);
    // Executes every command of the screen pass queued so far (closed render
    // target passes included) and empties it; passes still open wait for their
    // end(). Safe to call again mid-frame ("draw what is queued now").
    void render();
    void clear(float r, float g, float b, float a);  // the bound framebuffer, colour+depth+stencil

    // Opens a nested pass: commands from now on belong to it.
    void pushPass(RenderTarget* target, const Mat4& projection, const Rect& viewportPx);
    // Closes the innermost pass: `immediate` executes it now into its target,
    // otherwise it becomes one command of the enclosing pass at `globalZ`.
    void popPass(bool immediate, float globalZ);
    // True between a render target's begin() and end().
    bool isInsidePass() const { return passes_.size() > 1; }

    // ---- state for custom commands (valid while executing) ----
    const Mat4& getProjection() const { return projection_; }
    const Rect& getViewport() const { return viewport_; }  // of the executing pass, pixels
    GLuint getFramebuffer() const { return framebuffer_; }
    void applyViewport();  // glViewport of the executing pass
    bool isScissorEnabled() const;
    Rect getScissorRect() const;  // pixels, from GL
    void setScissorRect(float x, float y, float width, float height);
    void setScissorEnabled(bool enabled);
    void setBlendEquation(BlendEquation equation);
    // Forget cached GL state (after foreign GL calls outside a custom command).
    void invalidateState();

    // ---- counters of the frame (since beginFrame or resetCounters) ----
    int getDrawCalls() const { return drawCalls_; }
    int getQuadCount() const { return quadsDrawn_; }
    void addDrawCalls(int calls) { drawCalls_ += calls; }  // custom commands that draw
    void resetCounters() { drawCalls_ = 0; quadsDrawn_ = 0; }

    static constexpr size_t kMaxQuadsPerDraw = 16384;  // 16-bit indices

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

private:
    Renderer();
    struct Command;
    struct Pass;
    Pass& submissionPass();
    void executePass(Pass& pass);
    void drawQuadRun(Pass& pass, size_t first, size_t last);
    void applyBlend(BlendFunc blend);

    std::vector<std::unique_ptr<Pass>> passes_;  // [0] is the screen pass
    GLuint framebuffer_ = 0;
    Mat4 projection_;
    Rect viewport_;

    GLuint vertexBuffer_ = 0;
    GLuint indexBuffer_ = 0;
    std::vector<QuadVertex> staging_;
    struct BatchRange {
        size_t command, start, count;  // quads [start, start + count) of the chunk
    };
    std::vector<BatchRange> batches_;
    RefPtr<GLProgram> defaultProgram_;
    GLuint boundTexture_ = 0;
    GLProgram* boundProgram_ = nullptr;
    BlendFunc blend_{0, 0};
    bool blendEnabled_ = false;
    bool stateValid_ = false;
    int drawCalls_ = 0;
    int quadsDrawn_ = 0;
    int executingDepth_ = 0;
    struct Executing {
        Pass* pass;
        size_t openPasses;  // passes_.size() when it started
    };
    std::vector<Executing> executing_;
};

}  // namespace eng
