#pragma once
#include <functional>

#include "engine/base/RefPtr.h"
#include "engine/base/WeakRef.h"
#include "engine/math/Vec2.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/GLProgram.h"  // Sprite holds its program by reference

namespace eng {
class Touch;
class Event;
class TouchListenerOneByOne;
}  // namespace eng

// An on-screen joystick: a base picture with a thumb at its centre. A touch
// that starts on the thumb drags it inside a circle; while the finger moves
// the move callback gets the unit direction from the centre to the finger,
// and on release the thumb springs back and the end callback gets the final
// direction.
class HVJoyStick : public eng::Sprite {
public:
    using DirectionCallback = std::function<void(eng::Vec2)>;
    using SoundHook = std::function<void()>;

    static constexpr float kReturnSeconds = 0.1f;

    static HVJoyStick* createWithFile(const char* baseFile, const char* thumbFile);
    static HVJoyStick* createWithSprite(eng::Sprite* base, eng::Sprite* thumb);

    eng::Node* nodeInstance() { return this; }

    // The target is only remembered beside the callbacks (a weak handle: the
    // joystick never keeps it alive). The copies survive unBindingControl.
    void bindingControl(eng::Ref* target, DirectionCallback move, DirectionCallback end);
    void unBindingControl();
    void reBindingControl();
    eng::Ref* getTarget() const { return target_.get(); }

    void setDisableJoyStick(bool disabled) { disabled_ = disabled; }
    bool getDisableJoyStick() const { return disabled_; }
    void setOnlyAllowX(bool only) { onlyAllowX_ = only; }
    bool getOnlyAllowX() const { return onlyAllowX_; }
    void setRaduis(int radius) { raduis_ = radius; }
    int getRaduis() const { return raduis_; }
    bool isTouching() const { return touching_; }
    eng::Sprite* getThumb() const { return thumb_; }

    // The drag sound: started when a drag begins, stopped when it ends. The
    // game supplies it (the joystick knows no sound catalogue).
    void setDragSound(SoundHook start, SoundHook stop);

    void updateJoyStick(eng::Touch* touch);
    void rebackJoyStick();
    void addTouchEventListener();

    bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    void onTouchMoved(eng::Touch* touch, eng::Event* event);
    void onTouchEnded(eng::Touch* touch, eng::Event* event);
    void onTouchCancelled(eng::Touch* touch, eng::Event* event);

    void onEnter() override;

protected:
    HVJoyStick() = default;
    ~HVJoyStick() override;
    bool initJoyStick(eng::Texture2D* base, eng::Texture2D* thumb);

private:
    eng::Vec2 centre() const;
    eng::Vec2 directionTo(eng::Touch* touch) const;

    bool disabled_ = false;
    bool onlyAllowX_ = false;
    int raduis_ = 0;
    eng::Sprite* thumb_ = nullptr;  // a child
    eng::WeakRef<eng::Ref> target_, savedTarget_;
    DirectionCallback moveCallback_, savedMoveCallback_;
    DirectionCallback endCallback_, savedEndCallback_;
    eng::RefPtr<eng::TouchListenerOneByOne> touchListener_;
    bool touching_ = false;
    SoundHook startSound_, stopSound_;
};
