/*
 * Fits a fixed design area onto a device frame and turns raw finger and key input into engine
 * events. Frame size, design size and policy feed one pair of scales, which the visible area, the
 * viewport and both coordinate conversions are derived from. Input reaches the optional tap in raw
 * device form first, then fingers become Touch objects in design units and go to the director's
 * event dispatcher. Listeners may call back into the view during a dispatch, so a depth counter
 * and a list of retired touches keep the Touch pointers in an event valid until the outermost
 * dispatch returns.
 */
#include "engine/scene/View.h"

#include <algorithm>
#include <set>

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"

namespace eng {

View::View() = default;

View::~View() = default;

void View::setFrameSize(float widthPx, float heightPx) {
    if (widthPx <= 0.0f || heightPx <= 0.0f) {
        logError("View", "frame size %.0f x %.0f is not usable; kept %.0f x %.0f", widthPx, heightPx,
                 frameSize_.width, frameSize_.height);
        return;
    }
    frameSize_ = Size(widthPx, heightPx);
    updateScale();
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0.0f || height <= 0.0f) {
        logError("View", "design size %.0f x %.0f is not usable; kept %.0f x %.0f", width, height,
                 designSize_.width, designSize_.height);
        return;
    }
    designSize_ = Size(width, height);
    policy_ = policy;
    updateScale();
}

// Both setters end here, so they may run in either order; until both sizes are known the scale
// stays 1. With a 1920 x 1080 frame and a 960 x 640 design, sx is 2 and sy is 1.6875: NoBorder
// takes 2 and overflows vertically, ShowAll takes 1.6875 and leaves bars at the sides.
void View::updateScale() {
    if (frameSize_.width <= 0.0f || frameSize_.height <= 0.0f || designSize_.width <= 0.0f ||
        designSize_.height <= 0.0f) {
        scaleX_ = scaleY_ = 1.0f;
        return;
    }
    const float sx = frameSize_.width / designSize_.width;
    const float sy = frameSize_.height / designSize_.height;
    switch (policy_) {
        case ResolutionPolicy::NoBorder: scaleX_ = scaleY_ = std::max(sx, sy); break;
        case ResolutionPolicy::ShowAll: scaleX_ = scaleY_ = std::min(sx, sy); break;
        case ResolutionPolicy::ExactFit:
            scaleX_ = sx;
            scaleY_ = sy;
            break;
    }
}

// The part of the design area that lands inside the frame, in design units. In the NoBorder
// example the height is min(640, 1080 / 2) = 540; with ShowAll the min keeps the bars from
// counting as visible area.
Size View::getVisibleSize() const {
    if (frameSize_.width <= 0.0f || frameSize_.height <= 0.0f) return designSize_;
    return Size(std::min(designSize_.width, frameSize_.width / scaleX_),
                std::min(designSize_.height, frameSize_.height / scaleY_));
}

Vec2 View::getVisibleOrigin() const {
    const Size visible = getVisibleSize();
    return Vec2((designSize_.width - visible.width) * 0.5f, (designSize_.height - visible.height) * 0.5f);
}

// In frame pixels with y up, centred. The origin goes negative when the design overflows: at scale
// 2, 640 units need 1280 pixels, so y is (1080 - 1280) / 2 = -100.
Rect View::getViewportRect() const {
    const float w = designSize_.width * scaleX_;
    const float h = designSize_.height * scaleY_;
    return Rect((frameSize_.width - w) * 0.5f, (frameSize_.height - h) * 0.5f, w, h);
}

// Device pixels have y down from the top-left corner; design units y up.
Vec2 View::deviceToDesign(Vec2 devicePx) const {
    const Rect viewport = getViewportRect();
    // Flip y first, then remove the viewport offset, then scale. Device y 0 in that example gives
    // (1080 + 100) / 2 = 590, the top of the visible area (origin 50 plus height 540).
    return Vec2((devicePx.x - viewport.origin.x) / scaleX_,
                (frameSize_.height - devicePx.y - viewport.origin.y) / scaleY_);
}

Vec2 View::designToDevice(Vec2 design) const {
    const Rect viewport = getViewportRect();
    return Vec2(design.x * scaleX_ + viewport.origin.x,
                frameSize_.height - (design.y * scaleY_ + viewport.origin.y));
}

// ---------------------------------------------------------------- input

int View::lowestFreeTouchId() const {
    std::set<int> used;
    for (const auto& [deviceId, touch] : touches_) used.insert(touch->getId());
    int id = 0;
    while (used.count(id)) ++id;
    return id;
}

void View::dispatch(EventTouch::Phase phase, const std::vector<Touch*>& touches) {
    if (touches.empty()) return;
    EventTouch event(phase, touches);
    ++dispatchDepth_;
    Director::getInstance()->getEventDispatcher()->dispatchTouchEvent(&event);
    --dispatchDepth_;
    // Only the outermost dispatch frees retired touches; an outer event may still list them while
    // a nested one returns.
    if (dispatchDepth_ == 0) retiredTouches_.clear();
}

