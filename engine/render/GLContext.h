#pragma once
#include <GLES2/gl2.h>

#include <memory>
#include <string>


namespace eng {

class Image;
class View;

// Attributes every context asks for: RGBA8888, depth 24, stencil 8, GLES 2.0.
struct ContextAttributes {
    int width = 1363;   // pixels
    int height = 768;
    bool vsync = true;  // window only
    std::string title = "Pelmora";
};

// A current GLES2 context with a "screen" to draw the scene into.
class GLContext {
public:
    virtual ~GLContext() = default;

    virtual bool makeCurrent() = 0;
    virtual void swapBuffers() = 0;
    virtual int getWidth() const = 0;   // pixels
    virtual int getHeight() const = 0;
    // Where the scene draws: 0 for a window, our own FBO headless.
    virtual GLuint getScreenFramebuffer() const = 0;
    virtual bool isHeadless() const = 0;

    // The screen's pixels, upright, into `image` (resized to the screen).
    bool readScreen(Image* image);
};

// EGL on Mesa without a display: the surfaceless platform when present, a
// pbuffer otherwise; the scene draws into an FBO of the requested size with
// a depth-stencil buffer. Null (and one log line) when no context can be made.
class HeadlessContext : public GLContext {
public:
    static std::unique_ptr<HeadlessContext> create(const ContextAttributes& attributes);
    ~HeadlessContext() override;

    bool makeCurrent() override;
    void swapBuffers() override;  // glFinish: headless frames end when drawing ends
    int getWidth() const override { return width_; }
    int getHeight() const override { return height_; }
    GLuint getScreenFramebuffer() const override { return framebuffer_; }
    bool isHeadless() const override { return true; }
    bool resize(int width, int height);
    const char* getPlatformName() const { return platformName_; }  // for log lines

private:
    HeadlessContext() = default;
    bool createFramebuffer();
    void destroyFramebuffer();

    void* display_ = nullptr;  // EGLDisplay
    void* context_ = nullptr;  // EGLContext
    void* surface_ = nullptr;  // EGLSurface (pbuffer) or none
    int width_ = 0;
    int height_ = 0;
    GLuint framebuffer_ = 0;
    GLuint colorBuffer_ = 0;
    GLuint depthStencil_ = 0;
    GLuint depthOnly_ = 0;
    GLuint stencilOnly_ = 0;
    const char* platformName_ = "";
};

}  // namespace eng
