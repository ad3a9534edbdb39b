// The shader sprites' programs against a CPU reference of their formulas, on
// solid pictures (one texel value each) drawn into a small target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "../fixtures/GLPackTest.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "framework/animation/YRSpriteShader.h"
#include "support/LogCapture.h"

namespace {

// Channels run from 0 to 1, with colour not multiplied by alpha.
struct RGBA {
    float r, g, b, a;
};
// Hue is a fraction of a full turn, from 0 to 1, and not in degrees.
struct HSL {
    float h, s, l;
};

// ---- CPU reference ----
HSL rgbToHsl(RGBA c) {
    // For (200, 60, 40) the extremes are 0.784 and 0.157, so d is 0.627, the lightness 0.471 and
    // the saturation 160 / 240 = 0.667. The hue comes out as 0.021, a red slightly towards yellow.
    const float mn = std::min({c.r, c.g, c.b}), mx = std::max({c.r, c.g, c.b}), d = mx - mn;
    const float l = (mx + mn) / 2;
    // A gray has no hue, and going on would divide by zero.
    if (d == 0) return {0, 0, l};
    const float s = l < 0.5f ? d / (mx + mn) : d / (2 - mx - mn);
    auto delta = [&](float v) { return ((mx - v) / 6 + d / 2) / d; };
    float h;
    // The largest channel picks the third of the colour circle, and the other two shift the hue by
    // up to a sixth of a turn either way.
    if (c.r == mx) h = delta(c.b) - delta(c.g);
    else if (c.g == mx) h = 1.0f / 3 + delta(c.r) - delta(c.b);
    else h = 2.0f / 3 + delta(c.g) - delta(c.r);
    // Only red as the largest channel with more blue than green falls below zero. The mask (200,
    // 20, 160) gives -0.130 and wraps to 0.870.
    if (h < 0) h += 1;
    else if (h > 1) h -= 1;
    return {h, s, l};
}
// One channel as a function of hue: it climbs from f1 to f2 in the first sixth of the turn, stays
// at f2 up to a half, falls back to f1 by two thirds and rests there. The pieces meet at their
// ends. Callers shift x by at most a third, so a single wrap is enough.
float hueChannel(float f1, float f2, float x) {
    if (x < 0) x += 1;
    else if (x > 1) x -= 1;
    if (6 * x < 1) return f1 + (f2 - f1) * 6 * x;
    if (2 * x < 1) return f2;
    if (3 * x < 2) return f1 + (f2 - f1) * (2.0f / 3 - x) * 6;
    return f1;
}
RGBA hslToRgb(HSL c, float alpha) {
    // Without saturation all three channels equal the lightness, whatever the hue says.
    if (c.s == 0) return {c.l, c.l, c.l, alpha};
    // f2 is the largest channel and f1 the smallest, and their mean is the lightness. Lightness
    // 0.471 with saturation 0.667 gives 0.784 and 0.157, which are the 200 and 40 that rgbToHsl
    // started from.
    const float f2 = c.l < 0.5f ? c.l * (1 + c.s) : (c.l + c.s) - c.s * c.l, f1 = 2 * c.l - f2;
    return {hueChannel(f1, f2, c.h + 1.0f / 3), hueChannel(f1, f2, c.h), hueChannel(f1, f2, c.h - 1.0f / 3), alpha};
}

using Reference = std::function<RGBA(RGBA t, RGBA m)>;
// Turns a choice of hue, saturation and lightness into a whole blend. The picture keeps its own
// alpha, and where the picture or the mask is fully clear the picture comes back unchanged.
Reference hslBlend(std::function<HSL(HSL t, HSL m)> pick) {
    // pick is captured by value because the returned function outlives this call.
    return [pick](RGBA t, RGBA m) {
        if (m.a == 0 || t.a == 0) return t;
        return hslToRgb(pick(rgbToHsl(t), rgbToHsl(m)), t.a);
    };
}
// Darkens below one half and lightens above it. Both branches give m at t = 0.5, so there is no
// jump; t = 0.25 with m = 0.8 gives 0.4.
float overlay(float t, float m) { return t < 0.5f ? 2 * t * m : 1 - 2 * (1 - t) * (1 - m); }

RGBA fromBytes(eng::Color4B c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }
eng::Color4B toBytes(RGBA c) {
    // Clamping comes first, since a value above 1 would not fit into a byte after the cast.
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return eng::Color4B(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

// ---- fixture ----
constexpr int kTarget = 16;

// Draws one sprite at a time into a 16 x 16 target and reads a single pixel. That pixel can be set
// against the CPU formulas because the pictures and masks made here have one colour throughout.
class ShaderSprites : public GLPackTest {
public:
    // A fresh file each time: the texture cache keys by name.
    eng::Texture2D* solid(const std::string& name, eng::Color4B color) {
        const std::string file = name + std::to_string(++pictures_) + ".png";
        writePicture(file, 8, 8, color);
        return eng::TextureCache::getInstance()->addImage(file);
    }
    eng::Color4B centre(eng::Node* node) {
        // Anchored at its corner, the 8 x 8 picture fills the lower left quarter of the target.
        node->setAnchorPoint({0, 0});
        eng::RefPtr<eng::Image> pixels = drawIntoTarget(node, kTarget);
        // Image rows count from the top, so row 16 - 5 = 11 is the fifth from the bottom, and (4,
        // 11) falls well inside the picture.
        return pixels ? pixels->getPixel(4, kTarget - 5) : eng::Color4B();
    }
    template <class Shader>
    eng::Color4B drawBlend(eng::Color4B picture, eng::Color4B mask) {
        Shader* sprite = YRSpriteShader::createWithTexture<Shader>(solid("img/t", picture));
        EXPECT_NE(sprite, nullptr);
        if (!sprite) return {};
        // A sprite whose program fails falls back to the standard look, so without this check the
        // failure would show up only as a wrong colour.
        EXPECT_TRUE(sprite->isShaderInUse());
        sprite->setMaskTexture(solid("img/m", mask));
        return centre(sprite);
    }

private:
    int pictures_ = 0;
};

// Opaque texels, so premultiplied and straight colours agree.
const eng::Color4B kTexels[][2] = {
    {{200, 60, 40, 255}, {30, 90, 220, 255}},
    {{40, 180, 90, 255}, {250, 240, 10, 255}},
    {{128, 128, 128, 255}, {200, 20, 160, 255}},
    {{10, 20, 200, 255}, {120, 120, 120, 255}},
};

TEST_F(ShaderSprites, ColourBlendsMatchTheirFormulas) {
    struct Case {
        const char* name;
        // The function type hides which shader class a case uses, so all of them fit in one table.
        // The lambdas reach the fixture through a ShaderSprites pointer, which C++ allows from a
        // test class only because drawBlend is public.
        std::function<eng::Color4B(ShaderSprites*, eng::Color4B, eng::Color4B)> draw;
        Reference reference;
    };
    const Case cases[] = {
        {"hue", [](ShaderSprites* f, auto t, auto m) { return f->drawBlend<YRSpriteShaderHue>(t, m); },
         hslBlend([](HSL t, HSL m) { return HSL{m.h, t.s, t.l}; })},
        {"saturation",
         [](ShaderSprites* f, auto t, auto m) { return f->drawBlend<YRSpriteShaderSaturation>(t, m); },
         hslBlend([](HSL t, HSL m) { return HSL{t.h, m.s, t.l}; })},
        {"luminosity",
         [](ShaderSprites* f, auto t, auto m) { return f->drawBlend<YRSpriteShaderLuminosity>(t, m); },
         hslBlend([](HSL t, HSL m) { return HSL{t.h, t.s, m.l}; })},
        {"color", [](ShaderSprites* f, auto t, auto m) { return f->drawBlend<YRSpriteShaderColor>(t, m); },
         hslBlend([](HSL t, HSL m) { return HSL{m.h, m.s, t.l}; })},
        // The two that look swapped: "screen" multiplies, "multiply" screens.
        {"screen", [](ShaderSprites* f, auto t, auto m) { return f->drawBlend<YRSpriteShaderScreen>(t, m); },
         [](RGBA t, RGBA m) { return RGBA{t.r * m.r, t.g * m.g, t.b * m.b, t.a * m.a}; }},
        {"multiply",
         [](ShaderSprites* f, auto t, auto m) { return f->drawBlend<YRSpriteShaderMultiply>(t, m); },
         [](RGBA t, RGBA m) {
             // Each channel ends at least as bright as the brighter of the two: 0.5 with 0.5 gives
             // 1 - 0.5 * 0.5 = 0.75.
             return RGBA{1 - (1 - t.r) * (1 - m.r), 1 - (1 - t.g) * (1 - m.g), 1 - (1 - t.b) * (1 - m.b), t.a};
         }},
        {"overlay", [](ShaderSprites* f, auto t, auto m) { return f->drawBlend<YRSpriteShaderOverlay>(t, m); },
         [](RGBA t, RGBA m) { return RGBA{overlay(t.r, m.r), overlay(t.g, m.g), overlay(t.b, m.b), t.a}; }},
    };
    for (const Case& c : cases) {
        // The last two pairs have a gray on one side, which takes the branch for zero saturation.
        // A gray picture given only a new hue must stay as it is.
        for (const auto& texel : kTexels) {
            SCOPED_TRACE(std::string(c.name) + " t=(" + std::to_string(texel[0].r) + "," +
                         std::to_string(texel[0].g) + "," + std::to_string(texel[0].b) + ")");
            const eng::Color4B want = toBytes(c.reference(fromBytes(texel[0]), fromBytes(texel[1])));
            // The tolerance of 3 leaves room for rounding in the shader and in the target's bytes.
            EXPECT_TRUE(render_test::colorNear(c.draw(this, texel[0], texel[1]), want, 3));
        }
    }
}

// The clear mask is also black, with no saturation and no lightness. If its alpha were ignored,
// the luminosity blend would turn the picture black and the saturation blend would turn it gray.
TEST_F(ShaderSprites, HslBlendsLeaveThePictureWhereTheMaskIsClear) {
    const eng::Color4B picture(200, 60, 40, 255), clear(0, 0, 0, 0);
    EXPECT_TRUE(render_test::colorNear(drawBlend<YRSpriteShaderHue>(picture, clear), picture, 2));
    EXPECT_TRUE(render_test::colorNear(drawBlend<YRSpriteShaderSaturation>(picture, clear), picture, 2));
    EXPECT_TRUE(render_test::colorNear(drawBlend<YRSpriteShaderLuminosity>(picture, clear), picture, 2));
    EXPECT_TRUE(render_test::colorNear(drawBlend<YRSpriteShaderColor>(picture, clear), picture, 2));
}

TEST_F(ShaderSprites, ColorHslRecoloursToTheMaskColour) {
    struct Case {
        eng::Color4B picture;
        eng::Color3B mask;
        float saturation, luminosity;
    };
    const Case cases[] = {
        {{200, 60, 40, 255}, {30, 90, 220}, 1, 1},
        {{40, 180, 90, 255}, {250, 120, 10}, 1.5f, 0.8f},
        {{128, 128, 128, 255}, {200, 20, 160}, 1, 1},  // a gray picture keeps no saturation
    };
    for (const Case& c : cases) {
        auto* sprite = YRSpriteShader::createWithTexture<YRSpriteShaderColorHSL>(solid("img/t", c.picture));
        ASSERT_NE(sprite, nullptr);
        sprite->setMaskColor(c.mask);
        sprite->setSaturationScale(c.saturation);
        sprite->setLuminosityScale(c.luminosity);
        const HSL t = rgbToHsl(fromBytes(c.picture));
        const HSL m = rgbToHsl({c.mask.r / 255.0f, c.mask.g / 255.0f, c.mask.b / 255.0f, 1});
        // The hue comes from the mask alone, while saturation and lightness are products. In the
        // first case the saturation is 0.667 * 0.76 = 0.507 and the lightness 0.471 * 0.490 =
        // 0.231, so the result is darker than either colour.
        const eng::Color4B want = toBytes(hslToRgb({m.h, m.s * t.s * c.saturation, t.l * m.l * c.luminosity}, 1));
        EXPECT_TRUE(render_test::colorNear(centre(sprite), want, 3));
    }
}

TEST_F(ShaderSprites, GrayIsLuminanceWithAlphaKept) {
    auto* sprite = YRSpriteShaderGray::createWithTexture(solid("img/t", {255, 0, 0, 255}));
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isGrayEnabled());
    // Pure red counts for about 0.3 of the brightness, 76 of 255. A plain mean of the channels
    // would give 85 and fail.
    EXPECT_TRUE(render_test::colorNear(centre(sprite), {76, 76, 76, 255}, 2));
    // Both calls must return the same program, not a new one each time.
    EXPECT_EQ(YRSpriteShaderGray::getShader(), YRSpriteShaderGray::getShader());
}

TEST_F(ShaderSprites, QuickBlurDrawsWhatTheBlurDrawsWithItsDefaults) {
    // Stripes, so every tap of the filter matters.
    writePicture("img/base.png", 16, 16, {0, 0, 0, 255});
    eng::AutoreleasePool::Scope pool;
    eng::Image* stripes = eng::Image::create(16, 16);
    // Whole-number division makes cells 2 pixels wide and 3 high that alternate like a chessboard:
    // (0, 0) is blue, (2, 0) yellow and (2, 3) blue again.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            stripes->setPixel(x, y, (x / 2 + y / 3) % 2 ? eng::Color4B(250, 200, 30, 255) : eng::Color4B(20, 40, 220, 255));
    eng::RefPtr<eng::Texture2D> texture(eng::Texture2D::createWithImage(stripes));
    // No setter is called on this sprite, since its defaults are what the quick one has to match.
    auto* blur = YRSpriteShader::createWithTexture<YRSpriteShaderBlur>(texture.get());
    auto* quick = YRSpriteShader::createWithTexture<YRSpriteShaderBlurQuick>(texture.get());
    ASSERT_TRUE(blur && quick);
    ASSERT_TRUE(blur->isShaderInUse() && quick->isShaderInUse());
    blur->setAnchorPoint({0, 0});
    quick->setAnchorPoint({0, 0});
    eng::RefPtr<eng::Image> a = drawIntoTarget(blur, 16), b = drawIntoTarget(quick, 16);
    ASSERT_TRUE(a && b);
    int differing = 0;
    bool blurred = false;
    // Only the inner 8 x 8 pixels are compared, which leaves out the border, where a blur reaches
    // beyond the picture.
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x) {
            if (!render_test::colorNear(a->getPixel(x, y), b->getPixel(x, y), 2)) ++differing;
            const eng::Color4B p = a->getPixel(x, y);
            // The stripes have a red of 250 or 20, so a value well between them proves mixing.
            // Without this, two sprites that merely copied the picture would pass as equal.
            if (p.r > 30 && p.r < 240) blurred = true;  // between the two stripe colours
        }
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(blurred);
}

TEST_F(ShaderSprites, BlurSettersKeepTheLastGoodValue) {
    auto* blur = YRSpriteShader::createWithTexture<YRSpriteShaderBlur>(solid("img/t", {9, 9, 9, 255}));
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->getBlurRadius(), 5.0f);
    EXPECT_EQ(blur->getBlurSampleNum(), 3.0f);
    // The steps share one sprite, so their order matters. A radius of 0 or less and a sample
    // number of 1 or less are refused. The last step repeats the first after 8 and 4 were
    // accepted, which shows that the latest accepted values stay and not the defaults.
    const struct {
        float radius, samples, wantRadius, wantSamples;
    } steps[] = {{0, 1, 5, 3}, {-2, 0.5f, 5, 3}, {8, 4, 8, 4}, {0, 1, 8, 4}};
    for (const auto& s : steps) {
        blur->setBlurRadius(s.radius);
        blur->setBlurSampleNum(s.samples);
        EXPECT_EQ(blur->getBlurRadius(), s.wantRadius);
        EXPECT_EQ(blur->getBlurSampleNum(), s.wantSamples);
    }
}

