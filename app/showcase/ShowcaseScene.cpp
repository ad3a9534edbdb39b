/*
 * Builds one scene as a grid of four columns and three rows, with a different engine feature in
 * each cell, and a strip of 3D nodes on the right. The helpers first paint textures pixel by pixel
 * in premultiplied alpha, register a bitmap font and build a cube mesh. init lays the cells over
 * the whole window, then moves everything except the background into a node scaled to 0.8 and
 * gives the freed strip to addThreeDColumn. The order matters: the background must be the first
 * child, and the sheet's frames must be in the cache before later cells ask for them by name.
 */
#include "app/showcase/ShowcaseScene.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/Create.h"
#include "engine/text/BitmapFont.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/DrawNode3D.h"
#include "engine/text/FontCache.h"
#include "engine/text/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/LayerGradient.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/ParallaxNode.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/Sprite3D.h"
#include "engine/nodes/SpriteBatchNode.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/GLProgram.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/data/Model3D.h"
#include "engine/scene/Director.h"

namespace app {

using namespace eng;  // a page of nothing but engine nodes

namespace {

// Only a key: the font is registered under this name and looked up by it, and no such file is
// opened here.
constexpr const char* kBitmapFontName = "showcase/painted.fnt";

// Scales colour and alpha together by the pixel's coverage. Coverage is clamped, so callers can
// pass a raw edge distance: {250, 110, 90, 255} at 0.5 gives {125, 55, 45, 127}, and anything
// below 0 gives a fully clear pixel.
Color4B premultiplied(Color4B c, float coverage) {
    const float a = c.a / 255.0f * std::clamp(coverage, 0.0f, 1.0f);
    return {static_cast<uint8_t>(c.r * a), static_cast<uint8_t>(c.g * a), static_cast<uint8_t>(c.b * a),
            static_cast<uint8_t>(255 * a)};
}

// Takes an image whose pixels are already premultiplied and flags it so before the texture is made
// from it. Opaque pictures such as the checkerboard meet this as they are, since an alpha of 255
// leaves the colours unchanged.
Texture2D* textureOf(Image* image) {
    image->setPremultipliedAlpha(true);
    return Texture2D::createWithImage(image);
}

// Four shapes on one 128 x 128 sheet: disc, square, triangle, ring.
Texture2D* sheetTexture() {
    Image* image = Image::create(128, 128);
    const Color4B colors[4] = {{250, 110, 90, 255}, {80, 170, 250, 255}, {120, 210, 90, 255}, {250, 200, 60, 255}};
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            // Cells are numbered by rows: x = 70, y = 10 falls into cell 1, the square. The frame
            // rectangles in init use the same numbering.
            const int cell = (y / 64) * 2 + x / 64;
            // Position of the pixel's centre inside its own cell, from -1 to 1 on both axes. At x
            // = 70 the column within the cell is 6, so u = 6.5 / 64 * 2 - 1, about -0.80.
            const float u = (x % 64 + 0.5f) / 64.0f * 2 - 1, v = (y % 64 + 0.5f) / 64.0f * 2 - 1;
            const float r = std::sqrt(u * u + v * v);
            float coverage = 0.0f;
            switch (cell) {
                // One pixel is 2/64 = 1/32 in these units, so the factor 32 turns the distance to
                // the edge into pixels and the edge fades over a single pixel. At r = 0.884 the
                // coverage is about 0.5.
                case 0: coverage = (0.9f - r) * 32; break;
                case 1: coverage = (0.8f - std::max(std::fabs(u), std::fabs(v))) * 32; break;
                // The smaller of two distances keeps what lies inside both: above the base at v =
                // 0.85 and between the sides, which meet at v = -0.8. The side term grows about
                // 2.2 times faster than the true distance, so 16 gives it nearly the same softness
                // as 32 gives the base.
                case 2: coverage = std::min((0.85f - v) * 32, (v + 0.8f - 2 * std::fabs(u)) * 16); break;
                // The ring is the disc's outer edge combined with an inner edge at 0.55.
                default: coverage = std::min((0.9f - r) * 32, (r - 0.55f) * 32); break;
            }
            image->setPixel(x, y, premultiplied(colors[cell], coverage));
        }
    }
    return textureOf(image);
}

