// The scroll layer's motion: dragging with resistance past the ends, flings,
// bounces and page swipes, pausing and resuming.
#include "framework/widgets/YRScrollLayer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "framework/widgets/YRScrollLayerTuning.h"

using namespace scroll_layer;

// ---- control ----

void YRScrollLayer::pauseScroll() {
    // Set before anything else changes; it makes releases and content refreshes leave the layer
    // where it is until resumeScroll's timer clears it.
    scrollPaused_ = true;
    unschedule(kResumeKey);  // a resume still waiting must not undo this pause
    setHorizontalMove(false);
    setVerticalMove(false);
    setEnabled(false, false);
}

void YRScrollLayer::resumeScroll() {
    // A repeated call does not restart the wait, so the first request decides when scrolling
    // returns.
    if (isScheduled(kResumeKey)) return;
    scheduleOnce(
        [this](float) {
            scrollPaused_ = false;
            if (isHScrollbox()) {
                setHorizontalMove(true);
            } else {
                setVerticalMove(true);
            }
            setEnabled(true, false);
        },
        kResumeDelaySeconds, kResumeKey);
}

// Keeps one scroll motion at a time by sharing a tag. The stop notice is the last step of the
// tagged sequence, so a motion that is cut short does not send it.
void YRScrollLayer::runScrollAction(eng::FiniteTimeAction* move) {
    stopActionByTag(kScrollActionTag);
    eng::Action* action =
        eng::Sequence::create(move, eng::CallFunc::create([this]() { doEventScrollStoped(this); }));
    action->setTag(kScrollActionTag);
    runAction(action);
}

// Decides what happens after a release from the signed drag distance along the axis and its
// duration. Page mode picks a page; otherwise the layer flings, springs back from past an end, or
// stays and reports the stop.
void YRScrollLayer::updateScrollPosition(float distance, int64_t durationMs) {
    if (!isPageScrollAni_) return;
    const bool horizontal = isHScrollbox();
    if (pageMode_) {
        // A swipe towards the start of the list shows the next page.
        const bool forward = horizontal ? distance < -kPageSwipeDistance : distance > kPageSwipeDistance;
        const bool backward = horizontal ? distance > kPageSwipeDistance : distance < -kPageSwipeDistance;
        if (forward) {
            showNextPage();
        } else if (backward) {
            showPrevPage();
        } else {
            // A drag of 100 or less either way returns to the page it started from.
            showCurrPage(true);
        }
        return;
    }

    const float c = axisCoordinate();
    const float lo = getMinPosition();
    const float hi = getMaxPosition();
    auto easeOut = [this](float seconds, float to) {
        return eng::EaseAction::create(eng::MoveTo::create(seconds, axisPoint(to)), eng::EasingType::SineOut);
    };
    auto overshoot = [this](float to) -> eng::FiniteTimeAction* {
        // With limited scrolling a zero-length delay takes the place of the overshoot, so the
        // sequence keeps its two steps.
        if (limitScroll_) return eng::DelayTime::create(0.0f);
        return eng::EaseAction::create(eng::MoveTo::create(kOvershootSeconds, axisPoint(to)), eng::EasingType::SineIn);
    };

    float rest = c;
    // The lower time limit also keeps the division below from dividing by zero.
    const bool fling = durationMs >= kFlingMinMs && durationMs <= kFlingMaxMs && std::fabs(distance) > kFlingMinDistance;
    if (fling) {
        // Whole multiples only: a release after 101..200 ms carries on by one more drag length.
        const float gain = static_cast<float>(static_cast<int64_t>(kFlingGain) / durationMs);
        // A drag of 80 in 50 ms has gain 4 and aims 320 further on. From 201 ms the gain is 0 and
        // the target is c itself.
        const float target = c + gain * distance;
        // With lo at -500, a target of -700 runs to -550 and then eases back to -500.
        if (target < lo) {
            rest = lo;
            runScrollAction(eng::Sequence::create(overshoot(lo - kOvershoot), easeOut(kFlingSeconds, lo)));
        } else if (target > hi) {
            rest = hi;
            runScrollAction(eng::Sequence::create(overshoot(hi + kOvershoot), easeOut(kFlingSeconds, hi)));
        } else {
            rest = target;
            runScrollAction(easeOut(kFlingSeconds, target));
        }
    } else if (c < lo) {
        rest = lo;
        runScrollAction(easeOut(kBounceBackSeconds, lo));
    } else if (c > hi) {
        rest = hi;
        runScrollAction(easeOut(kBounceBackSeconds, hi));
    } else {
        // Nothing needs to move, so no action will report the stop and it is reported here.
        doEventScrollStoped(this);
    }
    // Uses the place where the layer will come to rest, so that page is requested while the motion
    // is still running.
    if (lazyLoad_) lazyLoadPage(getPageFromPosition(rest), true);
}

