#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/WeakRef.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Size.h"
#include "engine/math/Vec2.h"
#include "framework/nodes/YRTouchEvent.h"

namespace eng {
class Event;
class Node;
class Ref;
class Touch;
class TouchListenerAllAtOnce;
class TouchListenerOneByOne;
}  // namespace eng

// The touch behaviour every framework node carries beside its engine node:
// clicks, double clicks, drags with veto, pinches, pressed/selected/disabled/
// gray looks, plus user data, save-and-restore, following, cloning and timed
// actions. The engine node is the first base; nodeInstance() returns it.
class YRBase {
public:
    using TouchCallback = std::function<void(eng::Node*, YRTouchEvent*)>;
    using AskCallback = std::function<bool(eng::Node*, YRTouchEvent*)>;
    using SelectedCallback = std::function<void(eng::Node*, bool)>;

    static constexpr int kNoTouch = -1;
    static constexpr float kClickZonePoints = 15.0f;
    static constexpr float kDirectionThresholdPoints = 20.0f;
    static constexpr int kOwnZOrder = -99999;  // cloneToNode: keep this node's z-order

    // Kind codes: 0 none/other, 1 YRSprite, 2 YRLayer, 3 YRSkeletonAnimation, 4 YRSprite3D.
    enum InstanceType { kTypeNone = 0, kTypeSprite = 1, kTypeLayer = 2, kTypeSkeleton = 3, kTypeSprite3D = 4 };

    explicit YRBase(eng::Node* node);
    virtual ~YRBase();
    YRBase(const YRBase&) = delete;
    YRBase& operator=(const YRBase&) = delete;

    // ---- identity ----
    eng::Node* nodeInstance() const { return node_; }
    static YRBase* convertToYRBase(eng::Node* node);
    static int nodeYRInstanceType(eng::Node* node);
    virtual int getYRInstanceType() const { return kTypeNone; }

    // ---- callbacks (each setter copies; click and move abilities follow) ----
    void setOnClick(const TouchCallback& callback);
    const TouchCallback& getOnClick() const { return onClick_; }
    void setOnDoubleClick(const TouchCallback& callback);
    void setOnMoving(const TouchCallback& callback);
    void setOnMoveEnded(const TouchCallback& callback);
    void setOnWillMoveTo(const AskCallback& callback);
    void setOnTouchAble(const AskCallback& callback);
    void setOnTouchEnded(const TouchCallback& callback);
    void setOnTouchCancelled(const TouchCallback& callback);
    void setOnSelected(const SelectedCallback& callback);

    // ---- behaviour hooks: defaults call the callbacks above ----
    virtual bool doEventTouchAble(eng::Node* node, YRTouchEvent* event);
    virtual void doEventClick(eng::Node* node, YRTouchEvent* event);
    virtual void doEventDblClick(eng::Node* node, YRTouchEvent* event);
    virtual bool doEventWillMoveTo(eng::Node* node, YRTouchEvent* event);
    virtual void doEventMoving(eng::Node* node, YRTouchEvent* event);
    virtual void doEventMoveEnded(eng::Node* node, YRTouchEvent* event);
    virtual void doEventSelected(eng::Node* node, bool selected);
    virtual void doEventTouchEnded(eng::Node* node, YRTouchEvent* event);
    virtual void doEventTouchCancelled(eng::Node* node, YRTouchEvent* event);
    // Node kinds call these first thing in their onEnter / onExit.
    virtual void doOnEnter();
    virtual void doOnExit();

