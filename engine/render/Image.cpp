/*
 * Loads PNG and JPEG pictures into 8-bit RGBA pixels, edits them in memory and saves them again.
 * Loading reads the whole file, picks a decoder by its first bytes, checks the claimed size before
 * allocating pixels, and then premultiplies the colours if asked. Rows are stored top first
 * without padding, and a flag records whether the colours are premultiplied. Both codec libraries
 * report errors by jumping back to a setjmp point in the calling method, which releases the
 * codec's state and returns false.
 */
#include "engine/render/Image.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace eng {
namespace {

constexpr const char* kTag = "Image";
// Checked from the header, before any pixel memory: a few hundred bytes can
// claim 60000 x 60000. The pixel cap keeps one picture under 128 MB.
constexpr uint32_t kMaxImageSide = 16384;
// This is 33554432 pixels, or 128 MiB at 4 bytes each. A 16384 x 2048 picture just fits; one row
// more is refused even though both sides are within their limit.
constexpr uint64_t kMaxImagePixels = uint64_t(4096) * 8192;

// Empty when the size is acceptable, else why not.
std::string sizeProblem(uint64_t width, uint64_t height) {
    if (width == 0 || height == 0) return "empty picture";
    if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels)
        return "claims " + std::to_string(width) + " x " + std::to_string(height) + " pixels, beyond " +
               std::to_string(kMaxImageSide) + " a side or " + std::to_string(kMaxImagePixels) + " in all";
    return "";
}
// Atomic, so it can be switched while another thread is reading it.
std::atomic<bool> g_premultiplyOnLoad{true};

// Only `text` is lowered, and only its ASCII letters, so `suffix` must be given in lower case:
// ".jpg" matches "A.JPG", but ".JPG" would match nothing.
bool endsWithNoCase(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = text[text.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

// Decides the format when saving; loading goes by the content instead.
bool isJpegPath(const std::string& path) {
    return endsWithNoCase(path, ".jpg") || endsWithNoCase(path, ".jpeg");
}

// ---- libpng glue: read from memory, report errors through longjmp ----
struct PngSource {
    // Borrowed from the caller, whose buffer must outlive the decode.
    const uint8_t* data;
    size_t size;
    // Bytes already handed to libpng.
    size_t offset;
};

// libpng expects exactly `length` bytes or an error that does not return. The check stops a
// cut-off file from being read past its end.
void pngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (src->offset + length > src->size) {
        png_error(png, "unexpected end of data");
        return;
    }
    std::memcpy(out, src->data + src->offset, length);
    src->offset += length;
}

// Keeps the message in the string registered when the png struct was created. libpng requires that
// this handler never return, so it jumps to the setjmp of the decode or the save.
void pngError(png_structp png, png_const_charp message) {
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text) *text = message;
    png_longjmp(png, 1);
}

// Warnings are dropped, so a PNG that raises nothing worse still loads.
void pngWarning(png_structp, png_const_charp) {}

// Collects the encoded file in the vector given to png_set_write_fn.
void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void pngFlush(png_structp) {}

// ---- libjpeg glue ----
struct JpegError {
    // Must stay the first member: libjpeg hands back a pointer to the manager, and jpegErrorExit
    // casts it to the whole struct.
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default handler, which ends the process. The message is formatted before the
// jump, while the codec state is intact.
void jpegErrorExit(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    longjmp(error->jump, 1);
}

// Messages stay out of the log, but warnings (a cut-off file among them) are
// counted, so the decode can tell a damaged picture from a whole one.
void jpegCountWarnings(j_common_ptr info, int level) {
    // Negative levels are warnings; zero and above are trace messages.
    if (level < 0) info->err->num_warnings++;
}

bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may only reach the disk in fclose, so its result counts too. It stands first
    // in the condition so the file is closed even after a short write.
    return std::fclose(file) == 0 && ok;
}

}  // namespace

bool readFileBytes(const std::string& path, std::vector<uint8_t>* out) {
    return FileUtils::getInstance()->getDataFromFile(path, out);  // logs a missing file itself
}

void Image::setPremultiplyOnLoad(bool premultiply) { g_premultiplyOnLoad = premultiply; }
bool Image::isPremultiplyOnLoad() { return g_premultiplyOnLoad; }

Image* Image::create() { return createWith<Image>(); }
Image* Image::create(int width, int height) { return createWith<Image>(width, height); }