// A program that does not build is reported with its name and never drawn with.
YR_SPRITE_SHADER(BrokenShader, "broken-for-test", "void main() { this is not glsl }");

TEST_F(ShaderSprites, AProgramThatFailsIsLoggedOnceAndNotUsed) {
    // Capturing has to start before the first sprite is made, or the report of the failed build
    // could be missed.
    testing_support::LogCapture log;
    const eng::Color4B red(255, 0, 0, 255);
    auto* first = YRSpriteShader::createWithTexture<BrokenShader>(solid("img/t", red));
    auto* second = YRSpriteShader::createWithTexture<BrokenShader>(solid("img/t", red));
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->isShaderInUse());
    EXPECT_TRUE(render_test::colorNear(centre(second), red, 2));  // the standard look, not nothing
    // Two sprites use the same broken program, but the failure may be reported only for the first.
    EXPECT_EQ(log.count("broken-for-test"), 1u);
}

TEST_F(ShaderSprites, BlendEquationAppliesOnlyToItsOwnSprite) {
    // With both factors at one, the add equation gives target plus picture and the reverse one
    // target minus picture. Over white the latter is 255 - 64 = 191, 255 - 128 = 127, 255 - 0 =
    // 255 and an alpha of 255 - 255 = 0, while the sum is cut off at 255.
    const eng::BlendFunc additive{GL_ONE, GL_ONE};
    writePicture("img/q.png", 8, 8, {64, 128, 0, 255});
    struct Case {
        int mode;
        eng::Color4B want;  // over a white target
    } cases[] = {
        {YRSpriteBlendEquation::kAdd, {255, 255, 255, 255}},
        {YRSpriteBlendEquation::kReverseSubtract, {191, 127, 255, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        eng::RefPtr<eng::Node> root(eng::Node::create());
        YRSpriteBlendEquation* sprite = YRSpriteBlendEquation::create("img/q.png");
        ASSERT_NE(sprite, nullptr);
        sprite->setAnchorPoint({0, 0});
        sprite->setBlendFunc(additive);
        // The add case sets no mode, so it also checks the equation a new sprite starts with.
        if (c.mode == YRSpriteBlendEquation::kReverseSubtract) sprite->setBlendGlFuncReverseSutract();
        root->addChild(sprite);
        // A plain sprite drawn after it, beside it: back on the add equation.
        YRSprite* after = YRSprite::create("img/q.png", true);
        after->setAnchorPoint({0, 0});
        // Moves it to columns 8 to 15, so the two sprites do not overlap and each can be read by
        // itself.
        after->setPosition(8, 0);
        after->setBlendFunc(additive);
        root->addChild(after);
        eng::RefPtr<eng::Image> pixels = drawIntoTarget(root.get(), kTarget, {1, 1, 1, 1});
        ASSERT_TRUE(pixels);
        EXPECT_TRUE(render_test::colorNear(pixels->getPixel(4, kTarget - 5), c.want, 2));
        // If the subtracting equation stayed in force, this pixel would be (191, 127, 255, 0) in
        // the second case.
        EXPECT_TRUE(render_test::colorNear(pixels->getPixel(12, kTarget - 5), {255, 255, 255, 255}, 2));
    }
}

}  // namespace
