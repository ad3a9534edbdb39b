#pragma once
#include <GLES2/gl2.h>

#include <string>

#include "engine/base/Ref.h"
#include "engine/math/Size.h"

namespace eng {

class Image;

enum class TextureFilter { Linear, Nearest };
enum class TextureWrap { Clamp, Repeat };

// A GL texture holding RGBA8 pixels. Sizes are in pixels; the content size
// in design units equals the pixel size (one texel per unit).
//
// GLES2 allows repeat wrapping and mipmaps only on power-of-two sizes: a
// repeat request on an NPOT texture falls back to clamp with a log line.
class Texture2D : public Ref {
public:
    static Texture2D* create();  // empty; fill with initWithImage/initWithData
    static Texture2D* createWithImage(Image* image);

    bool initWithImage(const Image* image);
    // RGBA8 rows as GL expects them (first row = texture row 0).
    bool initWithData(const void* rgba, int width, int height, bool premultiplied);
    // Replaces a region (x, y from row 0) with RGBA8 pixels; the texture keeps its size.
    bool updateSubImage(const void* rgba, int x, int y, int width, int height);
    // Replaces every pixel (resizing when the image differs in size).
    bool replaceWithImage(const Image* image);

    GLuint getName() const { return name_; }
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size(float(width_), float(height_)); }
    bool hasPremultipliedAlpha() const { return premultiplied_; }
    void setPremultipliedAlpha(bool premultiplied) { premultiplied_ = premultiplied; }
    bool isPowerOfTwo() const;

    void setFilter(TextureFilter filter);  // min and mag
    void setAntiAliasTexParameters() { setFilter(TextureFilter::Linear); }
    void setAliasTexParameters() { setFilter(TextureFilter::Nearest); }
    void setWrap(TextureWrap s, TextureWrap t);
    TextureFilter getFilter() const { return filter_; }

    // The cache key or file it came from, for log lines ("" when made in memory).
    const std::string& getPath() const { return path_; }
    void setPath(const std::string& path) { path_ = path; }

protected:
    Texture2D() = default;
    ~Texture2D() override;
    friend struct Creator;
    bool init() { return true; }
    bool init(Image* image) { return initWithImage(image); }

private:
    void applyParameters();

    GLuint name_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool premultiplied_ = false;
    TextureFilter filter_ = TextureFilter::Linear;
    TextureWrap wrapS_ = TextureWrap::Clamp;
    TextureWrap wrapT_ = TextureWrap::Clamp;
    std::string path_;
};

}  // namespace eng
