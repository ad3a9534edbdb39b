#pragma once
#include "engine/actions/Action.h"
#include "engine/base/Create.h"
#include "engine/base/RefPtr.h"
#include "engine/nodes/Animation.h"

namespace eng {

class SpriteFrame;

// Plays an Animation on a sprite: frame i of a loop shows from i x delay to
// (i + 1) x delay; the last frame stays at the end unless the animation
// restores the original frame. A target that is not a sprite is left alone.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation) { return createWith<Animate>(animation); }

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float progress) override;
    Animate* clone() const override { return create(animation_.get()); }
    Animate* reverse() const override;  // the frames last to first

    Animation* getAnimation() const { return animation_.get(); }
    int getCurrentFrameIndex() const { return shownIndex_; }  // -1 before the first frame

protected:
    friend struct Creator;
    Animate() = default;
    bool init(Animation* animation);

private:
    RefPtr<Animation> animation_;
    RefPtr<SpriteFrame> originalFrame_;
    int shownIndex_ = -1;
};

}  // namespace eng