// ---- touch hooks ----

bool YRScrollLayer::doEventTouchAble(eng::Node* node, YRTouchEvent* event) {
    // A new touch catches a moving layer. The point stored next is the start from which the first
    // drag step is measured.
    stopActionByTag(kScrollActionTag);
    if (event->touch) lastTouchPoint_ = touchInSpaceOf(getParent(), event->touch);
    return YRBase::doEventTouchAble(node, event);
}

bool YRScrollLayer::doEventWillMoveTo(eng::Node* node, YRTouchEvent* event) {
    if (!limitScroll_ && event->touch) {
        const bool horizontal = isHScrollbox();
        // Measured in the parent's space, because the layer's own space moves along with the drag.
        const eng::Vec2 finger = touchInSpaceOf(getParent(), event->touch);
        const float d = horizontal ? finger.x - lastTouchPoint_.x : finger.y - lastTouchPoint_.y;
        // Updated on every move, also between the ends, so d is one step and not the whole drag
        // once the layer passes an end.
        lastTouchPoint_ = finger;
        const float c = axisCoordinate();
        const float lo = getMinPosition();
        const float hi = getMaxPosition();
        if (c < lo || c > hi) {
            // Past an end the layer follows less the further out it is.
            const float edge = c < lo ? lo : hi;
            // Just past the edge a step counts almost fully; at 50 past it a step of 10 moves the
            // layer 5, and at 150 past it 2.5.
            const float bent = c + d * kDragResistance / (std::fabs(c - edge) + kDragResistance);
            if (horizontal) {
                event->position.x = bent;
            } else {
                event->position.y = bent;
            }
        }
    }
    // The base gets the event after its position has been bent, and its answer is passed on.
    return YRBase::doEventWillMoveTo(node, event);
}

void YRScrollLayer::doEventMoveEnded(eng::Node* node, YRTouchEvent* event) {
    YRBase::doEventMoveEnded(node, event);
    // Tested after the base call, so a pause or disable made during it also prevents the fling.
    if (!isEnabled() || scrollPaused_) return;
    updateScrollPosition(isHScrollbox() ? event->offsetFromStart.x : event->offsetFromStart.y, event->elapsedMs);
}

void YRScrollLayer::doEventScrollStoped(eng::Node* node) {
    if (onScrollStoped_) onScrollStoped_(node);
}

bool YRScrollLayer::containsTouchLocation(eng::Touch* touch) {
    if (isCustomizeTouchRectEnabled()) {
        // The rectangle lives in the parent's space (or the world's), so it
        // stays put while the layer scrolls.
        const eng::Vec2 point = isCustomizeTouchRectInNode() ? touchInSpaceOf(getParent(), touch) : touch->getLocation();
        return getCustomizeTouchRect().containsPoint(point);
    }
    // Here the touch is converted to the layer's own space, so the area that accepts it moves with
    // the layer.
    return getContentRectInNode().containsPoint(convertTouchToNodeSpace(touch));
}

void YRScrollLayer::onEnter() {
    YRLayer::onEnter();
    loadFirstPageOnce(true, false);
}