// White, so a sprite's colour can tint it. hardness sets where the fade starts: the disc is solid
// up to r = 1 - 1 / hardness, which is 0.67 for the stencil's 3.0 and 0.33 for the brush's 1.5.
Texture2D* discTexture(int size, float hardness) {
    Image* image = Image::create(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            image->setPixel(x, y, premultiplied(Color4B::White, (1.0f - r) * hardness));
        }
    return textureOf(image);
}

Texture2D* checkerTexture() {
    Image* image = Image::create(160, 160);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 160; ++x) {
            // Squares of 20 pixels, eight to a side; the parity of column plus row picks the
            // colour. Pixel (25, 10) has 1 + 0 = 1 and is light.
            const bool dark = ((x / 20) + (y / 20)) % 2 == 0;
            image->setPixel(x, y, dark ? Color4B(60, 90, 200, 255) : Color4B(250, 240, 200, 255));
        }
    return textureOf(image);
}

// 48 x 48: a rounded panel with a 12-pixel border, for nine-slicing.
Texture2D* panelTexture() {
    Image* image = Image::create(48, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            // The nearest point of the inner square from 12 to 36. Measuring the distance from
            // there rounds the corners with a radius of 12: pixel (0, 0) is about 16.3 away and
            // stays clear, while the middle of a side is at most 11.5 away and is painted.
            const float cx = std::clamp(x + 0.5f, 12.0f, 36.0f), cy = std::clamp(y + 0.5f, 12.0f, 36.0f);
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            const float inside = std::clamp(12.0f - d, 0.0f, 1.0f);
            // The painted rim is the outer 6 pixels. The rounding takes 12, and that is the width
            // the cap insets in init must keep out of the stretched part.
            const bool border = d > 6.0f || x < 6 || x >= 42 || y < 6 || y >= 42;
            const Color4B color = border ? Color4B(200, 90, 40, 255) : Color4B(255, 235, 190, 255);
            image->setPixel(x, y, premultiplied(color, inside));
        }
    return textureOf(image);
}

// Paints the printable ASCII letters with FreeType onto one page and
// registers the result as a bitmap font, so both label kinds can be shown
// without files.
bool registerPaintedFont() {
    // Without a default face nothing is registered, and init then leaves the cell with just its
    // caption.
    std::shared_ptr<FontFreeType> face = FontCache::getDefault();
    if (!face) return false;
    constexpr int kPageW = 512, kPageH = 256;
    TextStyle style;
    style.fontSize = 30;
    style.color = Color4B::White;
    style.outlineSize = 2;
    style.outlineColor = Color4B(40, 30, 80, 255);
    BitmapFontData data;
    data.face = "painted";
    data.size = 30;
    data.lineHeight = static_cast<int>(face->lineHeight(30)) + 4;
    data.base = data.lineHeight;
    data.scaleW = kPageW;
    data.scaleH = kPageH;
    data.pages[0] = "painted.png";
    Image* page = Image::create(kPageW, kPageH);
    int penX = 0, penY = 0, rowHeight = 0;
    // Codes 33 to 126 are the visible ASCII characters; the space has no pixels to paint and gets
    // its entry after the loop.
    for (char32_t c = 33; c < 127; ++c) {
        TextBitmap glyph;
        face->render(std::string(1, static_cast<char>(c)), style, &glyph);
        if (glyph.width <= 0) continue;
        // Glyphs are packed in rows. One that would cross the right edge starts a new row below
        // the tallest glyph of the current one: at penX = 500 a width of 20 would end at 520, past
        // 512. The spare pixel between rows and between glyphs keeps neighbours from bleeding into
        // each other when the texture is filtered.
        if (penX + glyph.width > kPageW) {
            penX = 0;
            penY += rowHeight + 1;
            rowHeight = 0;
        }
        // A full page ends the loop, so this character and those after it get no glyph entry.
        if (penY + glyph.height > kPageH) break;
        for (int y = 0; y < glyph.height; ++y)
            for (int x = 0; x < glyph.width; ++x) {
                // Rows follow each other without padding, four bytes to a pixel. The values are
                // copied unchanged, and textureOf then marks the page as premultiplied.
                const uint8_t* p = &glyph.pixels[(static_cast<size_t>(y) * glyph.width + x) * 4];
                page->setPixel(penX + x, penY + y, Color4B(p[0], p[1], p[2], p[3]));
            }
        BitmapGlyph g;
        g.x = penX;
        g.y = penY;
        g.width = glyph.width;
        g.height = glyph.height;
        g.xAdvance = glyph.width - style.outlineSize;  // outlines may touch
        data.glyphs[static_cast<uint32_t>(c)] = g;
        penX += glyph.width + 1;
        rowHeight = std::max(rowHeight, glyph.height);
    }
    // The space has an advance and no picture; the sample text needs it between its words.
    BitmapGlyph space;
    space.xAdvance = 9;
    data.glyphs[32] = space;
    // Key 0 ties the texture to data.pages[0]. data is moved away here and must not be read
    // afterwards.
    BitmapFont::registerFont(kBitmapFontName, std::move(data), {{0, textureOf(page)}});
    return true;
}

