/*
 * Shows a picture in a modal dialog built from a layout file and reports button clicks and closing
 * to one callback. Init loads the layout, stretches the texture over "pic", restores the photo's
 * proportions through "mainLayer", shrinks the result to the visible area and only then hands it
 * to the base dialog; the later steps read scales the earlier ones set. Opening and closing are
 * chains of timed actions: a layout animation starts, and the next step runs when its duration has
 * passed. Clicks on "button..." nodes reach the callback directly, the close node's through the
 * dialog's closed event.
 */
#include "framework/widgets/QVSnapshotLayerJson.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/WeakRef.h"
#include "engine/text/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRLayer.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"
#include "framework/widgets/QVToolbar.h"

namespace {

// Matches the prefix only: "button" and "button2" pass, "myButton" does not, and null is no match.
bool isButtonName(const char* name) { return name && std::string(name).rfind("button", 0) == 0; }

}  // namespace

QVSnapshotLayerJson* QVSnapshotLayerJson::create(const char* layoutFile, eng::Texture2D* texture) {
    return eng::createWith<QVSnapshotLayerJson>(layoutFile, texture);
}

// Returns null when there is no scene to hold the dialog or the layout cannot be loaded. A null
// texture is no failure: the dialog opens without a picture. The zoom type passed to show does not
// choose the animation, since doShowAnimation ignores its argument.
QVSnapshotLayerJson* QVSnapshotLayerJson::snapShow(const char* layoutFile, eng::Texture2D* texture,
                                                   eng::Node* parent, int zOrder) {
    if (!parent) parent = eng::Director::getInstance()->getRunningScene();
    if (!parent) return nullptr;
    QVSnapshotLayerJson* dialog = create(layoutFile, texture);
    if (!dialog) return nullptr;
    parent->addChild(dialog, zOrder);
    dialog->show(QVModalDialogAnimationZoom);
    return dialog;
}

QVSnapshotLayerJson* QVSnapshotLayerJson::snapShow(const char* layoutFile, const char* imageFile) {
    return snapShow(layoutFile, imageFile ? YRUtils::captureScreenFromFile(imageFile) : nullptr, nullptr, 0);
}

bool QVSnapshotLayerJson::init(const char* layoutFile, eng::Texture2D* texture) {
    layout_ = YRLayerJson1x::create(layoutFile);
    if (!layout_) return false;
    const eng::Size window = eng::Director::getInstance()->getWinSize();
    layout_->setIgnoreAnchorPointForPosition(false);
    layout_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    layout_->setPosition(window.width * 0.5f, window.height * 0.5f);

    // The order matters: undoPictureStretch needs the scales putPicture gives the picture, and
    // fitToScreen must measure "bg" after "mainLayer" got its correction, or a widened frame could
    // run off the screen.
    putPicture(texture);
    undoPictureStretch();
    fitToScreen();

    if (YRBase* close = layout_->getSubBase("close")) {
        close->nodeInstance()->setTag(kTagCloseButton);
        // Weak, because getLayerJson hands the layout out and its close node may outlive the
        // dialog.
        eng::WeakRef<QVSnapshotLayerJson> self(this);
        close->setOnClick([self](eng::Node*, YRTouchEvent*) {
            if (QVSnapshotLayerJson* dialog = self.get()) dialog->close(-1);
        });
    }
    return QVModalDialog::init(layout_.get(), true);
}

void QVSnapshotLayerJson::putPicture(eng::Texture2D* texture) {
    YRLayer* pic = layout_->getSubLayer("pic");
    if (!pic) return;
    pic->removeAllChildrenWithCleanup(true);  // the editor's placeholder
    // Zero sizes are refused because the scale below divides by them. picture_ then stays null,
    // which makes undoPictureStretch leave the layout as it is.
    if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) {
        eng::logWarn("YRUtils", "%s: %s", "QVSnapshotLayerJson", "no picture to show");
        return;
    }
    picture_ = eng::Sprite::createWithTexture(texture);
    if (!picture_) return;
    picture_->setAnchorPoint(eng::Vec2(0, 0));
    picture_->setBlendFunc(eng::BlendFunc::Disable);  // a photo has no holes
    const eng::Size area = pic->getContentSize();
    // The axes are scaled separately so that the picture fills "pic" exactly: a 1000x500 texture
    // in a 400x300 area gets 0.4 and 0.6.
    picture_->setScale(area.width / texture->getPixelsWide(), area.height / texture->getPixelsHigh());
    pic->addChild(picture_.get());
}

// The picture is stretched to "pic"; stretching "mainLayer" the other way
// gives the photo back its shape. Buttons and the close mark keep theirs.
void QVSnapshotLayerJson::undoPictureStretch() {
    YRLayer* pic = layout_->getSubLayer("pic");
    eng::Node* mainLayer = layout_->getSubNode("mainLayer");
    if (!picture_ || !pic || !mainLayer) return;
    const float sx = picture_->getScaleX();
    const float sy = picture_->getScaleY();
    if (sx <= 0.0f || sy <= 0.0f) return;
    float changeX = 1.0f;
    float changeY = 1.0f;
    // Only the longer side of "pic" is corrected. With scales 0.4 and 0.6 in a 400x300 area,
    // changeX is 0.6 / 0.4 = 1.5, and the photo ends up at 0.6 on both axes.
    if (pic->getContentSize().width > pic->getContentSize().height) {
        changeX = sy / sx;
    } else {
        changeY = sx / sy;
    }
    mainLayer->setScale(mainLayer->getScaleX() * changeX, mainLayer->getScaleY() * changeY);
    for (int i = 0; i < layout_->getSubNodeCount(); ++i) {
        const char* name = layout_->getSubKeyByIndex(i);
        // Dividing by the same factors cancels the stretch: with changeX at 1.5, a button at scale
        // 1 goes to about 0.667 and looks as wide as before.
        if (!name || !(std::string(name) == "close" || isButtonName(name))) continue;
        eng::Node* node = layout_->getSubNodeByIndex(i);
        if (node) node->setScale(node->getScaleX() / changeX, node->getScaleY() / changeY);
    }
}

