/*
 * Draws text into a premultiplied RGBA bitmap with FreeType, with an optional outline and shadow.
 * measure() and render() both go through layout(), which breaks the lines, sizes the bitmap and
 * remembers its last result, so measuring and then rendering the same text lays it out once.
 * render() copies glyph coverage from the atlases into 8-bit planes and then colours these back to
 * front. The current pixel size is shared state behind the advance, kerning and glyph lookups, so
 * setSize() must run before them.
 */
#include "engine/text/FontFreeType.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <array>

#include "engine/base/Log.h"

namespace eng {

namespace {

constexpr const char* kTag = "Font";

// Started on first use and shared by the faces. A failed start is remembered as null, so it is
// logged once and fromData() returns null from then on.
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

// An 8-bit coverage plane the size of the output bitmap, in storage kept
// from one text to the next.
struct Coverage {
    int width = 0;
    int height = 0;
    // Borrowed storage: two planes in use at the same time need different vectors, as fill and
    // outline have in render().
    std::vector<uint8_t>& values;

    Coverage(int w, int h, std::vector<uint8_t>& storage) : width(w), height(h), values(storage) {
        values.assign(static_cast<size_t>(w) * h, 0);
    }
    // Keeps the larger coverage where glyphs overlap.
    void blit(const GlyphAtlas& atlas, const GlyphAtlas::Region& r, int left, int top) {
        // Clips the columns to the bitmap: with left = -3 and a plane 10 wide, a region 12 wide
        // copies its columns 3 to 11.
        const int x0 = std::max(0, -left);
        const int x1 = std::min(r.width, width - left);
        if (x0 >= x1) return;
        for (int row = 0; row < r.height; ++row) {
            const int y = top + row;
            if (y < 0 || y >= height) continue;
            const uint8_t* src = atlas.row(r.y + row) + r.x;
            uint8_t* dst = &values[static_cast<size_t>(y) * width + left];
            for (int col = x0; col < x1; ++col) dst[col] = std::max(dst[col], src[col]);
        }
    }
    uint8_t at(int x, int y) const {
        // The shifted shadow lookups rely on 0 outside the plane. It also lets a 0 by 0 plane
        // stand for "no outline".
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return values[static_cast<size_t>(y) * width + x];
    }
};

// Paints `color` with coverage `k` over a premultiplied pixel.
// In whole numbers over 255 * 255, rounded to nearest.
void paintOver(uint8_t* px, Color4B color, uint8_t k) {
    if (k == 0 || color.a == 0) return;
    constexpr uint32_t kOne = 255u * 255u;
    // Colour alpha times coverage, out of 65025. Red with alpha 128 at k = 255 gives a = 32640,
    // and over a clear pixel both red and alpha come out as 128. The largest sum, 255 * 65025 +
    // 32512, still fits in 32 bits.
    const uint32_t a = static_cast<uint32_t>(color.a) * k;
    const uint32_t keep = kOne - a;
    auto mix = [a, keep](uint32_t over, uint32_t under) {
        return static_cast<uint8_t>((over * a + under * keep + kOne / 2) / kOne);
    };
    px[0] = mix(color.r, px[0]);
    px[1] = mix(color.g, px[1]);
    px[2] = mix(color.b, px[2]);
    px[3] = mix(255u, px[3]);
}

// `table[k]` is `color` painted with coverage k over a clear pixel: most
// pixels of a text are either clear or covered by one layer only.
void makeTable(Color4B color, uint32_t* table) {
    for (int k = 0; k < 256; ++k) {
        uint8_t px[4] = {0, 0, 0, 0};
        paintOver(px, color, static_cast<uint8_t>(k));
        std::memcpy(&table[k], px, 4);
    }
}

void paintLayer(uint8_t* px, Color4B color, const uint32_t* table, uint8_t k) {
    if (k == 0) return;
    uint32_t under;
    std::memcpy(&under, px, 4);
    // The table was built over an all-zero pixel, so the lookup gives the same bytes as
    // paintOver() would.
    if (under == 0) {
        std::memcpy(px, &table[k], 4);
        return;
    }
    paintOver(px, color, k);
}

// Colours and alignment are not compared because layout() does not use them; render() applies them
// afterwards. A style field that layout() starts to read must be added here, or a stale layout is
// returned.
bool sameLayoutStyle(const TextStyle& a, const TextStyle& b) {
    return a.fontSize == b.fontSize && a.dimensions.width == b.dimensions.width &&
           a.dimensions.height == b.dimensions.height && a.outlineSize == b.outlineSize && a.shadow == b.shadow &&
           (!a.shadow || (a.shadowOffset.x == b.shadowOffset.x && a.shadowOffset.y == b.shadowOffset.y));
}

// Past this the atlases of a face start again (a label cycling through many sizes).
constexpr size_t kMaxAtlasBytes = 16u << 20;

}  // namespace

// What layout() hands to measure() and render(), in pixels. width and height span the whole
// bitmap; the inner sizes are what is left for text once the outline margin and the shadow are
// taken off.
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

FontFreeType::FontFreeType() = default;

std::shared_ptr<FontFreeType> FontFreeType::fromData(std::vector<uint8_t> bytes, const std::string& name) {
    FT_Library lib = library();
    if (!lib || bytes.empty()) {
        logWarn(kTag, "%s: no font data", name.c_str());
        return nullptr;
    }
    std::shared_ptr<FontFreeType> font(new FontFreeType());
    font->name_ = name;
    // FreeType reads a memory face straight from this buffer without copying it, so the bytes must
    // stay in place as long as the face is open.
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
    // This body runs before the members are destroyed, so the face is closed while bytes_ still
    // exists.
    if (stroker_) FT_Stroker_Done(static_cast<FT_Stroker>(stroker_));
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

void FontFreeType::setSize(float fontSize) {
    // Rounds to whole pixels, at least 1: 12.4 gives 12 and 0.2 gives 1.
    const int px = std::max(1, static_cast<int>(std::lround(fontSize)));
    if (px == pixelSize_) return;
    FT_Set_Pixel_Sizes(static_cast<FT_Face>(face_), 0, static_cast<FT_UInt>(px));
    pixelSize_ = px;
    // These two maps are keyed without the size, so they go stale here. glyphs_ has the size in
    // its key and can stay.
    advances_.clear();
    kernings_.clear();
}

const uint32_t* FontFreeType::paintTable(Color4B color) {
    uint32_t key;
    std::memcpy(&key, &color, 4);
    auto found = paintTables_.find(key);
    if (found != paintTables_.end()) return found->second.data();
    if (paintTables_.size() >= kMaxPaintTables) paintTables_.clear();
    std::array<uint32_t, 256>& table = paintTables_[key];
    makeTable(color, table.data());
    return table.data();
}

size_t FontFreeType::cachedGlyphBytes() const {
    size_t total = 0;
    for (const auto& entry : atlases_) total += entry.second.bytes();
    return total;
}

// Finds or makes the glyph at the current pixel size. A later call may empty both caches, so use
// the returned reference and *atlas before asking for the next glyph.
const FontFreeType::CachedGlyph& FontFreeType::glyph(char32_t cp, int outlineSize, const GlyphAtlas** atlas) {
    // Size and outline take 16 bits each: 24 pixels with outline 2 is 0x00180002. The glyph key
    // puts that above the codepoint, so 'A' becomes 0x0018000200000041.
    const uint64_t atlasKey = (static_cast<uint64_t>(pixelSize_ & 0xffff) << 16) | (outlineSize & 0xffff);
    const uint64_t key = (atlasKey << 32) | static_cast<uint32_t>(cp);
    auto found = glyphs_.find(key);
    if (found != glyphs_.end()) {
        *atlas = &atlases_[atlasKey];
        return found->second;
    }
    // Both maps go together, because the cached regions are positions inside these atlases. The
    // test comes before adding, so the total can pass the limit until the next miss.
    if (cachedGlyphBytes() > kMaxAtlasBytes) {
        atlases_.clear();
        glyphs_.clear();
    }
    GlyphAtlas& into = atlases_[atlasKey];
    *atlas = &into;
    CachedGlyph made;
    FT_Face face = static_cast<FT_Face>(face_);
    // A codepoint the font does not map gets index 0, the font's missing-glyph shape.
    const FT_UInt index = FT_Get_Char_Index(face, cp);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0) {
        if (outlineSize > 0 && !stroker_) {
            FT_Stroker stroker = nullptr;
            if (FT_Stroker_New(library(), &stroker) == 0) stroker_ = stroker;
        }
        // The outline has to be made before the fill: FT_Render_Glyph below turns the slot's shape
        // into a bitmap, and then nothing is left to stroke.
        if (outlineSize > 0 && stroker_ && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            // The radius is in 1/64 pixel, so an outline of 2 is passed as 128.
            FT_Stroker_Set(static_cast<FT_Stroker>(stroker_), static_cast<FT_Fixed>(outlineSize * 64),
                           FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
            FT_Glyph stroked = nullptr;
            if (FT_Get_Glyph(face->glyph, &stroked) == 0) {
                // Takes the outer border only, which gives a widened letter with its body covered
                // as well; render() therefore paints the fill on top. The final 1 in each call
                // frees the glyph being replaced, and after a failure `stroked` still holds one to
                // free.
                if (FT_Glyph_StrokeBorder(&stroked, static_cast<FT_Stroker>(stroker_), 0, 1) == 0 &&
                    FT_Glyph_To_Bitmap(&stroked, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
                    const auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(stroked);
                    const FT_Bitmap& b = bitmapGlyph->bitmap;
                    made.outline = into.add(b.buffer, static_cast<int>(b.width), static_cast<int>(b.rows), b.pitch,
                                            bitmapGlyph->left, bitmapGlyph->top);
                }
                FT_Done_Glyph(stroked);
            }
        }
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& b = face->glyph->bitmap;
            made.fill = into.add(b.buffer, static_cast<int>(b.width), static_cast<int>(b.rows), b.pitch,
                                 face->glyph->bitmap_left, face->glyph->bitmap_top);
        }
    }
    // Stored even when loading failed, so a bad glyph is not tried again on each use.
    return glyphs_.emplace(key, made).first->second;
}

float FontFreeType::lineHeight(float fontSize) {
    setSize(fontSize);
    // Metrics are in 1/64 pixel: a height of 1190 is 18.59, which becomes 19.
    return std::ceil(static_cast<FT_Face>(face_)->size->metrics.height / 64.0f);
}

float FontFreeType::advanceOf(char32_t cp) {
    auto found = advances_.find(cp);
    if (found != advances_.end()) return found->second;
    FT_Face face = static_cast<FT_Face>(face_);
    float adv = 0.0f;
    if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT) == 0) adv = face->glyph->advance.x / 64.0f;
    // A codepoint that fails to load is remembered with advance 0 until the size changes.
    advances_[cp] = adv;
    return adv;
}

