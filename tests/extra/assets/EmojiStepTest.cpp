// The emoji step: a picture of the vector set drawn in the house style
// (darks in ink, an ink outline, one margin), recoloured onto a ramp, and
// its mistakes named by file and line.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "EmojiSet.h"
#include "ImageRecipe.h"
#include "Palette.h"
#include "SourceText.h"

namespace {

namespace fs = std::filesystem;
using namespace assetgen;

// A tiny icon set: a square filling its 16-unit view, a black square, the
// left half of the view, and a mirrored alias of it.
const char* kIconSet = R"({
  "prefix": "t", "width": 16, "height": 16,
  "icons": {
    "white": {"body": "<rect width=\"16\" height=\"16\" fill=\"#fff\"/>"},
    "black": {"body": "<rect width=\"16\" height=\"16\" fill=\"#000\"/>"},
    "left": {"body": "<rect width=\"8\" height=\"16\" fill=\"#fff\"/>"},
    "broken": {"body": "<rect width=\"16\" height="}
  },
  "aliases": {"right": {"parent": "left", "hFlip": true}, "white-too": {"parent": "white"}}
})";

// Channels are 0 to 255 with the colour no longer multiplied by alpha, so a test can compare them
// with palette hex values directly.
struct Argb {
    int a, r, g, b;
};

// Cairo's ARGB32 stores each pixel as a native-endian 32-bit word with alpha in the top byte and
// colours premultiplied. Dividing by alpha restores the plain colour: a stored red of 64 at alpha
// 128 gives 64 * 255 / 128 = 127. A fully clear pixel has no colour to restore and reads as zeros,
// which also avoids dividing by zero.
Argb pixelAt(cairo_surface_t* s, int x, int y) {
    const unsigned char* data = cairo_image_surface_get_data(s);
    uint32_t p = reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(s))[x];
    int a = int(p >> 24);
    auto un = [a](uint32_t c) { return a ? int((c & 0xff) * 255 / a) : 0; };
    return {a, un(p >> 16), un(p >> 8), un(p)};
}

