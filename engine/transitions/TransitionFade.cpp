/*
 * Draws a scene transition as one coloured quad whose opacity follows the transition's progress.
 * Both create overloads end in init, which stores the colour, and each draw asks coverOpacityAt
 * for the opacity of the moment and submits the quad. Nothing but the colour is kept here between
 * draws.
 */
#include "engine/transitions/TransitionFade.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Create.h"
#include "engine/render/GLProgram.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace eng {

TransitionFade* TransitionFade::create(float duration, Scene* incoming) {
    return createWith<TransitionFade>(duration, incoming, Color3B::Black);
}

TransitionFade* TransitionFade::create(float duration, Scene* incoming, const Color3B& color) {
    return createWith<TransitionFade>(duration, incoming, color);
}

bool TransitionFade::init(float duration, Scene* incoming, const Color3B& color) {
    if (!initWithDuration(duration, incoming)) return false;
    color_ = color;
    return true;
}

uint8_t TransitionFade::coverOpacityAt(float progress) {
    const float p = std::clamp(progress, 0.0f, 1.0f);
    // A triangle with its peak at the middle: 0.25 and 0.75 both give 0.5, which rounds to 128,
    // and 0.5 gives 255.
    const float cover = p < 0.5f ? p * 2.0f : (1.0f - p) * 2.0f;
    return uint8_t(std::lround(cover * 255.0f));
}

void TransitionFade::draw(Renderer& renderer, const Mat4& transform, uint32_t /*flags*/) {
    const uint8_t a = coverOpacityAt(progress());
    if (a == 0) return;
    Size size = getContentSize();
    if (size.width <= 0 || size.height <= 0) size = Director::getInstance()->getWinSize();
    // The blend mode expects colour already multiplied by alpha. Adding 127 rounds the division to
    // nearest: 200 at opacity 128 becomes 25727 / 255 = 100.
    const Color4B color(uint8_t((color_.r * a + 127) / 255), uint8_t((color_.g * a + 127) / 255),
                        uint8_t((color_.b * a + 127) / 255), a);
    Quad quad;
    quad.br.x = quad.tr.x = size.width;
    quad.tl.y = quad.tr.y = size.height;
    quad.bl.color = quad.br.color = quad.tl.color = quad.tr.color = color;
    renderer.addQuads(getGlobalZOrder(), nullptr, ProgramCache::getInstance()->getProgram(GLProgram::kPositionColor),
                      BlendFunc::AlphaPremultiplied, &quad, 1, transform);
}

}  // namespace eng
