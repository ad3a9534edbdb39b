#pragma once
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vec2.h"

namespace eng {

class Node;

namespace timeline {

class Track;

// The all-animations name of an inner action frame: the nested timeline's
// whole length.
constexpr const char* kAllAnimationsName = "-- ALL --";

// One key frame of a track. Entering it sets the node to its values; while
// the track is between it and the next key frame, a tweening frame moves the
// node from its values towards the next frame's, through its easing.
class Frame : public Ref {
public:
    // Easing: a tween type of the editor (0 linear .. 30 bounce in-out), or
    // kCustomEasing with the control points x0, y0, x1, y1 of a cubic Bézier.
    static constexpr int kCustomEasing = -1;

    int getFrameIndex() const { return frameIndex_; }
    void setFrameIndex(int index) { frameIndex_ = index; }
    bool isTween() const { return tween_; }
    void setTween(bool tween) { tween_ = tween; }
    int getTweenType() const { return tweenType_; }
    const std::vector<float>& getEasingParams() const { return easingParams_; }
    void setTweenType(int type) { tweenType_ = type; }
    void setEasingParams(const std::vector<float>& params) { easingParams_ = params; }

    Track* getTrack() const { return track_; }
    void setTrack(Track* track) { track_ = track; }
    Node* getNode() const;  // the node the track is bound to, or null

    // `next` is the following key frame (null for the last); `currentFrameIndex`
    // the timeline's frame when the track entered this key frame.
    virtual void onEnter(Frame* next, int currentFrameIndex) = 0;
    // `percent` 0..1 of the way to the next key frame, before easing.
    void apply(float percent);
    virtual Frame* clone() const = 0;

    float easedPercent(float percent) const;

protected:
    Frame() = default;
    virtual void onApply(float /*percent*/) {}
    void copyFrameProperties(Frame* to) const;

    int frameIndex_ = 0;
    bool tween_ = true;
    int tweenType_ = 0;
    std::vector<float> easingParams_;
    Track* track_ = nullptr;
    bool enteredWithNext_ = false;  // there is a next frame to tween to
};

class VisibleFrame : public Frame {
public:
    static VisibleFrame* create();
    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    void onEnter(Frame* next, int currentFrameIndex) override;
    Frame* clone() const override;

private:
    bool visible_ = true;
};

class PositionFrame : public Frame {
public:
    static PositionFrame* create();
    const Vec2& getPosition() const { return position_; }
    void setPosition(const Vec2& position) { position_ = position; }
    void onEnter(Frame* next, int currentFrameIndex) override;
    Frame* clone() const override;

protected:
    void onApply(float percent) override;

private:
    Vec2 position_;
    Vec2 between_;
};

class ScaleFrame : public Frame {
public:
    static ScaleFrame* create();
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setScale(float x, float y) { scaleX_ = x; scaleY_ = y; }
    void onEnter(Frame* next, int currentFrameIndex) override;
    Frame* clone() const override;

protected:
    void onApply(float percent) override;

private:
    float scaleX_ = 1.0f, scaleY_ = 1.0f;
    float betweenX_ = 0.0f, betweenY_ = 0.0f;
};

class RotationSkewFrame : public Frame {
public:
    static RotationSkewFrame* create();
    float getSkewX() const { return skewX_; }
    float getSkewY() const { return skewY_; }
    void setSkew(float x, float y) { skewX_ = x; skewY_ = y; }
    void onEnter(Frame* next, int currentFrameIndex) override;
    Frame* clone() const override;

protected:
    void onApply(float percent) override;

private:
    float skewX_ = 0.0f, skewY_ = 0.0f;
    float betweenX_ = 0.0f, betweenY_ = 0.0f;
};

class ColorFrame : public Frame {
public:
    static ColorFrame* create();
    const Color3B& getColor() const { return color_; }
    void setColor(const Color3B& color) { color_ = color; }
    void onEnter(Frame* next, int currentFrameIndex) override;
    Frame* clone() const override;

protected:
    void onApply(float percent) override;

private:
    Color3B color_ = Color3B::White;
    float between_[3] = {0, 0, 0};
};

class AlphaFrame : public Frame {
public:
    static AlphaFrame* create();
    uint8_t getAlpha() const { return alpha_; }
    void setAlpha(uint8_t alpha) { alpha_ = alpha; }
    void onEnter(Frame* next, int currentFrameIndex) override;
    Frame* clone() const override;

protected:
    void onApply(float percent) override;

private:
    uint8_t alpha_ = 255;
    float between_ = 0.0f;
};

class AnchorPointFrame : public Frame {
public:
    static AnchorPointFrame* create();
    const Vec2& getAnchorPoint() const { return anchor_; }
    void setAnchorPoint(const Vec2& anchor) { anchor_ = anchor; }
    void onEnter(Frame* next, int currentFrameIndex) override;
    Frame* clone() const override;

private:
    Vec2 anchor_;
};

class ZOrderFrame : public Frame {
public:
    static ZOrderFrame* create();
    int getZOrder() const { return zOrder_; }
    void setZOrder(int z) { zOrder_ = z; }
    void onEnter(Frame* next, int currentFrameIndex) override;
    Frame* clone() const override;

private:
    int zOrder_ = 0;
};

// Shows a picture on a sprite: a sprite frame of that name when one is
// cached, else the image file.
class TextureFrame : public Frame {
public:
    static TextureFrame* create();
    const std::string& getTextureName() const { return textureName_; }
    void setTextureName(const std::string& name) { textureName_ = name; }
    void onEnter(Frame* next, int currentFrameIndex) override;
    Frame* clone() const override;

private:
    std::string textureName_;
};

// Reports its text to the timeline's frame-event listener when entered.
class EventFrame : public Frame {
public:
    static EventFrame* create();
    const std::string& getEvent() const { return event_; }
    void setEvent(const std::string& event) { event_ = event; }
    void onEnter(Frame* next, int currentFrameIndex) override;
    Frame* clone() const override;

private:
    std::string event_;
};

// Starts the timeline of a nested layout; what "starting" means belongs to
// whoever knows nested layouts, so entering does nothing here.
class InnerActionFrame : public Frame {
public:
    enum InnerActionType { LoopAction = 0, NoLoopAction = 1, SingleFrame = 2 };

    static InnerActionFrame* create();
    InnerActionType getInnerActionType() const { return type_; }
    void setInnerActionType(InnerActionType type) { type_ = type; }
    int getSingleFrameIndex() const { return singleFrameIndex_; }
    void setSingleFrameIndex(int index) { singleFrameIndex_ = index; }
    int getStartFrameIndex() const { return startFrameIndex_; }
    void setStartFrameIndex(int index) { startFrameIndex_ = index; }
    int getEndFrameIndex() const { return endFrameIndex_; }
    void setEndFrameIndex(int index) { endFrameIndex_ = index; }
    bool isEnterWithName() const { return enterWithName_; }
    void setEnterWithName(bool byName) { enterWithName_ = byName; }
    const std::string& getAnimationName() const { return animationName_; }
    void setAnimationName(const std::string& name) { animationName_ = name; }

    void onEnter(Frame* next, int currentFrameIndex) override;
    Frame* clone() const override;

protected:
    void copyInnerProperties(InnerActionFrame* to) const;

    InnerActionType type_ = LoopAction;
    int singleFrameIndex_ = 0;
    int startFrameIndex_ = 0;
    int endFrameIndex_ = 0;
    bool enterWithName_ = false;
    std::string animationName_ = kAllAnimationsName;
};

}  // namespace timeline
}  // namespace eng
