/*
 * Turns UTF-8 text into a premultiplied RGBA bitmap with FreeType. Decoded text is broken into
 * placed glyphs and sized in layout(), which measure() and render() share so that their sizes
 * agree for non-empty text. render() then gathers the glyphs into two coverage planes, fill and
 * outline, and colours them pixel by pixel at the end. The face carries state: setSize() must run
 * before metrics, advances or kerning are read, and each glyph load overwrites the face's glyph
 * slot.
 */
#include "engine/nodes/FontFreeType.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace eng {

namespace {

constexpr const char* kTag = "Font";

// The static runs its initialiser once, so a failed start is logged once and yields null from then
// on.
FT_Library library() {
    static FT_Library lib = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0) {
            logError(kTag, "FreeType could not start; text will not show");
            return static_cast<FT_Library>(nullptr);
        }
        return made;
    }();
    return lib;
}

// An 8-bit coverage plane the size of the output bitmap.
struct Coverage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> values;

    Coverage(int w, int h) : width(w), height(h), values(static_cast<size_t>(w) * h, 0) {}
    // Keeps the larger coverage where glyphs overlap.
    void blit(const FT_Bitmap& bitmap, int left, int top) {
        // Pixels outside the plane are skipped, so a glyph that overhangs the box is cut at the
        // edge.
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const int y = top + static_cast<int>(row);
            if (y < 0 || y >= height) continue;
            // The cast makes the product signed; an unsigned row times a negative pitch would
            // wrap.
            const unsigned char* src = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int x = left + static_cast<int>(col);
                if (x < 0 || x >= width) continue;
                uint8_t& dst = values[static_cast<size_t>(y) * width + x];
                dst = std::max<uint8_t>(dst, src[col]);
            }
        }
    }
    uint8_t at(int x, int y) const {
        // Zero outside the plane lets render() look up shifted shadow positions without checking
        // them first.
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return values[static_cast<size_t>(y) * width + x];
    }
};

// Paints `color` with coverage `k` over a premultiplied pixel.
void paintOver(uint8_t* px, Color4B color, uint8_t k) {
    if (k == 0 || color.a == 0) return;
    // Colour alpha and coverage multiply. With alpha 255 and coverage 51, a is 0.2, so red 200
    // over a stored 100 gives 40 + 80 = 120.
    const float a = color.a / 255.0f * (k / 255.0f);
    const float keep = 1.0f - a;
    px[0] = static_cast<uint8_t>(std::lround(color.r * a + px[0] * keep));
    px[1] = static_cast<uint8_t>(std::lround(color.g * a + px[1] * keep));
    px[2] = static_cast<uint8_t>(std::lround(color.b * a + px[2] * keep));
    px[3] = static_cast<uint8_t>(std::lround(255.0f * a + px[3] * keep));
}

}  // namespace

struct FontFreeType::Layout {
    TextLines lines;
    int width = 0;
    int height = 0;
    float ascender = 0.0f;
    float lineHeight = 0.0f;
    int textLeft = 0;  // where the text area starts inside the bitmap
    int textTop = 0;
    float innerWidth = 0.0f;
    float innerHeight = 0.0f;
};

std::shared_ptr<FontFreeType> FontFreeType::fromData(std::vector<uint8_t> bytes, const std::string& name) {
    FT_Library lib = library();
    if (!lib || bytes.empty()) {
        logWarn(kTag, "%s: no font data", name.c_str());
        return nullptr;
    }
    std::shared_ptr<FontFreeType> font(new FontFreeType());
    font->name_ = name;
    // The bytes move into the object before the face is opened, since FreeType keeps pointing into
    // them instead of copying.
    font->bytes_ = std::move(bytes);
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(lib, font->bytes_.data(), static_cast<FT_Long>(font->bytes_.size()), 0, &face) != 0) {
        logWarn(kTag, "%s: not a font FreeType can read", name.c_str());
        return nullptr;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    font->face_ = face;
    return font;
}

