/*
 * Checks how atlas text becomes pages, regions and texture coordinates, and how a quad then uses
 * them. Text goes through ImageAtlas::parse with a folder prefix, an error string and a pair of
 * texture callbacks; the tests then read the page and region fields, or hand a region to a
 * QuadAttachment and look at its corners. An empty callback pair leaves page sizes to the text,
 * while FakeTextures supplies the size and counts loads and releases. Refused text gives a null
 * atlas plus a message, but a texture that fails to load does not.
 */
#include "engine/skeleton/ImageAtlas.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/skeleton/RigData.h"
#include "tests/engine/skeleton/RigFixture.h"

using namespace eng::skel;

namespace {

// The one-region text the game writes to put any picture on a slot.
std::string slotTextureText(const std::string& image, float w, float h, bool flipped) {
    char buffer[512];
    // snprintf returns the length without the terminator, so n is where the second call continues
    // and overwrites it. The count is the full length even when the text is cut, so the image name
    // must be short enough to keep n below 512.
    int n = std::snprintf(buffer, sizeof(buffer),
                          "\n%s\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nyrattachment\n"
                          "  rotate: false\n  xy: 0, 0\n  size: %f, %f\n",
                          image.c_str(), w, h);
    // A flipped picture has the negative height in both orig and offset: 64 by 32 gives orig 64,
    // -32 and offset 0, -32, while size stays positive.
    if (flipped) {
        n += std::snprintf(buffer + n, sizeof(buffer) - size_t(n), "  orig: %f, %f\n  offset: 0, %f\n  index: -1\n", w,
                           -h, -h);
    } else {
        n += std::snprintf(buffer + n, sizeof(buffer) - size_t(n), "  orig: %f, %f\n  offset: 0, 0\n  index: -1\n", w, h);
    }
    return buffer;
}

// A texture hook that hands out a fixed-size fake texture and counts releases.
struct FakeTextures {
    int width = 64, height = 32;
    int created = 0, released = 0;
    std::string lastPath;
    AtlasTextureHook hook() {
        // Both callbacks capture this, so the struct must stay in place and outlive the atlas that
        // calls them; tests declare it before the atlas for that reason.
        return {[this](AtlasPage* page) {
                    ++created;
                    lastPath = page->path;
                    page->texture = this;
                    page->width = width;
                    page->height = height;
                    return true;
                },
                [this](AtlasPage*) { ++released; }};
    }
};

}  // namespace

TEST(ImageAtlasTest, ReadsPagesAndRegions) {
    const char* text =
        "\npage1.png\nsize: 128,64\nformat: RGBA4444\nfilter: Nearest,Linear\nrepeat: xy\n"
        "a\n  rotate: true\n  xy: 10, 20\n  size: 8, 4\n  split: 1, 2, 3, 4\n  pad: 1, 1, 1, 1\n"
        "  orig: 10, 6\n  offset: 1, 2\n  index: 3\n"
        "\npage2.png\nsize: 32,32\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
        "b\n  rotate: false\n  xy: 16, 8\n  size: 16, 8\n  orig: 16, 8\n  offset: 0, 0\n  index: -1\n";
    std::string error;
    AtlasTextureHook none;
    auto atlas = ImageAtlas::parse(text, "chars/mum", &error, &none);
    ASSERT_TRUE(atlas) << error;
    ASSERT_EQ(atlas->pages().size(), 2u);
    const AtlasPage& p1 = *atlas->pages()[0];
    EXPECT_EQ(p1.name, "page1.png");
    EXPECT_EQ(p1.path, "chars/mum/page1.png");
    EXPECT_EQ(p1.width, 128);
    EXPECT_EQ(p1.height, 64);
    EXPECT_EQ(p1.format, "RGBA4444");
    EXPECT_EQ(p1.minFilter, AtlasFilter::Nearest);
    EXPECT_EQ(p1.magFilter, AtlasFilter::Linear);
    EXPECT_TRUE(p1.repeatX && p1.repeatY);
    EXPECT_FALSE(atlas->pages()[1]->repeatX);

    const AtlasRegion* a = atlas->findRegion("a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->page, &p1);
    EXPECT_TRUE(a->rotate);
    EXPECT_EQ(a->index, 3);
    EXPECT_FLOAT_EQ(a->originalWidth, 10);
    EXPECT_FLOAT_EQ(a->offsetY, 2);
    // Rotated: the page holds it 4 wide and 8 tall.
    EXPECT_FLOAT_EQ(a->u, 10.0f / 128);
    // The size 8, 4 is that of the upright picture; turned, it takes 4 across and 8 down, so u2 is
    // (10 + 4) / 128 and v2 is (20 + 8) / 64.
    EXPECT_FLOAT_EQ(a->u2, 14.0f / 128);
    EXPECT_FLOAT_EQ(a->v, 20.0f / 64);
    EXPECT_FLOAT_EQ(a->v2, 28.0f / 64);

    const AtlasRegion* b = atlas->findRegion("b");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->page, atlas->pages()[1].get());
    EXPECT_FLOAT_EQ(b->u, 0.5f);
    EXPECT_FLOAT_EQ(b->v2, 0.5f);
    EXPECT_EQ(atlas->findRegion("c"), nullptr);
}

