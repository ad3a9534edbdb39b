/*
 * Checks text layout at two levels. The plain tests run decodeUtf8 and breakLines with made-up
 * glyph widths, so line breaks and widths can be worked out by hand. The FreeTypeText tests render
 * with a real font into an RGBA bitmap and measure the box of painted pixels, because exact glyph
 * shapes depend on the font. They mostly compare two renderings of the same text, so that the
 * font's own bearings cancel out, and they are skipped when the system font is absent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/nodes/NodesTestSupport.h"
#include "engine/text/FontFreeType.h"
#include "engine/text/TextLayout.h"

namespace {

using eng::TextHAlignment;
using eng::TextVAlignment;

// Every glyph 10 wide; "AV" kerns by -5.
eng::TextLines breakFixed(const std::string& text, float maxWidth) {
    // The two callbacks stand in for a font: one gives the advance of a glyph, the other the
    // adjustment between a pair. A maxWidth of 0 means no limit, as the cases below rely on.
    return eng::breakLines(
        eng::decodeUtf8(text), maxWidth, [](char32_t) { return 10.0f; },
        [](char32_t a, char32_t b) { return a == U'A' && b == U'V' ? -5.0f : 0.0f; });
}

// Rebuilds each line from the line index stored in its glyphs, so a line without glyphs comes out
// as an empty string. The cast to char keeps only ASCII intact, so the cases must stay within
// ASCII.
std::vector<std::string> lineTexts(const eng::TextLines& lines) {
    std::vector<std::string> out(static_cast<size_t>(lines.lineCount()));
    for (const eng::PlacedGlyph& g : lines.glyphs) out[static_cast<size_t>(g.line)] += static_cast<char>(g.codepoint);
    return out;
}

TEST(TextLayout, BreaksLinesAtSpacesThenBetweenLetters) {
    struct Case {
        const char* name;
        const char* text;
        float maxWidth;
        std::vector<std::string> lines;
        std::vector<float> widths;
    };
    // In the carried word case the limit is 40: "abc d" would need 50, so the break falls at the
    // space and leaves a width of 30. The eight letters carried over need 80 and split again into
    // 40 and 40. The kerned pair measures 10 + 10 - 5 = 15. Spaces dropped at a break count
    // neither as glyphs nor in the width, so "ab" is 20 wide.
    const Case cases[] = {
        {"no box keeps one line", "abc def", 0, {"abc def"}, {70}},
        {"breaks at the space", "abc def", 50, {"abc", "def"}, {30, 30}},
        {"fits exactly", "abc def", 70, {"abc def"}, {70}},
        {"long word breaks between letters", "abcdefgh", 30, {"abc", "def", "gh"}, {30, 30, 20}},
        {"newline always breaks", "a\nb", 0, {"a", "b"}, {10, 10}},
        {"spaces at a break are dropped", "ab   cd", 30, {"ab", "cd"}, {20, 20}},
        {"carried word still too wide", "abc defghijk", 40, {"abc", "defg", "hijk"}, {30, 40, 40}},
        {"kerning narrows the pair", "AV", 0, {"AV"}, {15}},
        {"empty text is one empty line", "", 0, {""}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const eng::TextLines lines = breakFixed(c.text, c.maxWidth);
        EXPECT_EQ(lineTexts(lines), c.lines);
        EXPECT_EQ(lines.widths, c.widths);
    }
}

TEST(TextLayout, DecodesUtf8AndReplacesBadBytes) {
    struct Case {
        const char* name;
        std::string text;
        std::u32string expected;
    };
    // Each undecodable byte becomes its own U+FFFD, so the two bytes left of a cut three-byte
    // sequence give two of them. The stray byte literal is split before "b" because a hex escape
    // would otherwise swallow that letter as another digit.
    const Case cases[] = {
        {"ascii", "ab", U"ab"},
        {"two-byte letter", "\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"},
        {"three-byte letter", "\xE2\x82\xAC", U"\u20AC"},
        {"stray continuation byte", "a\x80" "b", U"a\uFFFDb"},
        {"truncated sequence at the end", "a\xE2\x82", U"a\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(eng::decodeUtf8(c.text), c.expected);
    }
}

class FreeTypeText : public ::testing::Test {
protected:
    void SetUp() override {
        font_ = nodes_test::systemFont();
        // A skip in SetUp also keeps the test body from running, so the tests can use font_
        // without a null check.
        if (!font_) GTEST_SKIP() << "no DejaVu Sans on this machine";
    }
    eng::TextBitmap paint(const std::string& text, const eng::TextStyle& style) {
        eng::TextBitmap bitmap;
        font_->render(text, style, &bitmap);
        // Four bytes per pixel with no row padding; the pixel indexing further down relies on
        // this. It is an EXPECT because ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_EQ(bitmap.pixels.size(), static_cast<size_t>(bitmap.width) * bitmap.height * 4);
        return bitmap;
    }
    static nodes_test::Ink ink(const eng::TextBitmap& b) { return nodes_test::inkOf(b.pixels.data(), b.width, b.height); }
    std::shared_ptr<eng::FontFreeType> font_;
};

// Moving the alignment moves the ink by the free space of the box, nothing else.
TEST_F(FreeTypeText, AlignmentMovesTheInkAcrossTheBox) {
    const float boxW = 200, boxH = 100;
    eng::TextStyle plain;
    plain.fontSize = 20;
    const eng::TextBitmap natural = paint("Hi", plain);
    const float lineHeight = font_->lineHeight(20);
    ASSERT_GT(natural.width, 0);

    eng::TextStyle boxed = plain;
    boxed.dimensions = eng::Size(boxW, boxH);
    const nodes_test::Ink origin = ink(paint("Hi", boxed));  // left, top
    ASSERT_FALSE(origin.empty());

    struct Case {
        const char* name;
        TextHAlignment h;
        TextVAlignment v;
        float dx, dy;  // expected shift of the ink from left/top
    };
    // Only one line is painted, so the free height is the box less one line height. With a natural
    // width of 20, for example, freeW would be 180 and centring would shift the ink by 90.
    const float freeW = boxW - natural.width, freeH = boxH - lineHeight;
    const Case cases[] = {
        {"centre", TextHAlignment::Center, TextVAlignment::Top, freeW / 2, 0},
        {"right", TextHAlignment::Right, TextVAlignment::Top, freeW, 0},
        {"middle", TextHAlignment::Left, TextVAlignment::Center, 0, freeH / 2},
        {"bottom", TextHAlignment::Left, TextVAlignment::Bottom, 0, freeH},
        {"right bottom", TextHAlignment::Right, TextVAlignment::Bottom, freeW, freeH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::TextStyle style = boxed;
        style.hAlign = c.h;
        style.vAlign = c.v;
        const eng::TextBitmap bitmap = paint("Hi", style);
        EXPECT_EQ(bitmap.width, 200);
        EXPECT_EQ(bitmap.height, 100);
        const nodes_test::Ink moved = ink(bitmap);
        // Both positions are measured on ink, so the gap between the glyph's edge and its layout
        // origin cancels. The tolerance leaves room for half-pixel shifts being rounded, while the
        // ink width below must match exactly.
        EXPECT_NEAR(moved.minX - origin.minX, c.dx, 1.5);
        EXPECT_NEAR(moved.minY - origin.minY, c.dy, 1.5);
        EXPECT_EQ(moved.maxX - moved.minX, origin.maxX - origin.minX);
    }
}

TEST_F(FreeTypeText, WrapsInsideTheBoxWidth) {
    struct Case {
        const char* name;
        const char* text;
        float width;
        int lines;
    };
    const Case cases[] = {
        {"fits on one line", "sea", 200, 1},
        {"one word a line", "sand sea shell", 70, 3},
        {"explicit newline", "sand\nsea", 200, 2},
        {"a word wider than the box breaks", "seashellseashell", 60, 3},
    };
    const float lineHeight = font_->lineHeight(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::TextStyle style;
        style.fontSize = 20;
        // A height of 0 leaves the bitmap as tall as its lines need, while the width stays that of
        // the box.
        style.dimensions = eng::Size(c.width, 0);
        const eng::TextBitmap bitmap = paint(c.text, style);
        EXPECT_EQ(bitmap.lineCount, c.lines);
        EXPECT_EQ(bitmap.width, static_cast<int>(c.width));
        EXPECT_NEAR(bitmap.height, c.lines * lineHeight, 1.0);
        // The qualified name is needed: inside its own initializer, plain ink would mean this new
        // variable, not the helper.
        const nodes_test::Ink ink = FreeTypeText::ink(bitmap);
        EXPECT_LT(ink.maxX, static_cast<int>(c.width));
        EXPECT_GT(ink.maxY, (c.lines - 1) * lineHeight);  // the last line has ink
    }
}

TEST_F(FreeTypeText, OutlineAndShadowWidenTheInkAndTakeTheirColours) {
    eng::TextStyle plain;
    plain.fontSize = 24;
    plain.color = eng::Color4B(255, 255, 255, 255);
    const eng::TextBitmap bare = paint("O", plain);
    const nodes_test::Ink base = ink(bare);

    eng::TextStyle outlined = plain;
    outlined.outlineSize = 3;
    outlined.outlineColor = eng::Color4B(255, 0, 0, 255);
    const eng::TextBitmap o = paint("O", outlined);
    const nodes_test::Ink oi = ink(o);
    // The outline adds 3 pixels on both sides, hence 6; the ink check is looser because edges are
    // antialiased.
    EXPECT_EQ(o.width, bare.width + 6);
    EXPECT_NEAR((oi.maxX - oi.minX) - (base.maxX - base.minX), 6, 2);
    // The outer ring of the glyph is the outline colour.
    const uint8_t* edge = &o.pixels[(static_cast<size_t>(oi.minY + 1) * o.width + static_cast<size_t>(oi.centreX())) * 4];
    // The sample lies one row below the top of the ink, in its centre column. The white fill would
    // have high green as well, so low green is what tells the outline from it.
    EXPECT_GT(edge[0], 200);
    EXPECT_LT(edge[1], 60);

    eng::TextStyle shadowed = plain;
    shadowed.shadow = true;
    shadowed.shadowOffset = eng::Vec2(4, -4);  // right and down
    shadowed.shadowColor = eng::Color4B(0, 0, 255, 255);
    const eng::TextBitmap s = paint("O", shadowed);
    const nodes_test::Ink si = ink(s);
    // The shadow extends past the glyph on one side only, so each dimension grows by the offset
    // once, not twice as with the outline.
    EXPECT_EQ(s.width, bare.width + 4);
    EXPECT_EQ(s.height, bare.height + 4);
    EXPECT_NEAR((si.maxX - si.minX) - (base.maxX - base.minX), 4, 1);
    EXPECT_NEAR((si.maxY - si.minY) - (base.maxY - base.minY), 4, 1);
    // Bottom-right of the ink is shadow only.
    const uint8_t* corner = &s.pixels[(static_cast<size_t>(si.maxY) * s.width + static_cast<size_t>(si.centreX() + 2)) * 4];
    // White fill has equal red and blue, so blue strictly above red can only come from the shadow.
    EXPECT_GT(corner[2], corner[0]);
}

TEST_F(FreeTypeText, MeasureAgreesWithPaint) {
    eng::TextStyle style;
    style.fontSize = 18;
    for (const char* text : {"a", "Hello there", "two\nlines"}) {
        SCOPED_TRACE(text);
        const eng::TextBitmap bitmap = paint(text, style);
        const eng::Size size = font_->measure(text, style);
        EXPECT_EQ(size.width, bitmap.width);
        EXPECT_EQ(size.height, bitmap.height);
    }
}

}  // namespace