FontFreeType::~FontFreeType() {
    if (stroker_) FT_Stroker_Done(static_cast<FT_Stroker>(stroker_));
    // Members are destroyed after this body, so bytes_ is still there while the face closes.
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

void FontFreeType::setSize(float fontSize) {
    // Sizes round to whole pixels, at least 1: 20.4 becomes 20 and 0.3 becomes 1. pixelSize_
    // starts at 0, so the first call does set the face.
    const int px = std::max(1, static_cast<int>(std::lround(fontSize)));
    if (px == pixelSize_) return;
    FT_Set_Pixel_Sizes(static_cast<FT_Face>(face_), 0, static_cast<FT_UInt>(px));
    pixelSize_ = px;
    // The cached advances belong to the old size.
    advances_.clear();
}

float FontFreeType::lineHeight(float fontSize) {
    setSize(fontSize);
    // FreeType gives this height in 64ths of a pixel: 1500 is about 23.4 and rounds up to 24.
    return std::ceil(static_cast<FT_Face>(face_)->size->metrics.height / 64.0f);
}

float FontFreeType::advanceOf(char32_t cp) {
    auto found = advances_.find(cp);
    if (found != advances_.end()) return found->second;
    FT_Face face = static_cast<FT_Face>(face_);
    float adv = 0.0f;
    // A glyph that fails to load is cached with advance 0, so it is not tried again at this size.
    if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT) == 0) adv = face->glyph->advance.x / 64.0f;
    advances_[cp] = adv;
    return adv;
}

float FontFreeType::kerningOf(char32_t left, char32_t right) {
    FT_Face face = static_cast<FT_Face>(face_);
    if (!FT_HAS_KERNING(face)) return 0.0f;
    FT_Vector delta{0, 0};
    FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_DEFAULT,
                   &delta);
    return delta.x / 64.0f;
}

FontFreeType::Layout FontFreeType::layout(const std::u32string& text, const TextStyle& style) {
    setSize(style.fontSize);
    FT_Face face = static_cast<FT_Face>(face_);
    Layout out;
    out.ascender = face->size->metrics.ascender / 64.0f;
    out.lineHeight = std::ceil(face->size->metrics.height / 64.0f);

    const int margin = std::max(0, style.outlineSize);
    const int shadowX = style.shadow ? static_cast<int>(std::lround(std::fabs(style.shadowOffset.x))) : 0;
    const int shadowY = style.shadow ? static_cast<int>(std::lround(std::fabs(style.shadowOffset.y))) : 0;
    // The outline takes its margin on both sides and the shadow its offset once: a 200 wide box
    // with outline 2 and shadow 3 wraps at 193. The floor of 1 keeps a tiny box from reaching 0,
    // which stands for no wrapping.
    const float wrapWidth =
        style.dimensions.width > 0.0f ? std::max(1.0f, style.dimensions.width - 2 * margin - shadowX) : 0.0f;

    out.lines = breakLines(text, wrapWidth, [this](char32_t c) { return advanceOf(c); },
                           [this](char32_t a, char32_t b) { return kerningOf(a, b); });
    float blockWidth = 0.0f;
    for (float w : out.lines.widths) blockWidth = std::max(blockWidth, w);
    const float blockHeight = out.lines.lineCount() * out.lineHeight;

    // A given box size wins; otherwise the bitmap grows around the text. A widest line of 100.3
    // with outline 2 and shadow 3 gives 101 + 4 + 3 = 108.
    out.width = style.dimensions.width > 0.0f ? static_cast<int>(std::ceil(style.dimensions.width))
                                              : static_cast<int>(std::ceil(blockWidth)) + 2 * margin + shadowX;
    out.height = style.dimensions.height > 0.0f ? static_cast<int>(std::ceil(style.dimensions.height))
                                                : static_cast<int>(std::ceil(blockHeight)) + 2 * margin + shadowY;
    // The shadow takes the side it falls on; the text keeps the rest.
    out.textLeft = margin + (style.shadow && style.shadowOffset.x < 0.0f ? shadowX : 0);
    // Offsets point y up but rows run down, so a positive y puts the shadow above and pushes the
    // text down.
    out.textTop = margin + (style.shadow && style.shadowOffset.y > 0.0f ? shadowY : 0);
    out.innerWidth = static_cast<float>(out.width - 2 * margin - shadowX);
    out.innerHeight = static_cast<float>(out.height - 2 * margin - shadowY);
    return out;
}

Size FontFreeType::measure(const std::string& utf8, const TextStyle& style) {
    const std::u32string text = decodeUtf8(utf8);
    if (text.empty()) return style.dimensions;
    const Layout l = layout(text, style);
    return Size(static_cast<float>(l.width), static_cast<float>(l.height));
}

