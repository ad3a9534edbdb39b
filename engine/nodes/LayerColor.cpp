/*
 * Fills a rectangle of the node's content size with one untextured quad. Both init() and the
 * coloured create calls go through initWithColor(), which stores colour and opacity on the node
 * itself, so draw() works from the displayed values. draw() gets its four vertex colours through
 * the virtual cornerColors(), which lets a subclass shade the corners and reuse the rest.
 */
#include "engine/nodes/LayerColor.h"

#include "engine/base/Create.h"
#include "engine/render/GLProgram.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace eng {

LayerColor* LayerColor::create() { return createWith<LayerColor>(); }

LayerColor* LayerColor::create(const Color4B& color) {
    const Size size = Director::getInstance()->getWinSize();
    return create(color, size.width, size.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    LayerColor* layer = createWith<LayerColor>();
    return layer && layer->initWithColor(color, width, height) ? layer : nullptr;
}

bool LayerColor::init() {
    const Size size = Director::getInstance()->getWinSize();
    return initWithColor(Color4B::Transparent, size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Named with its class because a plain init() would dispatch back to LayerColor::init() and
    // recurse. It sets the window size, so the given size must follow it.
    if (!Layer::init()) return false;
    setColor(color.rgb());
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::changeWidth(float width) { setContentSize(Size(width, getContentSize().height)); }
void LayerColor::changeHeight(float height) { setContentSize(Size(getContentSize().width, height)); }
void LayerColor::changeWidthAndHeight(float width, float height) { setContentSize(Size(width, height)); }

void LayerColor::cornerColors(Color4B out[4]) const {
    const Color4B c(getDisplayedColor(), getDisplayedOpacity());
    out[0] = out[1] = out[2] = out[3] = c;
}

void LayerColor::draw(Renderer& renderer, const Mat4& transform, uint32_t /*flags*/) {
    const Size& size = getContentSize();
    if (size.width <= 0.0f || size.height <= 0.0f) return;
    Color4B colors[4];
    cornerColors(colors);
    // Premultiplied by default so the alpha written into render targets stays right.
    if (blend_ == BlendFunc::AlphaPremultiplied) {
        // cornerColors() returns straight colours; each is scaled by its own alpha, since the
        // corners may differ in a subclass.
        for (Color4B& c : colors) {
            // Adding 127 rounds the integer division to the nearest value: 200 at alpha 128 gives
            // 25727 / 255 = 100.
            c.r = uint8_t((c.r * c.a + 127) / 255);
            c.g = uint8_t((c.g * c.a + 127) / 255);
            c.b = uint8_t((c.b * c.a + 127) / 255);
        }
    }
    Quad quad;
    quad.bl.x = 0, quad.bl.y = 0;
    quad.br.x = size.width, quad.br.y = 0;
    quad.tl.x = 0, quad.tl.y = size.height;
    quad.tr.x = size.width, quad.tr.y = size.height;
    quad.bl.color = colors[0];
    quad.br.color = colors[1];
    quad.tl.color = colors[2];
    quad.tr.color = colors[3];
    GLProgram* program = ProgramCache::getInstance()->getProgram(GLProgram::kPositionColor);
    renderer.addQuads(getGlobalZOrder(), nullptr, program, blend_, &quad, 1, transform);
}

}  // namespace eng
