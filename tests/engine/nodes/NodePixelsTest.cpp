// What the drawable nodes put on screen, read back from a render target.
#include <gtest/gtest.h>

#include <string>

#include "NodesTestSupport.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/WeakRef.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/text/FontCache.h"
#include "engine/text/Label.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/ParallaxNode.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteBatchNode.h"
#include "support/ScratchFolder.h"
#include "engine/render/GLTestContext.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Texture2D.h"
#include "support/LogCapture.h"

namespace {

using render_test::colorNear;
using render_test::solidImage;

// Side of the square render target in pixels; the y flip in at() depends on it too.
constexpr int kSize = 64;
const eng::Color4B kClear(0, 0, 0, 0);
const eng::Color4B kGreen(0, 255, 0, 255);
const eng::Color4B kRed(255, 0, 0, 255);
const eng::Color4B kBlue(0, 0, 255, 255);
const eng::Color4B kWhite(255, 255, 255, 255);

// Shared helpers for the tests that need a GL context. They build solid pictures at known places,
// so that a probe can be checked against plain node-space coordinates.
class NodePixels : public render_test::GLTest {
protected:
    eng::Texture2D* texture(eng::Image* image) {
        eng::Texture2D* t = eng::Texture2D::create();
        t->initWithImage(image);
        return t;
    }
    // The bottom-left anchor makes `at` the sprite's lower left corner, so it covers x from at.x
    // up to at.x + w, and likewise in y.
    eng::Sprite* solidSprite(int w, int h, eng::Color4B color, eng::Vec2 at) {
        eng::Sprite* sprite = eng::Sprite::createWithTexture(texture(solidImage(w, h, color)));
        sprite->setAnchorPoint(eng::Vec2::AnchorBottomLeft);
        sprite->setPosition(at);
        return sprite;
    }
    // Pixel at node-space (x, y), y up.
    static eng::Color4B at(const eng::Image& image, int x, int y) { return image.getPixel(x, kSize - 1 - y); }
};

// ---- clipping ----

// A stencil sprite 32 x 32 at (16, 16) whose left half is transparent.
eng::Image* halfTransparentStencil() {
    eng::Image* image = eng::Image::create(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) image->setPixel(x, y, x < 16 ? eng::Color4B(0, 0, 0, 0) : kWhite);
    // Every pixel is either all zero or opaque white, so its bytes are the same premultiplied or
    // not and need no conversion before the flag is set.
    image->setPremultipliedAlpha(true);
    return image;
}

TEST_F(NodePixels, ClippingShowsContentOnlyWhereTheStencilDrew) {
    struct Case {
        const char* name;
        bool inverted;
        // At 1 the whole stencil quad counts; at 0.5 its transparent pixels drop out.
        float threshold;
        // Expected colours off the stencil square, in its transparent half (x 16 to 31) and in its
        // opaque half (x 32 to 47).
        eng::Color4B outside, stencilLeftHalf, stencilRightHalf;
    };
    const Case cases[] = {
        // Without an alpha test every pixel of the stencil quad counts, transparent or not.
        {"plain", false, 1.0f, kClear, kGreen, kGreen},
        {"inverted", true, 1.0f, kGreen, kClear, kClear},
        {"alpha test drops transparent stencil pixels", false, 0.5f, kClear, kClear, kGreen},
        {"alpha test inverted", true, 0.5f, kGreen, kGreen, kClear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::RefPtr<eng::Sprite> stencil(eng::Sprite::createWithTexture(texture(halfTransparentStencil())));
        stencil->setAnchorPoint(eng::Vec2::AnchorBottomLeft);
        stencil->setPosition(16, 16);
        eng::RefPtr<eng::ClippingNode> clip(eng::ClippingNode::create(stencil.get()));
        clip->setInverted(c.inverted);
        clip->setAlphaThreshold(c.threshold);
        // The content fills the whole target, so wherever green is absent the clip removed it.
        clip->addChild(solidSprite(kSize, kSize, kGreen, eng::Vec2::Zero));
        const auto image = drawIntoTarget(clip.get(), kSize);
        ASSERT_TRUE(image);
        // Both outer probes miss the stencil's square, which spans 16 to 47 each way. Below, x =
        // 20 falls on stencil column 4, which is transparent, and x = 40 on column 24, which is
        // white.
        EXPECT_TRUE(colorNear(at(*image, 4, 4), c.outside, 2));
        EXPECT_TRUE(colorNear(at(*image, 60, 60), c.outside, 2));
        EXPECT_TRUE(colorNear(at(*image, 20, 30), c.stencilLeftHalf, 2));
        EXPECT_TRUE(colorNear(at(*image, 40, 30), c.stencilRightHalf, 2));
    }
}

TEST_F(NodePixels, NestedClipsDrawOnlyInBothStencils) {
    // Outer keeps x in [0, 40), inner x in [24, 64): only [24, 40) shows.
    eng::RefPtr<eng::ClippingNode> outer(eng::ClippingNode::create(solidSprite(40, kSize, kWhite, {0, 0})));
    // The inner clip is itself content of the outer one, so its stencil has to narrow the outer
    // stencil rather than replace it.
    eng::ClippingNode* inner = eng::ClippingNode::create(solidSprite(40, kSize, kWhite, {24, 0}));
    inner->addChild(solidSprite(kSize, kSize, kGreen, eng::Vec2::Zero));
    outer->addChild(inner);
    // Something drawn after the clips must not be clipped any more.
    eng::RefPtr<eng::Node> root(eng::Node::create());
    root->addChild(outer.get());
    // A band over the full width at y 56 to 63. The probes at x = 10 and x = 50 lie outside the
    // shared strip, so they would stay clear if either clip were still in force.
    root->addChild(solidSprite(kSize, 8, kBlue, eng::Vec2(0, 56)));
    const auto image = drawIntoTarget(root.get(), kSize);
    ASSERT_TRUE(image);
    struct Probe {
        int x;
        eng::Color4B color;
    };
    // One probe for each region: outer stencil only, both, inner only. Row 20 is well below the
    // blue band.
    for (const Probe& p : {Probe{10, kClear}, Probe{30, kGreen}, Probe{50, kClear}}) {
        SCOPED_TRACE(p.x);
        EXPECT_TRUE(colorNear(at(*image, p.x, 20), p.color, 2));
    }
    EXPECT_TRUE(colorNear(at(*image, 10, 60), kBlue, 2));
    EXPECT_TRUE(colorNear(at(*image, 50, 60), kBlue, 2));
}

// ---- nine-slice ----

// 30 x 30: a 10-pixel red frame around a blue centre. Probes keep clear of
// the seams, where linear filtering mixes the two.
eng::Image* framedImage() {
    eng::Image* image = eng::Image::create(30, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            // Columns and rows 10 to 19 form the centre. The picture is symmetric, so its row
            // order doesn't matter to the probes.
            const bool frame = x < 10 || x >= 20 || y < 10 || y >= 20;
            image->setPixel(x, y, frame ? kRed : kBlue);
        }
    image->setPremultipliedAlpha(true);
    return image;
}

TEST_F(NodePixels, NineSliceKeepsItsCornersWhenStretched) {
    struct Probe {
        int x, y;
        eng::Color4B color;
    };
    struct Case {
        const char* name;
        bool sliced;
        eng::Size size;
        std::vector<Probe> probes;
    };
    // Without slicing, the 30-wide picture doubles to 60, so its frame grows to 20 at each side: x
    // = 17 is red and x = 23 blue. With slicing the side borders stay 10, and x = 14 is already
    // blue. A 12 x 12 target is narrower than the two borders together (20), which leaves no room
    // for blue.
    const Case cases[] = {
        {"sliced 60 x 40: borders stay 10",
         true,
         {60, 40},
         {{5, 5, kRed}, {55, 35, kRed}, {8, 20, kRed}, {14, 20, kBlue}, {45, 20, kBlue}, {52, 20, kRed},
          {30, 8, kRed}, {30, 13, kBlue}, {30, 32, kRed}}},
        {"slicing off stretches the frame too",
         false,
         {60, 40},
         {{17, 20, kRed}, {23, 20, kBlue}, {37, 20, kBlue}, {43, 20, kRed}}},
        {"smaller than its borders: all frame", true, {12, 12}, {{6, 6, kRed}, {2, 10, kRed}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::RefPtr<eng::NineSliceSprite> sprite(eng::NineSliceSprite::create());
        // The probes rely on the zero rect selecting the whole 30 x 30 picture.
        ASSERT_TRUE(sprite->initWithTexture(texture(framedImage()), eng::Rect::Zero));
        // The rect names the stretchable centre, not the border widths: starting at 10 and 10
        // long, it leaves 10 of the 30 pixels on each side.
        sprite->setCapInsets(eng::Rect(10, 10, 10, 10));
        sprite->setScale9Enabled(c.sliced);
        sprite->setAnchorPoint(eng::Vec2::AnchorBottomLeft);
        sprite->setContentSize(c.size);
        const auto image = drawIntoTarget(sprite.get(), kSize);
        ASSERT_TRUE(image);
        for (const Probe& p : c.probes) {
            SCOPED_TRACE(testing::Message() << "(" << p.x << ", " << p.y << ")");
            EXPECT_TRUE(colorNear(at(*image, p.x, p.y), p.color, 2));
        }
        // A point just past the right edge, x = 61 for the wide cases and 13 for the small one,
        // must be untouched, which shows that the content size bounds the drawing.
        EXPECT_TRUE(colorNear(at(*image, static_cast<int>(c.size.width) + 1, 2), kClear, 0));
    }
}

TEST_F(NodePixels, NineSliceGrayStateUsesTheGrayProgram) {

    // Running the normal state as well proves that the probed pixel is red to begin with, so the
    // grey result comes from the state alone.
    for (auto state : {eng::NineSliceSprite::State::Normal, eng::NineSliceSprite::State::Gray}) {
        const bool gray = state == eng::NineSliceSprite::State::Gray;
        SCOPED_TRACE(gray ? "gray" : "normal");
        eng::RefPtr<eng::NineSliceSprite> sprite(eng::NineSliceSprite::create());
        ASSERT_TRUE(sprite->initWithTexture(texture(framedImage()), eng::Rect::Zero));
        sprite->setAnchorPoint(eng::Vec2::AnchorBottomLeft);
        sprite->setState(state);
        const auto image = drawIntoTarget(sprite.get(), kSize);
        ASSERT_TRUE(image);
        // (3, 3) lies in the red frame. Pure red becomes an equal 76 in each channel, close to 255
        // times 0.299, the usual luma weight of red; the alpha stays opaque.
        EXPECT_TRUE(colorNear(at(*image, 3, 3), gray ? eng::Color4B(76, 76, 76, 255) : kRed, 3));
    }
}

TEST_F(NodePixels, NineSliceGeometryCutsAlongTheInsets) {
    eng::SlicePiece pieces[9];
    // The centre rect (10, 5, 10, 20) leaves borders of 10 left and right and 5 above and below.
    // The return value is the number of pieces filled in.
    ASSERT_EQ(eng::computeNineSlices({30, 30}, eng::Rect(10, 5, 10, 20), {100, 50}, pieces), 9);
    // Top-left piece: 10 x 5 source at the picture's top, drawn at the target's top.
    EXPECT_EQ(pieces[0].source, eng::Rect(0, 0, 10, 5));
    // Source rows count from the top but target y from the bottom, so the top piece starts at 50 -
    // 5 = 45.
    EXPECT_EQ(pieces[0].target, eng::Rect(0, 45, 10, 5));
    // Centre: everything between the borders.
    EXPECT_EQ(pieces[4].source, eng::Rect(10, 5, 10, 20));
    // The fixed borders come off the target size: 100 - 10 - 10 = 80 wide and 50 - 5 - 5 = 40
    // high.
    EXPECT_EQ(pieces[4].target, eng::Rect(10, 5, 80, 40));
    // Zero insets cut in thirds; insets covering the picture leave only the centre.
    ASSERT_EQ(eng::computeNineSlices({30, 30}, eng::Rect::Zero, {90, 90}, pieces), 9);
    // Thirds of 30 give borders of 10. Pieces run row by row from the top left, so the last is the
    // bottom right one, at x = 90 - 10 = 80 and y = 0.
    EXPECT_EQ(pieces[8].target, eng::Rect(80, 0, 10, 10));
    EXPECT_EQ(eng::computeNineSlices({30, 30}, eng::Rect(0, 0, 30, 30), {90, 90}, pieces), 1);
}

// ---- progress timer ----

TEST_F(NodePixels, ProgressTimerShowsItsShare) {
    struct Case {
        const char* name;
        eng::ProgressTimer::Type type;
        float percentage;
        // Both are fractions of the sprite. For a bar, the midpoint is where it grows from and the
        // rate picks the axis that grows: {0, 1} with rate {0, 1} fills downwards from the top at
        // full width.
        eng::Vec2 midpoint, rate;
        // Makes a bar fill from the opposite side, and a radial sweep run counter-clockwise.
        bool reverse;
        bool topLeft, topRight, bottomLeft, bottomRight;  // quadrant centres of the 40 x 40 sprite
    };
    using T = eng::ProgressTimer::Type;
    // The radial sweep starts at twelve o'clock, so each quarter is one quadrant: 25% clockwise
    // shows the top right only, and 75% leaves just the top left empty.
    const Case cases[] = {
        {"bar 50% from the left", T::Bar, 50, {0, 0}, {1, 0}, false, true, false, true, false},
        {"bar 50% from the top", T::Bar, 50, {0, 1}, {0, 1}, false, true, true, false, false},
        {"bar 50% reversed grows from the right", T::Bar, 50, {0, 0}, {1, 0}, true, false, true, false, true},
        {"bar 100% is whole", T::Bar, 100, {0, 0}, {1, 0}, false, true, true, true, true},
        {"bar 0% is nothing", T::Bar, 0, {0, 0}, {1, 0}, false, false, false, false, false},
        {"radial 25% clockwise", T::Radial, 25, {0.5f, 0.5f}, {1, 1}, false, false, true, false, false},
        {"radial 25% counter-clockwise", T::Radial, 25, {0.5f, 0.5f}, {1, 1}, true, true, false, false, false},
        {"radial 75%", T::Radial, 75, {0.5f, 0.5f}, {1, 1}, false, false, true, true, true},
        {"radial 100%", T::Radial, 100, {0.5f, 0.5f}, {1, 1}, false, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::RefPtr<eng::ProgressTimer> timer(eng::ProgressTimer::create(solidSprite(40, 40, kWhite, {0, 0})));
        timer->setType(c.type);
        timer->setMidpoint(c.midpoint);
        timer->setBarChangeRate(c.rate);
        timer->setReverseDirection(c.reverse);
        timer->setPercentage(c.percentage);
        timer->setAnchorPoint(eng::Vec2::AnchorBottomLeft);
        const auto image = drawIntoTarget(timer.get(), kSize);
        ASSERT_TRUE(image);
        // Half alpha is enough to tell shown from hidden, and the probes at 10 and 30 stay 10
        // pixels away from the cuts at 20.
        auto shown = [&](int x, int y) { return at(*image, x, y).a > 128; };
        EXPECT_EQ(shown(10, 30), c.topLeft);
        EXPECT_EQ(shown(30, 30), c.topRight);
        EXPECT_EQ(shown(10, 10), c.bottomLeft);
        EXPECT_EQ(shown(30, 10), c.bottomRight);
    }
}

// The quadrant probes above would miss a cut that is a few pixels off; this measures the exact
// extent of the bar.
TEST_F(NodePixels, ProgressBarAtHalfCoversHalfTheSprite) {
    eng::RefPtr<eng::ProgressTimer> timer(eng::ProgressTimer::create(solidSprite(40, 40, kWhite, {0, 0})));
    timer->setType(eng::ProgressTimer::Type::Bar);
    timer->setMidpoint({0, 0});
    timer->setBarChangeRate({1, 0});
    timer->setPercentage(50);
    timer->setAnchorPoint(eng::Vec2::AnchorBottomLeft);
    const auto image = drawIntoTarget(timer.get(), kSize);
    ASSERT_TRUE(image);
    const nodes_test::Ink ink = nodes_test::inkOf(*image, 128);
    EXPECT_EQ(ink.minX, 0);
    // Half of 40 columns is 20, which are columns 0 to 19.
    EXPECT_EQ(ink.maxX, 19);
    // Ink rows count from the top of the 64-row target, so the height is compared rather than the
    // positions: 40 full rows differ by 39.
    EXPECT_EQ(ink.maxY - ink.minY, 39);
}

// ---- labels ----

TEST_F(NodePixels, TrueTypeLabelDrawsTintedTextInItsContentSize) {
    // Without the system font the glyphs can't be measured, so the test is skipped rather than
    // failed.
    if (!nodes_test::systemFont()) GTEST_SKIP() << "no DejaVu Sans";
    eng::RefPtr<eng::Label> label(eng::Label::createWithTTF("Hi", eng::FontCache::kSystemFont, 24));
    ASSERT_TRUE(label);
    label->setTextColor(kWhite);
    // The node colour multiplies the text colour: white text times pure red gives red, which the
    // sample below looks for.
    label->setColor(eng::Color3B(255, 0, 0));
    label->setAnchorPoint(eng::Vec2::AnchorBottomLeft);
    label->setPosition(4, 4);
    const eng::Size size = label->getContentSize();
    // Loose bounds, since exact glyph widths depend on the installed font and the rasteriser.
    EXPECT_GT(size.width, 10);
    EXPECT_LT(size.width, 60);
    const auto image = drawIntoTarget(label.get(), kSize);
    ASSERT_TRUE(image);
    // The threshold leaves out the faint antialiased rim, so the box follows the solid strokes.
    const nodes_test::Ink ink = nodes_test::inkOf(*image, 100);
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.minX, 4);
    EXPECT_LE(ink.maxX, 4 + static_cast<int>(size.width));
    EXPECT_GE(kSize - 1 - ink.maxY, 4);  // bottom of the ink above y = 4
    // One pixel inside the left edge at mid height falls on the left stem of the H. Ink and
    // getPixel both count rows from the top, so no flip is needed here.
    const eng::Color4B sample = image->getPixel(ink.minX + 1, static_cast<int>(ink.centreY()));
    EXPECT_GT(sample.r, 150);
    EXPECT_LT(sample.g, 30);

    label->setString("");
    // Empty text has to shrink the size to zero instead of keeping that of "Hi".
    EXPECT_EQ(label->getContentSize(), eng::Size::Zero);
    EXPECT_EQ(label->getString(), "");
}

TEST_F(NodePixels, MissingFontFallsBackWithOneLine) {
    if (!nodes_test::systemFont()) GTEST_SKIP() << "no DejaVu Sans";
    // Has to exist before the first label is made, or the line logged then would be missed.
    testing_support::LogCapture log;
    eng::RefPtr<eng::Label> label(eng::Label::createWithTTF("sea", "fonts/NoSuchFont.ttf", 20));
    eng::RefPtr<eng::Label> again(eng::Label::createWithTTF("shell", "fonts/NoSuchFont.ttf", 20));
    EXPECT_GT(label->getContentSize().width, 0);
    EXPECT_GT(again->getContentSize().width, 0);
    // Two labels ask for the same missing file, yet the name may be logged only once.
    EXPECT_EQ(log.count("NoSuchFont"), 1u);
}

// A text that keeps its size repaints the label's own texture; one that
// grows, or whose texture someone else holds, gets a new one.
TEST_F(NodePixels, ChangingTrueTypeTextRepaintsInPlaceOnlyWhenSafe) {
    if (!nodes_test::systemFont()) GTEST_SKIP() << "no DejaVu Sans";
    // Draws a node and copies out its RGBA bytes, 4 per pixel, for comparison after later draws.
    // It also sets the node's anchor to the bottom left, so that pictures of different nodes line
    // up.
    auto pixelsOf = [this](eng::Node* node) {
        node->setAnchorPoint(eng::Vec2::AnchorBottomLeft);
        auto image = drawIntoTarget(node, kSize);
        return image ? std::vector<uint8_t>(image->getData(), image->getData() + kSize * kSize * 4)
                     : std::vector<uint8_t>();
    };
    // The reference picture: a new label with the same text, which can't contain remains of an
    // earlier string.
    auto freshPixels = [&](const std::string& text) {
        eng::RefPtr<eng::Label> fresh(eng::Label::createWithTTF(text, eng::FontCache::kSystemFont, 20));
        return pixelsOf(fresh.get());
    };
    eng::RefPtr<eng::Label> label(eng::Label::createWithTTF("10", eng::FontCache::kSystemFont, 20));
    ASSERT_TRUE(label->getTextTexture());
    eng::AutoreleasePool::current().drain();  // as a frame ends: only the label holds it now

    struct Case {
        const char* text;
        bool heldElsewhere;
        bool sameTexture;
    };
    // The rows form a sequence on one label that starts as "10", so their order matters. "1300"
    // outgrows the texture of "13" and gets a new one; "1400" then fits the size of "1300" and is
    // painted in place.
    const Case cases[] = {
        {"12", false, true},   // digits share one width
        {"13", true, false},   // the old texture is someone else's too: left as it was
        {"1300", false, false},
        {"1400", false, true},
    };
    for (const Case& c : cases) {
        // Weak: a new texture may take the address of one just freed.
        eng::WeakRef<eng::Texture2D> before(label->getTextTexture());
        // Taken before the text changes, this second strong reference makes the texture shared. In
        // the other rows it is null, leaving the label as the only owner.
        eng::RefPtr<eng::Texture2D> held(c.heldElsewhere ? before.get() : nullptr);
        std::vector<uint8_t> heldPixels;
        if (held) heldPixels = pixelsOf(eng::Sprite::createWithTexture(held.get()));
        // Lets go of temporaries such as the sprite just drawn, so that only the label and `held`
        // can own the texture when the text changes.
        eng::AutoreleasePool::current().drain();

        label->setString(c.text);
        eng::Texture2D* now = label->getTextTexture();
        // If the label dropped a texture nobody else held, `before` now reads null and so differs
        // from `now`.
        EXPECT_EQ(before.get() == now, c.sameTexture) << c.text;
        // Repainting in place must wipe the old digits completely, so all the bytes have to match
        // a new label's.
        EXPECT_EQ(pixelsOf(label.get()), freshPixels(c.text)) << c.text;
        if (held) {
            // The other owner must still see the old text, unchanged to the byte.
            EXPECT_EQ(pixelsOf(eng::Sprite::createWithTexture(held.get())), heldPixels) << c.text;
        }
        eng::AutoreleasePool::current().drain();
    }
}

TEST_F(NodePixels, BitmapFontLabelPlacesGlyphsFromItsPage) {
    ScratchFolder folder;
    // Page 16 x 8: 'A' is the red left half, 'B' the blue right half.
    eng::RefPtr<eng::Image> page(eng::Image::create(16, 8));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) page->setPixel(x, y, x < 8 ? kRed : kBlue);
    page->setPremultipliedAlpha(true);
    // The page is saved beside the font file, which refers to it by bare file name.
    ASSERT_TRUE(page->saveToFile(folder / "glyphs.png"));
    // Each glyph is 8 wide in an advance of 10, and sits 1 below the top of a 10-high line.
    folder.write("tiny.fnt",
                 "info face=\"tiny\" size=8\n"
                 "common lineHeight=10 base=8 scaleW=16 scaleH=8 pages=1\n"
                 "page id=0 file=\"glyphs.png\"\n"
                 "chars count=2\n"
                 "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=1 xadvance=10 page=0\n"
                 "char id=66 x=8 y=0 width=8 height=8 xoffset=0 yoffset=1 xadvance=10 page=0\n"
                 "kerning first=65 second=66 amount=4\n");
    eng::RefPtr<eng::Label> label(eng::Label::createWithBMFont(folder / "tiny.fnt", "AB"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getContentSize(), eng::Size(24, 10));  // 10 + kerning 4 + 10
    label->setAnchorPoint(eng::Vec2::AnchorBottomLeft);
    const auto image = drawIntoTarget(label.get(), kSize);
    ASSERT_TRUE(image);
    // A covers x 0 to 7. B starts at 10 + 4 = 14 and ends at 21, so 4, 11 and 18 hit A, the gap
    // and B. Both glyphs fill y 1 to 8.
    EXPECT_TRUE(colorNear(at(*image, 4, 5), kRed, 2));
    EXPECT_TRUE(colorNear(at(*image, 11, 5), kClear, 0));   // the kerned gap
    EXPECT_TRUE(colorNear(at(*image, 18, 5), kBlue, 2));
    EXPECT_TRUE(colorNear(at(*image, 4, 9), kClear, 0));    // yoffset leaves the top row empty

    // Capturing starts only here, so the single line counted below belongs to the missing file.
    testing_support::LogCapture log;
    // A missing bitmap font yields no label at all, unlike a missing TrueType font, which falls
    // back to another.
    EXPECT_EQ(eng::Label::createWithBMFont(folder / "missing.fnt", "AB"), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
}

// ---- draw node, batch, parallax ----

TEST_F(NodePixels, DrawNodeFillsShapesAndLines) {
    eng::RefPtr<eng::DrawNode> draw(eng::DrawNode::create());
    draw->drawSolidRect({0, 0}, {20, 20}, eng::Color4F(1, 0, 0, 1));
    // The segment is centred on y = 10 and reaches 3 to each side, so it spans y 7 to 13: row 11
    // is inside, row 16 outside.
    draw->drawSegment({30, 10}, {60, 10}, 6, eng::Color4F(0, 0, 1, 1));
    draw->drawDot({45, 45}, 8, eng::Color4F(0, 1, 0, 1));
    const auto image = drawIntoTarget(draw.get(), kSize);
    ASSERT_TRUE(image);
    EXPECT_TRUE(colorNear(at(*image, 10, 10), kRed, 2));
    EXPECT_TRUE(colorNear(at(*image, 45, 11), kBlue, 2));
    EXPECT_TRUE(colorNear(at(*image, 45, 16), kClear, 0));  // 6 wide: 3 each side
    EXPECT_TRUE(colorNear(at(*image, 45, 45), kGreen, 2));
    // Row 56 is 11 above the dot's centre, beyond the reach of a dot of 8.
    EXPECT_TRUE(colorNear(at(*image, 45, 56), kClear, 0));
    draw->clear();
    EXPECT_EQ(draw->getTriangleCount(), 0u);
}

TEST_F(NodePixels, SpriteBatchDrawsItsSpritesInOneCall) {
    // The batch and its sprites must use this same texture object; an equal picture in another
    // texture is not enough.
    eng::Texture2D* shared = texture(solidImage(8, 8, kGreen));
    eng::RefPtr<eng::SpriteBatchNode> batch(eng::SpriteBatchNode::createWithTexture(shared));
    for (int i = 0; i < 3; ++i) {
        eng::Sprite* sprite = eng::Sprite::createWithTexture(shared);
        // Steps of 20 keep the 8 x 8 sprites apart, so each can be probed on its own.
        sprite->setPosition(8.0f + 20 * i, 8.0f + 20 * i);
        batch->addChild(sprite);
    }
    testing_support::LogCapture log;
    batch->addChild(solidSprite(8, 8, kRed, {0, 0}));  // another texture: refused
    // The refused sprite leaves the count at 3 and is reported in one log line.
    EXPECT_EQ(batch->getChildrenCount(), 3u);
    EXPECT_EQ(log.lines().size(), 1u);

    // The counters are shared by the whole renderer, so they are cleared right before the draw
    // that is measured.
    eng::Renderer::getInstance()->resetCounters();
    const auto image = drawIntoTarget(batch.get(), kSize);
    ASSERT_TRUE(image);
    EXPECT_EQ(eng::Renderer::getInstance()->getQuadCount(), 3);
    EXPECT_EQ(eng::Renderer::getInstance()->getDrawCalls(), 1);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(colorNear(at(*image, 8 + 20 * i, 8 + 20 * i), kGreen, 2));
}

TEST_F(NodePixels, ParticlesStayWhereTheirPositionTypeSays) {
    using P = eng::ParticleSystem::PositionType;
    struct Case {
        const char* name;
        P type;
        eng::Vec2 expected;  // after the system moves right by 32 and its parent up by 10
    };
    // The particle is born at (16, 32). Free keeps that point, relative adds the parent's (0, 10),
    // and grouped adds the system's own (32, 0) as well.
    const Case cases[] = {
        {"free: left behind in the world", P::Free, {16, 32}},
        {"relative: follows the parent only", P::Relative, {16, 42}},
        {"grouped: follows the system", P::Grouped, {48, 42}},
    };
    eng::ParticleConfig still;
    still.maxParticles = 5;
    still.life = 0.5f;  // one birth every 0.1 s, standing still
    still.startSize = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::RefPtr<eng::Node> parent(eng::Node::create());
        eng::ParticleSystem* system =
            eng::ParticleSystem::createWithConfig(still, texture(solidImage(8, 8, kWhite)));
        system->setPositionType(c.type);
        system->setPosition(16, 32);
        parent->addChild(system);
        // Nine steps of 1/60 s make 0.15 s: past the first birth at 0.1 s, short of the second at
        // 0.2 s, and well within the life of 0.5 s.
        for (int i = 0; i < 9; ++i) system->update(1.0f / 60.0f);
        ASSERT_EQ(system->getParticleCount(), 1u);
        // Stopped before the move, so that no particle can be born at the new position and blur
        // the measurement.
        system->stopSystem();
        system->setPosition(48, 32);
        parent->setPosition(0, 10);
        const auto image = drawIntoTarget(parent.get(), kSize);
        ASSERT_TRUE(image);
        const nodes_test::Ink ink = nodes_test::inkOf(*image, 128);
        ASSERT_FALSE(ink.empty());
        // The ink centre is taken from whole pixel indices, so an 8-pixel square around 16 covers
        // 12 to 19 and reads 15.5; hence the tolerance of 1.
        EXPECT_NEAR(ink.centreX(), c.expected.x, 1.0f);
        EXPECT_NEAR(kSize - 1 - ink.centreY(), c.expected.y, 1.0f);
    }
}

// Only positions are computed and nothing is drawn, so this needs no GL fixture.
TEST(ParallaxNodeTest, ChildrenMoveByTheirRatio) {
    struct Case {
        const char* name;
        eng::Vec2 nodePosition, visitOffset, processOffset;
        eng::Vec2 expected;  // child position for ratio (0.5, 2), offset (10, 0)
    };
    // With the node at (100, 20) the child gets x = -100 + 100 * 0.5 + 10 = -40 and y = -20 + 20 *
    // 2 + 0 = 20. Either offset of (-100, -20) cancels the node's position, which brings back the
    // resting (10, 0).
    const Case cases[] = {
        {"at rest", {0, 0}, {0, 0}, {0, 0}, {10, 0}},
        {"moved right and up", {100, 20}, {0, 0}, {0, 0}, {-40, 20}},
        {"visit offset counts", {100, 20}, {-100, -20}, {0, 0}, {10, 0}},
        {"process-wide offset counts", {100, 20}, {0, 0}, {-100, -20}, {10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::RefPtr<eng::Node> parent(eng::Node::create());
        eng::RefPtr<eng::ParallaxNode> parallax(eng::ParallaxNode::create());
        parent->addChild(parallax.get());
        eng::Node* child = eng::Node::create();
        parallax->addChild(child, 0, {0.5f, 2.0f}, {10, 0});
        parallax->setPosition(c.nodePosition);
        parallax->setVisitOffset(c.visitOffset);
        eng::ParallaxNode::setVisitPositionOffset(c.processOffset);
        parallax->updateChildPositions();
        // The offset is static and outlives the node, so it is reset before the check; otherwise
        // it would shift later cases and tests.
        eng::ParallaxNode::setVisitPositionOffset(eng::Vec2::Zero);
        EXPECT_TRUE(child->getPosition().fuzzyEquals(c.expected, 1e-3f))
            << child->getPosition().x << ", " << child->getPosition().y;
    }
}

}  // namespace
