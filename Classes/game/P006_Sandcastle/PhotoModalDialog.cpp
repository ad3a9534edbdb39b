/*
 * Lets the modal dialog appear without an entry animation: show() sets up the finished state
 * itself for that type and passes pop and zoom to the base class.
 */
#include "Classes/game/P006_Sandcastle/PhotoModalDialog.h"

#include "engine/nodes/LayerColor.h"
#include "framework/widgets/QVToolbar.h"

PhotoModalDialog* PhotoModalDialog::create(YRBase* content, bool autoRemove) {
    return eng::createWith<PhotoModalDialog>(content, autoRemove);
}

bool PhotoModalDialog::init(YRBase* content, bool autoRemove) { return QVModalDialog::init(content, autoRemove); }

void PhotoModalDialog::show(int type) {
    if (type == QVModalDialogAnimationPop || type == QVModalDialogAnimationZoom) {
        QVModalDialog::show(type);
        return;
    }
    // A dialog that is already visible ignores a second at-once call, and other types do nothing.
    if (type != kAnimationAtOnce || isVisible()) return;
    animationType_ = kAnimationAtOnce;
    if (content_) {
        contentNode_->setVisible(true);
        content_->setEnabled(true, true);
    }
    setVisible(true);
    coverWindowWithMask();
    // A fade still running on the mask would overwrite the full opacity set next.
    mask_->stopAllActions();
    mask_->setOpacity(maskOpacity_);
    shown_ = true;  // already in place: nothing is still coming in
}

void PhotoModalDialog::close(int type) {
    if (type == -1 || type == kAnimationAtOnce) type = QVModalDialogAnimationZoom;
    QVModalDialog::close(type);
}
