#pragma once
#include <cstdint>
#include <functional>

#include "engine/base/Create.h"
#include "engine/base/RefPtr.h"
#include "framework/nodes/YRLayer.h"

namespace eng {
class LayerColor;
}
class QVToolbar;

// How the content comes in and goes out. Other values: no content animation.
enum QVModalDialogAnimationType {
    QVModalDialogAnimationPop = 1,   // scale up, down, settle
    QVModalDialogAnimationZoom = 2,  // zoom and fade with an overshoot
};

// Puts any framework node over the running scene: a dark mask fades in over
// the whole window, the content pops or zooms in, and nothing beneath gets a
// touch while the dialog shows. A tap outside the content or the back key
// presses the content's back button (tag 3103), else its close button (3104),
// else closes the dialog.
class QVModalDialog : public YRLayer {
public:
    using DialogCallback = std::function<void(QVModalDialog*)>;
    using TouchCallback = YRBase::TouchCallback;

    static constexpr int kTagBackButton = 3103;
    static constexpr int kTagCloseButton = 3104;
    static constexpr int kZOrderMask = 1;
    static constexpr int kZOrderContent = 100;
    static constexpr int kZOrderBackKey = -1;
    static constexpr float kHideDelaySeconds = 0.6f;
    static constexpr float kRemoveDelaySeconds = 0.7f;

    // content may be null: such a dialog shows only its mask.
    static QVModalDialog* create(YRBase* content, bool autoRemove);

    void show(QVModalDialogAnimationType type) { show(static_cast<int>(type)); }
    virtual void show(int type);
    // -1: the type the dialog was shown with.
    virtual void close(int type = -1);
    // Presses the content's back or close button, or closes.
    virtual void invokeOrClose();

    bool isShowing() const { return isVisible(); }
    bool isShown() const { return isVisible() && shown_; }
    eng::Node* getContentNode() const { return contentNode_.get(); }
    eng::LayerColor* getMaskLayer() const { return mask_.get(); }
    QVToolbar* getBackKey() const { return backKey_.get(); }

    void setMaskOpacity(uint8_t opacity) { maskOpacity_ = opacity; }
    uint8_t getMaskOpacity() const { return maskOpacity_; }
    void setMaskDuration(float seconds) { maskDuration_ = seconds; }
    float getMaskDuration() const { return maskDuration_; }
    void setOnDialogShown(const DialogCallback& callback) { onDialogShown_ = callback; }
    void setOnDialogClose(const DialogCallback& callback) { onDialogClose_ = callback; }
    // Replaces close-on-outside-click with the given handler.
    void setOnClickOutside(const TouchCallback& callback);
    void setClickOutsideClose(bool on);
    void setKeyEscapeClose(bool on);

    using YRLayer::init;
    virtual bool init(YRBase* content, bool autoRemove);
    // Takes only touches outside the content, and swallows them.
    bool touchBegan(eng::Touch* touch, eng::Event* event) override;

protected:
    QVModalDialog() = default;
    friend struct eng::Creator;

    virtual void doEventClosed();
    virtual void doCloseHide();
    virtual void doShowAnimation(int type);
    virtual void doCloseAnimation(int type);
    virtual void onDialogShown();
    virtual void doShowMaskLayer();
    virtual void doHideMaskLayer();
    void coverWindowWithMask();

    YRBase* content_ = nullptr;           // the behaviour of contentNode_
    eng::RefPtr<eng::Node> contentNode_;  // also a child at kZOrderContent
    uint8_t maskOpacity_ = 150;
    float maskDuration_ = 0.5f;
    bool autoRemove_ = false;
    bool shown_ = false;
    eng::RefPtr<QVToolbar> backKey_;       // child at kZOrderBackKey while set
    eng::RefPtr<eng::LayerColor> mask_;    // child at kZOrderMask
    int animationType_ = 0;
    DialogCallback onDialogClose_;
    DialogCallback onDialogShown_;
};