Image* Image::createFromFile(const std::string& path) {
    Image* image = create();
    if (!image->initWithFile(path)) return nullptr;  // the pool drops it
    return image;
}

// Discards the old content: all pixels become transparent black. Negative sides count as 0, and
// the size is multiplied as size_t so that it does not overflow int.
void Image::resize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    pixels_.assign(size_t(width_) * size_t(height_) * 4, 0);
}

bool Image::initWithFile(const std::string& path) { return initWithFile(path, isPremultiplyOnLoad()); }

bool Image::initWithFile(const std::string& path, bool premultiply) {
    std::vector<uint8_t> bytes;
    if (!readFileBytes(path, &bytes)) return false;
    // Lines name the file where it was found, so a broken override is told from the pack's own.
    const std::string found = FileUtils::getInstance()->fullPathForFilename(path);
    if (!initWithEncodedData(bytes.data(), bytes.size(), found.empty() ? path : found, premultiply)) return false;
    // Set only after a successful decode, and to the path as requested, not the one where the file
    // was found.
    path_ = path;
    return true;
}

bool Image::initWithEncodedData(const uint8_t* data, size_t size, const std::string& name) {
    return initWithEncodedData(data, size, name, isPremultiplyOnLoad());
}

bool Image::initWithEncodedData(const uint8_t* data, size_t size, const std::string& name,
                                bool premultiply) {
    static const uint8_t kPngMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    bool ok = false;
    // The length is tested first, so short or empty data is never read beyond its end. The file's
    // extension plays no part.
    if (size >= 8 && std::memcmp(data, kPngMagic, 8) == 0) {
        ok = decodePng(data, size, name);
    } else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        ok = decodeJpeg(data, size, name);
    } else {
        logWarn(kTag, "%s is neither PNG nor JPEG (%zu bytes)", name.c_str(), size);
        return false;
    }
    if (!ok) {
        // A decoder may fail after filling some rows; emptying the image keeps half a picture from
        // being used.
        resize(0, 0);
        return false;
    }
    // Both decoders write plain colours. The flag must be cleared first, because
    // premultiplyAlpha() does nothing when it is set, as it may be on an image loaded a second
    // time.
    premultiplied_ = false;
    if (premultiply) premultiplyAlpha();
    return true;
}

// Asks libpng to convert whatever the file holds to 8-bit RGBA, then reads the rows straight into
// pixels_.
bool Image::decodePng(const uint8_t* data, size_t size, const std::string& name) {
    std::string error;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, pngError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngSource source{data, size, 0};
    std::vector<png_bytep> rows;
    // Returns 0 when first reached; an error in a later libpng call comes back here with a nonzero
    // value.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        logWarn(kTag, "broken PNG %s: %s", name.c_str(), error.empty() ? "decode failed" : error.c_str());
        return false;
    }
    png_set_read_fn(png, &source, pngRead);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colorType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    // A PNG without an alpha channel can still carry transparency in a tRNS chunk, for instance in
    // a palette picture.
    hasAlpha_ = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    const std::string problem = sizeProblem(width, height);
    if (!problem.empty()) {
        error = problem;
        png_longjmp(png, 1);
    }
    // These requests bring each PNG kind to four bytes a pixel: 16-bit samples are cut to 8,
    // palettes and gray become RGB, and small gray depths are stretched, so a 1-bit 1 becomes 255.
    // A tRNS chunk turns into alpha, and pictures without transparency get 255.
    if (depth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA)) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Lets png_read_image make all the passes of an interlaced file itself.
    png_set_interlace_handling(png);
    // Applies the requests above, so it must follow them and come before the first row is read.
    png_read_update_info(png, info);
    resize(int(width), int(height));
    rows.resize(height);
    // Points each row into pixels_, which must not be resized until reading ends. At width 100,
    // row 2 starts at byte 800.
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels_.data() + size_t(y) * width * 4;
    png_read_image(png, rows.data());
    // Reads the chunks after the pixels, so a file cut off there also counts as broken.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Decodes line by line through an RGB row buffer, adding an alpha of 255. A damaged picture
