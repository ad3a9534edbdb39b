#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Size.h"
#include "engine/math/Vec2.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/TextLayout.h"

namespace eng {

// How a TrueType text is laid out and painted. Sizes are in design units,
// which the rasteriser treats as pixels.
struct TextStyle {
    float fontSize = 20.0f;
    Color4B color = Color4B::White;
    Size dimensions;  // box; a zero width means no wrapping, a zero height fits the text
    TextHAlignment hAlign = TextHAlignment::Left;
    TextVAlignment vAlign = TextVAlignment::Top;
    int outlineSize = 0;  // 0: no outline
    Color4B outlineColor = Color4B::Black;
    bool shadow = false;
    Vec2 shadowOffset{2.0f, -2.0f};  // y up, like every position
    Color4B shadowColor{0, 0, 0, 255};
};

// Premultiplied RGBA, rows from the top.
struct TextBitmap {
    int width = 0;
    int height = 0;
    int lineCount = 0;
    std::vector<uint8_t> pixels;
};

// One TrueType face, rasterising whole texts into bitmaps. Each glyph is
// rasterised once per size and outline and kept in an atlas, so texts that
// change (a score, a timer) only copy and tint. Main thread only.
class FontFreeType {
public:
    // Null, with one log line, when FreeType cannot read the bytes.
    static std::shared_ptr<FontFreeType> fromData(std::vector<uint8_t> bytes, const std::string& name);
    ~FontFreeType();
    FontFreeType(const FontFreeType&) = delete;
    FontFreeType& operator=(const FontFreeType&) = delete;

    const std::string& name() const { return name_; }
    // Lays `utf8` out in the style's box and paints it. An empty text gives
    // an empty bitmap the size of the box (zero without a box).
    void render(const std::string& utf8, const TextStyle& style, TextBitmap* out);
    // The size render() would give, without painting.
    Size measure(const std::string& utf8, const TextStyle& style);
    float lineHeight(float fontSize);

    // Bytes held by the glyph atlases (they are dropped past a bound).
    size_t cachedGlyphBytes() const;

private:
    struct Layout;
    struct CachedGlyph {
        GlyphAtlas::Region fill;
        GlyphAtlas::Region outline;
    };
    FontFreeType();
    void setSize(float fontSize);
    float advanceOf(char32_t cp);
    float kerningOf(char32_t left, char32_t right);
    const Layout& layout(const std::u32string& text, const TextStyle& style);
    // At the current size; rasterised on first use.
    const CachedGlyph& glyph(char32_t cp, int outlineSize, const GlyphAtlas** atlas);
    const uint32_t* paintTable(Color4B color);

    std::string name_;
    std::vector<uint8_t> bytes_;  // FreeType reads the face from here for its lifetime
    void* face_ = nullptr;        // FT_Face
    void* stroker_ = nullptr;     // FT_Stroker, made on first outline
    int pixelSize_ = 0;
    std::unordered_map<char32_t, float> advances_;  // at pixelSize_
    std::unordered_map<uint64_t, float> kernings_;  // at pixelSize_, by pair
    // By size and outline; the glyphs by size, outline and code point.
    std::unordered_map<uint64_t, GlyphAtlas> atlases_;
    std::unordered_map<uint64_t, CachedGlyph> glyphs_;
    // measure() then render() of one text lays it out once.
    std::unique_ptr<Layout> lastLayout_;
    std::u32string lastText_;
    TextStyle lastStyle_;
    // Scratch planes and colour tables kept between texts.
    std::vector<uint8_t> fillPlane_;
    std::vector<uint8_t> outlinePlane_;
    static constexpr size_t kMaxPaintTables = 16;
    std::unordered_map<uint32_t, std::array<uint32_t, 256>> paintTables_;
};

}  // namespace eng
