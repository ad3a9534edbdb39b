#pragma once
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/events/Event.h"
#include "engine/events/Touch.h"
#include "engine/math/Rect.h"
#include "engine/math/Size.h"
#include "engine/math/Vec2.h"
#include "engine/scene/RawInput.h"

namespace eng {

enum class ResolutionPolicy {
    NoBorder,  // one scale that covers the whole frame; the overflow is cropped
    ShowAll,   // one scale that fits the design inside the frame
    ExactFit,  // stretch each axis
};

// The surface the scene is shown on: the device frame in pixels, the design
// resolution, and the one entry point for input. Back ends (SDL window, tests,
// the autoplay bot) feed device-pixel touches here, y down from the top-left
// corner; the view turns them into design-space touches and dispatches them.
class View {
public:
    View();
    ~View();

    void setFrameSize(float widthPx, float heightPx);
    Size getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }

    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // The part of the design area that the frame shows, in design units.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Rect getVisibleRect() const { return Rect(getVisibleOrigin(), getVisibleSize()); }
    // Where the design area lands on the frame, in pixels (y up from the bottom);
    // with no-border it is larger than the frame.
    Rect getViewportRect() const;

    Vec2 deviceToDesign(Vec2 devicePx) const;
    Vec2 designToDevice(Vec2 design) const;

    // Input in device pixels, y down. Ids are the back end's finger ids.
    void handleTouchesBegin(int count, const int ids[], const float xs[], const float ys[]);
    void handleTouchesMove(int count, const int ids[], const float xs[], const float ys[]);
    void handleTouchesEnd(int count, const int ids[], const float xs[], const float ys[]);
    void handleTouchesCancel(int count, const int ids[], const float xs[], const float ys[]);
    void handleKey(KeyCode key, bool pressed);
    // Cancels every finger still down (focus lost, scene torn down).
    void cancelAllTouches();
    // Forgets every finger without telling anyone (a test's clean slate).
    void dropAllTouches();
    size_t activeTouchCount() const { return touches_.size(); }

    // Sees every input before it is dispatched (session recording); empty to stop.
    void setInputTap(std::function<void(const RawInput&)> tap) { inputTap_ = std::move(tap); }
    // Feeds a recorded input back in, as its back end once did.
    void replay(const RawInput& input);

private:
    void updateScale();
    void dispatchPhase(EventTouch::Phase phase, int count, const int ids[], const float xs[],
                       const float ys[]);
    void dispatch(EventTouch::Phase phase, const std::vector<Touch*>& touches);
    int lowestFreeTouchId() const;
    void tapTouches(RawInput::Kind kind, int count, const int ids[], const float xs[], const float ys[]);

    Size frameSize_;
    Size designSize_;
    ResolutionPolicy policy_ = ResolutionPolicy::NoBorder;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    std::map<int, std::unique_ptr<Touch>> touches_;  // by device finger id
    // Touches that ended while a dispatch was under way die after it returns.
    int dispatchDepth_ = 0;
    std::vector<std::unique_ptr<Touch>> retiredTouches_;
    std::function<void(const RawInput&)> inputTap_;
};

}  // namespace eng
