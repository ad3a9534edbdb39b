/*
 * Turns UTF-8 bytes into code points, lays those out as lines of glyphs with pen positions, and
 * works out where a line or a block sits in its box. Line breaking measures nothing itself: the
 * caller's callbacks supply advances and kerning, and the maximum width must use the same unit. No
 * state is kept between calls.
 */
#include "engine/text/TextLayout.h"

namespace eng {

std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    size_t i = 0;
    while (i < size) {
        // The lead byte gives the count of continuation bytes and the top bits of the code point.
        // C3 A9 gives 3 from the lead, then (3 << 6) | 0x29 = 0xE9.
        const unsigned char lead = bytes[i];
        int extra = 0;
        char32_t cp = 0;
        if (lead < 0x80) { cp = lead; }
        else if ((lead & 0xE0) == 0xC0) { extra = 1; cp = lead & 0x1F; }
        else if ((lead & 0xF0) == 0xE0) { extra = 2; cp = lead & 0x0F; }
        else if ((lead & 0xF8) == 0xF0) { extra = 3; cp = lead & 0x07; }
        else { out.push_back(0xFFFD); ++i; continue; }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= size || (bytes[i + k] & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (bytes[i + k] & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skip only the lead byte, so the byte that broke the sequence is decoded on its own:
            // E2 41 gives U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

namespace {

bool isBreakingSpace(char32_t c) { return c == U' ' || c == U'\t'; }

struct LineItem {
    char32_t codepoint;
    float x;
    float advance;
};

}  // namespace

TextLines breakLines(const std::u32string& text, float maxWidth,
                     const std::function<float(char32_t)>& advance,
                     const std::function<float(char32_t, char32_t)>& kerning) {
    TextLines out;
    std::vector<LineItem> line;
    float pen = 0.0f;
    char32_t previous = 0;
    int lastSpace = -1;

    // Emits the first `count` items as one line, without the spaces at its end.
    auto finishLine = [&](size_t count) {
        size_t end = count;
        while (end > 0 && isBreakingSpace(line[end - 1].codepoint)) --end;
        // Read before the width is pushed, so the count of finished lines is the index of this
        // one.
        const int index = out.lineCount();
        for (size_t i = 0; i < end; ++i) out.glyphs.push_back({line[i].codepoint, line[i].x, index});
        out.widths.push_back(end > 0 ? line[end - 1].x + line[end - 1].advance : 0.0f);
    };
    auto place = [&](char32_t cp, float adv) {
        const float x = pen + (previous ? kerning(previous, cp) : 0.0f);
        if (isBreakingSpace(cp)) lastSpace = static_cast<int>(line.size());
        line.push_back({cp, x, adv});
        pen = x + adv;
        previous = cp;
    };
    auto restart = [&]() {
        line.clear();
        pen = 0.0f;
        previous = 0;
        lastSpace = -1;
    };

    // With advances of 10, no kerning and maxWidth 50, "ab cdef" overflows at 'e' (50 + 10). "ab"
    // is emitted with width 20, "cd" moves to x 0 and 10, and 'e' lands at 20.
    for (char32_t cp : text) {
        if (cp == U'\r') continue;
        if (cp == U'\n') {
            finishLine(line.size());
            restart();
            continue;
        }
        const float adv = advance(cp);
        const float x = pen + (previous ? kerning(previous, cp) : 0.0f);
        // A space never overflows; it may hang past the edge because finishLine() trims it.
        const bool overflows = maxWidth > 0.0f && !isBreakingSpace(cp) && !line.empty() && x + adv > maxWidth;
        if (overflows) {
            // Break at the last space when the line has one, else between letters.
            const size_t keep = lastSpace >= 0 ? static_cast<size_t>(lastSpace) + 1 : line.size();
            std::vector<LineItem> rest(line.begin() + static_cast<long>(keep), line.end());
            finishLine(keep);
            restart();
            // Placing the items again recomputes x from 0 and drops the kerning against the space
            // before them.
            for (const LineItem& item : rest) place(item.codepoint, item.advance);
            const float nextX = pen + (previous ? kerning(previous, cp) : 0.0f);
            if (!line.empty() && nextX + adv > maxWidth) {
                // The carried-over word alone is still too wide: break it here.
                finishLine(line.size());
                restart();
            }
        }
        place(cp, adv);
    }
    // Runs even with nothing pending, so empty text gives one line of width 0 and a final '\n'
    // adds an empty line.
    finishLine(line.size());
    return out;
}

// Negative when the line is wider than the box: centring 140 in 100 gives -20, an equal overhang
// on both sides.
float alignLine(TextHAlignment align, float boxWidth, float lineWidth) {
    switch (align) {
        case TextHAlignment::Center: return (boxWidth - lineWidth) * 0.5f;
        case TextHAlignment::Right: return boxWidth - lineWidth;
        case TextHAlignment::Left: break;
    }
    return 0.0f;
}

float alignBlock(TextVAlignment align, float boxHeight, float blockHeight) {
    switch (align) {
        case TextVAlignment::Center: return (boxHeight - blockHeight) * 0.5f;
        case TextVAlignment::Bottom: return boxHeight - blockHeight;
        case TextVAlignment::Top: break;
    }
    return 0.0f;
}

}  // namespace eng
