#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Size.h"
#include "engine/math/Vec2.h"
#include "engine/nodes/TextLayout.h"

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

// One TrueType face, rasterising whole texts into bitmaps. Main thread only.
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

private:
    struct Layout;
    FontFreeType() = default;
    void setSize(float fontSize);
    float advanceOf(char32_t cp);
    float kerningOf(char32_t left, char32_t right);
    Layout layout(const std::u32string& text, const TextStyle& style);

    std::string name_;
    std::vector<uint8_t> bytes_;  // FreeType reads the face from here for its lifetime
    void* face_ = nullptr;        // FT_Face
    void* stroker_ = nullptr;     // FT_Stroker, made on first outline
    int pixelSize_ = 0;
    std::unordered_map<char32_t, float> advances_;  // at pixelSize_
};

}  // namespace eng
