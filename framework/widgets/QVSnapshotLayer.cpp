/*
 * Shows a captured picture inside a frame, with a close button and a row of further buttons, over
 * the whole window. The snapShow variants obtain a texture and pass it to show, which replaces the
 * old picture, lays everything out and then reveals the controls at once or after a flash.
 * setControlVisibleEnabled switches frame, picture and buttons together, and hide uses it too.
 * Touches that the base class refuses are still claimed while the layer is visible, so the scene
 * beneath stays untouched even during the flash.
 */
#include "framework/widgets/QVSnapshotLayer.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/WeakRef.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "framework/nodes/YRButton.h"
#include "framework/platform/YRUtils.h"
#include "framework/widgets/QVToolbar.h"

namespace {

eng::Size windowSize() { return eng::Director::getInstance()->getWinSize(); }
eng::Size visibleSize() { return eng::Director::getInstance()->getVisibleSize(); }

// Width as drawn, before any scaling of the layer itself.
float scaledWidth(const eng::Node* node) { return node->getContentSize().width * node->getScaleX(); }

}  // namespace

QVSnapshotLayer* QVSnapshotLayer::create(const ButtonCallback& onButtonClick) {
    return eng::createWith<QVSnapshotLayer>(onButtonClick);
}

bool QVSnapshotLayer::init(const ButtonCallback& onButtonClick) {
    if (!YRLayer::init()) return false;
    firstEnter_ = true;
    onButtonClick_ = onButtonClick;

    // Centred on the window, so fitting it to a small screen scales about the middle.
    const eng::Size window = windowSize();
    setContentSize(window);
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    setPosition(window.width * 0.5f, window.height * 0.5f);

    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);
    setCustomizeTouchRect(eng::Rect(0, 0, window.width, window.height), false);
    // Starts hidden and disabled; show() switches both on, after the flash if there is one.
    setVisible(false);
    setEnabled(false, true);

    frame_ = eng::Sprite::create("snapshotBg.png");
    if (frame_) {
        addChild(frame_.get(), kZOrderFrame);
        const eng::Size size = frame_->getContentSize();
        const eng::Size visible = visibleSize();
        // Factors that stretch the frame to the full visible width or height. layOut uses the
        // first in portrait and the second in landscape; the test avoids a division by zero.
        if (size.width > 0) scaleToWidth_ = visible.width / size.width;
        if (size.height > 0) scaleToHeight_ = visible.height / size.height;
    } else {
        eng::logWarn("YRUtils", "%s: %s", "QVSnapshotLayer", "no frame picture snapshotBg.png");
    }

    eng::WeakRef<QVSnapshotLayer> self(this);
    // The back key hides the layer and reports it as a press of the close button.
    backKey_ = QVToolbar::createBackKey([self] {
        if (QVSnapshotLayer* layer = self.get()) layer->hide(true);
    });
    if (backKey_) addChild(backKey_.get());
    return true;
}

YRButton* QVSnapshotLayer::addButton(const char* image, int tag, float scale, float x, float y,
                                     const char* suffix1, const char* suffix2, int touchPriority) {
    YRButton* button = YRButton::create(image);
    if (!button) {
        eng::logWarn("YRUtils", "%s: %s", "QVSnapshotLayer", "addButton: no button picture");
        return nullptr;
    }
    button->setGlobalZOrder(getGlobalZOrder());
    button->setTag(tag);
    button->setScale(scale);
    if (suffix1) button->setSelectedSpriteSuffix(suffix1, suffix2 ? suffix2 : "", false);
    // Passing both suffixes turns the click movement off; with only the first, the selected
    // picture is set and the movement stays.
    if (suffix1 && suffix2) button->noClickMoveEffect();
    button->setTouchPriority(touchPriority);
    button->setTouchSwallowsTouches(true);
    eng::WeakRef<QVSnapshotLayer> self(this);
    button->setOnClick([self](eng::Node* node, YRTouchEvent* event) {
        if (QVSnapshotLayer* layer = self.get()) layer->onButtonClick(node, event);
    });
    button->setEnabled(false, true);  // until shown
    if (tag == kTagCloseButton) {
        // There is one close button at most: a new one takes the old one's place. It is kept out
        // of buttons_, so it is not part of the row.
        if (closeButton_) closeButton_->removeFromParent();
        closeButton_ = button;
    } else {
        // The order of adding is the order in the row, from left to right.
        buttons_.emplace_back(button);
    }
    // Zero for both means no position given. In any case layOut places the close button and the
    // row again when a picture is shown.
    if (x != 0.0f || y != 0.0f) button->setPosition(x, y);
    addChild(button, kZOrderButtons);
    return button;
}

