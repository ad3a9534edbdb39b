/*
 * Owns one GL texture name and keeps its size, alpha kind, filter and wrap beside it. The image
 * paths end in initWithData() or updateSubImage(), and applyParameters() pushes the sampling
 * settings to GL whenever they or the storage change. Uploads and settings leave this texture
 * bound to unit 0.
 */
#include "engine/render/Texture2D.h"

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"

namespace eng {
namespace {
constexpr const char* kTag = "Texture2D";
// A power of two has a single bit set: 8 & 7 is 0, while 6 & 5 is 4.
bool isPot(int v) { return v > 0 && (v & (v - 1)) == 0; }
}  // namespace

Texture2D* Texture2D::create() { return createWith<Texture2D>(); }

Texture2D* Texture2D::createWithImage(Image* image) {
    if (!image) return nullptr;
    return createWith<Texture2D>(image);
}

Texture2D::~Texture2D() {
    if (name_) glDeleteTextures(1, &name_);
}

bool Texture2D::isPowerOfTwo() const { return isPot(width_) && isPot(height_); }

bool Texture2D::initWithImage(const Image* image) {
    if (!image || image->getWidth() <= 0 || image->getHeight() <= 0) {
        logWarn(kTag, "cannot make a texture of an empty image");
        return false;
    }
    if (!initWithData(image->getData(), image->getWidth(), image->getHeight(),
                      image->isPremultipliedAlpha()))
        return false;
    // A path that is already set wins over the image's own.
    if (path_.empty()) path_ = image->getFilePath();
    return true;
}

bool Texture2D::initWithData(const void* rgba, int width, int height, bool premultiplied) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width <= 0 || height <= 0 || (maxSize > 0 && (width > maxSize || height > maxSize))) {
        logWarn(kTag, "texture size %dx%d is not allowed (max %d)", width, height, int(maxSize));
        return false;
    }
    // An existing name is reused, so holders of this texture see the new contents and size.
    if (!name_) glGenTextures(1, &name_);
    if (!name_) {
        logError(kTag, "glGenTextures failed: no GL context?");
        return false;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Null data reserves the storage and leaves its contents undefined.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    width_ = width;
    height_ = height;
    premultiplied_ = premultiplied;
    // Needed after each new storage: wrapping depends on the size, and GL's default minifying
    // filter expects mipmaps, which are not made here.
    applyParameters();
    return true;
}

bool Texture2D::updateSubImage(const void* rgba, int x, int y, int width, int height) {
    if (!name_ || !rgba || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > width_ ||
        y + height > height_) {
        logWarn(kTag, "sub-image %d,%d %dx%d does not fit %dx%d", x, y, width, height, width_, height_);
        return false;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return true;
}

bool Texture2D::replaceWithImage(const Image* image) {
    if (!image || image->getWidth() <= 0) return false;
    // At an equal size the existing storage is overwritten; otherwise it is specified again.
    if (image->getWidth() == width_ && image->getHeight() == height_ && name_) {
        premultiplied_ = image->isPremultipliedAlpha();
        return updateSubImage(image->getData(), 0, 0, width_, height_);
    }
    return initWithData(image->getData(), image->getWidth(), image->getHeight(),
                        image->isPremultipliedAlpha());
}

void Texture2D::setFilter(TextureFilter filter) {
    filter_ = filter;
    applyParameters();
}

void Texture2D::setWrap(TextureWrap s, TextureWrap t) {
    // Before the first upload the size is unknown, so Repeat is stored as asked and
    // applyParameters() decides later.
    if ((s == TextureWrap::Repeat || t == TextureWrap::Repeat) && name_ && !isPowerOfTwo()) {
        // GLES2 samples an NPOT texture with repeat as black.
        logWarn(kTag, "repeat needs a power-of-two size; %s (%dx%d) stays clamped", path_.c_str(),
                width_, height_);
        s = t = TextureWrap::Clamp;
    }
    wrapS_ = s;
    wrapT_ = t;
    applyParameters();
}

void Texture2D::applyParameters() {
    // Until a name exists the settings just wait in the fields; initWithData() applies them.
    if (!name_) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name_);
    const GLint f = filter_ == TextureFilter::Linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    // Checked again here because an upload can change the size after setWrap() accepted Repeat.
    // The field keeps Repeat, which takes effect once the size is a power of two again.
    const bool pot = isPowerOfTwo();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S,
                    wrapS_ == TextureWrap::Repeat && pot ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T,
                    wrapT_ == TextureWrap::Repeat && pot ? GL_REPEAT : GL_CLAMP_TO_EDGE);
}

}  // namespace eng