// Four opaque colour panels with a light rim, one per quarter: the toy cube's faces.
Texture2D* faceTexture() {
    Image* image = Image::create(128, 128);
    const Color4B colors[4] = {{250, 110, 90, 255}, {80, 170, 250, 255}, {120, 210, 90, 255}, {250, 200, 60, 255}};
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const int cx = x % 64, cy = y % 64;
            // The rim is five pixels on each side of a quarter: 0 to 4 and 59 to 63.
            const bool rim = cx < 5 || cy < 5 || cx > 58 || cy > 58;
            image->setPixel(x, y, rim ? Color4B(250, 245, 230, 255) : colors[(y / 64) * 2 + x / 64]);
        }
    return textureOf(image);
}

// A cube of side `size` round the origin, each face showing one quarter of the face texture.
Model3D* toyCube(float size) {
    const float h = size * 0.5f;
    // Each face: four corners counter-clockwise seen from outside.
    const Vec3 faces[6][4] = {
        {{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}},      {{h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}},
        {{h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}},      {{-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}},
        {{-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}},      {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}},
    };
    std::vector<ModelVertex> vertices;
    for (int f = 0; f < 6; ++f) {
        // Picks the quarter by face number. There are six faces for four quarters, so faces 4 and
        // 5 show the same ones as 0 and 1.
        const float u0 = (f % 2) * 0.5f, v0 = ((f / 2) % 2) * 0.5f;
        // In the order of the corners above: the first two take the larger v and the last two the
        // smaller, with v growing down the image as y does.
        const float uv[4][2] = {{u0, v0 + 0.5f}, {u0 + 0.5f, v0 + 0.5f}, {u0 + 0.5f, v0}, {u0, v0}};
        // Two triangles share the diagonal from corner 0 to corner 2, and both keep the
        // counter-clockwise order. Corners are repeated instead of indexed, so the cube has 36
        // vertices.
        for (int i : {0, 1, 2, 0, 2, 3}) vertices.push_back({faces[f][i], uv[i][0], uv[i][1]});
    }
    Model3D* model = Model3D::create();
    model->addMesh("cube", std::move(vertices));
    return model;
}

// Shared by the grid and the 3D column. The label comes back without a parent, so the caller has
// to add it.
Label* caption(const std::string& text, Vec2 at) {
    Label* label = Label::createWithTTF(text, FontCache::kShippedFont, 18);
    label->setTextColor(Color4B(255, 255, 255, 230));
    label->setPosition(at);
    return label;
}

}  // namespace

ShowcaseScene* ShowcaseScene::create() { return createWith<ShowcaseScene>(); }