void FontFreeType::render(const std::string& utf8, const TextStyle& style, TextBitmap* out) {
    const std::u32string text = decodeUtf8(utf8);
    *out = TextBitmap();
    if (text.empty()) {
        out->width = static_cast<int>(std::ceil(std::max(0.0f, style.dimensions.width)));
        out->height = static_cast<int>(std::ceil(std::max(0.0f, style.dimensions.height)));
        out->pixels.assign(static_cast<size_t>(out->width) * out->height * 4, 0);
        return;
    }
    const Layout l = layout(text, style);
    out->width = l.width;
    out->height = l.height;
    out->lineCount = l.lines.lineCount();
    out->pixels.assign(static_cast<size_t>(l.width) * l.height * 4, 0);
    if (l.width <= 0 || l.height <= 0) return;

    FT_Face face = static_cast<FT_Face>(face_);
    Coverage fill(l.width, l.height);
    Coverage outline(l.width, l.height);
    const bool outlined = style.outlineSize > 0;
    // Made on first use and kept for later texts. If that fails, the text is still painted,
    // without its outline.
    if (outlined && !stroker_) {
        FT_Stroker made = nullptr;
        if (FT_Stroker_New(library(), &made) == 0) stroker_ = made;
    }
    if (outlined && stroker_) {
        // The radius is in 64ths of a pixel too, so an outline of 2 passes 128.
        FT_Stroker_Set(static_cast<FT_Stroker>(stroker_), static_cast<FT_Fixed>(style.outlineSize * 64),
                       FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    }

    const float blockHeight = l.lines.lineCount() * l.lineHeight;
    const float top = l.textTop + alignBlock(style.vAlign, l.innerHeight, blockHeight);
    for (const PlacedGlyph& g : l.lines.glyphs) {
        const float lineLeft = l.textLeft + alignLine(style.hAlign, l.innerWidth, l.lines.widths[g.line]);
        const int penX = static_cast<int>(std::lround(lineLeft + g.x));
        const int baseline = static_cast<int>(std::lround(top + l.ascender + g.line * l.lineHeight));
        const FT_UInt index = FT_Get_Char_Index(face, g.codepoint);
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) continue;
        // The border is stroked first, because FT_Render_Glyph below turns the slot's outline into
        // a bitmap.
        if (outlined && stroker_ && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Glyph glyph = nullptr;
            if (FT_Get_Glyph(face->glyph, &glyph) == 0) {
                // On success each call replaces `glyph` and frees the one it was given, so the
                // single FT_Done_Glyph below releases whichever remains.
                if (FT_Glyph_StrokeBorder(&glyph, static_cast<FT_Stroker>(stroker_), 0, 1) == 0 &&
                    FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
                    const auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
                    // A glyph's top counts upwards from the baseline, so with baseline 44 and top
                    // 15 its first row is 29.
                    outline.blit(bitmapGlyph->bitmap, penX + bitmapGlyph->left, baseline - bitmapGlyph->top);
                }
                FT_Done_Glyph(glyph);
            }
        }
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) continue;
        fill.blit(face->glyph->bitmap, penX + face->glyph->bitmap_left, baseline - face->glyph->bitmap_top);
    }

    // Back to front: shadow, outline, fill.
    const int dx = style.shadow ? static_cast<int>(std::lround(style.shadowOffset.x)) : 0;
    // Negated to match rows that run down: the offset (2, -2) gives dx 2 and dy 2, to the right
    // and below.
    const int dy = style.shadow ? -static_cast<int>(std::lround(style.shadowOffset.y)) : 0;
    for (int y = 0; y < l.height; ++y) {
        for (int x = 0; x < l.width; ++x) {
            uint8_t* px = &out->pixels[(static_cast<size_t>(y) * l.width + x) * 4];
            if (style.shadow) {
                // The larger of the two coverages makes one silhouette; painting both in turn
                // would darken a translucent shadow where they overlap.
                const uint8_t k = std::max(fill.at(x - dx, y - dy), outline.at(x - dx, y - dy));
                paintOver(px, style.shadowColor, k);
            }
            if (outlined) paintOver(px, style.outlineColor, outline.at(x, y));
            paintOver(px, style.color, fill.at(x, y));
        }
    }
}

}  // namespace eng
