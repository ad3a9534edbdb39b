// Scenes drawn from generated pictures, so the executable shows something
// before the game's scenes and the engine showcase exist.
#include <cmath>

#include "AppRunner.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/LayerGradient.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace app {
namespace {

// A disc with a soft one-pixel rim, premultiplied.
eng::Texture2D* discTexture(const std::string& key, int size, eng::Color4B color) {
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    // The key alone decides a hit; size and colour are not compared, so a different disc needs a
    // key of its own.
    if (eng::Texture2D* cached = cache->getTextureForKey(key)) return cached;
    eng::Image* image = eng::Image::create(size, size);
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            // Coverage falls from 1 to 0 over the last pixel of the radius. At size 40, r is 20: a
            // pixel centre 19 or less from the middle is fully covered, 19.5 gives 0.5 and turns
            // an alpha of 255 into 127, and 20 or more gives nothing.
            const float cover = std::fmax(0.0f, std::fmin(1.0f, r - d));
            image->setPixel(x, y, eng::Color4B(color.rgb(), uint8_t(color.a * cover)));
        }
    // The rim pixels hold full colour with lowered alpha, so the image is marked as straight alpha
    // before it is converted.
    image->setPremultipliedAlpha(false);
    image->premultiplyAlpha();
    return cache->addImage(image, key);
}

// Four coloured quadrants with a white frame: shows flips and rotations at a glance.
eng::Texture2D* quadrantTexture() {
    const std::string key = "placeholder/quadrants";
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    if (eng::Texture2D* cached = cache->getTextureForKey(key)) return cached;
    const int n = 64;
    eng::Image* image = eng::Image::create(n, n);
    const eng::Color4B colors[4] = {{230, 70, 60, 255}, {80, 180, 90, 255}, {60, 110, 220, 255}, {250, 200, 50, 255}};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const bool frame = x < 3 || y < 3 || x >= n - 3 || y >= n - 3;
            // The row half gives 0 or 2 and the column half adds 0 or 1: x = 40, y = 10 picks
            // colors[1], the green one.
            image->setPixel(x, y, frame ? eng::Color4B::White : colors[(y < n / 2 ? 0 : 2) + (x < n / 2 ? 0 : 1)]);
        }
    image->setPremultipliedAlpha(true);
    return cache->addImage(image, key);
}

// Tint and texture are multiplied before the weighting, so a tint changes the grey level. The
// weights add up to 1, which keeps white white, and alpha passes through unchanged.
const char* kGrayFragment = R"(
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    vec4 p = v_color * texture2D(u_texture, v_texCoord);
    float g = dot(p.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(g, g, g, p.a);
}
)";

}  // namespace

eng::Scene* createPlaceholderScene() {
    eng::Scene* scene = eng::Scene::create();
    const eng::Size size = eng::Director::getInstance()->getWinSize();
    scene->addChild(eng::LayerGradient::create(eng::Color4B(140, 205, 250, 255), eng::Color4B(30, 110, 190, 255)));
    eng::LayerColor* sand = eng::LayerColor::create(eng::Color4B(240, 215, 150, 255), size.width, size.height * 0.25f);
    scene->addChild(sand);

    eng::Sprite* sun = eng::Sprite::createWithTexture(discTexture("placeholder/sun", 180, {255, 220, 60, 255}));
    sun->setPosition(size.width * 0.78f, size.height * 0.75f);
    scene->addChild(sun);
    eng::Sprite* ball = eng::Sprite::createWithTexture(quadrantTexture());
    ball->setPosition(size.width * 0.3f, size.height * 0.3f);
    scene->addChild(ball);
    float time = 0.0f;
    // The elapsed time lives in the closure, so the motion follows seconds and not frames. The
    // sprites are raw pointers that rely on the scene keeping them as children.
    scene->schedule(
        [sun, ball, size, time](float dt) mutable {
            time += dt;
            sun->setScale(1.0f + 0.05f * std::sin(time * 2.0f));
            ball->setRotation(time * 90.0f);
            // The absolute sine keeps the ball at or above its base line: it rises by up to 40
            // units and lands about every 1.05 seconds (pi / 3).
            ball->setPositionY(size.height * 0.3f + 40.0f * std::fabs(std::sin(time * 3.0f)));
        },
        "placeholder");
    return scene;
}

