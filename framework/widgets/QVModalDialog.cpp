/*
 * Wraps a framework node in a window-wide modal layer and runs it from showing to closing. Showing
 * restores the content's enabled state, fits and fades in the mask, then animates the content and
 * reports when that ends. Outside taps and the back key both go through invokeOrClose, which runs
 * the handler of a tagged button in the content or closes directly. Closing first disables the
 * content, which serves as the guard against closing twice, then starts the fades, tells the
 * listener and schedules hiding and, if asked for, removal.
 */
#include "framework/widgets/QVModalDialog.h"

#include "engine/actions/Actions.h"
#include "engine/base/WeakRef.h"
#include "engine/nodes/LayerColor.h"
#include "engine/scene/Director.h"
#include "framework/widgets/QVToolbar.h"

namespace {

eng::Rect windowRect() {
    const eng::Size window = eng::Director::getInstance()->getWinSize();
    return eng::Rect(0, 0, window.width, window.height);
}

// The first framework node with the tag below `node`, depth first.
YRBase* findTagged(eng::Node* node, int tag) {
    for (eng::Node* child : node->getChildren()) {
        // A child that has the tag but is no framework node does not end the search; its own
        // children are still looked through.
        if (child->getTag() == tag)
            if (YRBase* base = YRBase::convertToYRBase(child)) return base;
        if (YRBase* below = findTagged(child, tag)) return below;
    }
    return nullptr;
}

}  // namespace

QVModalDialog* QVModalDialog::create(YRBase* content, bool autoRemove) {
    return eng::createWith<QVModalDialog>(content, autoRemove);
}

bool QVModalDialog::init(YRBase* content, bool autoRemove) {
    if (!YRLayer::init()) return false;
    autoRemove_ = autoRemove;

    setVisible(false);
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);
    setCustomizeTouchRect(windowRect(), false);
    setClickOutsideClose(true);

    mask_ = eng::LayerColor::create(eng::Color4B(0, 0, 0, 0));
    mask_->setOpacity(0);
    addChild(mask_.get(), kZOrderMask);

    if (content) {
        content_ = content;
        // The reference taken here keeps the node alive when it is detached from its old parent
        // below.
        contentNode_ = content->nodeInstance();
        // The saved scale is the base that the show and close animations multiply, so the content
        // should have its final scale before it is passed in.
        content->saveCurrentScale();
        content->saveCurrentPosition();
        content->saveCurrentRotation();
        content->setClickAble(true);
        content->noClickMoveEffect();
        content->setTouchSwallowsTouches(true);
        // Must come before the disabling on the next line: show() brings this saved state back.
        content->setSavedEnabled(true, true);
        content->setEnabled(false, true);  // until shown
        // Detached without cleanup, so actions and schedules already set on the content are not
        // thrown away by the move.
        if (contentNode_->getParent()) contentNode_->removeFromParentAndCleanup(false);
        addChild(contentNode_.get(), kZOrderContent);
    }

    setKeyEscapeClose(true);
    return true;
}

void QVModalDialog::setOnClickOutside(const TouchCallback& callback) {
    setOnClick(callback);
    setClickAble(true);  // without a handler the dialog must still swallow outside touches
}

void QVModalDialog::setClickOutsideClose(bool on) {
    if (!on) {
        setOnClickOutside(nullptr);
        return;
    }
    // The handler is stored in the dialog itself, so a strong reference here would keep the dialog
    // alive for good.
    eng::WeakRef<QVModalDialog> self(this);
    setOnClickOutside([self](eng::Node*, YRTouchEvent*) {
        if (QVModalDialog* dialog = self.get()) dialog->invokeOrClose();
    });
}

void QVModalDialog::setKeyEscapeClose(bool on) {
    if (!on) {
        if (backKey_) backKey_->removeFromParent();
        backKey_ = nullptr;
        return;
    }
    // Switching it on twice keeps the first key instead of adding another child.
    if (backKey_) return;
    eng::WeakRef<QVModalDialog> self(this);
    backKey_ = QVToolbar::createBackKey([self] {
        if (QVModalDialog* dialog = self.get()) dialog->invokeOrClose();
    });
    if (backKey_) addChild(backKey_.get(), kZOrderBackKey);
}

bool QVModalDialog::touchBegan(eng::Touch* touch, eng::Event* event) {
    // A hidden or disabled dialog claims nothing, so touches go on to what lies beneath.
    if (!isVisible() || !isEnabled()) return false;
    // An enabled content takes its own touches; while it is disabled (during
    // the close) the dialog keeps them too, so nothing beneath is touched.
    if (content_ && content_->isEnabled() && content_->containsTouchLocation(touch)) return false;
    return YRBase::touchBegan(touch, event);
}

void QVModalDialog::coverWindowWithMask() {
    const eng::Rect window = windowRect();
    // The mask is a child, so the window corners are converted into the dialog's own space. With
    // an unscaled dialog whose origin is at world x = 100 and a window 800 wide, the mask runs
    // from -100 to 700.
    const eng::Vec2 low = convertToNodeSpace(eng::Vec2(window.getMinX(), window.getMinY()));
    const eng::Vec2 high = convertToNodeSpace(eng::Vec2(window.getMaxX(), window.getMaxY()));
    mask_->setPosition(low);
    mask_->setContentSize(eng::Size(high.x - low.x, high.y - low.y));
}

