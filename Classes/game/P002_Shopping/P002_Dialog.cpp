/*
 * Runs a payment dialog with a receipt to sign by finger, a row of pen colours, a bin that wipes
 * the signature, a card photo that can be replaced and a "sure" button. init wires the layout's
 * nodes by name and tolerates missing ones; show adds the dialog to a parent and keeps it disabled
 * while the receipt grows. The flag signingSoundPlayed is shared by the move, colour and bin
 * handlers, and paid lets the answer go out just once.
 */
#include "Classes/game/P002_Shopping/P002_Dialog.h"

#include "Classes/common/Common.h"
#include "engine/actions/Actions.h"
#include "engine/base/WeakRef.h"
#include "engine/events/Touch.h"
#include "engine/render/RenderTarget.h"
#include "engine/nodes/LayerColor.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "framework/drawing/YRCanvas.h"
#include "framework/drawing/YRPen.h"
#include "framework/nodes/YRLayer.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"

namespace {
constexpr float kSwatchSeconds = 0.2f;
constexpr int kZOrderCanvas = 4;
}  // namespace

P002_Dialog* P002_Dialog::create(const char* file) { return eng::createWith<P002_Dialog>(file); }

// Tags count from 1, so tag 2 takes the second entry, {255, 100, 0}; a tag out of range gets the
// first one, red.
eng::Color3B P002_Dialog::penColourFor(int tag) {
    static const eng::Color3B kPalette[kColours] = {
        {255, 0, 0}, {255, 100, 0}, {255, 255, 0}, {0, 255, 100}, {0, 190, 255}, {0, 55, 255}, {255, 0, 255},
    };
    return tag >= 1 && tag <= kColours ? kPalette[tag - 1] : kPalette[0];
}

bool P002_Dialog::initFromJsonFile(const char* file) {
    if (!YRLayerJson1x::initFromJsonFile(file)) return false;
    const eng::Size window = eng::Director::getInstance()->getWinSize();
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    setPosition(window.width * 0.5f, window.height * 0.5f);
    noClickMoveEffect();
    // Every touch stops here; a stroke on the receipt plays the pen's sound once.
    setOnTouchAble([](eng::Node*, YRTouchEvent*) { return true; });
    setOnWillMoveTo([this](eng::Node* node, YRTouchEvent* event) { return onWillMove(node, event); });
    return true;
}

bool P002_Dialog::init(const char* file) {
    if (!initFromJsonFile(file)) return false;
    if (YRSprite* photo = getSubSprite("Image_5_0")) {
        photo->noClickMoveEffect();
        photo->setOnClick([this](eng::Node* node, YRTouchEvent* event) { onClickShope(node, event); });
        photoHeight = photo->getContentSize().height;
    }
    if (YRLayer* box = getSubLayer("signatureBox")) {
        const eng::Size size = box->getContentSize();
        canvas = YRCanvas::create(static_cast<int>(size.width), static_cast<int>(size.height));
        if (canvas && box->getParent()) {
            canvas->setIgnoreAnchorPointForPosition(false);
            canvas->setAnchorPoint(eng::Vec2(0, 0));
            // The box's position is that of its anchor, so the anchor's share of the size is taken
            // off to get the lower-left corner. A box of 200 by 100 at (400, 300) with anchor
            // (0.5, 0.5) puts the canvas at (300, 250).
            canvas->setPosition(box->getPosition() - eng::Vec2(box->getAnchorPoint().x * size.width,
                                                                box->getAnchorPoint().y * size.height));
            box->getParent()->addChild(canvas, kZOrderCanvas);
            // Touches go on to the dialog below, whose move handler then hears of the stroke as
            // well.
            canvas->setTouchSwallowsTouches(false);
            canvas->setTouchDrawEnabled(true);
            canvas->setTouchDrawOutside(true);
            canvas->setTouchDrawOffset(eng::Vec2(0, 0));
            pen = YRPen::create("pen/solid_8.png");
            if (pen) {
                pen->setPenSize(1);
                pen->setPenColor(penColourFor(1));
                canvas->setPen(pen.get());
            }
        }
    }
    if (YRBase* bin = getSubBase("ashbin")) {
        bin->noClickMoveEffect();
        bin->setOnClick([this](eng::Node* node, YRTouchEvent* event) { onClickTrash(node, event); });
    }
    for (int tag = 1; tag <= kColours; ++tag) {
        YRSprite* swatch = getSubSprite("colours1_" + std::to_string(tag));
        if (!swatch) continue;
        swatch->setTag(tag);
        swatch->noClickMoveEffect();
        // Saved before the raise below, so that the saved place is the resting one for the first
        // swatch too. That one starts raised because the pen starts with its colour.
        swatch->saveCurrentPosition();
        swatch->setOnClick([this](eng::Node* node, YRTouchEvent* event) { setMyPenColor(node, event); });
        if (tag == 1) swatch->setPositionY(swatch->getPositionY() + kSwatchRaise);
    }
    if (YRBase* popup = getSubBase("photo_popup")) popup->nodeInstance()->setVisible(false);
    for (const char* name : {"photo_camera", "photo_album"}) {
        YRBase* button = getSubBase(name);
        if (!button) continue;
        const bool camera = std::string(name) == "photo_camera";
        button->setOnClick([this, camera](eng::Node*, YRTouchEvent*) { askForPhoto(camera); });
    }
    setCloseAnimation(nullptr);
    return true;
}

