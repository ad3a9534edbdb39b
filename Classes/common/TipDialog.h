#pragma once
#include <functional>

#include "engine/base/Create.h"
#include "framework/layout/YRLayerJson1x.h"

class QVModalDialog;

// A yes/no question built from a layout with a "yes" and, usually, a "no"
// button. It shows inside a modal dialog and reports the answer once the
// close has started. Closing by the back key or a tap outside reports too:
// as "no", so a caller never waits for an answer that cannot come.
class TipDialog : public YRLayerJson1x {
public:
    using Callback = std::function<void(TipDialog*)>;

    static constexpr int kTagNoButton = 3104;

    // Null when the layout cannot be read.
    static TipDialog* create(const char* layoutFile);

    using YRLayerJson1x::init;
    // Overridable steps, in this order; derived dialogs replace some of them.
    virtual bool initFromJsonFile(const char* file);
    virtual void show(eng::Node* parent, int zOrder);
    virtual bool init(const char* layoutFile);
    virtual void initButtonEvent();
    virtual void onClickYesButton(eng::Node* node, YRTouchEvent* event);
    virtual void onClickNoButton(eng::Node* node, YRTouchEvent* event);
    virtual void closeDialog();

    void setOnYesButtonCallBack(const Callback& callback) { onYes_ = callback; }
    void setOnNoButtonCallBack(const Callback& callback) { onNo_ = callback; }
    void doEventClickYesButton();
    void doEventClickNoButton();

    // For a caller that wraps the dialog itself: a close that no button
    // reported is reported as "no". show() does this for its own wrapper.
    void reportCloseAsNo(QVModalDialog* modal);
    // The modal dialog this dialog sits in, or null.
    QVModalDialog* getModalDialog() const;
    bool hasAnswered() const { return answered_; }

protected:
    TipDialog() = default;
    friend struct eng::Creator;

private:
    Callback onYes_;
    Callback onNo_;
    bool answered_ = false;  // one answer per showing
};
