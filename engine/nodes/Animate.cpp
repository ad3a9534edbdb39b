/*
 * Plays an animation on a sprite by turning the action's progress into a frame index. Starting
 * resets the shown index and may keep the sprite's current frame, updates change the frame only
 * when the index moves, and stopping puts the kept frame back.
 */
#include "engine/nodes/Animate.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"

namespace eng {

bool Animate::init(Animation* animation) {
    if (!animation) {
        logWarn("Animate", "no animation given");
        return false;
    }
    animation_ = animation;
    return initWithDuration(animation->getDuration());
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // -1 matches no frame, so the first update sets one even when the action is run again.
    shownIndex_ = -1;
    originalFrame_ = nullptr;
    Sprite* sprite = dynamic_cast<Sprite*>(target);
    if (sprite && animation_->getRestoreOriginalFrame()) {
        originalFrame_ = sprite->getSpriteFrame();
    }
}

void Animate::update(float progress) {
    Sprite* sprite = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_->getFrames();
    if (!sprite || frames.empty()) return;
    const int count = int(frames.size());
    // Position within the current loop, in frames; the end of the run shows the last frame.
    const float loops = float(animation_->getLoops());
    const float inLoops = std::clamp(progress, 0.0f, 1.0f) * loops;
    // With 2 loops of 4 frames, progress 0.625 is 1.25 loops, so within is 0.25 and frame 1 shows.
    float within = inLoops - std::floor(inLoops);
    if (progress >= 1.0f) within = 1.0f;
    // The small addend stops rounding from holding back a frame at its boundary; the cap handles
    // within = 1.
    const int index = std::min(count - 1, int(within * count + 1e-4f));
    if (index == shownIndex_) return;
    shownIndex_ = index;
    sprite->setSpriteFrame(frames[size_t(index)].get());
}

void Animate::stop() {
    Sprite* sprite = dynamic_cast<Sprite*>(target_);
    if (sprite && originalFrame_) sprite->setSpriteFrame(originalFrame_.get());
    originalFrame_ = nullptr;
    ActionInterval::stop();
}

Animate* Animate::reverse() const { return create(animation_->reversed()); }

}  // namespace eng
