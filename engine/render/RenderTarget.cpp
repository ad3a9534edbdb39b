/*
 * Draws into a texture through a framebuffer object and shows that texture with a child sprite.
 * begin() and end() bracket a renderer pass, so drawing between them is collected and reaches the
 * framebuffer when the pass runs, not when it is issued. Reading goes the other way: readPixels()
 * flushes the renderer, copies the framebuffer out and can turn the rows over, and newImage(),
 * readImage() and saveToFile() build on it. Code here that binds the framebuffer directly puts the
 * previous binding back.
 */
#include "engine/render/RenderTarget.h"

#include <cstring>
#include <limits>
#include <vector>

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/GLUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

#ifndef GL_DEPTH24_STENCIL8_OES
#define GL_DEPTH24_STENCIL8_OES 0x88F0
#endif

namespace eng {
namespace {

constexpr const char* kTag = "RenderTarget";

// Restores the framebuffer binding when it goes out of scope.
struct FramebufferScope {
    GLint previous = 0;
    // The old binding has to be read before the new one replaces it. Being a scope object, it also
    // restores the binding on the early returns in init() and replaceTexture().
    explicit FramebufferScope(GLuint framebuffer) {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    }
    ~FramebufferScope() { glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous)); }
};

}  // namespace

bool hasGLExtension(const char* name) {
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all) return false;
    const size_t n = std::strlen(name);
    // Accepts whole space-separated names only. A hit inside a longer name, such as
    // "GL_OES_depth24" within "GL_OES_depth24_extra", fails the end test and the search resumes
    // one character on.
    for (const char* p = std::strstr(all, name); p; p = std::strstr(p + 1, name))
        if ((p == all || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// Attaches to whichever framebuffer is bound, so the caller binds its own first. Either `packed`
// or the `depth` and `stencil` pair is written, and the rest keep their values. The result is true
// on both paths; init() learns of an unusable combination from the completeness check.
bool createDepthStencil(int width, int height, GLuint* packed, GLuint* depth, GLuint* stencil) {
    if (hasGLExtension("GL_OES_packed_depth_stencil")) {
        glGenRenderbuffers(1, packed);
        glBindRenderbuffer(GL_RENDERBUFFER, *packed);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, *packed);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, *packed);
    } else {
        // Plain GLES2: separate depth and stencil renderbuffers.
        glGenRenderbuffers(1, depth);
        glBindRenderbuffer(GL_RENDERBUFFER, *depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, *depth);
        glGenRenderbuffers(1, stencil);
        glBindRenderbuffer(GL_RENDERBUFFER, *stencil);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, *stencil);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return true;
}

RenderTarget* RenderTarget::create(int width, int height) { return create(width, height, true); }

RenderTarget* RenderTarget::create(int width, int height, bool depthStencil) {
    return createWith<RenderTarget>(width, height, depthStencil);
}

bool RenderTarget::init(int width, int height, bool depthStencil) {
    if (!Node::init()) return false;
    if (width <= 0 || height <= 0) {
        logWarn(kTag, "render target size %dx%d is empty", width, height);
        return false;
    }
    width_ = width;
    height_ = height;
    texture_ = Texture2D::create();
    // Null data gives the texture its size without any pixels, which is enough to attach it to the
    // framebuffer.
    if (!texture_->initWithData(nullptr, width, height, true)) return false;
    glGenFramebuffers(1, &framebuffer_);
    FramebufferScope scope(framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_->getName(), 0);
    if (depthStencil) createDepthStencil(width, height, &depthStencil_, &depthOnly_, &stencilOnly_);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        logError(kTag, "framebuffer %dx%d incomplete (0x%x)", width, height, unsigned(status));
        return false;
    }
    // Start transparent: a fresh texture's contents are undefined.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glViewport(0, 0, width, height);
    Renderer::getInstance()->clear(0, 0, 0, 0);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);

    sprite_ = Sprite::createWithTexture(texture_.get());
    if (!sprite_) return false;
    sprite_->setFlippedY(true);  // GL keeps row 0 at the bottom
    addChild(sprite_);
    return true;
}

RenderTarget::~RenderTarget() {
    // A name still 0 was never generated, so these tests fit both buffer layouts as well as a
    // target whose init() stopped early. The texture is released by its RefPtr.
    if (depthStencil_) glDeleteRenderbuffers(1, &depthStencil_);
    if (depthOnly_) glDeleteRenderbuffers(1, &depthOnly_);
    if (stencilOnly_) glDeleteRenderbuffers(1, &stencilOnly_);
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
}

void RenderTarget::begin() {
    if (begun_) {
        logWarn(kTag, "begin() twice without end()");
        return;
    }
    begun_ = true;
    // One unit is one pixel, with the origin at the bottom-left. The wide depth range keeps nodes
    // with a z other than 0 from being clipped.
    const Mat4 projection = Mat4::orthographic(0, float(width_), 0, float(height_), -1024, 1024);
    Renderer::getInstance()->pushPass(this, projection, Rect(0, 0, float(width_), float(height_)));
}

void RenderTarget::beginWithClear(float r, float g, float b, float a) { beginWithClear(r, g, b, a, 1.0f, 0); }