    // ---- plain properties ----
    int64_t getDoubleClickSpeed() const { return doubleClickSpeed_; }
    void setDoubleClickSpeed(int64_t ms) { doubleClickSpeed_ = ms; }
    bool getClickEffect() const { return clickEffect_; }
    void setClickEffect(bool on) { clickEffect_ = on; }
    bool getHorizontalMove() const { return horizontalMove_; }
    void setHorizontalMove(bool on) { horizontalMove_ = on; }
    bool getVerticalMove() const { return verticalMove_; }
    void setVerticalMove(bool on) { verticalMove_ = on; }
    bool getMoveEffect() const { return moveEffect_; }
    void setMoveEffect(bool on) { moveEffect_ = on; }
    const eng::Rect& getMoveAbleRect() const { return moveAbleRect_; }
    void setMoveAbleRect(const eng::Rect& rect) { moveAbleRect_ = rect; }
    float getZoomMinScale() const { return zoomMinScale_; }
    void setZoomMinScale(float scale) { zoomMinScale_ = scale; }
    float getZoomMaxScale() const { return zoomMaxScale_; }
    void setZoomMaxScale(float scale) { zoomMaxScale_ = scale; }
    bool getEffectOpacityEnabled() const { return effectOpacityEnabled_; }
    void setEffectOpacityEnabled(bool on) { effectOpacityEnabled_ = on; }
    uint8_t getEffectOpacity() const { return effectOpacity_; }
    void setEffectOpacity(uint8_t opacity) { effectOpacity_ = opacity; }
    bool getEffectColorEnabled() const { return effectColorEnabled_; }
    void setEffectColorEnabled(bool on) { effectColorEnabled_ = on; }
    const eng::Color3B& getEffectColor() const { return effectColor_; }
    void setEffectColor(const eng::Color3B& color) { effectColor_ = color; }
    bool getTouchOneNodeOnce() const { return touchOneNodeOnce_; }
    void setTouchOneNodeOnce(bool on) { touchOneNodeOnce_ = on; }
    int getAnimationActionTag() const { return animationActionTag_; }
    void setAnimationActionTag(int tag) { animationActionTag_ = tag; }

    // ---- abilities ----
    void setClickAble(bool on);
    void setMoveAble(bool on);
    void setZoomAble(bool on, bool pinchAtFingers);
    void setRotateAble(bool on, bool pinchAtFingers);
    bool isClickAble() const { return clickAble_; }
    bool isMoveAble() const { return moveAble_; }
    bool isZoomAble() const { return zoomAble_; }
    bool isRotateAble() const { return rotateAble_; }
    bool isClick() const { return isClick_; }
    void setIsClick(bool click) { isClick_ = click; }
    bool isSelected() const { return selected_; }
    void setIsSelected(bool selected);
    void setRelativeMove(bool on) { relativeMove_ = on; }
    bool isRelativeMove() const { return relativeMove_; }
    void setInvisibleTouchAble(bool on) { invisibleTouchAble_ = on; }
    bool isInvisibleTouchAble() const { return invisibleTouchAble_; }
    void setCustomizeTouchRect(const eng::Rect& rect, bool inNodeSpace);
    const eng::Rect& getCustomizeTouchRect() const { return customizeTouchRect_; }
    void cancelCustomizeTouchRect() { customizeTouchRectEnabled_ = false; }
    bool isCustomizeTouchRectEnabled() const { return customizeTouchRectEnabled_; }
    bool isCustomizeTouchRectInNode() const { return customizeTouchRectInNode_; }
    void setTouchPriority(int priority);
    int getTouchPriority() const { return touchPriority_; }
    void setTouchSwallowsTouches(bool swallow);
    bool isTouchSwallowsTouches() const { return touchSwallowsTouches_; }
    void setAutoRegisterTouchEventListener(bool on, bool recursive);
    bool isTouching() const { return touching_; }
    bool isPinching() const { return pinching_; }
    int getTouchId() const { return touchId_; }
    void resetVariable();

    // ---- listeners ----
    void autoAddTouchEventListener();
    void addTouchEventListener(bool single, bool multi);
    void removeTouchEventListener();
    bool hasSingleTouchListener() const { return singleTouchListener_ != nullptr; }
    bool hasMultiTouchListener() const { return multiTouchListener_ != nullptr; }