bool ShowcaseScene::init() {
    if (!Scene::init()) return false;
    const Size win = Director::getInstance()->getWinSize();
    const float cellW = win.width / 4.0f, cellH = win.height / 3.0f;
    // Row 0 is the top row, while y grows upwards. In a window of 1200 x 900 a cell is 300 x 300,
    // and cellCentre(1, 0) is (450, 750).
    auto cellCentre = [&](int column, int row) {
        return Vec2(cellW * (column + 0.5f), win.height - cellH * (row + 0.5f));
    };
    // Order 10 puts captions above the cell contents, which are added with the default order. The
    // regrouping at the end of init passes this order on.
    auto addCaption = [&](int column, int row, const std::string& text) {
        addChild(caption(text, cellCentre(column, row) + Vec2(0, -cellH * 0.42f)), 10);
    };
    // Has to stay the first child: the regrouping below skips exactly one entry to leave the
    // background at full size.
    addChild(LayerGradient::create(Color4B(30, 60, 110, 255), Color4B(90, 40, 100, 255), Vec2(1, -1)));

    // Sheet sprites: four frames of one texture, drawn through a batch.
    Texture2D* sheet = sheetTexture();
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    for (int i = 0; i < 4; ++i) {
        // Frame i covers cell i of the sheet: shape0 is the disc, shape1 the square, shape2 the
        // triangle and shape3 the ring. The progress and gray cells find them under these names
        // later.
        frames->addSpriteFrame(SpriteFrame::create(sheet, Rect((i % 2) * 64.0f, (i / 2) * 64.0f, 64, 64)),
                               "showcase/shape" + std::to_string(i));
    }
    // A batch draws its children from one texture, so only sprites with frames from this sheet
    // belong in it.
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet);
    for (int i = 0; i < 8; ++i) {
        Sprite* shape = Sprite::createWithSpriteFrameName("showcase/shape" + std::to_string(i % 4));
        const Vec2 at = cellCentre(0, 0) + Vec2(-120.0f + 34 * i, 20.0f * std::sin(i * 0.9f) + 10);
        shape->setPosition(at);
        shape->setRotation(i * 20.0f);
        shape->setScale(0.6f + 0.08f * i);
        batch->addChild(shape);
    }
    addChild(batch);
    addCaption(0, 0, "sprite sheet in one batch");

    // TrueType labels: outline and shadow; a wrapped, centred box.
    Label* title = Label::createWithTTF("Pelmora", FontCache::kShippedFont, 46);
    title->enableOutline(Color4B(30, 40, 90, 255), 3);
    title->enableShadow(Color4B(0, 0, 0, 160), Size(4, -4));
    title->setTextColor(Color4B(255, 220, 80, 255));
    title->setPosition(cellCentre(1, 0) + Vec2(0, 45));
    addChild(title);
    Label* wrapped = Label::createWithTTF("A day at the seaside, wrapped in a box and centred.",
                                          FontCache::kShippedFont, 20, Size(260, 84), TextHAlignment::Center,
                                          TextVAlignment::Center);
    wrapped->setPosition(cellCentre(1, 0) + Vec2(0, -28));
    addChild(wrapped);
    LayerColor* box = LayerColor::create(Color4B(255, 255, 255, 40), 260, 84);
    // The layer is placed by its lower left corner and the label by its centre. From (-130, -70) a
    // box of 260 x 84 has its centre at (0, -28), right behind the wrapped text.
    box->setPosition(cellCentre(1, 0) + Vec2(-130, -70));
    addChild(box);
    addCaption(1, 0, "TrueType: outline, shadow, box");

    // Bitmap font painted at start-up.
    if (registerPaintedFont()) {
        Label* painted = Label::createWithBMFont(kBitmapFontName, "Bitmap font!\nTwo lines", TextHAlignment::Center);
        if (painted) {
            painted->setColor(Color3B(140, 255, 200));
            painted->setPosition(cellCentre(2, 0) + Vec2(0, 10));
            addChild(painted);
        }
    }
    addCaption(2, 0, "bitmap font");

    // Clipping: a checkerboard seen through a disc, and the disc cut out of another.
    for (int k = 0; k < 2; ++k) {
        Sprite* stencil = Sprite::createWithTexture(discTexture(110, 3.0f));
        ClippingNode* clip = ClippingNode::create(stencil);
        // With a hardness of 3, alpha falls to 0.5 at r = 0.83, so the clip edge lies about 46
        // pixels from the centre of the 110-pixel disc.
        clip->setAlphaThreshold(0.5f);
        clip->setInverted(k == 1);
        Sprite* checker = Sprite::createWithTexture(checkerTexture());
        // The inverted checkerboard shrinks to 112 pixels, just over the disc's 110, so what
        // remains is a square with a round hole.
        checker->setScale(k == 1 ? 0.7f : 1.0f);
        clip->addChild(checker);
        clip->setPosition(cellCentre(3, 0) + Vec2(k == 0 ? -80.0f : 80.0f, 10));
        addChild(clip);
    }
    addCaption(3, 0, "clipping, plain and inverted");

    // Particles: a fountain simulated ahead so the first frame has some.
    ParticleConfig fountain;
    fountain.maxParticles = 160;
    fountain.life = 1.6f;
    fountain.lifeVar = 0.4f;
    fountain.angle = 90;
    fountain.angleVar = 18;
    fountain.speed = 210;
    fountain.speedVar = 40;
    fountain.gravity = Vec2(0, -260);
    fountain.startColor = Color4F(1.0f, 0.8f, 0.3f, 1.0f);
    fountain.endColor = Color4F(1.0f, 0.2f, 0.4f, 0.0f);
    fountain.startSize = 26;
    fountain.endSize = 6;
    // Both factors are one, so overlapping particles add up and brighten.
    fountain.blendSource = GL_ONE;
    fountain.blendDestination = GL_ONE;
    ParticleSystem* particles = ParticleSystem::createWithConfig(fountain, ParticleSystem::defaultTexture());
    // Grouped particles move with their emitter, so those simulated here follow it into the scaled
    // grid.
    particles->setPositionType(ParticleSystem::PositionType::Grouped);
    particles->setPosition(cellCentre(0, 1) + Vec2(0, -60));
    // 120 steps of 1/60 make 2 seconds, the longest life the settings allow (1.6 + 0.4), so the
    // fountain is already steady when it first appears.
    for (int i = 0; i < 120; ++i) particles->update(1.0f / 60.0f);
    addChild(particles);
    // The pack's own emitters, when the pack is there.
    const char* const packEmitters[] = {"particles/magic.plist", "particles/firefly.plist"};
    for (int i = 0; i < 2; ++i) {
        // An absent file or a failed load just skips that emitter; the fountain alone fills the
        // cell.
        if (!FileUtils::getInstance()->isFileExist(packEmitters[i])) continue;
        ParticleSystem* packed = ParticleSystem::create(packEmitters[i]);
        if (!packed) continue;
        packed->setPositionType(ParticleSystem::PositionType::Grouped);
        packed->setPosition(cellCentre(0, 1) + Vec2(i == 0 ? -105.0f : 105.0f, 0));
        for (int k = 0; k < 30; ++k) packed->update(1.0f / 60.0f);
        addChild(packed);
    }
    addCaption(0, 1, "particles");

    // A render target painted with brush stamps along a wave.
    RenderTarget* canvas = RenderTarget::create(280, 160);
    canvas->setImmediate(true);
    canvas->beginWithClear(1.0f, 1.0f, 1.0f, 1.0f);
    Texture2D* brush = discTexture(24, 1.5f);
    for (int stroke = 0; stroke < 3; ++stroke) {
        const Color3B ink[3] = {{230, 60, 60}, {40, 120, 230}, {60, 170, 80}};
        // 91 stamps run from x = 20 to x = 260 in steps of about 2.7 pixels. The brush is at least
        // 14 pixels wide at its smallest scale, so the stamps merge into one stroke, thickest in
        // the middle. Each stroke starts one radian further along the wave.
        for (int i = 0; i <= 90; ++i) {
            Sprite* stamp = Sprite::createWithTexture(brush);
            const float t = i / 90.0f;
            stamp->setPosition(20 + 240 * t, 40 + 40 * stroke + 22 * std::sin(t * 6.28f + stroke));
            stamp->setColor(ink[stroke]);
            stamp->setScale(0.6f + 0.5f * std::sin(t * 3.14f));
            // The stamp never joins the scene, so it has to be visited by hand, and this must
            // happen between beginWithClear and end to land on the canvas.
            stamp->visit(*Renderer::getInstance(), Mat4::identity(), kVisitTransformDirty);
        }
    }
    canvas->end();
    canvas->setPosition(cellCentre(1, 1));
    addChild(canvas);
    addCaption(1, 1, "render target brush strokes");

    // Gradients.
    LayerGradient* warm = LayerGradient::create(Color4B(255, 200, 60, 255), Color4B(230, 60, 90, 255), Vec2(1, 0));
    warm->changeWidthAndHeight(130, 150);
    warm->setPosition(cellCentre(2, 1) + Vec2(-140, -70));
    addChild(warm);
    // The lower colour has an alpha of 60, so the background shows through towards the bottom.
    LayerGradient* sea = LayerGradient::create(Color4B(150, 230, 255, 255), Color4B(20, 80, 160, 60), Vec2(0, -1));
    sea->changeWidthAndHeight(130, 150);
    sea->setPosition(cellCentre(2, 1) + Vec2(10, -70));
    addChild(sea);
    addCaption(2, 1, "gradients");

    // Nine-slice panels: small, stretched, gray, and unsliced for comparison.
    Texture2D* panel = panelTexture();
    struct PanelSpec {
        Size size;
        Vec2 offset;
        bool sliced;
        bool gray;
    };
    const PanelSpec panels[] = {{{60, 60}, {-110, 35}, true, false},
                                {{200, 60}, {40, 35}, true, false},
                                {{140, 70}, {-60, -45}, true, true},
                                {{110, 70}, {85, -45}, false, false}};
    for (const PanelSpec& spec : panels) {
        NineSliceSprite* slice = NineSliceSprite::create();
        slice->initWithTexture(panel, Rect::Zero);
        // The middle 24 x 24 of the 48-pixel texture stretches, leaving 12 pixels on each side.
        // For the 60 x 60 panel the corners keep their size and the middle grows to 36.
        slice->setCapInsets(Rect(12, 12, 24, 24));
        slice->setScale9Enabled(spec.sliced);
        slice->setContentSize(spec.size);
        slice->setState(spec.gray ? NineSliceSprite::State::Gray : NineSliceSprite::State::Normal);
        slice->setPosition(cellCentre(3, 1) + spec.offset);
        addChild(slice);
    }
    addCaption(3, 1, "nine-slice: sliced, gray, stretched");

    // Progress timers.
    Sprite* disc = Sprite::createWithSpriteFrameName("showcase/shape0");
    ProgressTimer* radial = ProgressTimer::create(disc);
    radial->setType(ProgressTimer::Type::Radial);
    radial->setPercentage(70);
    radial->setScale(1.6f);
    radial->setPosition(cellCentre(0, 2) + Vec2(-70, 10));
    addChild(radial);
    ProgressTimer* bar = ProgressTimer::create(Sprite::createWithSpriteFrameName("showcase/shape1"));
    bar->setType(ProgressTimer::Type::Bar);
    // The midpoint at the left and a change rate along x alone make the bar fill from left to
    // right at full height.
    bar->setMidpoint(Vec2(0, 0));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(50);
    bar->setScale(1.6f);
    bar->setPosition(cellCentre(0, 2) + Vec2(70, 10));
    addChild(bar);
    addCaption(0, 2, "progress: radial, bar at 50%");

    // Shapes.
    DrawNode* shapes = DrawNode::create();
    // The draw node itself stays at the origin, so each point has to carry the cell's centre.
    const Vec2 c = cellCentre(1, 2);
    // Tips and notches take turns, starting with the top tip; the closing flag joins the last
    // notch back to it.
    const Vec2 star[10] = {
        c + Vec2(-90, 55), c + Vec2(-78, 22), c + Vec2(-45, 20), c + Vec2(-70, 0), c + Vec2(-60, -32),
        c + Vec2(-90, -12), c + Vec2(-120, -32), c + Vec2(-110, 0), c + Vec2(-135, 20), c + Vec2(-102, 22)};
    shapes->drawPoly(star, 10, true, Color4F(1, 1, 0.3f, 1), 3);
    const Vec2 hexagon[6] = {c + Vec2(40, 50), c + Vec2(75, 30), c + Vec2(75, -10),
                             c + Vec2(40, -30), c + Vec2(5, -10), c + Vec2(5, 30)};
    shapes->drawPolygon(hexagon, 6, Color4F(0.3f, 0.8f, 0.9f, 0.8f), 3, Color4F(1, 1, 1, 1));
    shapes->drawSolidCircle(c + Vec2(120, 10), 28, 32, Color4F(1, 0.4f, 0.5f, 1));
    shapes->drawCircle(c + Vec2(120, 10), 36, 32, Color4F(1, 1, 1, 1), 2);
    for (int i = 0; i < 5; ++i) shapes->drawDot(c + Vec2(-20.0f + 18 * i, -55), 3.0f + i, Color4F(1, 1, 1, 1));
    shapes->drawSegment(c + Vec2(-140, -75), c + Vec2(150, -75), 4, Color4F(0.9f, 0.5f, 0.1f, 1));
    addChild(shapes);
    addCaption(1, 2, "draw node");

    // Parallax: three strips, each following the swaying node at its own rate.
    // A child shows at (node position x ratio + offset), so the offsets place the strips.
    ParallaxNode* parallax = ParallaxNode::create();
    const Color4B strips[3] = {{40, 70, 140, 255}, {60, 130, 190, 255}, {240, 215, 150, 255}};
    for (int i = 0; i < 3; ++i) {
        LayerColor* strip = LayerColor::create(strips[i], 220, 40);
        // The ratios are 0.3, 1.0 and 1.7, so a sway of 30 pixels moves the strips by 9, 30 and
        // 51. The offsets step down by 44 for strips 40 high, which leaves gaps of 4.
        parallax->addChild(strip, i, Vec2(0.3f + 0.7f * i, 1.0f), cellCentre(2, 2) + Vec2(-110, 30.0f - 44 * i));
    }
    addChild(parallax);
    float elapsed = 0.0f;
    // The callback owns its copy of elapsed, which is why it is mutable; the local variable stays
    // at zero. It is scheduled on the node it moves, and one sway takes about 3.1 seconds.
    parallax->schedule(
        [parallax, elapsed](float dt) mutable {
            elapsed += dt;
            parallax->setPosition(Vec2(30 * std::sin(elapsed * 2), 0));
        },
        "sway");
    addCaption(2, 2, "parallax");

    // Gray program on a plain sprite, beside the coloured original.
    Sprite* plain = Sprite::createWithSpriteFrameName("showcase/shape2");
    plain->setScale(1.5f);
    plain->setPosition(cellCentre(3, 2) + Vec2(-60, 10));
    addChild(plain);
    Sprite* grayed = Sprite::createWithSpriteFrameName("showcase/shape2");
    grayed->setProgram(GLProgram::kGray);
    grayed->setScale(1.5f);
    grayed->setPosition(cellCentre(3, 2) + Vec2(60, 10));
    addChild(grayed);
    addCaption(3, 2, "gray program");

    // The 2D grid shrinks to leave a column on the right for the 3D nodes.
    constexpr float kGridScale = 0.8f;
    Node* grid = Node::create();
    grid->setScale(kGridScale);
    // Keeps the shrunken grid at the left edge and centres it vertically: at a height of 900 it
    // starts 90 pixels up.
    grid->setPosition(Vec2(0, win.height * (1.0f - kGridScale) * 0.5f));
    // A copy, because the loop changes the scene's own child list. Whatever should shrink with the
    // grid has to be added before this line.
    const std::vector<Node*> cells(getChildren().begin() + 1, getChildren().end());  // all but the background
    for (Node* cell : cells) {
        // Removal drops the scene's reference, so this one keeps the node alive until the grid
        // takes it.
        RefPtr<Node> hold(cell);
        // No cleanup, or the sway scheduled on the parallax node would be stopped by the move.
        removeChild(cell, false);
        grid->addChild(cell, cell->getLocalZOrder());
    }
    addChild(grid);
    // Comes after the regrouping, so the column is laid out in window units and is not scaled
    // down.
    addThreeDColumn(Rect(win.width * kGridScale, 0, win.width * (1.0f - kGridScale), win.height));
    return true;
}

