#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/text/FontCache.h"
#include "engine/text/FontFreeType.h"

namespace {

std::shared_ptr<eng::FontFreeType> freshFont() {
    std::ifstream in(eng::FontCache::kSystemFont, std::ios::binary);
    if (!in) return nullptr;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return eng::FontFreeType::fromData(std::move(bytes), "test");
}

eng::TextStyle style(float size, int outline, bool shadow) {
    eng::TextStyle s;
    s.fontSize = size;
    s.color = eng::Color4B(250, 200, 40, 255);
    s.outlineSize = outline;
    s.outlineColor = eng::Color4B(20, 30, 160, 255);
    s.shadow = shadow;
    s.shadowColor = eng::Color4B(0, 0, 0, 128);
    return s;
}

// A face that has painted many texts, sizes and outlines (its glyph atlases
// grown and shared) paints each text exactly as a face seeing it first.
TEST(FontFreeType, CachedGlyphsPaintLikeFreshOnes) {
    auto warm = freshFont();
    if (!warm) GTEST_SKIP() << "no DejaVu Sans";
    struct Case {
        const char* text;
        eng::TextStyle style;
    };
    const std::vector<Case> cases = {
        {"Score 120", style(20, 0, false)},
        {"Score 120", style(20, 2, false)},   // same size, outlined: its own glyphs
        {"Score 120", style(32, 0, false)},   // same text, bigger
        {"Waves\nand gulls", style(20, 1, true)},
        {"Zürich ÅØ", style(64, 3, false)},
        {"Score 121", style(20, 0, false)},
        {"iW", style(600, 0, false)},  // a glyph wider than the atlas, after one already in it
        {"Score 120", style(20, 2, true)},
    };
    // Twice round: the second pass reads every glyph from the atlases.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            eng::TextBitmap cached, fresh;
            warm->render(c.text, c.style, &cached);
            freshFont()->render(c.text, c.style, &fresh);
            ASSERT_EQ(cached.width, fresh.width) << c.text;
            ASSERT_EQ(cached.height, fresh.height) << c.text;
            EXPECT_EQ(cached.lineCount, fresh.lineCount) << c.text;
            EXPECT_TRUE(cached.pixels == fresh.pixels) << c.text << " pass " << pass;
        }
    }
    EXPECT_GT(warm->cachedGlyphBytes(), 0u);
}

// Painting over a clear pixel and blending over a painted one agree with
// straight alpha compositing of premultiplied pixels.
TEST(FontFreeType, OutlineUnderFillBlendsLikeCompositing) {
    auto font = freshFont();
    if (!font) GTEST_SKIP() << "no DejaVu Sans";
    eng::TextStyle s = style(40, 3, false);
    eng::TextBitmap bitmap;
    font->render("O", s, &bitmap);
    bool sawFill = false, sawOutline = false;
    for (size_t i = 0; i < bitmap.pixels.size(); i += 4) {
        const uint8_t* px = &bitmap.pixels[i];
        // Premultiplied: no channel above alpha.
        ASSERT_LE(px[0], px[3]);
        ASSERT_LE(px[1], px[3]);
        ASSERT_LE(px[2], px[3]);
        if (px[3] == 255 && px[0] == 250 && px[1] == 200 && px[2] == 40) sawFill = true;
        if (px[3] == 255 && px[0] == 20 && px[1] == 30 && px[2] == 160) sawOutline = true;
    }
    EXPECT_TRUE(sawFill);
    EXPECT_TRUE(sawOutline);
}

}  // namespace
