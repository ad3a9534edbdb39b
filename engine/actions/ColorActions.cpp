/*
 * Blends a node's opacity or colour from the value it had at start towards an end. Settings are
 * stored by init; startWithTarget() then reads the start value from the node, and each update()
 * writes the blend for the progress it is given. Starting must therefore come before updating, and
 * a second run begins from whatever the node shows by then.
 */
#include "engine/actions/ColorActions.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace eng {

namespace {
// Rounded and clamped: an overshooting easing must not wrap 256 round to 0.
uint8_t channelAt(float from, float to, float progress) {
    const float value = std::round(from + (to - from) * progress);
    // Clamped before the cast, as converting an out-of-range float to uint8_t is undefined: 0 to
    // 255 at progress 1.1 gives 281, stored as 255.
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
}
}  // namespace

// ---- FadeTo ----

bool FadeTo::init(float duration, uint8_t opacity) {
    end_ = opacity;
    return initWithDuration(duration);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    start_ = target->getOpacity();
}

void FadeTo::update(float progress) {
    if (!target_) return;
    target_->setOpacity(channelAt(start_, end_, progress));
}

FadeTo* FadeTo::reverse() const {
    logWarn("actions", "FadeTo has no reverse");
    return nullptr;
}

// Goes to 0, not back to the opacity the fade began with, since that is never passed on.
FadeTo* FadeIn::reverse() const { return FadeOut::create(duration_); }
FadeTo* FadeOut::reverse() const { return FadeIn::create(duration_); }

// ---- TintTo ----

bool TintTo::init(float duration, const Color3B& color) {
    end_ = color;
    return initWithDuration(duration);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    start_ = target->getColor();
}

void TintTo::update(float progress) {
    if (!target_) return;
    target_->setColor(Color3B(channelAt(start_.r, end_.r, progress), channelAt(start_.g, end_.g, progress),
                              channelAt(start_.b, end_.b, progress)));
}

TintTo* TintTo::reverse() const {
    logWarn("actions", "TintTo has no reverse; use TintBy");
    return nullptr;
}

// ---- TintBy ----

bool TintBy::init(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    delta_[0] = deltaRed;
    delta_[1] = deltaGreen;
    delta_[2] = deltaBlue;
    return initWithDuration(duration);
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    start_ = target->getColor();
}

void TintBy::update(float progress) {
    if (!target_) return;
    // The end may lie outside 0..255, and only the blend is clamped: 200 with a delta of 100 gives
    // 250 halfway and 255 at the end.
    target_->setColor(Color3B(channelAt(start_.r, start_.r + delta_[0], progress),
                              channelAt(start_.g, start_.g + delta_[1], progress),
                              channelAt(start_.b, start_.b + delta_[2], progress)));
}

TintBy* TintBy::reverse() const {
    return create(duration_, static_cast<int16_t>(-delta_[0]), static_cast<int16_t>(-delta_[1]),
                  static_cast<int16_t>(-delta_[2]));
}

}  // namespace eng
