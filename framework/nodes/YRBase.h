/*
 * Declares the base class that a node kind inherits beside its engine node, so that one
 * implementation serves sprites, layers and other kinds. The class is not itself an engine node:
 * it keeps a plain pointer to the node it belongs to and acts through that. A node kind fills in
 * the pure virtual methods for textures, content rectangles and cloning. State sits in private
 * structs by concern, and the plain property accessors read or write those fields without touching
 * the node. Saving and restoring share one such struct, so a restore applies whatever the last
 * save or setSaved call left there.
 */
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
// Declarations suffice for types that the class names only through pointers and smart references.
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

    // The starting value of the three id fields in TouchState, so a new node holds no finger.
    static constexpr int kNoTouch = -1;
    static constexpr float kClickZonePoints = 15.0f;
    static constexpr float kDirectionThresholdPoints = 20.0f;
    // A marker and not a usable z-order: a caller who passes exactly this number gets the source
    // node's order instead.
    static constexpr int kOwnZOrder = -99999;  // cloneToNode: keep this node's z-order

    // Kind codes: 0 none/other, 1 YRSprite, 2 YRLayer, 3 YRSkeletonAnimation, 4 YRSprite3D.
    enum InstanceType { kTypeNone = 0, kTypeSprite = 1, kTypeLayer = 2, kTypeSkeleton = 3, kTypeSprite3D = 4 };

    // Methods such as saveCurrentPosition dereference the node without a check, so it must be a
    // live node and stay valid as long as this object is used.
    explicit YRBase(eng::Node* node);
    // Virtual, so that deleting through a YRBase pointer also destroys the derived node kind.
    virtual ~YRBase();
    // A member-wise copy would point at the same engine node and the same listeners as its source.
    // Duplicates are made with clone() instead, which gives the copy a node of its own.
    YRBase(const YRBase&) = delete;
    YRBase& operator=(const YRBase&) = delete;

    // ---- identity ----
    eng::Node* nodeInstance() const { return node_; }
    // Tree walks such as cloneSubNodes test the result for null to tell plain engine children from
    // framework nodes, so callers have to handle both.
    static YRBase* convertToYRBase(eng::Node* node);
    static int nodeYRInstanceType(eng::Node* node);
    // A node kind overrides this to report its code. The fades depend on it: a kTypeLayer node
    // that does not cascade opacity is shown or hidden, and its children are faded in its place.
    virtual int getYRInstanceType() const { return kTypeNone; }

    // ---- callbacks (each setter copies; click and move abilities follow) ----
    void setOnClick(const TouchCallback& callback);
    // The reference points into this object, so copy the function if it has to outlive the node or
    // a later setOnClick.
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
    int64_t getDoubleClickSpeed() const { return click_.doubleClickSpeed; }
    void setDoubleClickSpeed(int64_t ms) { click_.doubleClickSpeed = ms; }
    bool getClickEffect() const { return click_.effect; }
    void setClickEffect(bool on) { click_.effect = on; }
    bool getHorizontalMove() const { return drag_.horizontal; }
    void setHorizontalMove(bool on) { drag_.horizontal = on; }
    bool getVerticalMove() const { return drag_.vertical; }
    void setVerticalMove(bool on) { drag_.vertical = on; }
    bool getMoveEffect() const { return drag_.effect; }
    void setMoveEffect(bool on) { drag_.effect = on; }
    const eng::Rect& getMoveAbleRect() const { return drag_.area; }
    void setMoveAbleRect(const eng::Rect& rect) { drag_.area = rect; }
    float getZoomMinScale() const { return pinch_.minScale; }
    // The two zoom limits are stored independently of each other, so the caller keeps the minimum
    // at or below the maximum. A new node starts with 0.5 and 2.
    void setZoomMinScale(float scale) { pinch_.minScale = scale; }
    float getZoomMaxScale() const { return pinch_.maxScale; }
    void setZoomMaxScale(float scale) { pinch_.maxScale = scale; }
    bool getEffectOpacityEnabled() const { return look_.opacityEnabled; }
    void setEffectOpacityEnabled(bool on) { look_.opacityEnabled = on; }
    uint8_t getEffectOpacity() const { return look_.opacity; }
    // Changes the stored setting alone; a look that is already applied to the node is not redrawn
    // by this call.
    void setEffectOpacity(uint8_t opacity) { look_.opacity = opacity; }
    bool getEffectColorEnabled() const { return look_.colorEnabled; }
    void setEffectColorEnabled(bool on) { look_.colorEnabled = on; }
    const eng::Color3B& getEffectColor() const { return look_.color; }
    void setEffectColor(const eng::Color3B& color) { look_.color = color; }
    bool getTouchOneNodeOnce() const { return touch_.oneNodeOnce; }
    void setTouchOneNodeOnce(bool on) { touch_.oneNodeOnce = on; }
    int getAnimationActionTag() const { return animationActionTag_; }
    void setAnimationActionTag(int tag) { animationActionTag_ = tag; }

    // ---- abilities ----
    void setClickAble(bool on);
    void setMoveAble(bool on);
    void setZoomAble(bool on, bool pinchAtFingers);
    void setRotateAble(bool on, bool pinchAtFingers);
    bool isClickAble() const { return click_.able; }
    bool isMoveAble() const { return drag_.able; }
    bool isZoomAble() const { return pinch_.zoomAble; }
    bool isRotateAble() const { return pinch_.rotateAble; }
    bool isClick() const { return click_.isClick; }
    // Overwrites the click flag directly and runs no callback.
    void setIsClick(bool click) { click_.isClick = click; }
    bool isSelected() const { return selected_; }
    void setIsSelected(bool selected);
    void setRelativeMove(bool on) { drag_.relative = on; }
    bool isRelativeMove() const { return drag_.relative; }
    void setInvisibleTouchAble(bool on) { touch_.whileInvisible = on; }
    bool isInvisibleTouchAble() const { return touch_.whileInvisible; }
    void setCustomizeTouchRect(const eng::Rect& rect, bool inNodeSpace);
    const eng::Rect& getCustomizeTouchRect() const { return touch_.customRect; }
    // Turns off the switch alone. The rectangle and the space it was given in stay stored and can
    // still be read through the getters.
    void cancelCustomizeTouchRect() { touch_.customRectEnabled = false; }
    bool isCustomizeTouchRectEnabled() const { return touch_.customRectEnabled; }
    bool isCustomizeTouchRectInNode() const { return touch_.customRectInNode; }
    void setTouchPriority(int priority);
    int getTouchPriority() const { return touch_.priority; }
    void setTouchSwallowsTouches(bool swallow);
    bool isTouchSwallowsTouches() const { return touch_.swallows; }
    void setAutoRegisterTouchEventListener(bool on, bool recursive);
    bool isTouching() const { return touch_.touching; }
    bool isPinching() const { return pinch_.pinching; }
    // Equals kNoTouch on a node that has not taken a finger yet.
    int getTouchId() const { return touch_.id; }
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
    // May return null, which cloneToNode and cloneSubNodes both check for. The copy has to be a
    // complete framework node, because those callers use its engine node straight away. The second
    // flag asks for children that are plain engine nodes to be copied as well, in the sense
    // cloneSubNodes gives it.
    virtual YRBase* clone(bool copyTouch, bool clonePlainChildren) = 0;
    virtual void loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool async) = 0;
    virtual void loadSpriteTextureRemoveSuffix(const char* suffix, bool async) = 0;

    // ---- looks ----
    void setEffect(bool on);
    void noClickMoveEffect();
    void defaultClickMoveEffect();
    // runActionFadeIn calls this with 0 before it queues the fade, so an override must take effect
    // at once and not over time.
    virtual void setOpacityAndChildren(uint8_t opacity);
    virtual void setColorAndChildren(const eng::Color3B& color);
    // The suffix and extra are copied. "|" as suffix names the pressed image in `extra`.
    void setSelectedSpriteSuffix(const char* suffix, const char* extra, bool async);
    // Goes through the "|" form, so the name is taken as a whole image name and not as an addition
    // to the normal one. Asynchronous loading is off on this path.
    void setSelectedFileName(const char* file) { setSelectedSpriteSuffix("|", file, false); }
    // A null pointer becomes an empty string, because assigning null to a std::string is undefined
    // behaviour.
    void setNormalFileName(const char* file) { look_.normalFileName = file ? file : ""; }
    const std::string& getNormalFileName() const { return look_.normalFileName; }
    // The suffix is an optional, so whether one was set is known apart from what its text is.
    bool hasSelectedSpriteSuffix() const { return look_.selectedSuffix.has_value(); }
    const char* getSelectedSpriteSuffix() const;
    const std::string& getSelectedSpriteSuffixExtra() const { return look_.selectedSuffixExtra; }
    bool isSelectedSpriteAsync() const { return look_.selectedAsync; }
    void setDisabledSpriteSuffix(const char* suffix, const char* extra);
    // The disabled counterpart of setSelectedFileName, with the same "|" form but no choice about
    // asynchronous loading.
    void setDisabledFileName(const char* file) { setDisabledSpriteSuffix("|", file); }
    bool hasDisabledSpriteSuffix() const { return look_.disabledSuffix.has_value(); }
    const char* getDisabledSpriteSuffix() const;
    const std::string& getDisabledSpriteSuffixExtra() const { return look_.disabledSuffixExtra; }
    virtual void setEnabled(bool enabled, bool recursive);
    bool isEnabled() const { return enabled_; }
    virtual void setGrayEnabled(bool gray, bool recursive);
    bool isGrayEnabled() const { return grayEnabled_; }

    // ---- user data ----
    void setUserTag(float tag) { user_.tag = tag; }
    float getUserTag() const { return user_.tag; }
    void setUserString(const std::string& text) { user_.text = text; }
    const std::string& getUserString() const { return user_.text; }
    // The RefPtr member shares ownership, so the object stays alive until another one replaces it
    // or this node is destroyed. Passing null lets go of the current one.
    void setUserRef(eng::Ref* object) { user_.ref = object; }
    // A borrowed pointer, null when nothing is set. A caller that keeps it beyond the next
    // setUserRef needs its own reference.
    eng::Ref* getUserRef() const { return user_.ref.get(); }

    // ---- save and restore ----
    void saveCurrentPosition();
    void restoreSavedPosition(float duration);
    // Plays as a queued sequence even when both times are zero, unlike the short overload, which
    // sets the position directly for a duration of zero.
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
    // Prepares what a later restoreSavedEnabled applies. The current enabled state does not change
    // here.
    void setSavedEnabled(bool value, bool recursive);
    void saveCurrentProperties();

    // The reference shows later saves too, so copy the value if the old one is still needed.
    const eng::Vec2& getSavedPosition() const { return saved_.position; }
    // Changes the destination of a later restore and does not move the node. The other setSaved
    // methods work the same way for their own property.
    void setSavedPosition(const eng::Vec2& p) { saved_.position = p; }
    // Returns the x factor alone, so for a node scaled differently on its two axes use the X and Y
    // getters below.
    float getSavedScale() const { return saved_.scaleX; }
    float getSavedScaleX() const { return saved_.scaleX; }
    void setSavedScaleX(float s) { saved_.scaleX = s; }
    float getSavedScaleY() const { return saved_.scaleY; }
    void setSavedScaleY(float s) { saved_.scaleY = s; }
    int getSavedZOrder() const { return saved_.zOrder; }
    void setSavedZOrder(int z) { saved_.zOrder = z; }
    int getSavedGlobalZOrder() const { return saved_.globalZOrder; }
    void setSavedGlobalZOrder(int z) { saved_.globalZOrder = z; }
    float getSavedRotation() const { return saved_.rotation; }
    void setSavedRotation(float r) { saved_.rotation = r; }
    bool getSavedVisible() const { return saved_.visible; }
    void setSavedVisible(bool v) { saved_.visible = v; }
    bool getSavedEnabled() const { return saved_.enabled; }
    uint8_t getSavedOpacity() const { return saved_.opacity; }
    void setSavedOpacity(uint8_t o) { saved_.opacity = o; }

    // ---- geometry between nodes ----
    eng::Vec2 getPositionWorld() const;
    void setPositionWorld(const eng::Vec2& world);
    // The "In" methods express this node in the space of the given node: the value this node would
    // need as a direct child there to look unchanged. cloneToNode relies on them.
    eng::Vec2 getPositionInNode(const eng::Node* node) const;
    // The "From" methods go the other way: they express the given node in the space of this node's
    // parent, so the result can be set on this node directly. updateFollowing relies on them.
    eng::Vec2 getPositionFromNode(const eng::Node* node) const;
    void setPositionFromNode(const eng::Node* node);
    // The scale to set on this node so that its world scale equals that of the given node, worked
    // out per axis.
    eng::Vec2 getScaleFromNode(const eng::Node* node) const;
    eng::Vec2 getScaleInNode(const eng::Node* node) const;
    // An angle to set on this node so that it is turned in the world as far as the given node is.
    float getRotationFromNode(const eng::Node* node) const;
    float getRotationInNode(const eng::Node* node) const;
    // Returns the two skew angles separately, for nodes whose x and y rotation differ and which a
    // single angle cannot describe.
    eng::Vec2 getRotationFromNodeXY(const eng::Node* node) const;
    eng::Vec2 getRotationInNodeXY(const eng::Node* node) const;

    // ---- following another node (held weakly: a destroyed node is let go) ----
    void followNode(eng::Node* node, const eng::Vec2& offset, bool followScale, bool followRotation);
    // Turns null by itself once the followed node is destroyed, because the reference is weak.
    // Check it on each use and do not store it.
    eng::Node* getFollowingNode() const { return follow_.node.get(); }

    // ---- cloning ----
    YRBase* cloneToNode(eng::Node* parent, int zOrder, bool copyTouch, bool clonePlainChildren);
    // Static and working on engine nodes, so either parent may be a plain node.
    static void cloneSubNodes(eng::Node* from, eng::Node* to, bool copyTouch, bool clonePlainChildren);
    // Copies settings between two existing objects and creates nothing. Children are not touched;
    // cloneSubNodes deals with those.
    static void copyProperties(YRBase* from, YRBase* to, bool copyTouch);

    // ---- timed actions ----
    virtual void runActionFadeIn(float duration, float delay, bool show, int depth, bool stopActions);
    // Each framework node below fades back to the opacity it had at the call, so a
    // half-transparent child keeps its share. The nodes drop to zero opacity at once, before the
    // delay runs.
    virtual void runActionFadeInCurrentOpacity(float duration, float delay, bool show, int depth,
                                               bool stopActions);
    // Needs opacities saved beforehand to be useful: a node whose opacity was never saved fades to
    // 255.
    virtual void runActionFadeInSavedOpacity(float duration, float delay, bool show, int depth,
                                             bool stopActions);
    virtual void runActionFadeOut(float duration, float delay, bool hide, int depth, bool stopActions);
    // The opacity is 0 to 255, or -1 for the one the node has at the call, or -2 for its saved
    // one. The depth limits how many levels of children are made visible, not how far the fade
    // reaches.
    virtual void runActionFadeTo(float duration, int opacity, float delay, bool show, int depth,
                                 bool stopActions);
    // The offset is where the node starts from, measured from its present position, which is also
    // where it ends up.
    virtual void runActionMoveIn(float duration, const eng::Vec2& offset, float delay);
    // The offset is where the node heads to before it is hidden; afterwards it is put back at its
    // present position.
    virtual void runActionMoveOut(float duration, const eng::Vec2& offset, float delay);
    virtual void runActionMoveTo(float duration, const eng::Vec2& position, float delay);
    virtual void runActionDelayRemoveSelf(float delay);
    virtual void runActionDelay(float delay, const std::function<void()>& callback);
    // The first call comes after one interval and not immediately.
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
    // Shared by both scale methods, which differ in the nodes they compare. It is a member because
    // its fallback reads this node's own scale.
    eng::Vec2 scaleRatio(const eng::Vec2& over, const eng::Vec2& under) const;