TEST(ImageAtlasTest, LaterBoundsFormAndDefaults) {
    // bounds packs x, y, width, height and offsets packs offset x, y and original width, height,
    // so 14 is the original height. An angle of 90 counts as rotate: true, and an empty folder
    // leaves the page path equal to its name.
    const char* text = "p.png\nsize: 100, 50\npma: true\nr\nbounds: 10, 5, 20, 10\noffsets: 1, 2, 22, 14\nrotate: 90\n";
    std::string error;
    AtlasTextureHook none;
    auto atlas = ImageAtlas::parse(text, "", &error, &none);
    ASSERT_TRUE(atlas) << error;
    EXPECT_TRUE(atlas->pages()[0]->premultipliedAlpha);
    const AtlasRegion* r = atlas->findRegion("r");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->rotate);
    EXPECT_FLOAT_EQ(r->width, 20);
    EXPECT_FLOAT_EQ(r->originalHeight, 14);
    EXPECT_FLOAT_EQ(r->offsetX, 1);
    EXPECT_EQ(atlas->pages()[0]->path, "p.png");
}

// The in-memory text has no size line: the page takes the texture's size,
// and a mirrored region keeps its negative height so it draws upside down.
TEST(ImageAtlasTest, OneRegionSlotTextureTextInBothMirrorStates) {
    struct Case {
        const char* name;
        bool flipped;
        float bottomEdgeY;  // where the picture's bottom row (v2) is drawn
    };
    const Case cases[] = {
        {"upright", false, -16.0f},
        {"mirrored", true, 16.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTextures textures;
        AtlasTextureHook hook = textures.hook();
        std::string error;
        auto atlas = ImageAtlas::parse(slotTextureText("game/p009/towel.png", 64, 32, c.flipped), "", &error, &hook);
        ASSERT_TRUE(atlas) << error;
        EXPECT_EQ(textures.created, 1);
        EXPECT_EQ(textures.lastPath, "game/p009/towel.png");
        const AtlasPage& page = *atlas->pages()[0];
        EXPECT_EQ(page.width, 64);
        EXPECT_EQ(page.texture, &textures);
        const AtlasRegion* region = atlas->findRegion("yrattachment");
        ASSERT_TRUE(region);
        EXPECT_FLOAT_EQ(region->originalHeight, c.flipped ? -32.0f : 32.0f);
        EXPECT_FLOAT_EQ(region->offsetY, c.flipped ? -32.0f : 0.0f);
        EXPECT_FLOAT_EQ(region->u2, 1.0f);
        EXPECT_FLOAT_EQ(region->v2, 1.0f);

        QuadAttachment quad;
        quad.width = 64;
        quad.height = 32;
        quad.setRegion(region);
        quad.updateOffsets();
        // Bottom-left corner samples the picture's bottom row.
        EXPECT_FLOAT_EQ(quad.uvs[kBottomLeft * 2 + 1], 1.0f);
        EXPECT_FLOAT_EQ(quad.offsets[kBottomLeft * 2], -32.0f);
        // Upright, the 32-high quad runs from -16 at the bottom to 16 at the top. Mirrored, the
        // two swap while the corner keeps v = 1, and that swap is what turns the picture over.
        EXPECT_FLOAT_EQ(quad.offsets[kBottomLeft * 2 + 1], c.bottomEdgeY);
        EXPECT_FLOAT_EQ(quad.offsets[kTopRight * 2 + 1], -c.bottomEdgeY);
        atlas.reset();
        EXPECT_EQ(textures.released, 1);
    }
}

TEST(ImageAtlasTest, RotatedRegionCornersSampleTheTurnedPicture) {
    auto atlas = rig_fixture::makeAtlas();
    ASSERT_TRUE(atlas);
    const AtlasRegion* face = atlas->findRegion("face_red");
    ASSERT_TRUE(face);
    QuadAttachment quad;
    // face_red sits at 32, 0 with size 8 on a 64 page, so u is 0.5, v is 0 and v2 is 0.125. The
    // quad's top edge therefore walks up the page at constant u, from (0.5, 0.125) to (0.5, 0).
    quad.width = quad.height = 8;
    quad.setRegion(face);
    // Stored a quarter turn counter-clockwise: the picture's top-left corner
    // sits at the page region's bottom-left.
    EXPECT_FLOAT_EQ(quad.uvs[kTopLeft * 2], face->u);
    EXPECT_FLOAT_EQ(quad.uvs[kTopLeft * 2 + 1], face->v2);
    EXPECT_FLOAT_EQ(quad.uvs[kTopRight * 2], face->u);
    EXPECT_FLOAT_EQ(quad.uvs[kTopRight * 2 + 1], face->v);
}

TEST(ImageAtlasTest, BadTextIsRefusedWithAReason) {
    struct Case {
        const char* name;
        const char* text;
        const char* reason;
    };
    // The page size and the last two cases hold numbers that are valid floats but do not fit an
    // int. Converting such a value is undefined in C++, so the range has to be checked before the
    // cast. The quoted reasons tie the message to the key it is about.
    const Case cases[] = {
        {"empty", "", "no pages"},
        {"only blank lines", "\n\n\n", "no pages"},
        {"key before any page", "size: 2, 2\n", "expected a page name"},
        {"letters for numbers", "p.png\nr\n  xy: a, b\n  size: 1, 1\n", "\"xy\""},
        {"one number for two", "p.png\nr\n  xy: 1\n  size: 1, 1\n", "\"xy\""},
        {"region without size", "p.png\nr\n  xy: 1, 1\n", "has no size"},
        {"huge page size", "p.png\nsize: 1e30, 2\n", "\"size\""},
        {"bad rotate", "p.png\nr\n  rotate: sideways\n  size: 1, 1\n", "\"rotate\""},
        {"index too big for an int", "p.png\nr\n  size: 1, 1\n  index: -1.4e35\n", "\"index\""},
        {"split too big for an int", "p.png\nr\n  size: 1, 1\n  split: 1, 2, 3e20, 4\n", "\"split\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        AtlasTextureHook none;
        EXPECT_EQ(ImageAtlas::parse(c.text, "", &error, &none), nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::string error;
    EXPECT_EQ(ImageAtlas::readFile("/nonexistent/skeleton.atlas", &error), nullptr);
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

TEST(ImageAtlasTest, FailedPageTextureKeepsTheAtlasButDrawsNothing) {
    // Nothing was loaded, so the release callback must stay uncalled; it fails the test if the
    // atlas runs it while being destroyed.
    AtlasTextureHook failing{[](AtlasPage*) { return false; }, [](AtlasPage*) { ADD_FAILURE() << "nothing to release"; }};
    std::string error;
    auto atlas = ImageAtlas::parse(slotTextureText("missing.png", 4, 4, false), "", &error, &failing);
    // A missing picture is not a parse error: the atlas is still returned, with a null texture on
    // its page.
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->pages()[0]->texture, nullptr);
}
