// Where sprites land and how they blend, read back from a render target.
#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/LayerGradient.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"

using namespace eng;
using render_test::colorNear;

namespace {

// The target is a square with this many units a side. The at() helper uses it to turn y-up into
// the image's top-down rows: y 0 reads row 63.
constexpr int kTarget = 64;
const Color4B kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kWhite(255, 255, 255, 255);
const Color4B kNone(0, 0, 0, 0);

// 16x16: red top-left, green top-right, blue bottom-left, white bottom-right.
Texture2D* quadrantTexture() {
    Image* image = Image::create(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) image->setPixel(x, y, y < 8 ? (x < 8 ? kRed : kGreen) : (x < 8 ? kBlue : kWhite));
    image->setPremultipliedAlpha(true);
    Texture2D* texture = TextureCache::getInstance()->addImage(image, "quadrants");
    // Nearest-texel sampling keeps the quadrants pure when scaled or rotated; smoothing would mix
    // neighbours near the seams.
    texture->setAliasTexParameters();
    return texture;
}

// (x, y) in target units, y up.
Color4B at(const Image& image, int x, int y) { return image.getPixel(x, kTarget - 1 - y); }

struct Probe {
    int x, y;
    Color4B color;
};

class SpriteDrawTest : public render_test::GLTest {};

// A 16x16 sprite centred on (32, 32) covers 24..40 both ways, so 28 and 36 are the quadrant
// middles and the fifth probe lies outside. Turning clockwise brings bottom-left blue to the top
// left. Tinting multiplies channel by channel: green times red is opaque black, white times red is
// red.
TEST_F(SpriteDrawTest, PixelsLandWhereTheTransformPutsThem) {
    struct Case {
        const char* name;
        // A plain function pointer, so the set-up lambdas cannot capture anything.
        void (*setup)(Sprite*);
        Probe probes[5];
    };
    const Case cases[] = {
        {"centred on its position",
         [](Sprite*) {},
         {{28, 36, kRed}, {36, 36, kGreen}, {28, 28, kBlue}, {36, 28, kWhite}, {20, 20, kNone}}},
        {"flipped X swaps left and right",
         [](Sprite* s) { s->setFlippedX(true); },
         {{28, 36, kGreen}, {36, 36, kRed}, {28, 28, kWhite}, {36, 28, kBlue}, {44, 32, kNone}}},
        {"flipped Y swaps top and bottom",
         [](Sprite* s) { s->setFlippedY(true); },
         {{28, 36, kBlue}, {36, 36, kWhite}, {28, 28, kRed}, {36, 28, kGreen}, {32, 44, kNone}}},
        {"rotation is clockwise",
         [](Sprite* s) { s->setRotation(90); },
         {{28, 36, kBlue}, {36, 36, kRed}, {28, 28, kWhite}, {36, 28, kGreen}, {32, 20, kNone}}},
        {"scale 2 from the bottom-left anchor",
         [](Sprite* s) {
             // With its corner at 20 and twice the size, the sprite covers 20..52 and its
             // quadrants meet at 36; 28 and 44 are their middles.
             s->setAnchorPoint(Vec2(0, 0));
             s->setPosition(20, 20);
             s->setScale(2);
         },
         {{28, 44, kRed}, {44, 44, kGreen}, {28, 28, kBlue}, {44, 28, kWhite}, {18, 18, kNone}}},
        {"colour tints the picture",
         [](Sprite* s) { s->setColor(Color3B(255, 0, 0)); },
         {{28, 36, kRed}, {36, 36, Color4B(0, 0, 0, 255)}, {28, 28, Color4B(0, 0, 0, 255)}, {36, 28, kRed},
          {20, 20, kNone}}},
    };
    Texture2D* texture = quadrantTexture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* sprite = Sprite::createWithTexture(texture);
        ASSERT_NE(sprite, nullptr);
        // Set before the case's own set-up, which may move the sprite again, as the scaled case
        // does.
        sprite->setPosition(32, 32);
        c.setup(sprite);
        RefPtr<Image> image = drawIntoTarget(sprite, kTarget);
        ASSERT_TRUE(image);
        for (const Probe& p : c.probes) {
            SCOPED_TRACE(::testing::Message() << "at " << p.x << "," << p.y);
            EXPECT_TRUE(colorNear(at(*image, p.x, p.y), p.color, 2));
        }
    }
}

