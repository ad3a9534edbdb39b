#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/AffineTransform.h"
#include "engine/math/Color.h"
#include "engine/math/Mat4.h"
#include "engine/math/Rect.h"
#include "engine/math/Size.h"
#include "engine/math/Vec2.h"

namespace eng {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
class Touch;

// Flags passed down a visit: which parts of the parent's state changed this frame.
enum VisitFlags : uint32_t {
    kVisitTransformDirty = 1u << 0,
    kVisitContentSizeDirty = 1u << 1,
};

// The scene-graph node. A parent owns (retains) its children.
//
// Children are kept sorted by local z-order, then by order of arrival, lazily
// before they are visited or dispatched to. Rotation is in degrees, clockwise
// positive; skew in degrees. Positions are in the parent's space; the anchor
// point is normalised (0..1) over the content size.
class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    virtual bool init();

    // ---- hierarchy ----
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getParent() const { return parent_; }
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    template <class T>
    T* getChildByTag(int tag) const { return dynamic_cast<T*>(getChildByTag(tag)); }
    template <class T>
    T* getChildByName(const std::string& name) const { return dynamic_cast<T*>(getChildByName(name)); }

    // Removal with clean-up stops the removed nodes' actions and schedules.
    void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);
    virtual void sortAllChildren();
    Scene* getScene() const;  // the scene this node is in, or null

    // ---- identity and user data ----
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    int getUserValue() const { return userValue_; }
    void setUserValue(int value) { userValue_ = value; }

    // ---- geometry ----
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    const Vec2& getAnchorPointInPoints() const { return anchorPointInPoints_; }
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }

    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    float getScale() const { return scaleX_; }  // scale X; meaningful when X and Y agree
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    virtual void setRotation(float degrees);  // both rotation-skew axes
    float getRotation() const { return rotation_; }
    // Separate rotations of the node's y axis (X) and x axis (Y), degrees
    // clockwise; equal values are a plain rotation.
    virtual void setRotationSkewX(float degrees);
    virtual void setRotationSkewY(float degrees);
    float getRotationSkewX() const { return rotation_; }
    float getRotationSkewY() const { return rotationY_; }
    virtual void setSkewX(float degrees);
    virtual void setSkewY(float degrees);
    float getSkewX() const { return skewX_; }
    float getSkewY() const { return skewY_; }

    virtual void setVisible(bool visible);
    bool isVisible() const { return visible_; }

    // The box of the content in the parent's space; nodes that draw outside
    // their content size (skeletons) give what they draw.
    virtual Rect getBoundingBox() const;

    // ---- ordering ----
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    virtual void setGlobalZOrder(float z);
    float getGlobalZOrder() const { return globalZOrder_; }
    uint32_t getOrderOfArrival() const { return orderOfArrival_; }
    // Grows whenever any node is added, removed or reordered: while it stands
    // still, every order computed from the tree still holds.
    static uint64_t getTreeGeneration();

    // ---- opacity and colour, cascading to children when enabled ----
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return realOpacity_; }
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }

    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return realColor_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    // ---- transforms and space conversion ----
    virtual const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    // Relative to the node's bottom-left corner...
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // ...and relative to its anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;

    // ---- lifecycle (call the base when overriding) ----
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    virtual void cleanup();  // stops actions and schedules, recursively
    bool isRunning() const { return running_; }
    // Set by onEnterTransitionDidFinish, cleared when the node starts leaving.
    bool hasEnterTransitionFinished() const { return enterTransitionFinished_; }

    // ---- scheduling; keys are per node ----
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);
    // repeat counts extra runs after the first (0: once); kRepeatForever repeats.
    void schedule(const std::function<void(float)>& callback, float interval, unsigned repeat,
                  float delay, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void schedule(const std::function<void(float)>& callback, const std::string& key);  // every frame
    void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    // Pauses or resumes this node's schedules, actions and event listeners.
    virtual void pause();
    virtual void resume();

    // ---- actions ----
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // ---- drawing ----
    // Sorts children, then draws those with negative z, itself, then the rest.
    virtual void visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags);
    virtual void draw(Renderer& renderer, const Mat4& transform, uint32_t flags);
    // An offset added to the position while visiting only (parallax and capture use it).
    void setVisitOffset(const Vec2& offset) { visitOffset_ = offset; transformDirty_ = true; }
    const Vec2& getVisitOffset() const { return visitOffset_; }
    // The world transform as of the last visit (what draw received).
    const Mat4& getModelViewTransform() const { return modelView_; }
    // A transform applied after the node's own while visiting, for what a 2D
    // transform cannot say (3D nodes turn about x and y and scale in depth
    // with it); children see it too. Null switches it off.
    void setAdditionalTransform(const Mat4* transform);
    bool hasAdditionalTransform() const { return hasAdditionalTransform_; }
    const Mat4& getAdditionalTransform() const { return additionalTransform_; }

    // ---- engine services ----
    Scheduler* getScheduler() const;
    ActionManager* getActionManager() const;
    EventDispatcher* getEventDispatcher() const;

    std::string describe() const;  // for log lines: class-ish name, tag and name

protected:
    Node();
    ~Node() override;

    // Called when the content size or anchor changed; subclasses re-layout.
    virtual void onContentChanged() {}
    void markTransformDirty() { transformDirty_ = true; inverseDirty_ = true; }
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child, size_t index, bool cleanup);

    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    bool reorderChildDirty_ = false;

    Vec2 position_;
    Vec2 anchorPoint_;
    Vec2 anchorPointInPoints_;
    Vec2 visitOffset_;
    Size contentSize_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;   // rotation skew X
    float rotationY_ = 0.0f;  // rotation skew Y
    float skewX_ = 0.0f;
    float skewY_ = 0.0f;
    bool ignoreAnchorPointForPosition_ = false;
    bool visible_ = true;

    int localZOrder_ = 0;
    float globalZOrder_ = 0.0f;
    uint32_t orderOfArrival_ = 0;

    uint8_t realOpacity_ = 255;
    uint8_t displayedOpacity_ = 255;
    Color3B realColor_ = Color3B::White;
    Color3B displayedColor_ = Color3B::White;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;

    mutable AffineTransform transform_;
    mutable AffineTransform inverse_;
    mutable bool transformDirty_ = true;
    mutable bool inverseDirty_ = true;
    Mat4 modelView_;  // world transform as of the last visit
    Mat4 additionalTransform_;
    bool hasAdditionalTransform_ = false;

    int tag_ = kInvalidTag;
    std::string name_;
    int userValue_ = 0;
    bool running_ = false;
    bool enterTransitionFinished_ = false;
    bool contentSizeDirty_ = true;  // reported once to the next visit
};

}  // namespace eng
