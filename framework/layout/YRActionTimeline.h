#pragma once
#include <string>

#include "engine/base/WeakRef.h"
#include "engine/data/JsonDocument.h"
#include "engine/timeline/ActionTimeline.h"
#include "framework/layout/YRLayerJson.h"

// The timeline of a 2.x layout: binds its tracks to the layout's nodes by
// action tag (or all to one target node), plays named ranges, trims itself
// to a range, and can move its position key frames.
class YRActionTimeline : public eng::timeline::ActionTimeline {
public:
    static constexpr int kTag = YRLayerJson::kTimelineTag;  // every timeline a layout runs

    static YRActionTimeline* create();
    YRActionTimeline* clone() const override;

    void startWithTarget(eng::Node* target) override;
    // Binds to `node`'s tree and shows frame 0, paused, without running.
    void gotoFrame(eng::Node* node);
    void setAnimationTarget(eng::Node* node) { animationTarget_ = node; }
    eng::Node* getAnimationTarget() const { return animationTarget_.get(); }
    // Stops every action of each node under `node` that this timeline animates.
    void stopAllNodeAction(eng::Node* node);

    // Drops the tracks that lie wholly outside the named range; with
    // `framesOnly` also the key frames outside it. Unknown names leave it as is.
    void removeOtherAnimationTimeline(const char* name, bool framesOnly);

    void setPositionFrameRelative(eng::Node* node);
    void setPositionFrameOffset(const eng::Vec2& offset);
    void setPositionFrameOffset(const std::string& nodeName, const eng::Vec2& offset);
    void setFirstKeyframePosition();
    void setLastKeyframePosition(const eng::Vec2& position);
    void setKeyframePosition(int index, const eng::Vec2& position);

    // Seconds of the named range, or of the whole timeline for null or "".
    float getAnimationDuration(const char* name) const;

    // ---- reading the file's "Animation" section ----
    // Null when "Duration" is below 1.
    static YRActionTimeline* createActionTimeline(const eng::JsonValue& content);
    static eng::timeline::Track* readTimeline(const eng::JsonValue& track);
    static eng::timeline::Frame* readVisibleFrame(const eng::JsonValue& frame);
    static eng::timeline::Frame* readPositionFrame(const eng::JsonValue& frame);
    static eng::timeline::Frame* readScaleFrame(const eng::JsonValue& frame);
    static eng::timeline::Frame* readRotationSkewFrame(const eng::JsonValue& frame);
    static eng::timeline::Frame* readColorFrame(const eng::JsonValue& frame);
    static eng::timeline::Frame* readEventFrame(const eng::JsonValue& frame);
    static eng::timeline::Frame* readTextureFrame(const eng::JsonValue& frame);
    static eng::timeline::Frame* readAlphaFrame(const eng::JsonValue& frame);
    static eng::timeline::Frame* readAnchorPointFrame(const eng::JsonValue& frame);
    static eng::timeline::Frame* readZOrderFrame(const eng::JsonValue& frame);
    static eng::timeline::Frame* readInnerActionFrame(const eng::JsonValue& frame);
    static void readFrameEasingData(eng::timeline::Frame* frame, const eng::JsonValue& object);

    // The key a node is bound by: a framework node's animation action tag,
    // else its user value. 0 is never bound.
    static int nodeActionKey(eng::Node* node);

protected:
    YRActionTimeline() = default;
    template <class F>
    void forEachBindableNode(eng::Node* root, F&& visit);
    bool hasTracksFor(int key) const;

    eng::WeakRef<eng::Node> animationTarget_;
};