private:
    // A tap: taking clicks, the pressed look, double clicks.
    struct ClickState {
        // Off on a new node, as are dragging, zooming and rotating.
        bool able = false;
        bool effect = true;
        bool isClick = false;
        int64_t lastTime = 0;
        // In milliseconds, the unit the setter takes.
        int64_t doubleClickSpeed = 250;
    };
    // A drag: moving the node with the finger and where the finger has been.
    struct DragState {
        bool able = false;
        bool effect = true;
        bool relative = true;
        // Both axes start out allowed; switching one off leaves the other as it is.
        bool horizontal = true;
        bool vertical = true;
        eng::Rect area;
        eng::Vec2 nodeStart;
        eng::Vec2 startInParent;
        eng::Vec2 startInWorld;
        eng::Vec2 lastInParent;
        eng::Vec2 lastInWorld;
        eng::Vec2 turnPoint;
        eng::Vec2 maxDistance;
        bool lastHorizontalDirection = false;
        bool lastVerticalDirection = false;
        bool firstMove = false;
    };
    // Two fingers: zoom and rotation.
    struct PinchState {
        bool zoomAble = false;
        bool rotateAble = false;
        bool atFingers = false;
        bool pinching = false;
        double distance = 0.0;
        double angle = 0.0;
        float minScale = 0.5f;
        float maxScale = 2.0f;
    };
    // The state savePosition() and friends keep to return to.
    struct SavedState {
        // These defaults are what a restore applies when nothing was saved before: scale 1, no
        // rotation, enabled, visible and fully opaque.
        eng::Vec2 position;
        float scaleX = 1.0f;
        float scaleY = 1.0f;
        int zOrder = 0;
        int globalZOrder = 0;
        float rotation = 0.0f;
        bool enabled = true;
        bool visible = true;
        uint8_t opacity = 255;
    };
    // Following another node.
    struct FollowState {
        // An empty reference means that nothing is followed. A pointer that kept the node alive
        // would hold a removed node in memory for as long as it is followed.
        eng::WeakRef<eng::Node> node;
        // Measured in the space of this node's parent, because updateFollowing adds it after
        // converting the followed position into that space.
        eng::Vec2 offset;
        bool scale = false;
        bool rotation = false;
    };
    // The pressed, selected and disabled looks.
    struct LookState {
        std::optional<std::string> selectedSuffix;
        std::string selectedSuffixExtra;
        bool selectedAsync = false;
        std::string normalFileName;
        std::optional<std::string> disabledSuffix;
        std::string disabledSuffixExtra;
        bool opacityEnabled = true;
        // 200 of 255 leaves a node about 78 percent opaque.
        uint8_t opacity = 200;
        bool colorEnabled = true;
        // The channels are equal, so the colour is a neutral grey at about 65 percent (166 of 255)
        // and favours no hue.
        eng::Color3B color{166, 166, 166};
    };

    // The finger this node holds, and which touches it takes.
    struct TouchState {
        bool swallows = true;
        int priority = 0;
        bool endedByCode = false;
        int64_t beganTime = 0;
        int id = kNoTouch;
        int firstId = kNoTouch;
        int secondId = kNoTouch;
        bool touching = false;
        bool multiTouched = false;
        bool customRectEnabled = false;
        bool customRectInNode = false;
        eng::Rect customRect;
        bool whileInvisible = false;
        bool oneNodeOnce = true;
    };
    // What the game hangs on the node.
    struct UserData {
        // Reads as -1 until the game sets a tag, so a game that uses -1 as a real tag cannot tell
        // the two apart.
        float tag = -1.0f;
        std::string text;
        eng::RefPtr<eng::Ref> ref;
    };

    eng::Node* node_;  // the engine node this behaviour is part of
    TouchState touch_;
    UserData user_;
    ClickState click_;
    DragState drag_;
    PinchState pinch_;
    SavedState saved_;
    FollowState follow_;
    LookState look_;

    bool selected_ = false;
    // copyProperties writes this field directly, while restoreSavedEnabled goes through the
    // virtual setEnabled.
    bool enabled_ = true;
    bool grayEnabled_ = false;
    eng::TouchListenerOneByOne* singleTouchListener_ = nullptr;  // retained while registered
    eng::TouchListenerAllAtOnce* multiTouchListener_ = nullptr;  // retained while registered
    bool autoRegisterTouchEventListener_ = true;

    TouchCallback onClick_, onDoubleClick_, onMoveEnded_, onMoving_, onTouchEnded_, onTouchCancelled_;
    AskCallback onTouchAble_, onWillMoveTo_;
    // copyProperties assigns this field itself, later than the other callbacks; the order matters
    // there.
    SelectedCallback onSelected_;

    int animationActionTag_ = 0;
};