// Places a turning cube in the upper part of the given rectangle and fixed 3D lines in the lower
// part, as direct children of the scene. The rectangle sets positions only; the sizes are fixed
// and do not adapt to a narrower column.
void ShowcaseScene::addThreeDColumn(const Rect& column) {
    auto addCaption3D = [this](const std::string& text, Vec2 at) {
        Label* label = caption(text, at);
        label->setScale(0.8f);  // as the grid's captions
        addChild(label, 10);
    };
    const Vec2 top(column.getMidX(), column.getMaxY() - column.size.height * 0.28f);
    const Vec2 bottom(column.getMidX(), column.getMinY() + column.size.height * 0.3f);

    // A textured cube turning through the scene's default camera, its box as a wire cube.
    Sprite3D* cube = Sprite3D::createWithModel(toyCube(80), faceTexture());
    cube->setPosition(top);
    DrawNode3D* box = DrawNode3D::create();
    Vec3 corners[8];
    // Read before the cube is turned, while its box is still aligned with its faces. The margin of
    // 6 on each side makes a wire box of 92 round the cube of 80, so the lines stay clear of the
    // faces.
    AABB bounds = cube->getAABB();
    bounds.min = bounds.min - Vec3(6, 6, 6);
    bounds.max = bounds.max + Vec3(6, 6, 6);
    bounds.getCorners(corners);
    box->drawCube(corners, Color4F(0, 1, 0, 1));
    // As a child of the cube, the wire box turns with it and needs no callback of its own.
    cube->addChild(box);
    addChild(cube);
    float turned = 0.0f;
    cube->schedule(
        [cube, turned](float dt) mutable {
            turned += dt;
            // A full turn about y takes 9 seconds at 40 degrees a second, while the tilt about x
            // swings between 20 and 40 degrees. The first call sets the starting pose.
            cube->setRotation3D(Vec3(30.0f + 10.0f * std::sin(turned), 40.0f + turned * 40.0f, 0));
        },
        "turn");
    addCaption3D("3D model, depth tested", top + Vec2(0, -115));

    // Lines in depth: three axes and a tilted wire box.
    DrawNode3D* lines = DrawNode3D::create();
    lines->setPosition(bottom);
    lines->drawLine(Vec3(0, 0, 0), Vec3(90, 0, 0), Color4F(1, 0.3f, 0.3f, 1));
    lines->drawLine(Vec3(0, 0, 0), Vec3(0, 90, 0), Color4F(0.3f, 1, 0.3f, 1));
    lines->drawLine(Vec3(0, 0, 0), Vec3(0, 0, 90), Color4F(0.4f, 0.6f, 1, 1));
    // Reuses the array, as the cube's wire box has already been drawn from it.
    AABB(Vec3(-60, -40, -50), Vec3(60, 40, 50)).getCorners(corners);
    const Mat4 tilt = Mat4::rotationY(0.6f) * Mat4::rotationX(0.4f);
    // The tilt goes into the corners and not into the node, so the axes drawn by the same node
    // stay straight.
    for (Vec3& corner : corners) corner = tilt.transformPoint(corner);
    lines->drawCube(corners, Color4F(1, 1, 1, 0.9f));
    addChild(lines);
    addCaption3D("3D lines: axes, wire box", bottom + Vec2(0, -115));
}

}  // namespace app