void QVSnapshotLayer::onEnter() {
    YRLayer::onEnter();
    if (!firstEnter_) return;
    firstEnter_ = false;
    // Remembers which buttons the owner has hidden by the first entry, so that
    // setControlVisibleEnabled does not reveal them later. Done once, since on a later entry the
    // buttons may be hidden only because the layer is.
    for (auto& button : buttons_) button->saveCurrentVisible();
}

void QVSnapshotLayer::snapShow(eng::Node* node, const eng::Rect& rect, bool cameraEffect, bool captureFlag) {
    show(YRUtils::captureScreen(node, rect, captureFlag), cameraEffect);
}

void QVSnapshotLayer::snapShow(eng::Node* node, bool cameraEffect, bool captureFlag) {
    snapShow(node, eng::Rect(), cameraEffect, captureFlag);
}

void QVSnapshotLayer::snapShow(const char* imageFile, bool cameraEffect) {
    // A null file name becomes a null texture, which show() accepts: the frame and buttons then
    // appear without a picture.
    show(imageFile ? YRUtils::captureScreenFromFile(imageFile) : nullptr, cameraEffect);
}

void QVSnapshotLayer::show(eng::Texture2D* texture, bool cameraEffect) {
    if (picture_) picture_->removeFromParent();
    picture_ = nullptr;
    if (texture) {
        picture_ = eng::Sprite::createWithTexture(texture);
        if (picture_) addChild(picture_.get(), kZOrderPicture);
    } else {
        eng::logWarn("YRUtils", "%s: %s", "QVSnapshotLayer", "show: no picture to show");
    }
    // Laid out before anything is revealed, and without a picture too, since the buttons still
    // need their places.
    layOut(texture);
    setVisible(true);
    if (cameraEffect) {
        playCameraEffect();
    } else {
        setControlVisibleEnabled(true);
    }
}

