/*
 * Feeds font descriptions held in strings to parseBitmapFont and checks the BitmapFontData it
 * fills or the error text it returns. Good input must give the exact metrics, pages, glyphs and
 * kerning. Broken input must return false, name the offending line or item, and leave the output
 * struct as it was. The tests share one header text and append their own records to it, so line
 * numbers in the expected errors depend on the header's length.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/text/BitmapFontData.h"

namespace {

const char* const kHeader =
    "info face=\"Sea Sans\" size=32 bold=0 italic=0 charset=\"\" unicode=1 padding=0,0,0,0 spacing=1,1\n"
    "common lineHeight=36 base=29 scaleW=256 scaleH=128 pages=2 packed=0\n"
    "page id=0 file=\"sea_0.png\"\n"
    "page id=1 file=\"sea 1.png\"\n";

TEST(BitmapFontData, ReadsPagesGlyphsAndKerning) {
    // The records vary on purpose: runs of several spaces between keys, a carriage return before
    // one newline, a negative offset, and a space glyph of size 0 that still advances by 9.
    const std::string text = std::string(kHeader) +
                             "chars count=3\n"
                             "char id=65   x=10  y=20  width=18 height=24 xoffset=-1 yoffset=5 xadvance=17 page=0 chnl=15\n"
                             "char id=86 x=30 y=20 width=19 height=24 xoffset=0 yoffset=5 xadvance=18 page=1 chnl=15\r\n"
                             "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=9 page=0 chnl=15\n"
                             "kernings count=1\n"
                             "kerning first=65 second=86 amount=-3\n";
    eng::BitmapFontData font;
    std::string error;
    ASSERT_TRUE(eng::parseBitmapFont(text, &font, &error)) << error;
    EXPECT_EQ(font.face, "Sea Sans");
    EXPECT_EQ(font.size, 32);
    EXPECT_EQ(font.lineHeight, 36);
    EXPECT_EQ(font.base, 29);
    EXPECT_EQ(font.scaleW, 256);
    ASSERT_EQ(font.pages.size(), 2u);
    EXPECT_EQ(font.pages.at(1), "sea 1.png");  // quoted names keep their spaces

    struct Glyph {
        uint32_t id;
        int x, y, w, h, xo, yo, adv, page;
    };
    const Glyph glyphs[] = {{65, 10, 20, 18, 24, -1, 5, 17, 0}, {86, 30, 20, 19, 24, 0, 5, 18, 1}, {32, 0, 0, 0, 0, 0, 0, 9, 0}};
    ASSERT_EQ(font.glyphs.size(), 3u);
    for (const Glyph& g : glyphs) {
        SCOPED_TRACE(g.id);
        const eng::BitmapGlyph& got = font.glyphs.at(g.id);
        EXPECT_EQ(got.x, g.x);
        EXPECT_EQ(got.y, g.y);
        EXPECT_EQ(got.width, g.w);
        EXPECT_EQ(got.height, g.h);
        EXPECT_EQ(got.xOffset, g.xo);
        EXPECT_EQ(got.yOffset, g.yo);
        EXPECT_EQ(got.xAdvance, g.adv);
        EXPECT_EQ(got.page, g.page);
    }
    EXPECT_EQ(font.kerningBetween(65, 86), -3);
    EXPECT_EQ(font.kerningBetween(86, 65), 0);  // kerning pairs are ordered
}

TEST(BitmapFontData, RefusesBrokenFiles) {
    struct Case {
        const char* name;
        std::string text;
        const char* errorMentions;
    };
    const std::string header = kHeader;
    const Case cases[] = {
        {"no common line", "info face=\"x\" size=1\npage id=0 file=\"a.png\"\n", "common"},
        {"no page", "common lineHeight=10 base=8\n", "page"},
        {"char with a word for a number", header + "char id=65 x=ten y=0 width=1 height=1 xadvance=1\n", "line 5"},
        {"char without xadvance", header + "char id=65 x=0 y=0 width=1 height=1\n", "line 5"},
        {"unterminated quote", "common lineHeight=10 base=8\npage id=0 file=\"a.png\n", "line 2"},
        {"key without value", header + "char id=65 x=0 y y=0 width=1 height=1 xadvance=1\n", "line 5"},
        {"glyph on an undeclared page", header + "char id=65 x=0 y=0 width=1 height=1 xadvance=1 page=7\n", "page 7"},
        {"kerning without amount", header + "kerning first=1 second=2\n", "line 5"},
        {"negative glyph size", header + "char id=65 x=0 y=0 width=-4 height=1 xadvance=1\n", "line 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::BitmapFontData font;
        // A marker value set before the call shows whether a failed parse wrote to the caller's
        // struct.
        font.face = "poison";
        std::string error;
        EXPECT_FALSE(eng::parseBitmapFont(c.text, &font, &error));
        EXPECT_NE(error.find(c.errorMentions), std::string::npos) << error;
        EXPECT_EQ(font.face, "poison");  // untouched on failure
    }
}

TEST(BitmapFontData, SkipsUnknownLinesAndKeys) {
    // Besides the unknown record and key, this char line leaves out xoffset, yoffset and page, so
    // those keys must stay optional, unlike xadvance.
    const std::string text = std::string("# exported by hand\n") + kHeader +
                             "future kind=1\n"
                             "char id=66 x=1 y=2 width=3 height=4 xadvance=5 letter=\"B\" chnl=15\n";
    eng::BitmapFontData font;
    std::string error;
    ASSERT_TRUE(eng::parseBitmapFont(text, &font, &error)) << error;
    EXPECT_EQ(font.glyphs.at(66).xAdvance, 5);
}

}  // namespace