float FontFreeType::kerningOf(char32_t left, char32_t right) {
    FT_Face face = static_cast<FT_Face>(face_);
    if (!FT_HAS_KERNING(face)) return 0.0f;
    // The left codepoint fills the upper half, so "AV" and "VA" are separate entries.
    const uint64_t key = (static_cast<uint64_t>(left) << 32) | static_cast<uint32_t>(right);
    auto found = kernings_.find(key);
    if (found != kernings_.end()) return found->second;
    FT_Vector delta{0, 0};
    FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_DEFAULT,
                   &delta);
    const float kerning = delta.x / 64.0f;
    kernings_.emplace(key, kerning);
    return kerning;
}

const FontFreeType::Layout& FontFreeType::layout(const std::u32string& text, const TextStyle& style) {
    // Needed even when the remembered layout fits, because render() draws glyphs at the current
    // size and lineHeight() may have changed it since.
    setSize(style.fontSize);
    if (lastLayout_ && text == lastText_ && sameLayoutStyle(style, lastStyle_)) return *lastLayout_;
    FT_Face face = static_cast<FT_Face>(face_);
    if (!lastLayout_) lastLayout_ = std::make_unique<Layout>();
    Layout& out = *lastLayout_;
    out = Layout();
    lastText_ = text;
    lastStyle_ = style;
    out.ascender = face->size->metrics.ascender / 64.0f;
    out.lineHeight = std::ceil(face->size->metrics.height / 64.0f);

    const int margin = std::max(0, style.outlineSize);
    const int shadowX = style.shadow ? static_cast<int>(std::lround(std::fabs(style.shadowOffset.x))) : 0;
    const int shadowY = style.shadow ? static_cast<int>(std::lround(std::fabs(style.shadowOffset.y))) : 0;
    // 0 means that no width is fixed, so a box narrower than its margins is held at 1 instead of
    // dropping to 0.
    const float wrapWidth =
        style.dimensions.width > 0.0f ? std::max(1.0f, style.dimensions.width - 2 * margin - shadowX) : 0.0f;

    out.lines = breakLines(text, wrapWidth, [this](char32_t c) { return advanceOf(c); },
                           [this](char32_t a, char32_t b) { return kerningOf(a, b); });
    float blockWidth = 0.0f;
    for (float w : out.lines.widths) blockWidth = std::max(blockWidth, w);
    const float blockHeight = out.lines.lineCount() * out.lineHeight;

    // A fixed dimension decides the bitmap size, and blit() clips what does not fit. Otherwise the
    // bitmap grows around the text: a block 100.2 wide with outline 2 and shadow 3 gives 101 + 4 +
    // 3 = 108.
    out.width = style.dimensions.width > 0.0f ? static_cast<int>(std::ceil(style.dimensions.width))
                                              : static_cast<int>(std::ceil(blockWidth)) + 2 * margin + shadowX;
    out.height = style.dimensions.height > 0.0f ? static_cast<int>(std::ceil(style.dimensions.height))
                                                : static_cast<int>(std::ceil(blockHeight)) + 2 * margin + shadowY;
    // The shadow takes the side it falls on; the text keeps the rest.
    out.textLeft = margin + (style.shadow && style.shadowOffset.x < 0.0f ? shadowX : 0);
    // shadowOffset.y points up while rows run down, so a positive y needs its room at the top.
    out.textTop = margin + (style.shadow && style.shadowOffset.y > 0.0f ? shadowY : 0);
    out.innerWidth = static_cast<float>(out.width - 2 * margin - shadowX);
    out.innerHeight = static_cast<float>(out.height - 2 * margin - shadowY);
    return out;
}

