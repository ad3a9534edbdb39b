/*
 * Makes an OpenGL ES 2 context that needs no window, and copies the drawn screen into an image.
 * Creation tries a surfaceless EGL display first, then the default display; the first attempt that
 * gives a current context is kept, and an offscreen framebuffer of the requested size is built on
 * it. Resizing rebuilds that framebuffer inside the same context. GL calls here act on whichever
 * context is current, so makeCurrent() must have succeeded before reading or resizing. Destruction
 * runs in reverse: GL objects, context, display.
 */
#include "engine/render/GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/GLUtils.h"
#include "engine/render/Image.h"

#ifndef EGL_PLATFORM_SURFACELESS_MESA
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif
#ifndef GL_RGBA8_OES
#define GL_RGBA8_OES 0x8058
#endif

namespace eng {
namespace {

constexpr const char* kTag = "GLContext";

// Matches whole words in the space-separated extension list. A plain substring search would find
// "EGL_KHR_image" inside "EGL_KHR_image_base"; here the character after the match is "_", so the
// search moves on.
bool hasEglExtension(EGLDisplay display, const char* name) {
    const char* all = eglQueryString(display, EGL_EXTENSIONS);
    if (!all) return false;
    const size_t n = std::strlen(name);
    for (const char* p = std::strstr(all, name); p; p = std::strstr(p + 1, name))
        if ((p == all || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// Asking with EGL_NO_DISPLAY lists the client extensions, which exist before any display does. A
// null answer means EGL does not support that query. Each failure returns EGL_NO_DISPLAY, which
// makes create() go on to its next attempt.
EGLDisplay surfacelessDisplay() {
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!clientExtensions || !std::strstr(clientExtensions, "EGL_MESA_platform_surfaceless")) return EGL_NO_DISPLAY;
    using GetPlatformDisplay = EGLDisplay (*)(EGLenum, void*, const EGLint*);
    auto getPlatformDisplay = reinterpret_cast<GetPlatformDisplay>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

}  // namespace

bool GLContext::readScreen(Image* image) {
    if (!image) return false;
    const int w = getWidth(), h = getHeight();
    image->resize(w, h);
    // The caller's framebuffer is remembered and bound again after the read, so a capture in the
    // middle of a frame does not redirect later drawing.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, getScreenFramebuffer());
    // RGBA rows are multiples of 4 bytes, so this alignment adds no padding and the rows land
    // exactly as the image stores them.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image->getData());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    image->setPremultipliedAlpha(true);
    // GL returns the bottom row first, while the image keeps its top row first.
    image->flipVertical();
    return glGetError() == GL_NO_ERROR;
}

// ---- headless ----

std::unique_ptr<HeadlessContext> HeadlessContext::create(const ContextAttributes& attributes) {
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<HeadlessContext> self(new HeadlessContext());
    self->width_ = attributes.width;
    self->height_ = attributes.height;

    struct Attempt {
        const char* name;
        bool surfaceless;
    };
    const Attempt attempts[] = {{"surfaceless", true}, {"default display + pbuffer", false}};
    for (const Attempt& attempt : attempts) {
        EGLDisplay display = attempt.surfaceless ? surfacelessDisplay() : eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (display == EGL_NO_DISPLAY) continue;
        EGLint major = 0, minor = 0;
        if (!eglInitialize(display, &major, &minor)) continue;
        eglBindAPI(EGL_OPENGL_ES_API);
        // The sizes are minimums: EGL may choose a config with more bits, but not with fewer.
        const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                           EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                           EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count == 0) {
            // Each failure after eglInitialize undoes what this attempt made, so the next one
            // starts from nothing.
            eglTerminate(display);
            continue;
        }
        const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
        if (context == EGL_NO_CONTEXT) {
            eglTerminate(display);
            continue;
        }
        EGLSurface surface = EGL_NO_SURFACE;
        // Without this extension a context cannot be current with no surface, so a 16 x 16 pbuffer
        // stands in. Its size does not matter, because the scene draws into the framebuffer
        // object.
        if (!hasEglExtension(display, "EGL_KHR_surfaceless_context")) {
            const EGLint pbufferAttributes[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
            surface = eglCreatePbufferSurface(display, config, pbufferAttributes);
        }
        if (!eglMakeCurrent(display, surface, surface, context)) {
            if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
            eglDestroyContext(display, context);
            eglTerminate(display);
            continue;
        }
        // The handles are stored before the framebuffer is built, so that if building fails, the
        // destructor run by returning null releases them.
        self->display_ = display;
        self->context_ = context;
        self->surface_ = surface;
        self->platformName_ = attempt.name;
        if (!self->createFramebuffer()) return nullptr;
        logInfo(kTag, "headless GLES %s on %s (%s), %dx%d", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), attempt.name, self->width_, self->height_);
        return self;
    }
    logError(kTag, "no headless EGL context (error 0x%x): is Mesa's EGL installed?", unsigned(eglGetError()));
    return nullptr;
}

HeadlessContext::~HeadlessContext() {
    // Still null when no attempt succeeded, and then there is nothing to release.
    if (!display_) return;
    makeCurrent();
    destroyFramebuffer();
    // A context that is still current is only marked for destruction, so it is released first.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_) eglDestroySurface(display_, surface_);
    eglDestroyContext(display_, context_);
    eglTerminate(display_);
}

// Builds at width_ x height_, which must be set beforehand, and leaves the new framebuffer bound
// with the viewport covering it.
bool HeadlessContext::createFramebuffer() {
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glGenRenderbuffers(1, &colorBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    // RGBA8 where the context offers it; RGBA4 is all plain GLES2 promises.
    glRenderbufferStorage(GL_RENDERBUFFER, hasGLExtension("GL_OES_rgb8_rgba8") ? GL_RGBA8_OES : GL_RGBA4, width_,
                          height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    createDepthStencil(width_, height_, &depthStencil_, &depthOnly_, &stencilOnly_);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        logError(kTag, "headless framebuffer %dx%d incomplete (0x%x)", width_, height_, unsigned(status));
        return false;
    }
    glViewport(0, 0, width_, height_);
    return true;
}

// Zeroing the names makes a repeated call harmless, and skips whichever of the packed and separate
// depth-stencil buffers was not made.
void HeadlessContext::destroyFramebuffer() {
    GLuint* buffers[] = {&colorBuffer_, &depthStencil_, &depthOnly_, &stencilOnly_};
    for (GLuint* buffer : buffers) {
        if (*buffer) glDeleteRenderbuffers(1, buffer);
        *buffer = 0;
    }
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    framebuffer_ = 0;
}

bool HeadlessContext::resize(int width, int height) {
    // Checked before anything is destroyed, so a refused size leaves the present framebuffer
    // usable.
    if (width <= 0 || height <= 0) return false;
    destroyFramebuffer();
    width_ = width;
    height_ = height;
    return createFramebuffer();
}

bool HeadlessContext::makeCurrent() {
    return display_ && eglMakeCurrent(display_, surface_, surface_, context_) == EGL_TRUE;
}

void HeadlessContext::swapBuffers() { glFinish(); }

}  // namespace eng