class EmojiStepTest : public ::testing::Test {
protected:
    // Process id and test name together make the folder unique, so tests running side by side
    // don't delete each other's files. A font that fails to load is a fatal failure here, which
    // keeps the test body from running; TearDown still removes the folder.
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("emoji-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root_);
        std::ofstream(root_ / "palette.txt") << "ink #3d2c5e\nsun #ffd23f\nsea #2ec4b6\nwhite #ffffff\n";
        std::ofstream(root_ / "icons.json") << kIconSet;
        palette_.load((root_ / "palette.txt").string());
        ASSERT_TRUE(fonts_.load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"));
    }
    void TearDown() override { fs::remove_all(root_); }

    // Renders a one-recipe source; the error text when it fails.
    cairo_surface_t* render(const std::string& text, std::string* error = nullptr, bool withSet = true) {
        fs::path file = root_ / "a.recipe";
        std::ofstream(file) << text;
        try {
            std::vector<SourceLine> lines = readSourceLines(file.string());
            size_t at = 0;
            ImageRecipe recipe = parseImageBlock(lines, &at, 1);
            ImagePainter painter(palette_, fonts_);
            // Leaving this call out is how a test gets a painter without an emoji set, whose error
            // is checked too.
            if (withSet) painter.setEmojiSet(&set_, (root_ / "icons.json").string());
            return painter.render(recipe);
        } catch (const SourceError& e) {
            if (error) *error = e.what();
            return nullptr;
        }
    }

    fs::path root_;
    Palette palette_;
    Fonts fonts_;
    EmojiSet set_;
};

TEST_F(EmojiStepTest, APictureFillsItsImageInsideOneMarginWithAnInkOutline) {
    // The margin grows with the picture, so every size keeps the same look.
    struct Case {
        int size, margin, outline;
    };
    // For size 48 the samples on the middle row are x = 0 and 4 - 2 - 1 = 1, both clear, then 3 in
    // the outline and 5 in the picture. For size 256 they are 0, 7, 13 and 15.
    const Case cases[] = {{48, 4, 2}, {128, 7, 3}, {256, 14, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        cairo_surface_t* s = render("image a.png " + std::to_string(c.size) + "x" + std::to_string(c.size) +
                                    "\n  emoji white\nend\n");
        ASSERT_NE(s, nullptr);
        const int mid = c.size / 2;
        EXPECT_EQ(pixelAt(s, 0, mid).a, 0) << "the edge stays clear";
        EXPECT_EQ(pixelAt(s, c.margin - c.outline - 1, mid).a, 0) << "nothing outside the outline";
        Argb ring = pixelAt(s, c.margin - 1, mid);
        EXPECT_EQ(ring.a, 255);
        // The palette's ink is #3d2c5e, so its red channel alone tells the outline from the clear
        // edge and from the white picture.
        EXPECT_EQ(ring.r, 0x3d) << "the outline is ink";
        Argb inside = pixelAt(s, c.margin + 1, mid);
        EXPECT_EQ(inside.r, 255) << "the picture itself starts at the margin";
        cairo_surface_destroy(s);
    }
}

TEST_F(EmojiStepTest, DarksBecomeInkAndARampRecolours) {
    struct Case {
        const char* what;
        const char* line;
        Argb centre;
    };
    // The ramp runs from dark to light in the order written: white lands on its last colour, sun
    // #ffd23f, and black on its first, sea #2ec4b6. Without a ramp black becomes ink while white
    // stays white.
    const Case cases[] = {
        {"black turns into ink", "emoji black", {255, 0x3d, 0x2c, 0x5e}},
        {"white on a ramp takes its light end", "emoji white ramp=ink>sea>sun", {255, 0xff, 0xd2, 0x3f}},
        {"black on a ramp takes its dark end", "emoji black ramp=sea>sun", {255, 0x2e, 0xc4, 0xb6}},
        {"an alias draws its parent", "emoji white-too", {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cairo_surface_t* s = render(std::string("image a.png 64x64\n  ") + c.line + "\nend\n");
        ASSERT_NE(s, nullptr);
        Argb got = pixelAt(s, 32, 32);
        EXPECT_EQ(got.a, c.centre.a);
        // One level of difference is allowed for rounding when colours are blended; alpha must
        // match exactly.
        EXPECT_NEAR(got.r, c.centre.r, 1);
        EXPECT_NEAR(got.g, c.centre.g, 1);
        EXPECT_NEAR(got.b, c.centre.b, 1);
        cairo_surface_destroy(s);
    }
}

TEST_F(EmojiStepTest, AMirroredAliasAndAFlipBothMirror) {
    struct Case {
        const char* line;
        bool rightHalfFilled;
    };
    // The alias already mirrors its parent, so flipping it again brings the filled half back to
    // the left. That last case also spells out a centre of 32,32 and a size of 56, covering the
    // long form of the step.
    const Case cases[] = {{"emoji left", false}, {"emoji right", true}, {"emoji left flip", true},
                          {"emoji right 32 32 56 flip", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        cairo_surface_t* s = render(std::string("image a.png 64x64\n  ") + c.line + "\nend\n");
        ASSERT_NE(s, nullptr);
        // x = 48 and x = 16 are the middles of the two halves. Checking both means a picture that
        // fills everything, or nothing, fails as well.
        EXPECT_EQ(pixelAt(s, 48, 32).a == 255, c.rightHalfFilled);
        EXPECT_EQ(pixelAt(s, 16, 32).a == 255, !c.rightHalfFilled);
        cairo_surface_destroy(s);
    }
}

TEST_F(EmojiStepTest, AMistakeNamesItsLine) {
    struct Case {
        const char* line;
        bool withSet;
        const char* says;
    };
    // Each line breaks one thing only, so the expected words can come from that mistake alone. Two
    // numbers are rejected because a centre needs its size, and a ramp of one colour has nothing
    // to run to.
    const Case cases[] = {
        {"emoji nosuch", true, "has no picture 'nosuch'"},
        {"emoji white 10 10", true, "optionally a centre and a size"},
        {"emoji white ramp=sun", true, "two or more colours"},
        {"emoji white ramp=sun>mauve", true, "'mauve' is not a palette colour"},
        {"emoji white colour=sun", true, "unknown setting 'colour'"},
        {"emoji broken", true, "cannot draw emoji 'broken'"},
        {"emoji white", false, "no emoji set is given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string error;
        cairo_surface_t* s = render(std::string("image a.png 32x32\n  ") + c.line + "\nend\n", &error, c.withSet);
        EXPECT_EQ(s, nullptr);
        // The check above doesn't stop the loop, so a surface returned by mistake still has to be
        // released.
        if (s) cairo_surface_destroy(s);
        EXPECT_EQ(error.rfind((root_ / "a.recipe").string() + ":2:", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST_F(EmojiStepTest, AMissingOrBrokenSetIsReported) {
    EmojiSet set;
    std::string error;
    EXPECT_FALSE(set.load((root_ / "nothing.json").string(), &error));
    EXPECT_NE(error.find("fetch-emoji.sh"), std::string::npos) << error;
    // This is valid JSON whose icons entry is a number instead of an object, so the complaint must
    // be about the content rather than the syntax or a missing file.
    std::ofstream(root_ / "bad.json") << "{\"icons\": 3}";
    EXPECT_FALSE(set.load((root_ / "bad.json").string(), &error));
    EXPECT_NE(error.find("not an icon set"), std::string::npos) << error;
}

}  // namespace