TEST_F(SpriteDrawTest, HalfTransparentRedOverBlueBlendsToPurple) {
    // Every route to "half red over opaque blue" must give the same pixel.
    struct Case {
        const char* name;
        Color4B texel;
        bool premultiplied;
        uint8_t opacity;
    };
    const Case cases[] = {
        {"opaque texture, half opacity", Color4B(255, 0, 0, 255), true, 128},
        {"half-alpha texture, premultiplied on load", Color4B(255, 0, 0, 128), true, 255},
        {"half-alpha texture, straight alpha", Color4B(255, 0, 0, 128), false, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image* image = render_test::solidImage(8, 8, c.texel, c.premultiplied);
        Texture2D* texture = Texture2D::createWithImage(image);
        ASSERT_NE(texture, nullptr);
        // Blending has to know which kind of pixels it gets: premultiplied colour already carries
        // its alpha, straight colour must still be multiplied by it.
        EXPECT_EQ(texture->hasPremultipliedAlpha(), c.premultiplied);
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setScale(4);  // x and y 16..48
        sprite->setPosition(32, 32);
        sprite->setOpacity(c.opacity);
        RefPtr<Image> out = drawIntoTarget(sprite, kTarget, Color4F(0, 0, 1, 1));
        // Red gives 255 * 128 / 255 = 128 and the blue beneath keeps 255 * 127 / 255 = 127; the
        // opaque background keeps the alpha at 255.
        EXPECT_TRUE(colorNear(at(*out, 32, 32), Color4B(128, 0, 127, 255), 3));
        EXPECT_TRUE(colorNear(at(*out, 2, 2), kBlue, 0));
    }
}

TEST_F(SpriteDrawTest, RotatedSheetFrameDrawsUpright) {
    // The sheet stores "turned" rotated 90 degrees clockwise in a 16x8 area:
    // the picture's top row (red, green) becomes the sheet's right column.
    Image* sheet = Image::create(32, 32);
    // Picture pixel (px, py) of the 16x8 picture sits at sheet pixel (7 - py, px).
    const int pw = 16, ph = 8;
    for (int py = 0; py < ph; ++py)
        for (int px = 0; px < pw; ++px) {
            const Color4B color = py < 4 ? (px < 8 ? kRed : kGreen) : (px < 8 ? kBlue : kWhite);
            // The picture's (0, 0), red, goes to sheet (7, 0) and its (15, 0), green, to (7, 15),
            // so the top row runs down the right column. Blue (0, 7) lands at (0, 0).
            sheet->setPixel(ph - 1 - py, px, color);
        }
    sheet->setPremultipliedAlpha(true);
    Texture2D* texture = TextureCache::getInstance()->addImage(sheet, "sheet");
    texture->setAliasTexParameters();
    // The frame gives the upright size, 16x8, although the rotated picture takes up 8 columns and
    // 16 rows of the sheet.
    const std::string plist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>turned.png</key><dict>
      <key>frame</key><string>{{0,0},{16,8}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><true/>
      <key>sourceSize</key><string>{16,8}</string>
    </dict>
  </dict>
  <key>metadata</key><dict><key>format</key><integer>2</integer></dict>
</dict></plist>)";
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    ASSERT_TRUE(frames->addSpriteFramesWithContent(plist, texture, "sheet.plist"));
    Sprite* sprite = Sprite::createWithSpriteFrameName("turned.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(16, 8));
    sprite->setPosition(32, 32);  // covers x 24..40, y 28..36
    RefPtr<Image> out = drawIntoTarget(sprite, kTarget);
    // The picture's quadrants meet at (32, 32); the last probe, (32, 38), is above its top edge at
    // y 36.
    const Probe probes[] = {{26, 34, kRed}, {38, 34, kGreen}, {26, 29, kBlue}, {38, 29, kWhite}, {32, 38, kNone}};
    for (const Probe& p : probes) {
        SCOPED_TRACE(::testing::Message() << "at " << p.x << "," << p.y);
        EXPECT_TRUE(colorNear(at(*out, p.x, p.y), p.color, 2));
    }
    // The frame cache is shared through getInstance, so frames left here could still be found by
    // later tests.
    frames->removeAllSpriteFrames();
}

TEST_F(SpriteDrawTest, GradientRunsFromStartAtTheTopToEndAtTheBottom) {
    LayerGradient* layer = LayerGradient::create(kRed, kBlue);
    ASSERT_NE(layer, nullptr);
    layer->setContentSize(Size(kTarget, kTarget));
    RefPtr<Image> out = drawIntoTarget(layer, kTarget);
    // Pixel centres sit half a unit inside the edge, so the top row's red is 255 * 63.5 / 64,
    // about 253; the tolerance covers that.
    EXPECT_TRUE(colorNear(at(*out, 32, kTarget - 1), kRed, 6));
    EXPECT_TRUE(colorNear(at(*out, 32, 0), kBlue, 6));
    EXPECT_TRUE(colorNear(at(*out, 32, 32), Color4B(128, 0, 128, 255), 6));
}

TEST_F(SpriteDrawTest, HalfOpaqueColourLayerKeepsItsAlphaInATarget) {
    LayerColor* layer = LayerColor::create(Color4B(0, 255, 0, 128), kTarget, kTarget);
    // The target starts out transparent, so the layer's own alpha is what remains: green 255 * 128
    // / 255 = 128, alpha 128.
    RefPtr<Image> out = drawIntoTarget(layer, kTarget);
    // Premultiplied in the target: what a capture of the layer must hold.
    EXPECT_TRUE(colorNear(at(*out, 10, 10), Color4B(0, 128, 0, 128), 2));
}

}  // namespace
