/*
 * Starts a nested layout's timeline when the outer timeline reaches this key frame. It runs a
 * tagged clone of the nested timeline, then picks a single frame, a named range or the stored
 * range for it.
 */
#include "framework/layout/YRInnerActionFrame.h"

#include "engine/timeline/ActionTimeline.h"
#include "framework/layout/YRLayerJson.h"

YRInnerActionFrame* YRInnerActionFrame::create() {
    auto* frame = new YRInnerActionFrame();
    frame->autorelease();
    return frame;
}

eng::timeline::Frame* YRInnerActionFrame::clone() const {
    YRInnerActionFrame* frame = create();
    copyInnerProperties(frame);
    return frame;
}

void YRInnerActionFrame::onEnter(eng::timeline::Frame* /*next*/, int currentFrameIndex) {
    // Entering at another frame, for instance after a jump past this key, starts nothing.
    if (currentFrameIndex != frameIndex_) return;
    auto* nested = dynamic_cast<YRLayerJson*>(getNode());
    eng::timeline::ActionTimeline* inner = nested ? nested->getNestedTimeline() : nullptr;
    if (!inner) return;
    // A looping outer timeline comes back here: one nested run at a time.
    nested->stopAllActionsByTag(YRLayerJson::kTimelineTag);
    eng::timeline::ActionTimeline* run = inner->clone();
    run->setTag(YRLayerJson::kTimelineTag);
    nested->runAction(run);
    if (type_ == SingleFrame) {
        run->gotoFrameAndPause(singleFrameIndex_);
        return;
    }
    int start = startFrameIndex_;
    int end = endFrameIndex_;
    if (enterWithName_) {
        if (animationName_ == eng::timeline::kAllAnimationsName) {
            start = 0;
            end = inner->getDuration();
        } else if (const eng::timeline::AnimationInfo* range = inner->getAnimationInfo(animationName_)) {
            start = range->startIndex;
            end = range->endIndex;
        }
    }
    // Not past the end of the outer timeline.
    const int outer = track_ && track_->getTimeline() ? track_->getTimeline()->getDuration() : end;
    // Example: an outer length of 60, this key at 50 and a range of 0 to 30 give 60 + 0 - 50 - 30
    // = -20, so the end becomes 0 + 60 - 50 = 10.
    if (outer + start - frameIndex_ - end < 0) end = start + outer - frameIndex_;
    run->gotoFrameAndPlay(start, end, type_ == LoopAction);
}
