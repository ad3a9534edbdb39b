#pragma once
#include <functional>
#include <string>
#include <vector>

namespace eng {

enum class TextHAlignment { Left = 0, Center = 1, Right = 2 };
enum class TextVAlignment { Top = 0, Center = 1, Bottom = 2 };

// Bytes that are not valid UTF-8 come out as U+FFFD, one per bad byte.
std::u32string decodeUtf8(const std::string& text);

// One glyph placed on a line: pen x from the line's left edge.
struct PlacedGlyph {
    char32_t codepoint = 0;
    float x = 0.0f;
    int line = 0;
};

struct TextLines {
    std::vector<PlacedGlyph> glyphs;  // spaces that end a wrapped line are left out
    std::vector<float> widths;        // one per line, from the first pen to the last advance
    int lineCount() const { return static_cast<int>(widths.size()); }
};

// Breaks `text` into lines no wider than `maxWidth` (0: only at '\n').
// Lines break after spaces; a word wider than the box breaks between letters.
// `advance` gives a glyph's advance, `kerning` the adjustment between a pair.
TextLines breakLines(const std::u32string& text, float maxWidth,
                     const std::function<float(char32_t)>& advance,
                     const std::function<float(char32_t, char32_t)>& kerning);

// Left edge of a line of `lineWidth` inside a box `boxWidth` wide.
float alignLine(TextHAlignment align, float boxWidth, float lineWidth);
// Top gap above a text block `blockHeight` tall inside a box `boxHeight` tall.
float alignBlock(TextVAlignment align, float boxHeight, float blockHeight);

}  // namespace eng
