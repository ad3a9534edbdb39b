#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

namespace eng {

// One glyph of a bitmap font: where it sits on its page (pixels, y down from
// the page's top) and how it is placed against the pen (y down from the line top).
struct BitmapGlyph {
    int x = 0, y = 0, width = 0, height = 0;
    int xOffset = 0, yOffset = 0, xAdvance = 0;
    int page = 0;
};

// The contents of a text .fnt file.
struct BitmapFontData {
    std::string face;
    int size = 0;
    int lineHeight = 0;
    int base = 0;
    int scaleW = 0, scaleH = 0;
    std::map<int, std::string> pages;  // id -> image file, relative to the .fnt's folder
    std::unordered_map<uint32_t, BitmapGlyph> glyphs;
    std::map<std::pair<uint32_t, uint32_t>, int> kerning;

    int kerningBetween(uint32_t first, uint32_t second) const {
        auto found = kerning.find({first, second});
        return found == kerning.end() ? 0 : found->second;
    }
};

// Reads the text form. False, with the line and the reason in `error`, on a
// line that cannot be read, a glyph on a page that is not declared, or a file
// without its "common" line or any page. Unknown line kinds and keys are skipped.
bool parseBitmapFont(const std::string& text, BitmapFontData* out, std::string* error);

}  // namespace eng