void QVModalDialog::show(int type) {
    // The dialog stays visible until the delayed hide of a close has run, so a show during that
    // time is ignored.
    if (isVisible()) return;
    animationType_ = type;
    shown_ = false;
    if (content_) {
        // Kept hidden until the Show action or the branch without animation reveals it, so it is
        // not seen at the wrong scale.
        contentNode_->setVisible(false);
        content_->restoreSavedEnabled(true);
    }
    setVisible(true);
    // Measured at each show, as the dialog may have been moved or scaled since init.
    coverWindowWithMask();
    doShowMaskLayer();
    doShowAnimation(type);
}

void QVModalDialog::doShowMaskLayer() {
    mask_->stopAllActions();
    mask_->runAction(eng::FadeTo::create(maskDuration_, maskOpacity_));
}

void QVModalDialog::doShowAnimation(int type) {
    if (!content_) {
        onDialogShown();
        return;
    }
    eng::Node* node = contentNode_.get();
    const float s = content_->getSavedScale();
    node->stopAllActions();
    node->setScale(s * 0.5f);
    eng::WeakRef<QVModalDialog> self(this);
    auto shownNow = eng::CallFunc::create([self] {
        if (QVModalDialog* dialog = self.get()) dialog->onDialogShown();
    });
    if (type == QVModalDialogAnimationPop) {
        content_->runActionFadeInSavedOpacity(0.3f, 0.0f, true, 0, false);
        // With a saved scale of 1 the content goes from 0.5 to 1.2, back to 0.8 and settles at 1
        // after 0.4 seconds; only then is the dialog reported as shown.
        node->runAction(eng::Sequence::create(eng::Show::create(), eng::ScaleTo::create(0.2f, s * 1.2f),
                                              eng::ScaleTo::create(0.1f, s * 0.8f), eng::ScaleTo::create(0.1f, s),
                                              shownNow));
    } else if (type == QVModalDialogAnimationZoom) {
        content_->runActionFadeInSavedOpacity(0.3f, 0.0f, true, 0, false);
        node->runAction(eng::Sequence::create(
            eng::Show::create(), eng::EaseAction::create(eng::ScaleTo::create(0.5f, s), eng::EasingType::BackOut),
            shownNow));
    } else {
        // No animation: the content must still appear, at its own scale.
        node->setScale(s);
        node->setVisible(true);
        onDialogShown();
    }
}

void QVModalDialog::onDialogShown() {
    shown_ = true;
    if (onDialogShown_) onDialogShown_(this);
}

void QVModalDialog::close(int type) {
    if (!content_ || !content_->isEnabled()) return;
    eng::RefPtr<QVModalDialog> keep(this);  // the close callback may drop the last outside reference
    content_->setEnabled(false, true);  // a second close or tap during the animation does nothing
    // Must precede doCloseHide, whose delayed actions run on this same node and would otherwise be
    // cancelled.
    stopAllActions();
    doHideMaskLayer();
    // The listener is told as the close begins, while the dialog is still visible and in the
    // scene.
    doEventClosed();
    doCloseHide();
    doCloseAnimation(type == -1 ? animationType_ : type);
}

void QVModalDialog::doHideMaskLayer() {
    mask_->stopAllActions();
    mask_->runAction(eng::FadeTo::create(maskDuration_, 0));
}

void QVModalDialog::doEventClosed() {
    if (onDialogClose_) onDialogClose_(this);
}

void QVModalDialog::doCloseHide() {
    runAction(eng::Sequence::create(eng::DelayTime::create(kHideDelaySeconds), eng::Hide::create()));
    // A separate action running beside the hide: 0.7 seconds against 0.6, so removal comes after
    // hiding. Both outlast the content animations, which take 0.4 or 0.5 seconds.
    if (autoRemove_)
        runAction(eng::Sequence::create(eng::DelayTime::create(kRemoveDelaySeconds), eng::RemoveSelf::create(true)));
}

void QVModalDialog::doCloseAnimation(int type) {
    if (!content_) return;
    eng::Node* node = contentNode_.get();
    const float s = content_->getSavedScale();
    // Also ends a show animation still in progress, together with the onDialogShown call waiting
    // at its end.
    node->stopAllActions();
    if (type == QVModalDialogAnimationPop) {
        content_->runActionFadeOut(0.2f, 0.2f, false, 0, false);
        node->runAction(eng::Sequence::create(eng::ScaleTo::create(0.2f, s * 1.3f),
                                              eng::ScaleTo::create(0.2f, s * 0.1f), eng::Hide::create()));
    } else if (type == QVModalDialogAnimationZoom) {
        content_->runActionFadeOut(0.2f, 0.3f, false, 0, false);
        node->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::FadeOut::create(0.5f),
                               eng::EaseAction::create(eng::ScaleTo::create(0.5f, 0.5f), eng::EasingType::BackIn)),
            eng::Hide::create()));
    }
}

void QVModalDialog::invokeOrClose() {
    eng::Node* content = contentNode_.get();
    YRBase* button = content ? findTagged(content, kTagBackButton) : nullptr;
    // The close button is looked for only when there is no back button; a back button without a
    // handler closes the dialog instead.
    if (!button && content) button = findTagged(content, kTagCloseButton);
    if (!button || !button->getOnClick()) {
        close(-1);
        return;
    }
    eng::Node* node = button->nodeInstance();
    // A button that has a handler but is disabled or hidden blocks the request: the dialog stays
    // open.
    if (!button->isEnabled() || !QVToolbar::isVisibleWithAncestors(node)) return;
    eng::RefPtr<eng::Node> keep(node);
    // The handler itself, not the button's click: no bounce or sound, and a
    // bounce still running cannot swallow the close. A copy, as it may replace itself.
    const YRBase::TouchCallback handler = button->getOnClick();
    // The event is null here, so handlers of these two buttons must not rely on it.
    handler(node, nullptr);
}
