/*
 * Builds a yes/no question from a layout, shows it in a modal wrapper and hands one answer to the
 * caller's callbacks. A button click marks the question answered, starts the close and then runs
 * the callback; the wrapper's close listener reports "no" only while that mark is still unset. The
 * flag answered_ thus ties the click handlers, show() and the listener together, and it has to be
 * set before the wrapper closes.
 */
#include "Classes/common/TipDialog.h"

#include "Classes/common/Common.h"
#include "engine/base/WeakRef.h"
#include "engine/scene/Director.h"
#include "framework/nodes/YRButton.h"
#include "framework/widgets/QVModalDialog.h"

TipDialog* TipDialog::create(const char* layoutFile) { return eng::createWith<TipDialog>(layoutFile); }

bool TipDialog::init(const char* layoutFile) {
    if (!initFromJsonFile(layoutFile)) return false;
    initButtonEvent();
    return true;
}

bool TipDialog::initFromJsonFile(const char* file) {
    if (!YRLayerJson1x::initFromJsonFile(file)) return false;
    const eng::Size window = eng::Director::getInstance()->getWinSize();
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    setPosition(window.width * 0.5f, window.height * 0.5f);
    return true;
}

void TipDialog::initButtonEvent() {
    if (YRButton* no = getSubButton("no")) {
        no->setTag(kTagNoButton);  // the modal dialog presses it for the back key and outside taps
        no->setOnClick([this](eng::Node* node, YRTouchEvent* event) { onClickNoButton(node, event); });
    }
    if (YRButton* yes = getSubButton("yes"))
        yes->setOnClick([this](eng::Node* node, YRTouchEvent* event) { onClickYesButton(node, event); });
}

void TipDialog::onClickYesButton(eng::Node*, YRTouchEvent*) {
    Common::sound.play("Common:button");
    answered_ = true;  // before the close, which would otherwise report "no"
    closeDialog();
    doEventClickYesButton();
}

void TipDialog::onClickNoButton(eng::Node*, YRTouchEvent*) {
    Common::sound.play("Common:close");
    answered_ = true;
    closeDialog();
    doEventClickNoButton();
}

void TipDialog::doEventClickYesButton() {
    answered_ = true;
    if (onYes_) onYes_(this);
}

void TipDialog::doEventClickNoButton() {
    answered_ = true;
    if (onNo_) onNo_(this);
}

void TipDialog::show(eng::Node* parent, int zOrder) {
    if (!parent) return;
    Common::sound.play("Common:popup");
    QVModalDialog* modal = QVModalDialog::create(this, true);
    if (!modal) return;
    // The listener is attached before the wrapper enters the scene. The flag is cleared at the
    // same time, so a dialog shown again can be answered again.
    reportCloseAsNo(modal);
    parent->addChild(modal, zOrder);
    modal->show(QVModalDialogAnimationZoom);
}

void TipDialog::reportCloseAsNo(QVModalDialog* modal) {
    if (!modal) return;
    answered_ = false;
    // get() gives null once the dialog is gone, and then nothing is reported.
    eng::WeakRef<TipDialog> self(this);
    modal->setOnDialogClose([self](QVModalDialog*) {
        TipDialog* dialog = self.get();
        if (dialog && !dialog->answered_) dialog->doEventClickNoButton();
    });
}

// Outside a modal wrapper the cast gives null; closeDialog then does nothing, while a click still
// reports its answer.
QVModalDialog* TipDialog::getModalDialog() const { return dynamic_cast<QVModalDialog*>(getParent()); }

void TipDialog::closeDialog() {
    if (QVModalDialog* modal = getModalDialog()) modal->close(-1);
}
