#pragma once
#include <GLES2/gl2.h>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace eng {

class Image;
class Sprite;
class Texture2D;

// An off-screen RGBA8888 picture with a 24-bit depth + 8-bit stencil buffer.
// Its units are its pixels: begin() sets an orthographic projection over
// (0, 0)-(width, height) and the viewport to the whole target.
//
//   target->beginWithClear(0, 0, 0, 0);
//   node->visit(*Renderer::getInstance(), Mat4::identity(), 0);
//   target->end();                       // queued: draws at the next render()
//   Renderer::getInstance()->render();   // or setImmediate(true) to draw at end()
//
// As a node it shows its picture through getSprite() (a child, flipped so the
// picture is upright), centred on the node's position by default anchor.
class RenderTarget : public Node {
public:
    static RenderTarget* create(int width, int height);
    static RenderTarget* create(int width, int height, bool depthStencil);

    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void beginWithClear(float r, float g, float b, float a, float depth, int stencil);
    void end();
    // Clears now when immediate or outside a begin/end, else at its place in the pass.
    void clear(float r, float g, float b, float a);

    // Immediate: end() draws the collected commands into the target at once
    // instead of at the frame's render.
    void setImmediate(bool immediate) { immediate_ = immediate; }
    bool isImmediate() const { return immediate_; }

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Texture2D* getTexture() const { return texture_.get(); }
    Sprite* getSprite() const { return sprite_; }
    GLuint getFramebuffer() const { return framebuffer_; }

    // A new image of the pixels; upright (row 0 = top) when `flipped`, as GL
    // stores them (row 0 = bottom) otherwise. Flushes queued drawing first.
    Image* newImage(bool flipped = true);
    // Reads the pixels (upright) into `image`, which must have the target's size.
    bool readImage(Image* image);
    // Replaces the picture by `image` (same size, upright): a new RGBA8 texture,
    // linear filtering, clamped edges, and the framebuffer re-attached to it.
    bool replaceTexture(const Image* image);

    // Saves through newImage(); PNG or JPEG by extension.
    bool saveToFile(const std::string& path);

protected:
    RenderTarget() = default;
    ~RenderTarget() override;
    friend struct Creator;
    bool init(int width, int height, bool depthStencil);

private:
    void readPixels(uint8_t* out, bool flipped);

    int width_ = 0;
    int height_ = 0;
    GLuint framebuffer_ = 0;
    GLuint depthStencil_ = 0;
    GLuint depthOnly_ = 0;  // separate buffers where packed depth-stencil is missing
    GLuint stencilOnly_ = 0;
    RefPtr<Texture2D> texture_;
    Sprite* sprite_ = nullptr;  // child
    bool immediate_ = false;
    bool begun_ = false;
};

}  // namespace eng