void QVSnapshotLayer::layOut(eng::Texture2D* texture) {
    setScale(1.0f);  // a previous picture may have shrunk the layer
    const eng::Size window = windowSize();
    const eng::Size visible = visibleSize();
    const bool portrait = window.height > window.width;
    // Without a picture, lay out as for one of the visible area's shape.
    const float tw = texture ? static_cast<float>(texture->getPixelsWide()) : visible.width;
    const float th = texture ? static_cast<float>(texture->getPixelsHigh()) : visible.height;
    // The proportions below divide by both sizes.
    if (tw <= 0.0f || th <= 0.0f) return;

    // Without a frame the box is an empty one at the window's centre, so the later steps still
    // have something to measure from.
    eng::Rect frameBox(window.width * 0.5f, window.height * 0.5f, 0, 0);
    float frameScaleX = 1.0f;
    float frameScaleY = 1.0f;
    if (frame_) {
        const eng::Size f = frame_->getContentSize();
        if (portrait) {
            frameScaleX = scaleToWidth_;
            // The frame fills the visible width and its height follows the picture's shape. A
            // frame 600 by 800 on a visible width of 720 has a width factor of 1.2; a 720 by 1280
            // picture then asks for 1280 - 15 = 1265 in height, a factor of about 1.58.
            frameScaleY = (f.width * scaleToWidth_ * th / tw - 15.0f) / f.height;
        } else {
            // The same with the sides swapped: a frame 1000 by 600 on a visible height of 720 and
            // a 1280 by 720 picture gives 1280 - 20 = 1260 in width, a factor of 1.26.
            frameScaleX = (f.height * scaleToHeight_ * tw / th - 20.0f) / f.width;
            frameScaleY = scaleToHeight_;
        }
        frame_->setScale(frameScaleX, frameScaleY);
        frame_->setPosition(window.width * 0.5f, window.height * 0.5f);
        // Read after scaling and positioning, as the box depends on both.
        frameBox = frame_->getBoundingBox();
    }

    if (closeButton_) {
        if (portrait) {
            closeButton_->setAnchorPoint(eng::Vec2(1.0f, 1.0f));
            closeButton_->setPosition(frameBox.getMaxX() - 5.0f, frameBox.getMaxY());
        } else {
            closeButton_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            // The offsets grow with the frame, so the button stays on the same spot of the frame
            // picture.
            closeButton_->setPosition(frameBox.getMaxX() - frameScaleX * 66.0f,
                                      frameBox.getMaxY() - frameScaleY * 42.0f);
        }
    }

    // The picture takes 80% of the visible width in portrait or 77.5% of the visible height in
    // landscape. At 1280 by 720 a picture of the same size is drawn 992 by 558.
    const float pictureScale = portrait ? visible.width / tw * 0.8f : visible.height / th * 0.775f;
    const float pictureWidth = tw * pictureScale;
    const float pictureHeight = th * pictureScale;
    // Gap above the picture. Portrait uses half the spare width, which makes it similar to the
    // side margins. Landscape uses 40% of the spare height: (720 - 558) * 0.4 = 64.8, leaving 97.2
    // below for the buttons.
    const float drop = portrait ? (frameBox.size.width - frameScaleX * 16.0f - pictureWidth) * 0.5f
                                : (frameBox.size.height - pictureHeight) * 0.4f;
    // Hanging from its top edge, centred across.
    const eng::Rect pictureBox(window.width * 0.5f - pictureWidth * 0.5f, frameBox.getMaxY() - drop - pictureHeight,
                               pictureWidth, pictureHeight);
    if (picture_) {
        picture_->setScale(pictureScale);
        picture_->setAnchorPoint(eng::Vec2(0.5f, 1.0f));
        picture_->setPosition(window.width * 0.5f, frameBox.getMaxY() - drop);
    }

    layOutButtonRow(frameBox, frameScaleY, pictureBox);

    // With a frame, one side already matches the visible area, so just the other can stick out. A
    // box 1000 wide on a visible width of 800 shrinks the whole layer to 0.8.
    if (visible.width < frameBox.size.width) {
        setScale(visible.width / frameBox.size.width);
    } else if (frameBox.size.height > visible.height) {
        setScale(visible.height / frameBox.size.height);
    }
}

void QVSnapshotLayer::layOutButtonRow(const eng::Rect& frameBox, float frameScaleY, const eng::Rect& pictureBox) {
    if (buttons_.empty()) return;
    // Midway between the picture's bottom and a line just above the frame's bottom.
    const float bottom = pictureBox.getMinY();
    // With the picture's bottom at 97.2, the frame's at 0 and a height factor of 1.2, the lower
    // line is at 40.8 and the row at 69.
    const float y = bottom - (bottom - (frameBox.getMinY() + frameScaleY * 34.0f)) * 0.5f;
    if (buttons_.size() == 1) {
        YRButton* button = buttons_.front().get();
        // A single button goes to the right, its edge 20 inside the picture's right edge; this
        // assumes a centred anchor.
        button->setPosition(pictureBox.getMaxX() - scaledWidth(button) * 0.5f - 20.0f, y);
        return;
    }
    float widths = 0.0f;
    for (auto& button : buttons_) widths += scaledWidth(button.get());
    // One gap more than there are buttons, so the ends get the same space. Three buttons of 200
    // under a picture 992 wide leave gaps of 98. Hidden buttons count too, and buttons wider than
    // the picture in total make the gap negative and overlap.
    const float gap = (pictureBox.size.width - widths) / static_cast<float>(buttons_.size() + 1);
    // Frame and picture share the same centre line, so this is the picture's left edge.
    float left = frameBox.origin.x + (frameBox.size.width - pictureBox.size.width) * 0.5f;
    for (auto& button : buttons_) {
        const float width = scaledWidth(button.get());
        button->setPosition(left + gap + width * 0.5f, y);
        left += gap + width;
    }
}