// returns false even if libjpeg could fill it in.
bool Image::decodeJpeg(const uint8_t* data, size_t size, const std::string& name) {
    jpeg_decompress_struct info;
    JpegError error;
    // Installed before the decompressor is created, since creating it can already report an error.
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.emit_message = jpegCountWarnings;
    error.message[0] = 0;
    std::vector<uint8_t> row;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        logWarn(kTag, "broken JPEG %s: %s", name.c_str(), error.message);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    const std::string problem = sizeProblem(info.image_width, info.image_height);
    if (!problem.empty()) {
        jpeg_destroy_decompress(&info);
        logWarn(kTag, "broken JPEG %s: %s", name.c_str(), problem.c_str());
        return false;
    }
    // Reading the header sets a default here, so this must come after it and before decompression
    // starts. Gray files then also deliver three bytes a pixel.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const int width = int(info.output_width), height = int(info.output_height);
    resize(width, height);
    row.resize(size_t(width) * 3);
    while (info.output_scanline < info.output_height) {
        // Taken before the read, which advances output_scanline.
        const int y = int(info.output_scanline);
        JSAMPROW rowPointer = row.data();
        jpeg_read_scanlines(&info, &rowPointer, 1);
        uint8_t* out = pixels_.data() + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x) {
            out[x * 4 + 0] = row[x * 3 + 0];
            out[x * 4 + 1] = row[x * 3 + 1];
            out[x * 4 + 2] = row[x * 3 + 2];
            out[x * 4 + 3] = 255;
        }
    }
    // A truncated file still decodes (libjpeg pads with gray); warnings count as broken.
    const bool warned = error.manager.num_warnings > 0;
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    hasAlpha_ = false;
    if (warned) {
        logWarn(kTag, "broken JPEG %s: data ends early or is corrupt", name.c_str());
        return false;
    }
    return true;
}

// Copies width * height * 4 bytes, which `rgba` must provide. Bad arguments return false and leave
// the image as it was. The picture is marked as having alpha without looking at the pixels.
bool Image::initWithRawData(const uint8_t* rgba, int width, int height, bool premultiplied) {
    if (!rgba || width <= 0 || height <= 0) return false;
    resize(width, height);
    std::memcpy(pixels_.data(), rgba, pixels_.size());
    premultiplied_ = premultiplied;
    hasAlpha_ = true;
    return true;
}

bool Image::saveToFile(const std::string& path) const { return saveToFile(path, !isJpegPath(path)); }

// Encodes by the path's extension: JPEG for .jpg and .jpeg, PNG for anything else. Colours are
// written as stored, so a premultiplied image is saved with its multiplied values. JPEG has no
// alpha, so keepAlpha matters only for PNG.
bool Image::saveToFile(const std::string& path, bool keepAlpha) const {
    if (width_ <= 0 || height_ <= 0) {
        logWarn(kTag, "nothing to save to %s: the image is empty", path.c_str());
        return false;
    }
    std::vector<uint8_t> encoded;
    if (isJpegPath(path)) {
        jpeg_compress_struct info;
        JpegError error;
        info.err = jpeg_std_error(&error.manager);
        error.manager.error_exit = jpegErrorExit;
        unsigned char* buffer = nullptr;
        unsigned long bufferSize = 0;
        std::vector<uint8_t> row(size_t(width_) * 3);
        if (setjmp(error.jump)) {
            jpeg_destroy_compress(&info);
            std::free(buffer);
            logWarn(kTag, "cannot encode %s: %s", path.c_str(), error.message);
            return false;
        }
        jpeg_create_compress(&info);
        // libjpeg allocates the output with malloc and enlarges it as needed, hence std::free. The
        // pointer and size are final only after jpeg_finish_compress.
        jpeg_mem_dest(&info, &buffer, &bufferSize);
        info.image_width = JDIMENSION(width_);
        info.image_height = JDIMENSION(height_);
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        // Picks its settings from in_color_space, so that is set before; the quality comes after,
        // or the defaults would replace it.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 90, TRUE);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            const uint8_t* in = pixels_.data() + size_t(info.next_scanline) * size_t(width_) * 4;
            for (int x = 0; x < width_; ++x) {
                row[x * 3 + 0] = in[x * 4 + 0];
                row[x * 3 + 1] = in[x * 4 + 1];
                row[x * 3 + 2] = in[x * 4 + 2];
            }
            JSAMPROW rowPointer = row.data();
            jpeg_write_scanlines(&info, &rowPointer, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        encoded.assign(buffer, buffer + bufferSize);
        std::free(buffer);
    } else {
        std::string error;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, pngError, pngWarning);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        if (!png || !info) {
            png_destroy_write_struct(&png, nullptr);
            return false;
        }
        std::vector<uint8_t> rgb;
        std::vector<png_const_bytep> rows(static_cast<size_t>(height_));
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            logWarn(kTag, "cannot encode %s: %s", path.c_str(), error.c_str());
            return false;
        }
        png_set_write_fn(png, &encoded, pngWrite, pngFlush);
        png_set_IHDR(png, info, png_uint_32(width_), png_uint_32(height_), 8,
                     keepAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // PNG rows of type RGB hold three bytes a pixel, so the colours are packed into a separate
        // buffer without alpha.
        if (!keepAlpha) {
            rgb.resize(size_t(width_) * size_t(height_) * 3);
            for (size_t i = 0, n = size_t(width_) * size_t(height_); i < n; ++i) {
                rgb[i * 3 + 0] = pixels_[i * 4 + 0];
                rgb[i * 3 + 1] = pixels_[i * 4 + 1];
                rgb[i * 3 + 2] = pixels_[i * 4 + 2];
            }
        }
        // At width 100 a row takes 400 bytes with alpha and 300 without.
        const size_t stride = size_t(width_) * (keepAlpha ? 4 : 3);
        const uint8_t* base = keepAlpha ? pixels_.data() : rgb.data();
        for (int y = 0; y < height_; ++y) rows[size_t(y)] = base + size_t(y) * stride;
        png_write_image(png, const_cast<png_bytepp>(rows.data()));
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
    }
    // The file is opened only once encoding has succeeded, so a failed encode leaves an existing
    // file untouched.
    if (!writeFileBytes(path, encoded)) {
        logWarn(kTag, "cannot write %s", path.c_str());
        return false;
    }
    return true;
}

