/*
 * Stores an animation's frames and timing and builds its back-to-front copy.
 */
#include "engine/nodes/Animation.h"

namespace eng {

bool Animation::init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops) {
    // Null frames are dropped and so add nothing to the duration.
    for (SpriteFrame* frame : frames)
        if (frame) frames_.emplace_back(frame);
    delayPerUnit_ = delayPerUnit > 0.0f ? delayPerUnit : 0.0f;
    loops_ = loops > 0 ? loops : 1;
    return true;
}

Animation* Animation::reversed() const {
    std::vector<SpriteFrame*> frames;
    for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) frames.push_back(it->get());
    Animation* copy = create(frames, delayPerUnit_, loops_);
    // create takes no restore flag, so it is carried over here.
    copy->setRestoreOriginalFrame(restoreOriginalFrame_);
    return copy;
}

}  // namespace eng