eng::Scene* createRenderShowcaseScene() {
    eng::Scene* scene = eng::Scene::create();
    const eng::Size size = eng::Director::getInstance()->getWinSize();
    scene->addChild(eng::LayerGradient::create(eng::Color4B(40, 40, 70, 255), eng::Color4B(90, 60, 110, 255),
                                               eng::Vec2(1, -1)));
    eng::Texture2D* quadrants = quadrantTexture();
    eng::GLProgram* gray = eng::ProgramCache::getInstance()->addFragmentProgram("gray", kGrayFragment);

    // One cell per feature, 4 x 2.
    const float cellW = size.width / 4.0f, cellH = size.height / 2.0f;
    // Rows count from the top while y grows upwards. On 800x400 a cell is 200x200, and cell 5 is
    // column 1, row 1 with its centre at (300, 100).
    auto cell = [&](int i) { return eng::Vec2(cellW * (i % 4 + 0.5f), size.height - cellH * (i / 4 + 0.5f)); };
    using Setup = void (*)(eng::Sprite*);
    // One entry for each of cells 0 to 6; cell 7 holds the two items placed by hand below. The
    // loop's bound is a plain 7, so it must change together with this list.
    const Setup setups[] = {
        [](eng::Sprite*) {},
        [](eng::Sprite* s) { s->setFlippedX(true); },
        [](eng::Sprite* s) { s->setRotation(30); s->setScale(1.5f); },
        [](eng::Sprite* s) { s->setColor(eng::Color3B(255, 120, 120)); },
        [](eng::Sprite* s) { s->setOpacity(110); },
        [](eng::Sprite* s) { s->setBlendFunc(eng::BlendFunc::Additive); },
        [](eng::Sprite* s) { s->setTextureRect(eng::Rect(0, 0, 32, 32)); s->setScale(2.0f); },
    };
    for (int i = 0; i < 7; ++i) {
        eng::Sprite* sprite = eng::Sprite::createWithTexture(quadrants);
        // Set before the setup runs, so an entry can override it, as the rotated sprite does with
        // 1.5.
        sprite->setScale(2.0f);
        setups[i](sprite);
        sprite->setPosition(cell(i));
        scene->addChild(sprite);
    }
    eng::Sprite* grayed = eng::Sprite::createWithTexture(quadrants);
    grayed->setProgram(gray);
    grayed->setScale(2.0f);
    grayed->setPosition(cell(7) + eng::Vec2(-cellW * 0.22f, 0));
    scene->addChild(grayed);

    // A render target painted once with discs, shown like a sprite.
    eng::RenderTarget* target = eng::RenderTarget::create(128, 128);
    target->setImmediate(true);
    target->beginWithClear(0.2f, 0.2f, 0.2f, 0.2f);  // premultiplied: a faint white
    for (int k = 0; k < 5; ++k) {
        eng::Sprite* disc = eng::Sprite::createWithTexture(discTexture("placeholder/disc", 40, {255, 255, 255, 255}));
        disc->setColor(eng::Color3B(uint8_t(50 * k), 200, uint8_t(255 - 50 * k)));
        // Centres run from 20 to 108, so with a radius of 20 the first and last disc just reach
        // the edges of the 128-pixel target.
        disc->setPosition(20.0f + 22.0f * k, 20.0f + 22.0f * k);
        // The discs are drawn by this direct visit, between beginWithClear and end, and are not
        // added to the scene.
        disc->visit(*eng::Renderer::getInstance(), eng::Mat4::identity(), eng::kVisitTransformDirty);
    }
    target->end();
    target->setPosition(cell(7) + eng::Vec2(cellW * 0.22f, 0));
    scene->addChild(target);
    return scene;
}

}  // namespace app