bool P002_Dialog::onWillMove(eng::Node*, YRTouchEvent* event) {
    YRLayer* box = getSubLayer("signatureBox");
    eng::Node* receipt = getSubNode("creditbox1_1");
    if (signingSoundPlayed || !box || !receipt || !event || !event->touch) return false;
    // The bounding box is in the coordinates of the box's parent, so the touch is converted to
    // those of the receipt. This holds as long as the box is a direct child of the receipt.
    const eng::Vec2 at = receipt->convertToNodeSpace(event->touch->getLocation());
    if (box->getBoundingBox().containsPoint(at)) {
        signingSoundPlayed = true;
        Common::sound.play("P002:sign");
    }
    return false;
}

void P002_Dialog::show(eng::Node* parent, int zOrder, eng::FiniteTimeAction* action) {
    if (!parent) return;
    Common::sound.play("Common:popup");
    const eng::Size window = eng::Director::getInstance()->getWinSize();
    if (eng::LayerColor* shade = eng::LayerColor::create(eng::Color4B(0, 0, 0, 0), window.width * 3, window.height * 3)) {
        // Three windows wide and high and moved back by one, the shade reaches well past the
        // dialog on each side: for a window of 960 by 640 it is 2880 by 1920 at (-960, -640).
        shade->setPosition(-window.width, -window.height);
        addChild(shade, -1);
        shade->runAction(eng::FadeTo::create(1.0f, 150));
    }
    setTouchSwallowsTouches(true);
    if (eng::Node* photo = getSubNode("Image_5_0")) photo->setLocalZOrder(-1);
    parent->addChild(this, zOrder);
    // Disabled until the callback at the end of the growth; without a receipt there is nothing to
    // wait for and it is enabled at once.
    setEnabled(false, true);
    eng::Node* receipt = getSubNode("creditbox1_1");
    if (!receipt) {
        setEnabled(true, true);
        return;
    }
    receipt->setScale(0.1f);
    eng::WeakRef<P002_Dialog> self(this);
    // An action passed in runs on the receipt in place of the default, so it has to bring the
    // scale up from 0.1 itself.
    receipt->runAction(eng::Sequence::create({
        action ? action : static_cast<eng::FiniteTimeAction*>(eng::ScaleTo::create(0.3f, 1.0f)),
        eng::CallFunc::create([self] {
            if (P002_Dialog* dialog = self.get()) dialog->setEnabled(true, true);
        }),
    }));
}

// "sure" pays with or without a close animation: without one the dialog
// simply hides.
void P002_Dialog::setCloseAnimation(eng::FiniteTimeAction* action) {
    closeAnimation = action;
    if (YRBase* sure = getSubBase("sure")) {
        sure->noClickMoveEffect();
        sure->setOnClick([this](eng::Node* node, YRTouchEvent* event) { onClickSureButton(node, event); });
    }
}

