#pragma once
#include <vector>

#include "engine/base/Create.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/nodes/SpriteFrame.h"

namespace eng {

// Frames shown one after another, `delayPerUnit` seconds each, `loops` times.
// With restoreOriginalFrame the sprite shows, when the animation ends or is
// stopped, the frame it had before it started.
class Animation : public Ref {
public:
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops = 1) {
        return createWith<Animation>(frames, delayPerUnit, loops);
    }

    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    unsigned getLoops() const { return loops_; }
    float getDuration() const { return delayPerUnit_ * float(frames_.size()) * float(loops_); }
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }

    // The same frames from last to first, with the same timing and flags.
    Animation* reversed() const;

protected:
    friend struct Creator;
    Animation() = default;
    bool init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops);

private:
    std::vector<RefPtr<SpriteFrame>> frames_;
    float delayPerUnit_ = 0.0f;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

}  // namespace eng
