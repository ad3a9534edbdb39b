#pragma once
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/nodes/Animation.h"
#include "framework/nodes/YRSprite.h"

namespace eng {
class Action;
}

// A framework sprite that plays a frame animation made of numbered picture
// files ("fx/star01.png", "fx/star02.png", ...). Only one animation runs at a
// time: every play stops the one before.
class YRSpriteAni : public YRSprite {
public:
    static constexpr int kAniActionTag = 1331;

    static YRSpriteAni* create(const char* file);

    // The frames prefix + (start + i), zero-padded to `digits`, + ".png".
    // A picture that cannot be loaded is left out with a log line; false when
    // none could be, and then there is no animation.
    bool initAni(const std::string& prefix, int count, float delayPerUnit, unsigned loops, bool restoreFrame,
                 int start, int digits);
    eng::Animation* getAnimation() const { return animation_.get(); }

    void playAni(bool repeatForever, bool restore, bool reverse);
    void playAni(eng::Action* action, bool restore);
    void stopAni(bool restore);
    // Shows the sprite's own picture again, keeping its anchor, colour and flips.
    void restoreToOriginalFrame();

protected:
    YRSpriteAni() = default;
    friend struct eng::Creator;

private:
    eng::RefPtr<eng::Animation> animation_;
};