void View::dispatchPhase(EventTouch::Phase phase, int count, const int ids[], const float xs[],
                         const float ys[]) {
    if (count <= 0 || !ids || !xs || !ys) return;
    std::vector<Touch*> touches;
    std::vector<int> deviceIds;
    for (int i = 0; i < count; ++i) {
        const Vec2 location = deviceToDesign(Vec2(xs[i], ys[i]));
        auto it = touches_.find(ids[i]);
        if (phase == EventTouch::Phase::Began) {
            // Also catches the same finger listed twice in one call, since the first entry is
            // already in the map.
            if (it != touches_.end()) {
                logWarn("View", "finger %d is already down; its second press is ignored", ids[i]);
                continue;
            }
            auto touch = std::make_unique<Touch>(lowestFreeTouchId(), location);
            touches.push_back(touch.get());
            touches_[ids[i]] = std::move(touch);
            continue;
        }
        if (it == touches_.end()) continue;  // a finger we never saw go down
        // A finger repeated within one call counts once, with its first position.
        if (std::find(deviceIds.begin(), deviceIds.end(), ids[i]) != deviceIds.end()) continue;
        it->second->moveTo(location);
        touches.push_back(it->second.get());
        deviceIds.push_back(ids[i]);
    }

    const bool lifts = phase == EventTouch::Phase::Ended || phase == EventTouch::Phase::Cancelled;
    ++dispatchDepth_;  // keeps lifted touches alive until this dispatch returns
    dispatch(phase, touches);
    // Lifted touches leave the map only after listeners have run, so during the event their ids
    // stay taken and a new press of the same finger is ignored.
    if (lifts) {
        for (int deviceId : deviceIds) {
            auto it = touches_.find(deviceId);
            // A nested cancel may have dropped it, or a new press reused the finger id.
            if (it == touches_.end()) continue;
            // Comparing pointers is sound here: a touch dropped during the dispatch sits in the
            // retired list, so a new Touch cannot have its address.
            if (std::find(touches.begin(), touches.end(), it->second.get()) == touches.end()) continue;
            retiredTouches_.push_back(std::move(it->second));
            touches_.erase(it);
        }
    }
    --dispatchDepth_;
    if (dispatchDepth_ == 0) retiredTouches_.clear();
}

void View::handleTouchesBegin(int count, const int ids[], const float xs[], const float ys[]) {
    // The tap gets the call before unknown or repeated fingers are filtered out, so a replay goes
    // through the same filtering.
    tapTouches(RawInput::Kind::TouchBegin, count, ids, xs, ys);
    dispatchPhase(EventTouch::Phase::Began, count, ids, xs, ys);
}

void View::handleTouchesMove(int count, const int ids[], const float xs[], const float ys[]) {
    tapTouches(RawInput::Kind::TouchMove, count, ids, xs, ys);
    dispatchPhase(EventTouch::Phase::Moved, count, ids, xs, ys);
}

void View::handleTouchesEnd(int count, const int ids[], const float xs[], const float ys[]) {
    tapTouches(RawInput::Kind::TouchEnd, count, ids, xs, ys);
    dispatchPhase(EventTouch::Phase::Ended, count, ids, xs, ys);
}

void View::handleTouchesCancel(int count, const int ids[], const float xs[], const float ys[]) {
    tapTouches(RawInput::Kind::TouchCancel, count, ids, xs, ys);
    dispatchPhase(EventTouch::Phase::Cancelled, count, ids, xs, ys);
}

void View::handleKey(KeyCode key, bool pressed) {
    if (inputTap_) {
        RawInput input;
        input.kind = RawInput::Kind::Key;
        input.key = key;
        input.pressed = pressed;
        inputTap_(input);
    }
    EventKeyboard event(key, pressed);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void View::cancelAllTouches() {
    if (touches_.empty()) return;
    if (inputTap_) {
        RawInput input;
        input.kind = RawInput::Kind::CancelAll;
        inputTap_(input);
    }
    std::vector<Touch*> touches;
    // Collect the raw pointers before the owners are moved out below, which leaves null entries in
    // the map until it is cleared.
    for (auto& [deviceId, touch] : touches_) touches.push_back(touch.get());
    ++dispatchDepth_;
    // Retire first: a listener may press again during the dispatch with a reused finger id.
    for (auto& [deviceId, touch] : touches_) retiredTouches_.push_back(std::move(touch));
    touches_.clear();
    dispatch(EventTouch::Phase::Cancelled, touches);
    --dispatchDepth_;
    if (dispatchDepth_ == 0) retiredTouches_.clear();
}

void View::tapTouches(RawInput::Kind kind, int count, const int ids[], const float xs[], const float ys[]) {
    if (!inputTap_ || count <= 0 || !ids || !xs || !ys) return;
    RawInput input;
    input.kind = kind;
    for (int i = 0; i < count; ++i) input.fingers.push_back({ids[i], xs[i], ys[i]});
    inputTap_(input);
}

// Goes through the public handlers, so an installed tap sees replayed input as well. Positions are
// device pixels and are converted with the scale in force now, not the one at recording time.
void View::replay(const RawInput& input) {
    std::vector<int> ids;
    std::vector<float> xs, ys;
    for (const RawInput::Finger& finger : input.fingers) {
        ids.push_back(finger.id);
        xs.push_back(finger.x);
        ys.push_back(finger.y);
    }
    const int count = int(ids.size());
    switch (input.kind) {
        case RawInput::Kind::TouchBegin: handleTouchesBegin(count, ids.data(), xs.data(), ys.data()); break;
        case RawInput::Kind::TouchMove: handleTouchesMove(count, ids.data(), xs.data(), ys.data()); break;
        case RawInput::Kind::TouchEnd: handleTouchesEnd(count, ids.data(), xs.data(), ys.data()); break;
        case RawInput::Kind::TouchCancel: handleTouchesCancel(count, ids.data(), xs.data(), ys.data()); break;
        case RawInput::Kind::CancelAll: cancelAllTouches(); break;
        case RawInput::Kind::Key: handleKey(input.key, input.pressed); break;
    }
}

// Forgets held touches without a cancel event or a tap call. During a dispatch they are retired
// instead of destroyed, because the running event still points at them.
void View::dropAllTouches() {
    if (dispatchDepth_ > 0) {
        for (auto& [deviceId, touch] : touches_) retiredTouches_.push_back(std::move(touch));
    }
    touches_.clear();
}

}  // namespace eng