void QVSnapshotLayerJson::fitToScreen() {
    eng::Node* mainLayer = layout_->getSubNode("mainLayer");
    eng::Node* bg = layout_->getSubNode("bg");
    if (!mainLayer || !bg) return;
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    // The background's size on screen, through every scale above it.
    eng::Vec2 scale(1.0f, 1.0f);
    // The walk ends below layout_, so the layout's own scale is not counted.
    for (eng::Node* node = bg; node && node != layout_.get(); node = node->getParent())
        scale = eng::Vec2(scale.x * node->getScaleX(), scale.y * node->getScaleY());
    const float width = bg->getContentSize().width * scale.x;
    const float height = bg->getContentSize().height * scale.y;
    float ratio = 1.0f;
    if (width > visible.width) {
        ratio = visible.width / width;
    } else if (height > visible.height) {
        ratio = visible.height / height;
    }
    // One ratio for both axes keeps the photo's shape, and it only ever shrinks: a background 1200
    // wide on a visible width of 960 gives 0.8.
    if (ratio < 1.0f) mainLayer->setScale(mainLayer->getScaleX() * ratio, mainLayer->getScaleY() * ratio);
}

// The close node is left out, because its click has to go to close. The stored copy of the
// callback serves it later, from doEventClosed.
void QVSnapshotLayerJson::setOnButtonClick(const ButtonCallback& callback) {
    onButtonClick_ = callback;
    for (int i = 0; i < layout_->getSubNodeCount(); ++i) {
        if (!isButtonName(layout_->getSubKeyByIndex(i))) continue;
        eng::Node* node = layout_->getSubNodeByIndex(i);
        YRBase* button = YRBase::convertToYRBase(node);
        if (!button) continue;
        button->setOnClick(callback);
        button->setEffectOpacity(128);
        if (node->getChildrenCount() > 0) {
            // A label beside the icon counts as part of the button.
            eng::Rect area(0, 0, node->getContentSize().width, node->getContentSize().height);
            // Both rectangles are in the button's own coordinates. A 100x40 button whose label
            // spans x 110 to 170 and y 10 to 30 gets a 170x40 touch area. Only the first child is
            // counted.
            area = area.unionWith(node->getChildren().front()->getBoundingBox());
            button->setCustomizeTouchRect(area, true);
        }
    }
}

void QVSnapshotLayerJson::setButtonLabelString(const std::string& labelName, const std::string& text) {
    if (eng::Label* label = layout_->getSubLabel(labelName)) label->setString(text);
}

void QVSnapshotLayerJson::playThen(const char* animation, const std::function<void()>& then) {
    layout_->playAnimation(animation, true, false, nullptr, nullptr);
    eng::WeakRef<QVSnapshotLayerJson> self(this);
    // The end is timed by the animation's duration, not signalled by the layout. The steps passed
    // as `then` capture a bare this, so the weak check has to come before the call.
    runAction(eng::Sequence::create(eng::DelayTime::create(layout_->getAnimationDuration(animation)),
                                    eng::CallFunc::create([self, then] {
                                        if (self.get()) then();
                                    })));
}

void QVSnapshotLayerJson::doShowAnimation(int) {
    layout_->setVisible(true);
    playThen("aniFlash", [this] {
        // The duration is set before the fade starts, so the mask keeps pace with "aniShow". The
        // base version is named outright because this class's own doShowMaskLayer is empty.
        setMaskDuration(layout_->getAnimationDuration("aniShow"));
        QVModalDialog::doShowMaskLayer();
        playThen("aniShow", [this] { onDialogShown(); });
    });
}

void QVSnapshotLayerJson::doHideMaskLayer() {
    setMaskDuration(layout_->getAnimationDuration("aniClose"));
    QVModalDialog::doHideMaskLayer();
}

void QVSnapshotLayerJson::doCloseAnimation(int) {
    playThen("aniClose", [this] {
        // With autoRemove_ the dialog leaves its parent 0.1 seconds after "aniClose" has run;
        // otherwise it is only hidden and stays a child.
        if (autoRemove_) {
            runAction(eng::Sequence::create(eng::DelayTime::create(0.1f), eng::RemoveSelf::create(true)));
        } else {
            layout_->setVisible(false);
            setVisible(false);  // a hidden dialog must stop taking the scene's touches
        }
    });
}

void QVSnapshotLayerJson::doEventClosed() {
    QVModalDialog::doEventClosed();
    // Runs after the base has handled the event and passes a null event, so the callback must
    // check the event before reading it.
    if (onButtonClick_) onButtonClick_(layout_->getSubNode("close"), nullptr);
}