    // ---- touch handling ----
    virtual bool containsTouchLocation(eng::Touch* touch);
    virtual bool touchBegan(eng::Touch* touch, eng::Event* event);
    virtual void touchMoved(eng::Touch* touch, eng::Event* event);
    virtual void touchEnded(eng::Touch* touch, eng::Event* event);
    virtual void touchCancelled(eng::Touch* touch, eng::Event* event);
    virtual void touchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event);
    virtual void touchesMoved(const std::vector<eng::Touch*>& touches, eng::Event* event);
    virtual void touchesEnded(const std::vector<eng::Touch*>& touches, eng::Event* event);
    virtual void touchesCancelled(const std::vector<eng::Touch*>& touches, eng::Event* event);
    // End the current touch from code: the normal end follows on the next tick.
    void endThisTouch(eng::Touch* touch);
    // Drop the current touch from code: the look is restored, no callback runs.
    void cancelThisTouch(eng::Touch* touch);

    // ---- what each node kind supplies ----
    virtual void loadSpriteTexture(bool async) = 0;
    virtual void unloadSpriteTexture() = 0;
    virtual eng::Size getContentScaleSize() = 0;
    virtual eng::Rect getContentRectInWorld() = 0;
    virtual eng::Rect getContentRectInNode() = 0;  // the hit rectangle
    virtual YRBase* clone(bool copyTouch, bool clonePlainChildren) = 0;
    virtual void loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool async) = 0;
    virtual void loadSpriteTextureRemoveSuffix(const char* suffix, bool async) = 0;

    // ---- looks ----
    void setEffect(bool on);
    void noClickMoveEffect();
    void defaultClickMoveEffect();
    virtual void setOpacityAndChildren(uint8_t opacity);
    virtual void setColorAndChildren(const eng::Color3B& color);
    // The suffix and extra are copied. "|" as suffix names the pressed image in `extra`.
    void setSelectedSpriteSuffix(const char* suffix, const char* extra, bool async);
    void setSelectedFileName(const char* file) { setSelectedSpriteSuffix("|", file, false); }
    void setNormalFileName(const char* file) { normalFileName_ = file ? file : ""; }
    const std::string& getNormalFileName() const { return normalFileName_; }
    bool hasSelectedSpriteSuffix() const { return selectedSpriteSuffix_.has_value(); }
    const char* getSelectedSpriteSuffix() const;
    const std::string& getSelectedSpriteSuffixExtra() const { return selectedSpriteSuffixExtra_; }
    bool isSelectedSpriteAsync() const { return selectedSpriteAsync_; }
    void setDisabledSpriteSuffix(const char* suffix, const char* extra);
    void setDisabledFileName(const char* file) { setDisabledSpriteSuffix("|", file); }
    bool hasDisabledSpriteSuffix() const { return disabledSpriteSuffix_.has_value(); }
    const char* getDisabledSpriteSuffix() const;
    const std::string& getDisabledSpriteSuffixExtra() const { return disabledSpriteSuffixExtra_; }
    virtual void setEnabled(bool enabled, bool recursive);
    bool isEnabled() const { return enabled_; }
    virtual void setGrayEnabled(bool gray, bool recursive);
    bool isGrayEnabled() const { return grayEnabled_; }

    // ---- user data ----
    void setUserTag(float tag) { userTag_ = tag; }
    float getUserTag() const { return userTag_; }
    void setUserString(const std::string& text) { userString_ = text; }
    const std::string& getUserString() const { return userString_; }
    void setUserRef(eng::Ref* object) { userRef_ = object; }
    eng::Ref* getUserRef() const { return userRef_.get(); }

    // ---- save and restore ----
    void saveCurrentPosition();
    void restoreSavedPosition(float duration);
    void restoreSavedPosition(float duration, bool enabledDuring, bool enabledAfter, bool recursive,
                              float delay, const std::function<void()>& done);
    void saveCurrentScale();
    void restoreSavedScale(float duration);
    void saveCurrentRotation();
    void restoreSavedRotation(float duration);
    void saveCurrentOpacity();
    void restoreSavedOpacity(float duration);
    void saveCurrentZOrder();
    void restoreSavedZOrder();
    void saveCurrentGlobalZOrder();
    void restoreSavedGlobalZOrder();
    void saveCurrentVisible();
    void restoreSavedVisible();
    void saveCurrentEnabled(bool recursive);
    void restoreSavedEnabled(bool recursive);
    void setSavedEnabled(bool value, bool recursive);
    void saveCurrentProperties();

    const eng::Vec2& getSavedPosition() const { return savedPosition_; }
    void setSavedPosition(const eng::Vec2& p) { savedPosition_ = p; }
    float getSavedScale() const { return savedScaleX_; }
    float getSavedScaleX() const { return savedScaleX_; }
    void setSavedScaleX(float s) { savedScaleX_ = s; }
    float getSavedScaleY() const { return savedScaleY_; }
    void setSavedScaleY(float s) { savedScaleY_ = s; }
    int getSavedZOrder() const { return savedZOrder_; }
    void setSavedZOrder(int z) { savedZOrder_ = z; }
    int getSavedGlobalZOrder() const { return savedGlobalZOrder_; }
    void setSavedGlobalZOrder(int z) { savedGlobalZOrder_ = z; }
    float getSavedRotation() const { return savedRotation_; }
    void setSavedRotation(float r) { savedRotation_ = r; }
    bool getSavedVisible() const { return savedVisible_; }
    void setSavedVisible(bool v) { savedVisible_ = v; }
    bool getSavedEnabled() const { return savedEnabled_; }
    uint8_t getSavedOpacity() const { return savedOpacity_; }
    void setSavedOpacity(uint8_t o) { savedOpacity_ = o; }

    // ---- geometry between nodes ----
    eng::Vec2 getPositionWorld() const;
    void setPositionWorld(const eng::Vec2& world);
    eng::Vec2 getPositionInNode(const eng::Node* node) const;
    eng::Vec2 getPositionFromNode(const eng::Node* node) const;
    void setPositionFromNode(const eng::Node* node);
    eng::Vec2 getScaleFromNode(const eng::Node* node) const;
    eng::Vec2 getScaleInNode(const eng::Node* node) const;
    float getRotationFromNode(const eng::Node* node) const;
    float getRotationInNode(const eng::Node* node) const;
    eng::Vec2 getRotationFromNodeXY(const eng::Node* node) const;
    eng::Vec2 getRotationInNodeXY(const eng::Node* node) const;

    // ---- following another node (held weakly: a destroyed node is let go) ----
    void followNode(eng::Node* node, const eng::Vec2& offset, bool followScale, bool followRotation);
    eng::Node* getFollowingNode() const { return followingNode_.get(); }

    // ---- cloning ----
    YRBase* cloneToNode(eng::Node* parent, int zOrder, bool copyTouch, bool clonePlainChildren);
    static void cloneSubNodes(eng::Node* from, eng::Node* to, bool copyTouch, bool clonePlainChildren);
    static void copyProperties(YRBase* from, YRBase* to, bool copyTouch);

    // ---- timed actions ----
    virtual void runActionFadeIn(float duration, float delay, bool show, int depth, bool stopActions);
    virtual void runActionFadeInCurrentOpacity(float duration, float delay, bool show, int depth,
                                               bool stopActions);
    virtual void runActionFadeInSavedOpacity(float duration, float delay, bool show, int depth,
                                             bool stopActions);
    virtual void runActionFadeOut(float duration, float delay, bool hide, int depth, bool stopActions);
    virtual void runActionFadeTo(float duration, int opacity, float delay, bool show, int depth,
                                 bool stopActions);
    virtual void runActionMoveIn(float duration, const eng::Vec2& offset, float delay);
    virtual void runActionMoveOut(float duration, const eng::Vec2& offset, float delay);
    virtual void runActionMoveTo(float duration, const eng::Vec2& position, float delay);
    virtual void runActionDelayRemoveSelf(float delay);
    virtual void runActionDelay(float delay, const std::function<void()>& callback);
    virtual void runActionRepeat(float interval, unsigned times, const std::function<void()>& callback);
    virtual void runActionRepeatForever(float interval, const std::function<void()>& callback);

    // The id of the touch some framework node holds; -1 none.
    static int globalMovingTouchId;