void P002_Dialog::setMyPenColor(eng::Node* swatch, YRTouchEvent*) {
    if (!swatch) return;
    signingSoundPlayed = false;
    Common::sound.play("General:pickup");
    for (int tag = 1; tag <= kColours; ++tag) {
        YRSprite* other = getSubSprite("colours1_" + std::to_string(tag));
        if (!other) continue;
        other->stopAllActions();
        // The target is the place saved in init and not the present one, so repeated taps do not
        // add up raises.
        other->runAction(eng::MoveTo::create(kSwatchSeconds, other->getSavedPosition()));
    }
    if (YRBase* chosen = YRBase::convertToYRBase(swatch))
        swatch->runAction(eng::MoveTo::create(kSwatchSeconds, chosen->getSavedPosition() + eng::Vec2(0, kSwatchRaise)));
    if (pen) pen->setPenColor(penColourFor(swatch->getTag()));
}

void P002_Dialog::onClickTrash(eng::Node*, YRTouchEvent*) {
    signingSoundPlayed = false;
    Common::sound.play("P002:reset");
    if (canvas) canvas->clear(0, 0, 0, 0);
}

void P002_Dialog::onClickShope(eng::Node*, YRTouchEvent*) {
    Common::sound.play("Common:popup");
    if (eng::Node* popup = getSubNode("photo_popup")) popup->setVisible(true);
}

void P002_Dialog::askForPhoto(bool camera) {
    Common::sound.play("Common:button2");
    if (eng::Node* popup = getSubNode("photo_popup")) popup->setVisible(false);
    // The picker may answer long after this call, when the dialog could be gone; then the answer
    // is dropped.
    eng::WeakRef<P002_Dialog> self(this);
    auto chosen = [self](int, const std::string& path) {
        if (P002_Dialog* dialog = self.get()) dialog->showCardPhoto(path);
    };
    if (camera)
        YRUtils::selectPhotoFromDeviceCamera(kCameraCode, chosen, "0", this);
    else
        YRUtils::selectPhotoFromDeviceAlbum(kAlbumCode, chosen, "0", this);
}

// Cuts the largest centred square out of the chosen photo and scales it to the height of the
// layout's picture. For a photo of 800 by 600 the side is 600 and the cut starts at (100, 0); with
// photoHeight 150 the scale is 0.25. An empty path leaves the old photo in place.
void P002_Dialog::showCardPhoto(const std::string& path) {
    YRSprite* photo = getSubSprite("Image_5_0");
    if (!photo || path.empty()) return;
    photo->loadSpriteTexture(path.c_str(), false, true);
    eng::Texture2D* texture = photo->getTexture();
    if (!texture) return;
    const eng::Size size = photo->getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    const float side = std::min(size.width, size.height);
    photo->setTextureRect(eng::Rect(size.width / 2 - side / 2, size.height / 2 - side / 2, side, side));
    if (photoHeight > 0) photo->setScale(photoHeight / side);
    // The cache finds textures by path, so without this a later photo under the same path could
    // show the old picture.
    eng::TextureCache::getInstance()->removeTextureForKey(path);
}

void P002_Dialog::onClickSureButton(eng::Node*, YRTouchEvent*) {
    if (paid) return;
    paid = true;
    Common::sound.play("General:correct");
    if (YRBase* sure = getSubBase("sure")) sure->setEnabled(false, true);
    if (closeAnimation) {
        setEnabled(false, true);
        eng::WeakRef<P002_Dialog> self(this);
        runAction(eng::Sequence::create({
            closeAnimation->clone(),
            eng::CallFunc::create([self] {
                if (P002_Dialog* dialog = self.get()) dialog->setVisible(false);
            }),
        }));
    } else {
        setVisible(false);
    }
    // Runs at once, not after the close animation. The dialog is hidden rather than removed here,
    // so taking it out of its parent is left to others.
    doEventClickSureButton();
}

void P002_Dialog::doEventClickSureButton() {
    if (onSure) onSure(this);
}