void RenderTarget::beginWithClear(float r, float g, float b, float a, float depth, int stencil) {
    begin();
    // First in the pass whatever the z-orders drawn into it.
    Renderer::getInstance()->addCustom(-std::numeric_limits<float>::infinity(), [=] {
        // The lambda runs later, when the pass is drawn, hence the captures by value. glClear
        // obeys the scissor box, so the test is switched off to reach the whole target and put
        // back afterwards.
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        if (scissor) glDisable(GL_SCISSOR_TEST);
        glClearColor(r, g, b, a);
        glClearDepthf(depth);
        glClearStencil(stencil);
        // glClear also obeys the write masks: with depth writes off, or stencil bits masked, old
        // values would survive. 0xFF covers all 8 stencil bits.
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        if (scissor) glEnable(GL_SCISSOR_TEST);
    });
}

void RenderTarget::end() {
    if (!begun_) {
        logWarn(kTag, "end() without begin()");
        return;
    }
    begun_ = false;
    // immediate_ is read here and not in begin(), so a setImmediate() call made while the pass is
    // open still decides how this pass is drawn.
    Renderer::getInstance()->popPass(immediate_, getGlobalZOrder());
}

// With a pass open the clear is queued at this node's global z-order, immediate or not, and takes
// its turn among the pass's other commands. Outside a pass it runs at once.
void RenderTarget::clear(float r, float g, float b, float a) {
    if (begun_ && !immediate_) {
        Renderer::getInstance()->addCustom(getGlobalZOrder(), [=] { Renderer::getInstance()->clear(r, g, b, a); });
        return;
    }
    if (begun_) {
        // Immediate and open: clear at this point of the pass, which runs at end().
        Renderer::getInstance()->addCustom(getGlobalZOrder(), [=] { Renderer::getInstance()->clear(r, g, b, a); });
        return;
    }
    FramebufferScope scope(framebuffer_);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glViewport(0, 0, width_, height_);
    Renderer::getInstance()->clear(r, g, b, a);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

// `out` must have room for width * height * 4 bytes; nothing here checks it.
void RenderTarget::readPixels(uint8_t* out, bool flipped) {
    Renderer::getInstance()->render();  // anything queued for this target lands first
    FramebufferScope scope(framebuffer_);
    // An RGBA row is a multiple of 4 bytes (3 pixels take 12), so this alignment adds no padding
    // and rows lie exactly `stride` apart.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out);
    if (flipped) {
        const size_t stride = size_t(width_) * 4;
        std::vector<uint8_t> row(stride);
        // Swaps rows in place from both ends inwards. With height 5 it swaps 0 with 4 and 1 with
        // 3, and row 2 stays put.
        for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
            std::memcpy(row.data(), out + size_t(top) * stride, stride);
            std::memcpy(out + size_t(top) * stride, out + size_t(bottom) * stride, stride);
            std::memcpy(out + size_t(bottom) * stride, row.data(), stride);
        }
    }
}

Image* RenderTarget::newImage(bool flipped) {
    Image* image = Image::create(width_, height_);
    image->retain();  // the caller's reference; the pool drops the other
    readPixels(image->getData(), flipped);
    // Sets the flag only and leaves the bytes alone: what was read back counts as already
    // multiplied by alpha.
    image->setPremultipliedAlpha(true);
    return image;
}

bool RenderTarget::readImage(Image* image) {
    // The sizes must match because readPixels() writes by the target's size, not the image's.
    if (!image || image->getWidth() != width_ || image->getHeight() != height_) {
        logWarn(kTag, "readImage needs a %dx%d image, got %dx%d", width_, height_, image ? image->getWidth() : 0,
                image ? image->getHeight() : 0);
        return false;
    }
    readPixels(image->getData(), true);
    image->setPremultipliedAlpha(true);
    return true;
}

bool RenderTarget::replaceTexture(const Image* image) {
    if (!image || image->getWidth() != width_ || image->getHeight() != height_) {
        logWarn(kTag, "replaceTexture needs a %dx%d image", width_, height_);
        return false;
    }
    // Upright image -> GL rows (bottom first).
    const size_t stride = size_t(width_) * 4;
    std::vector<uint8_t> rows(stride * size_t(height_));
    // With height 4, image row 0 lands in row 3 and image row 3 in row 0.
    for (int y = 0; y < height_; ++y)
        std::memcpy(rows.data() + size_t(height_ - 1 - y) * stride, image->getData() + size_t(y) * stride, stride);
    // Built in a local first, so a failed upload returns with the old texture still attached and
    // shown.
    RefPtr<Texture2D> texture(Texture2D::create());
    if (!texture->initWithData(rows.data(), width_, height_, true)) return false;
    texture->setFilter(TextureFilter::Linear);
    texture->setWrap(TextureWrap::Clamp, TextureWrap::Clamp);
    texture_ = texture;
    FramebufferScope scope(framebuffer_);
    // The framebuffer still refers to the former texture until the new one is attached in its
    // place.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_->getName(), 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        logError(kTag, "framebuffer incomplete after replacing the texture");
        return false;
    }
    // The sprite was given the former texture in init() and has to be told of the new one.
    if (sprite_) sprite_->setTexture(texture_.get());
    return true;
}

bool RenderTarget::saveToFile(const std::string& path) {
    Image* image = newImage(true);
    // Image writes its pixels as stored, so colour is divided by alpha first: red 64 at alpha 128
    // becomes about 128.
    image->unpremultiplyAlpha();
    const bool ok = image->saveToFile(path);
    image->release();
    return ok;
}

}  // namespace eng