protected:
    YRTouchEvent makeEvent(eng::Touch* touch);
    eng::Vec2 touchInParent(eng::Touch* touch) const;
    // The phases of a move.
    bool isInClickZone(eng::Vec2 world) const;
    void trackDirection(eng::Vec2 world);
    eng::Vec2 dragTarget(eng::Vec2 inParent) const;
    eng::Vec2 clampToMoveArea(eng::Vec2 target) const;
    bool hasPressedLook() const;  // the release/press look condition
    void updateFollowing();
    eng::Vec2 scaleRatio(const eng::Vec2& over, const eng::Vec2& under) const;

private:
    eng::Node* node_;  // the engine node this behaviour is part of

    int64_t lastClickTime_ = 0;
    double pinchDistance_ = 0.0;
    double pinchAngle_ = 0.0;
    bool clickAble_ = false;
    bool moveAble_ = false;
    bool zoomAble_ = false;
    bool rotateAble_ = false;
    bool pinchAtFingers_ = false;
    bool touchSwallowsTouches_ = true;
    int touchPriority_ = 0;
    bool touchEndedByCode_ = false;
    eng::Vec2 nodeStartPosition_;
    eng::Vec2 touchStartInParent_;
    eng::Vec2 touchStartInWorld_;
    eng::Vec2 touchLastInParent_;
    eng::Vec2 touchLastInWorld_;
    eng::Vec2 turnPoint_;
    eng::Vec2 maxDragDistance_;
    bool relativeMove_ = true;
    int64_t touchBeganTime_ = 0;
    bool lastHorizontalDirection_ = false;
    bool lastVerticalDirection_ = false;
    bool firstMove_ = false;
    int touchId_ = kNoTouch;
    int firstTouchId_ = kNoTouch;
    int secondTouchId_ = kNoTouch;
    bool touching_ = false;
    bool pinching_ = false;
    bool multiTouched_ = false;
    bool isClick_ = false;
    bool selected_ = false;
    bool customizeTouchRectEnabled_ = false;
    bool customizeTouchRectInNode_ = false;
    eng::Rect customizeTouchRect_;
    bool enabled_ = true;
    bool invisibleTouchAble_ = false;
    bool grayEnabled_ = false;
    std::optional<std::string> selectedSpriteSuffix_;
    std::string selectedSpriteSuffixExtra_;
    bool selectedSpriteAsync_ = false;
    std::string normalFileName_;
    std::optional<std::string> disabledSpriteSuffix_;
    std::string disabledSpriteSuffixExtra_;
    float userTag_ = -1.0f;
    std::string userString_;
    eng::RefPtr<eng::Ref> userRef_;
    eng::Vec2 savedPosition_;
    float savedScaleX_ = 1.0f;
    float savedScaleY_ = 1.0f;
    int savedZOrder_ = 0;
    int savedGlobalZOrder_ = 0;
    float savedRotation_ = 0.0f;
    bool savedEnabled_ = true;
    bool savedVisible_ = true;
    uint8_t savedOpacity_ = 255;
    eng::WeakRef<eng::Node> followingNode_;
    eng::Vec2 followOffset_;
    bool followScale_ = false;
    bool followRotation_ = false;
    eng::TouchListenerOneByOne* singleTouchListener_ = nullptr;  // retained while registered
    eng::TouchListenerAllAtOnce* multiTouchListener_ = nullptr;  // retained while registered
    bool autoRegisterTouchEventListener_ = true;

    TouchCallback onClick_, onDoubleClick_, onMoveEnded_, onMoving_, onTouchEnded_, onTouchCancelled_;
    AskCallback onTouchAble_, onWillMoveTo_;
    SelectedCallback onSelected_;

    int64_t doubleClickSpeed_ = 250;
    bool clickEffect_ = true;
    bool horizontalMove_ = true;
    bool verticalMove_ = true;
    bool moveEffect_ = true;
    eng::Rect moveAbleRect_;
    float zoomMinScale_ = 0.5f;
    float zoomMaxScale_ = 2.0f;
    bool effectOpacityEnabled_ = true;
    uint8_t effectOpacity_ = 200;
    bool effectColorEnabled_ = true;
    eng::Color3B effectColor_{166, 166, 166};
    bool touchOneNodeOnce_ = true;
    int animationActionTag_ = 0;
};