Size FontFreeType::measure(const std::string& utf8, const TextStyle& style) {
    const std::u32string text = decodeUtf8(utf8);
    if (text.empty()) return style.dimensions;
    const Layout& l = layout(text, style);
    return Size(static_cast<float>(l.width), static_cast<float>(l.height));
}

void FontFreeType::render(const std::string& utf8, const TextStyle& style, TextBitmap* out) {
    const std::u32string text = decodeUtf8(utf8);
    out->lineCount = 0;
    if (text.empty()) {
        out->width = static_cast<int>(std::ceil(std::max(0.0f, style.dimensions.width)));
        out->height = static_cast<int>(std::ceil(std::max(0.0f, style.dimensions.height)));
        out->pixels.assign(static_cast<size_t>(out->width) * out->height * 4, 0);
        return;
    }
    const Layout& l = layout(text, style);
    out->width = l.width;
    out->height = l.height;
    out->lineCount = l.lines.lineCount();
    if (l.width <= 0 || l.height <= 0) {
        out->pixels.clear();
        return;
    }
    const size_t count = static_cast<size_t>(l.width) * l.height;
    out->pixels.resize(count * 4);  // every pixel is written below

    const bool outlined = style.outlineSize > 0;
    Coverage fill(l.width, l.height, fillPlane_);
    Coverage outline(outlined ? l.width : 0, outlined ? l.height : 0, outlinePlane_);
    const float blockHeight = l.lines.lineCount() * l.lineHeight;
    const float top = l.textTop + alignBlock(style.vAlign, l.innerHeight, blockHeight);
    for (const PlacedGlyph& g : l.lines.glyphs) {
        const float lineLeft = l.textLeft + alignLine(style.hAlign, l.innerWidth, l.lines.widths[g.line]);
        // Rounded from the unrounded position of each glyph, so rounding errors do not add up
        // along the line.
        const int penX = static_cast<int>(std::lround(lineLeft + g.x));
        const int baseline = static_cast<int>(std::lround(top + l.ascender + g.line * l.lineHeight));
        const GlyphAtlas* atlas = nullptr;
        const CachedGlyph& c = glyph(g.codepoint, outlined ? style.outlineSize : 0, &atlas);
        // FreeType counts `top` upwards from the baseline: baseline 20 with top 14 starts at row
        // 6.
        if (outlined) outline.blit(*atlas, c.outline, penX + c.outline.left, baseline - c.outline.top);
        fill.blit(*atlas, c.fill, penX + c.fill.left, baseline - c.fill.top);
    }

    // Back to front: shadow, outline, fill.
    const uint32_t* fillTable = paintTable(style.color);
    const uint32_t* outlineTable = outlined ? paintTable(style.outlineColor) : nullptr;
    const uint32_t* shadowTable = style.shadow ? paintTable(style.shadowColor) : nullptr;
    uint8_t* pixels = out->pixels.data();
    // With one layer each pixel is a plain lookup, and coverage 0 gives a clear pixel.
    if (!style.shadow && !outlined) {
        const uint8_t* k = fill.values.data();
        for (size_t i = 0; i < count; ++i) std::memcpy(pixels + i * 4, &fillTable[k[i]], 4);
        return;
    }
    if (!style.shadow) {
        // Outline under fill: only pixels that both cover need real blending.
        const uint8_t* kf = fill.values.data();
        const uint8_t* ko = outline.values.data();
        for (size_t i = 0; i < count; ++i) {
            uint8_t* px = pixels + i * 4;
            // The outline adds nothing here: it is either absent or hidden under a fully opaque
            // fill.
            if (ko[i] == 0 || (kf[i] == 255 && style.color.a == 255)) {
                std::memcpy(px, &fillTable[kf[i]], 4);
                continue;
            }
            std::memcpy(px, &outlineTable[ko[i]], 4);
            if (kf[i]) paintOver(px, style.color, kf[i]);
        }
        return;
    }
    // paintLayer() reads the pixel it paints on, and resize() may have left an earlier text there.
    std::memset(pixels, 0, count * 4);
    const int dx = style.shadow ? static_cast<int>(std::lround(style.shadowOffset.x)) : 0;
    const int dy = style.shadow ? -static_cast<int>(std::lround(style.shadowOffset.y)) : 0;
    for (int y = 0; y < l.height; ++y) {
        for (int x = 0; x < l.width; ++x) {
            uint8_t* px = pixels + (static_cast<size_t>(y) * l.width + x) * 4;
            if (style.shadow) {
                // Looks back by the offset: (3, -3) gives dx = 3 and dy = 3, so pixel (10, 10)
                // takes the coverage at (7, 7) and the shadow falls to the right and down. The
                // larger plane wins, so fill and outline cast one shadow.
                const uint8_t k = std::max(fill.at(x - dx, y - dy), outline.at(x - dx, y - dy));
                paintLayer(px, style.shadowColor, shadowTable, k);
            }
            if (outlined) paintLayer(px, style.outlineColor, outlineTable, outline.at(x, y));
            paintLayer(px, style.color, fillTable, fill.at(x, y));
        }
    }
}

}  // namespace eng
