// PNG colour types an artist's files may use, all decoded to the same RGBA8.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/render/Image.h"

using namespace eng;

namespace {

// Writes the same 2x2 checker picture in several PNG formats and checks that Image decodes them to
// equal RGBA pixels. A PngKind chooses the format, and writePng drives libpng directly, so the
// encoder under test has no part in making the files. Grey levels 40 and 200 stand for dark and
// light in all formats, which lets one set of expected pixels serve the whole table. Only the
// palette with a transparent entry expects a different alpha.
struct PngKind {
    int colorType;
    int bitDepth;
    // Combine this with 8-bit, non-palette types only: the interlaced branch stores one byte per
    // sample and writes colours, not palette indices.
    bool interlaced;
    bool transparentIndex;  // palette: index 1 is fully transparent
};

// A 2x2 picture: (0,0) dark, (1,0) light, (0,1) light, (1,1) dark, written in `kind`'s format.
bool writePng(const std::string& path, const PngKind& kind) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so this must be set up before the calls that can
    // fail. Both the write structure and the file are given up on that path.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, 2, 2, kind.bitDepth, kind.colorType,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (kind.colorType == PNG_COLOR_TYPE_PALETTE) {
        // Index 0 is dark and index 1 light, with the same levels the other formats write
        // directly.
        png_color palette[2] = {{40, 40, 40}, {200, 200, 200}};
        png_set_PLTE(png, info, palette, 2);
        if (kind.transparentIndex) {
            // One alpha per palette entry: dark stays opaque and light becomes fully transparent.
            png_byte alpha[2] = {255, 0};
            png_set_tRNS(png, info, alpha, 2, nullptr);
        }
    }
    // Writes the header chunks, so the palette and its transparency have to be set before this
    // call.
    png_write_info(png, info);
    const bool light[2][2] = {{false, true}, {true, false}};
    // One for grey and palette, two for grey with alpha, three for RGB and four for RGBA.
    const int channels = png_get_channels(png, info);
    // Bytes per sample: 2 for 16 bits, 1 for 8. The fallback keeps depths below 8 from giving 0.
    const int bytes = kind.bitDepth / 8 > 0 ? kind.bitDepth / 8 : 1;
    for (int y = 0; y < 2; ++y) {
        // For 16-bit RGB that is 2 pixels * 3 channels * 2 bytes = 12.
        std::vector<png_byte> row(size_t(2 * channels * bytes), 0);
        for (int x = 0; x < 2; ++x) {
            const int v = light[y][x] ? 200 : 40;
            if (kind.colorType == PNG_COLOR_TYPE_PALETTE) {
                row[size_t(x)] = light[y][x] ? 1 : 0;
                continue;
            }
            for (int c = 0; c < channels; ++c) {
                // Alpha is the last channel where the type has one, and stays opaque while the
                // others carry the grey level.
                const bool isAlpha = (kind.colorType & PNG_COLOR_MASK_ALPHA) && c == channels - 1;
                const int value = isAlpha ? 255 : v;
                if (bytes == 2) {  // big-endian 16-bit: v * 257 keeps the 8-bit value exactly
                    row[size_t((x * channels + c) * 2)] = png_byte(value);
                    row[size_t((x * channels + c) * 2 + 1)] = png_byte(value);
                } else {
                    row[size_t(x * channels + c)] = png_byte(value);
                }
            }
        }
        // Adam7 takes several passes over the picture, so single rows can't be handed over here;
        // the block below passes them together.
        if (kind.interlaced) continue;
        png_write_row(png, row.data());
    }
    if (kind.interlaced) {
        // Interlaced images go through png_write_image with every row at once.
        std::vector<std::vector<png_byte>> rows(2, std::vector<png_byte>(size_t(2 * channels * bytes)));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                for (int c = 0; c < channels; ++c) {
                    const bool isAlpha = (kind.colorType & PNG_COLOR_MASK_ALPHA) && c == channels - 1;
                    rows[size_t(y)][size_t(x * channels + c)] = png_byte(isAlpha ? 255 : (light[y][x] ? 200 : 40));
                }
        png_bytep pointers[2] = {rows[0].data(), rows[1].data()};
        png_write_image(png, pointers);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may only reach the disk on closing, so a failed close counts as a failed
    // write.
    return std::fclose(file) == 0;
}

TEST(PngFormats, EveryColourTypeDecodesToTheSamePixels) {
    AutoreleasePool::Scope pool;
    struct Case {
        const char* name;
        PngKind kind;
        bool lightIsTransparent;
    };
    const Case cases[] = {
        {"gray 8", {PNG_COLOR_TYPE_GRAY, 8, false, false}, false},
        {"gray + alpha 8", {PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false}, false},
        {"palette", {PNG_COLOR_TYPE_PALETTE, 8, false, false}, false},
        {"palette with a transparent index", {PNG_COLOR_TYPE_PALETTE, 8, false, true}, true},
        {"RGB 8", {PNG_COLOR_TYPE_RGB, 8, false, false}, false},
        {"RGB 16", {PNG_COLOR_TYPE_RGB, 16, false, false}, false},
        {"RGBA 16", {PNG_COLOR_TYPE_RGBA, 16, false, false}, false},
        {"RGBA interlaced", {PNG_COLOR_TYPE_RGBA, 8, true, false}, false},
    };
    const std::string path = "/tmp/pelmora-png-format-test.png";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writePng(path, c.kind));
        Image* image = Image::create();
        ASSERT_TRUE(image->initWithFile(path, /*premultiply=*/false));
        ASSERT_EQ(image->getWidth(), 2);
        ASSERT_EQ(image->getHeight(), 2);
        const Color4B dark(40, 40, 40, 255);
        // The transparent pixel keeps its 200s because the load above does not premultiply.
        const Color4B light = c.lightIsTransparent ? Color4B(200, 200, 200, 0) : Color4B(200, 200, 200, 255);
        // Exact comparison: PNG is lossless, and the 16-bit samples were chosen to reduce to the
        // same 8-bit values.
        EXPECT_EQ(image->getPixel(0, 0), dark);
        EXPECT_EQ(image->getPixel(1, 0), light);
        EXPECT_EQ(image->getPixel(0, 1), light);
        EXPECT_EQ(image->getPixel(1, 1), dark);
    }
    std::remove(path.c_str());
}

}  // namespace
