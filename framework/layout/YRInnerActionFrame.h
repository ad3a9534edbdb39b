#pragma once
#include "engine/timeline/KeyFrames.h"

// A key frame that starts the timeline of the nested layout it is bound to.
class YRInnerActionFrame : public eng::timeline::InnerActionFrame {
public:
    static YRInnerActionFrame* create();
    void onEnter(eng::timeline::Frame* next, int currentFrameIndex) override;
    eng::timeline::Frame* clone() const override;

private:
    YRInnerActionFrame() = default;
};
