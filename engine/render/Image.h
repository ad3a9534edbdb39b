#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/Color.h"

namespace eng {

// Pixels in memory: always 8-bit RGBA, rows from the top, width * 4 bytes a row.
//
// PNG (libpng) and JPEG (libjpeg-turbo) decode into RGBA8. Colour is
// premultiplied by alpha on load unless switched off, globally or per call,
// because the renderer blends with (ONE, ONE_MINUS_SRC_ALPHA) by default.
// Failures (missing file, wrong magic, truncated data) return false/null
// and log one line.
class Image : public Ref {
public:
    static Image* create();                               // empty, 0x0
    static Image* create(int width, int height);          // transparent black
    static Image* createFromFile(const std::string& path);  // null on failure

    bool initWithFile(const std::string& path);
    bool initWithFile(const std::string& path, bool premultiply);
    // Encoded PNG or JPEG bytes; `nameForLog` only names the data in log lines.
    bool initWithEncodedData(const uint8_t* data, size_t size, const std::string& nameForLog);
    bool initWithEncodedData(const uint8_t* data, size_t size, const std::string& nameForLog,
                             bool premultiply);
    // Raw RGBA8 rows from the top; `premultiplied` says what the bytes already are.
    bool initWithRawData(const uint8_t* rgba, int width, int height, bool premultiplied);
    void resize(int width, int height);  // new size, transparent black

    // PNG or JPEG by the file's extension (".jpg"/".jpeg" is JPEG, which drops alpha).
    // Pixels are written as stored: undo premultiplication first if wanted.
    bool saveToFile(const std::string& path) const;
    bool saveToFile(const std::string& path, bool keepAlpha) const;

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    bool isPremultipliedAlpha() const { return premultiplied_; }
    void setPremultipliedAlpha(bool premultiplied) { premultiplied_ = premultiplied; }
    bool hasAlpha() const { return hasAlpha_; }  // the source had an alpha channel
    const std::string& getFilePath() const { return path_; }

    uint8_t* getData() { return pixels_.data(); }
    const uint8_t* getData() const { return pixels_.data(); }
    size_t getDataSize() const { return pixels_.size(); }

    // Pixel access; (x, y) from the top-left. Out of range reads transparent, writes nothing.
    Color4B getPixel(int x, int y) const;
    void setPixel(int x, int y, Color4B color);

    void flipVertical();
    void premultiplyAlpha();    // no-op when already premultiplied
    void unpremultiplyAlpha();  // pixels with alpha 0 become transparent black

    // The global default for loads that do not say (true at start-up).
    static void setPremultiplyOnLoad(bool premultiply);
    static bool isPremultiplyOnLoad();

protected:
    Image() = default;
    friend struct Creator;
    friend class TextureCache;  // decodes on its worker, outside the pool
    bool init() { return true; }
    bool init(int width, int height) { resize(width, height); return true; }

private:
    bool decodePng(const uint8_t* data, size_t size, const std::string& name);
    bool decodeJpeg(const uint8_t* data, size_t size, const std::string& name);

    std::vector<uint8_t> pixels_;
    int width_ = 0;
    int height_ = 0;
    bool premultiplied_ = false;
    bool hasAlpha_ = true;
    std::string path_;
};

// Whole-file read used by every loader in the render module.
bool readFileBytes(const std::string& path, std::vector<uint8_t>* out);

}  // namespace eng