void QVSnapshotLayer::playCameraEffect() {
    // The flash sprite is created on first use and kept for later pictures.
    if (!flash_) {
        flash_ = eng::Sprite::create("snapshotEffect.png");
        if (!flash_) {
            eng::logWarn("YRUtils", "%s: %s", "QVSnapshotLayer", "no flash picture snapshotEffect.png");
            // Without a flash there is no sequence to reveal the controls later, so it happens
            // now.
            setControlVisibleEnabled(true);
            return;
        }
        flash_->setScale(1000.0f);  // covers everything
        addChild(flash_.get(), kZOrderFlash);
    }
    const eng::Size window = windowSize();
    flash_->setPosition(window.width * 0.5f, window.height * 0.5f);
    // Frame and picture are hidden along with the buttons until the sequence below has ended.
    setControlVisibleEnabled(false);
    // A second picture during a flash restarts it; otherwise the older sequence would reveal the
    // controls too early.
    flash_->stopAllActions();
    flash_->setVisible(true);
    flash_->setOpacity(255);
    eng::WeakRef<QVSnapshotLayer> self(this);
    flash_->runAction(eng::Sequence::create(eng::FadeOut::create(kFlashFadeSeconds), eng::Hide::create(),
                                            eng::DelayTime::create(kControlsAfterFlashSeconds),
                                            eng::CallFunc::create([self] {
                                                if (QVSnapshotLayer* layer = self.get())
                                                    layer->setControlVisibleEnabled(true);
                                            })));
}

void QVSnapshotLayer::setControlVisibleEnabled(bool on) {
    setEnabled(on, true);
    if (closeButton_) {
        closeButton_->setEnabled(on, true);
        closeButton_->setVisible(on);
    }
    for (auto& button : buttons_) {
        button->setEnabled(on, true);
        if (on) {
            // The row buttons return to their remembered state rather than simply becoming
            // visible, unlike the close button.
            button->restoreSavedVisible();
        } else {
            button->setVisible(false);
        }
    }
    if (frame_) frame_->setVisible(on);
    if (picture_) picture_->setVisible(on);
}

void QVSnapshotLayer::onButtonClick(eng::Node* button, YRTouchEvent* event) {
    eng::RefPtr<QVSnapshotLayer> keep(this);  // the callback may remove the layer
    // Hides without notifying, because the next line passes this same click to the callback;
    // otherwise it would arrive twice.
    if (button && button->getTag() == kTagCloseButton) hide(false);
    if (onButtonClick_) onButtonClick_(button, event);
}

void QVSnapshotLayer::hide(bool notify) {
    eng::RefPtr<QVSnapshotLayer> keep(this);
    // A flash still running would switch the controls back on.
    if (flash_) {
        flash_->stopAllActions();
        flash_->setVisible(false);
    }
    setVisible(false);
    setControlVisibleEnabled(false);
    // Reported with the close button as sender and a null event, which the callback must accept.
    // Without a close button nothing is reported.
    if (notify && closeButton_ && onButtonClick_) onButtonClick_(closeButton_.get(), nullptr);
}

bool QVSnapshotLayer::touchBegan(eng::Touch* touch, eng::Event* event) {
    if (!QVToolbar::isVisibleWithAncestors(this)) return false;
    if (YRBase::touchBegan(touch, event)) return true;
    // The base class has refused this touch, so its id is noted to keep the later move, end or
    // cancel from reaching a base class that never accepted the start.
    blockedTouches_.insert(touch->getId());
    return true;
}

void QVSnapshotLayer::touchMoved(eng::Touch* touch, eng::Event* event) {
    if (blockedTouches_.count(touch->getId())) return;
    YRBase::touchMoved(touch, event);
}

void QVSnapshotLayer::touchEnded(eng::Touch* touch, eng::Event* event) {
    // Erasing both tests and forgets the id. It has to be forgotten here and in touchCancelled, or
    // a later touch with the same id would lose its moves and its end.
    if (blockedTouches_.erase(touch->getId())) return;
    YRBase::touchEnded(touch, event);
}

void QVSnapshotLayer::touchCancelled(eng::Touch* touch, eng::Event* event) {
    if (blockedTouches_.erase(touch->getId())) return;
    YRBase::touchCancelled(touch, event);
}
