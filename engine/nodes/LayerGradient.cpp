/*
 * Supplies four corner colours for the quad that LayerColor::draw() submits, leaving the shades
 * between them to vertex interpolation. Start and end keep their own opacities, which
 * cornerColors() multiplies by the node's displayed opacity, so fading the node fades both ends
 * alike.
 */
#include "engine/nodes/LayerGradient.h"

#include <cmath>

#include "engine/base/Create.h"
#include "engine/scene/Director.h"

namespace eng {

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end) {
    return create(start, end, Vec2(0.0f, -1.0f));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& vector) {
    LayerGradient* layer = createWith<LayerGradient>();
    return layer && layer->initWithColor(start, end, vector) ? layer : nullptr;
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector) {
    const Size size = Director::getInstance()->getWinSize();
    // The node's opacity starts at 255: start.a is kept in startOpacity_, and storing it here too
    // would apply it twice.
    if (!LayerColor::initWithColor(Color4B(start.rgb(), 255), size.width, size.height)) return false;
    start_ = start.rgb();
    end_ = end.rgb();
    startOpacity_ = start.a;
    endOpacity_ = end.a;
    vector_ = vector;
    return true;
}

void LayerGradient::cornerColors(Color4B out[4]) const {
    const float length = std::sqrt(vector_.x * vector_.x + vector_.y * vector_.y);
    const float opacity = getDisplayedOpacity() / 255.0f;
    const float s[4] = {float(start_.r), float(start_.g), float(start_.b), startOpacity_ * opacity};
    const float e[4] = {float(end_.r), float(end_.g), float(end_.b), endOpacity_ * opacity};
    // A zero vector has no direction and would divide by zero below, so the start colour fills all
    // four corners.
    if (length == 0.0f) {
        for (int i = 0; i < 4; ++i) out[i] = Color4B(start_, uint8_t(s[3]));
        return;
    }
    // Corners as points of [-1, 1]^2; the start colour's weight at p is
    // (c - p.u) / 2c, 1 where the vector begins and 0 where it ends.
    const float c = std::sqrt(2.0f);
    float ux = vector_.x / length, uy = vector_.y / length;
    // |ux| + |uy| is the largest corner projection, and the scaling brings it to c. For (0, -1), k
    // is 1.414 and the weights are 1 at the top and 0 at the bottom; unscaled they would be about
    // 0.85 and 0.15.
    if (compressed_) {
        // Stretch a diagonal so both colours are reached at the corners.
        const float k = c / (std::fabs(ux) + std::fabs(uy));
        ux *= k;
        uy *= k;
    }
    const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};  // bl, br, tl, tr
    for (int i = 0; i < 4; ++i) {
        const float w = (c - (corners[i][0] * ux + corners[i][1] * uy)) / (2.0f * c);
        float v[4];
        for (int k = 0; k < 4; ++k) v[k] = e[k] + (s[k] - e[k]) * w;
        // Clamped because float error in the weight can land just outside 0 to 255.
        auto byte = [](float x) { return uint8_t(std::lround(std::fmin(255.0f, std::fmax(0.0f, x)))); };
        out[i] = Color4B(byte(v[0]), byte(v[1]), byte(v[2]), byte(v[3]));
    }
}

}  // namespace eng