Color4B Image::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color4B::Transparent;
    // Pixels lie row after row: at width 10, pixel (3, 2) is number 23 and starts at byte 92.
    const uint8_t* p = pixels_.data() + (size_t(y) * size_t(width_) + size_t(x)) * 4;
    return Color4B(p[0], p[1], p[2], p[3]);
}

// Positions outside the picture are ignored. The bytes are stored as given, so in a premultiplied
// image the colour must already be multiplied.
void Image::setPixel(int x, int y, Color4B color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = pixels_.data() + (size_t(y) * size_t(width_) + size_t(x)) * 4;
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    p[3] = color.a;
}

void Image::flipVertical() {
    const size_t stride = size_t(width_) * 4;
    std::vector<uint8_t> row(stride);
    // Swaps rows from the outside in. With 5 rows it swaps 0 with 4 and 1 with 3, and the middle
    // one stays; an empty image skips the loop.
    for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = pixels_.data() + size_t(top) * stride;
        uint8_t* b = pixels_.data() + size_t(bottom) * stride;
        std::memcpy(row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row.data(), stride);
    }
}

void Image::premultiplyAlpha() {
    // Multiplying twice would darken the colours, so the flag makes a second call do nothing.
    if (premultiplied_) return;
    for (size_t i = 0; i + 3 < pixels_.size(); i += 4) {
        const unsigned a = pixels_[i + 3];
        if (a == 255) continue;
        // Rounded, so 255 * 128 / 255 stays 128.
        pixels_[i + 0] = uint8_t((pixels_[i + 0] * a + 127) / 255);
        // Adding 127 rounds to the nearest value: 201 at alpha 128 gives 25855 / 255 = 101, where
        // plain division would give 100.
        pixels_[i + 1] = uint8_t((pixels_[i + 1] * a + 127) / 255);
        pixels_[i + 2] = uint8_t((pixels_[i + 2] * a + 127) / 255);
    }
    premultiplied_ = true;
}

// Restores plain colours only approximately, since low alpha keeps few steps: 201 at alpha 1 is
// stored as 1 and comes back as 255.
void Image::unpremultiplyAlpha() {
    if (!premultiplied_) return;
    for (size_t i = 0; i + 3 < pixels_.size(); i += 4) {
        const unsigned a = pixels_[i + 3];
        if (a == 255) continue;
        // Handled apart because the division below would be by zero; the original colour is
        // already lost.
        if (a == 0) {
            pixels_[i + 0] = pixels_[i + 1] = pixels_[i + 2] = 0;
            continue;
        }
        // Divides with rounding: 101 at alpha 128 gives (25755 + 64) / 128 = 201. The cap catches
        // colours larger than their alpha, such as 200 at 128, which would give 398.
        for (int c = 0; c < 3; ++c)
            pixels_[i + c] = uint8_t(std::min(255u, (pixels_[i + c] * 255u + a / 2) / a));
    }
    premultiplied_ = false;
}

}  // namespace eng
