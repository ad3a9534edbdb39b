/*
 * Puts a finished picture into a large frame and four small ones, and lets the player share, mail
 * or save it. A caller first fills the frames, from a shot of the scene or from a picture file,
 * and then calls show, which brings the dialog up after the camera flash. Picking a frame changes
 * the large one and sets needsRender, and the next use of the photo then draws the large frame
 * afresh into the screenshot kept by YRUtils. Saving to the album also closes the dialog, and
 * closing_ makes sure the answer is given once.
 */
#include "Classes/game/P006_Sandcastle/P006_Photo.h"

#include "Classes/common/AppSettings.h"
#include "Classes/common/Common.h"
#include "Classes/common/PBase.h"
#include "Classes/game/P006_Sandcastle/PhotoModalDialog.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/WeakRef.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRLayer.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"
#include "framework/widgets/QVToolbar.h"

namespace {
constexpr const char* kFrameNames[] = {"frameBox001", "frameBox002", "frameBox003", "frameBox004"};
constexpr float kPhotoWindowWidth = 998.0f;  // the window in every frame
constexpr float kPhotoWindowHeight = 742.0f;
}  // namespace

P006_Photo* P006_Photo::create(const char* layoutFile, GameNumber number) {
    return eng::createWith<P006_Photo>(layoutFile, number);
}

bool P006_Photo::init(const char* layoutFile, GameNumber number) {
    if (!initFromJsonFile(layoutFile)) return false;
    initButtonEvent();
    gameNumber = number;
    if (YRButton* close = getSubButton("close")) {
        close->setTag(TipDialog::kTagNoButton);  // the back key and an outside tap press it
        close->setOnClick([this](eng::Node* node, YRTouchEvent* event) { onCloseClick(node, event); });
    }
    toolbar = QVToolbar::create([this](eng::Node* node, YRTouchEvent* event) { onToolbarButtonClick(node, event); });
    if (toolbar) {
        // The buttons stand 120 apart, and their tags select the branch in onToolbarButtonClick.
        toolbar->addButton("button/snapshot/facebook.png", 0, 0, kTagShare, 0.5f, "_", "selected", 0, 0);
        toolbar->addButton("button/snapshot/email.png", 120, 0, kTagEmail, 0.5f, "_", "selected", 0, 0);
        toolbar->addButton("button/snapshot/photos.png", 240, 0, kTagAlbum, 0.5f, "_", "selected", 0, 0);
        toolbar->setPosition(250, 65);
        // On the background the toolbar moves and scales with it; without one it hangs on the
        // dialog itself.
        if (YRSprite* background = getSubSprite("photoBg")) background->addChild(toolbar, 10);
        else addChild(toolbar, 10);
    }
    for (int i = 0; i < 4; ++i) {
        YRSprite* frame = getSubSprite(kFrameNames[i]);
        if (!frame) continue;
        frame->setTag(i + 1);
        frame->noClickMoveEffect();
        frame->setOnClick([this](eng::Node* node, YRTouchEvent* event) { onPhotoFrameClick(node, event); });
    }
    return true;
}

// The photo window centred in the given window: 1024 by 768 gives x 13, y 13, width 998 and height
// 742.
eng::Rect P006_Photo::captureRect(const eng::Size& window) {
    return eng::Rect(window.width / 2 - kPhotoWindowWidth / 2, window.height / 2 - kPhotoWindowHeight / 2,
                     kPhotoWindowWidth, kPhotoWindowHeight);
}

// Calls makePhoto once per frame, since a node can have only one parent. If it returns null the
// loop ends and the remaining frames stay without a photo; frames absent from the layout are
// skipped.
void P006_Photo::putPhotoInFrames(const std::function<eng::Sprite*()>& makePhoto) {
    std::vector<YRSprite*> frames{getSubSprite("frameBoxBg")};
    for (const char* name : kFrameNames) frames.push_back(getSubSprite(name));
    for (YRSprite* frame : frames) {
        if (!frame) continue;
        eng::Sprite* photo = makePhoto();
        if (!photo) return;
        const eng::Size size = frame->getContentSize();
        photo->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        photo->setPosition(size.width / 2, size.height / 2);
        // The icon becomes a child of the photo, so it follows the photo's scale and also lies
        // behind the frame.
        addGameIconOnPhoto(photo);
        frame->addChild(photo, -10);  // behind the frame's own picture
    }
}

void P006_Photo::captureScreen(eng::Node* scene) {
    if (!scene) return;
    auto* base = dynamic_cast<PBase*>(scene);
    // onSnapshotBefore and onSnapshotClosed form a pair around the shot; the second is called even
    // when nothing was captured.
    if (base) base->onSnapshotBefore();
    const eng::Size window = eng::Director::getInstance()->getWinSize();
    eng::Texture2D* texture = YRUtils::captureScreen(scene, captureRect(window), false);
    // The frames share one texture, each through a sprite of its own.
    if (texture) putPhotoInFrames([texture]() -> eng::Sprite* { return YRSprite::createWithTexture(texture, nullptr); });
    else eng::logWarn("YRUtils", "%s: %s", "P006_Photo::captureScreen", "nothing captured");
    if (base) base->onSnapshotClosed(false);
}

void P006_Photo::captureJigsawPicture(YRSprite* picture) {
    if (!picture || picture->getSpriteFileName().empty()) {
        eng::logWarn("YRUtils", "%s: %s", "P006_Photo::captureJigsawPicture", "no picture to frame");
        return;
    }
    const std::string file = picture->getSpriteFileName();
    putPhotoInFrames([file]() -> eng::Sprite* {
        YRSprite* copy = YRSprite::create(file.c_str(), true);
        // Scaled by width alone, so the proportions are kept: a picture 1996 wide gets scale 0.5
        // and fills the 998 of the window.
        if (copy && copy->getContentSize().width > 0) copy->setScale(kPhotoWindowWidth / copy->getContentSize().width);
        return copy;
    });
}

void P006_Photo::addGameIconOnPhoto(eng::Sprite* photo) {
    if (!photo) return;
    YRSprite* icon = YRSprite::create("appIcon.png", true);
    if (!icon) return;
    icon->setIgnoreAnchorPointForPosition(false);
    icon->setAnchorPoint(eng::Vec2(1, 0));
    // With the anchor at its lower right corner, the icon sits 20 units in from the photo's right
    // and bottom edges: x 978 on a photo 998 wide.
    icon->setPosition(photo->getContentSize().width - 20, 20);
    photo->addChild(icon);
}

void P006_Photo::show(eng::Node* scene, int zOrder) {
    if (!scene) return;
    Common::sound.play("Common:popup");
    PhotoModalDialog* modal = PhotoModalDialog::create(this, true);
    if (!modal) return;
    modal->setMaskOpacity(127);
    scene->addChild(modal, zOrder);
    // Until the dialog is in place nothing beneath may be touched: the flash's
    // own cover ends before the dialog comes.
    YRLayer* blocker = YRLayer::create();
    if (blocker) {
        // Four windows in size and starting one window to the left and below, the cover still
        // fills the screen if the scene is shifted.
        blocker->setContentSize(eng::Director::getInstance()->getWinSize() * 4);
        blocker->setPosition(scene->convertToNodeSpace(eng::Vec2(-eng::Director::getInstance()->getWinSize().width,
                                                                 -eng::Director::getInstance()->getWinSize().height)));
        blocker->setOnClick([](eng::Node*, YRTouchEvent*) {});
        blocker->setTouchSwallowsTouches(true);
        scene->addChild(blocker, zOrder);
        // Lasts exactly as long as the wait before the dialog is shown below; the two delays must
        // stay equal.
        blocker->runAction(eng::Sequence::create(eng::DelayTime::create(kShowDelaySeconds), eng::RemoveSelf::create(true)));
    }
    if (auto* base = dynamic_cast<PBase*>(scene)) base->playCameraEffect();
    // The callback holds no ownership of the dialog and does nothing if it has gone by then.
    eng::WeakRef<PhotoModalDialog> weak(modal);
    modal->runAction(eng::Sequence::create(eng::DelayTime::create(kShowDelaySeconds), eng::CallFunc::create([weak] {
                                               if (PhotoModalDialog* dialog = weak.get())
                                                   dialog->show(PhotoModalDialog::kAnimationAtOnce);
                                           })));
    // Stays out of sight during the flash; the delayed call above brings it up.
    modal->setVisible(false);
}

void P006_Photo::onPhotoFrameClick(eng::Node* node, YRTouchEvent*) {
    auto* frame = dynamic_cast<YRSprite*>(node);
    YRSprite* large = getSubSprite("frameBoxBg");
    if (!frame || !large || closing_) return;
    Common::sound.play("General:correct");
    // Replaces only the frame's own picture. The photo is a child of the large frame and stays in
    // place.
    large->loadSpriteTexture(frame->getSpriteFileName().c_str(), false, true);
    // The kept screenshot shows the old frame, so it is dropped and needsRender asks for a new
    // one.
    YRUtils::releaseLastScreenShot();
    needsRender = true;
}

// Draws the large frame by itself into a texture of 1024 by 768. For that it is moved to the
// origin at scale 1 with its anchor at the lower left, and put back before the result is handed to
// YRUtils.
void P006_Photo::savePhotoToScreenShot() {
    YRSprite* large = getSubSprite("frameBoxBg");
    if (!large) return;
    eng::RefPtr<eng::RenderTarget> target(eng::RenderTarget::create(kPhotoWidth, kPhotoHeight, true));
    if (!target) {
        eng::logWarn("YRUtils", "%s: %s", "P006_Photo::savePhotoToScreenShot", "no render target");
        return;
    }
    const eng::Vec2 position = large->getPosition();
    const float scaleX = large->getScaleX(), scaleY = large->getScaleY();
    large->setAnchorPoint(eng::Vec2(0, 0));
    large->setScale(1.0f);
    large->setPosition(0, 0);
    target->setImmediate(true);
    target->beginWithClear(0, 0, 0, 0);
    // An identity parent transform keeps the dialog's own place and scale out of the photo.
    large->visit(*eng::Renderer::getInstance(), eng::Mat4::identity(), eng::kVisitTransformDirty);
    target->end();
    // The anchor is set to the middle rather than to a remembered value, so the layout must keep
    // this frame anchored at its centre.
    large->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    large->setPosition(position);
    large->setScaleX(scaleX);
    large->setScaleY(scaleY);
    YRUtils::captureScreenFromRender(target.get());
    ++renderCount_;
    needsRender = false;
}

void P006_Photo::savePhotoToSystemAlbum() {
    // Draws again after a change of frame, and also when no screenshot is held any more.
    if (needsRender || !YRUtils::getLastScreenShotImage()) savePhotoToScreenShot();
    YRUtils::saveLastScreenShotToSystemAlbum(nullptr, false, false);
}

void P006_Photo::onClickYesButton(eng::Node* node, YRTouchEvent* event) {
    if (closing_) return;
    Common::sound.play("Common:button");
    // Saving comes before closing, because onCloseClick gives up the dialog.
    savePhotoToSystemAlbum();
    onCloseClick(node, event);
}

void P006_Photo::onCloseClick(eng::Node*, YRTouchEvent*) {
    // A double tap, or the back key with a tap, must not finish the game twice.
    if (closing_) return;
    // Set before closeDialog and the answer, so that a call coming back in from either of them
    // ends at the check above.
    closing_ = true;
    eng::RefPtr<P006_Photo> keep(this);  // the callback may drop the scene's reference
    Common::sound.play("Common:close");
    closeDialog();
    doEventClickYesButton();
}

// The leading bar leaves the first field empty. Since a bar separates the fields, neither the
// subject nor the text may contain one.
std::string P006_Photo::makeEmailText(const std::string& photoPath) {
    const std::string body = std::string("Look at the best app for you!\n\nIt's the most fun Kids game.\n\n") +
                             AppSettings::kPhotoEmailLinkSentence + AppSettings::kStoreLink;
    return std::string("|") + AppSettings::kPhotoEmailSubject + "|" + body + "|" + photoPath;
}

void P006_Photo::onToolbarButtonClick(eng::Node* node, YRTouchEvent* event) {
    // The three buttons share one key, so a tap on one also holds back the others for a second.
    if (!node || closing_ || !YRUtils::canClick("PhotoMenu", kToolbarClickMilliseconds)) return;
    switch (node->getTag()) {
        case kTagShare: {
            Common::sound.play("Common:button");
            // Sharing the same frame twice uses the same drawing again.
            if (needsRender) savePhotoToScreenShot();
            const std::string path = YRUtils::saveLastScreenShot(true, false);
            YRUtils::sharePhoto(path.c_str(), "", AppSettings::kSocialAppId);
            break;
        }
        case kTagEmail: {
            Common::sound.play("Common:button");
            if (needsRender) savePhotoToScreenShot();
            const std::string path = YRUtils::saveLastScreenShot(true, false);
            YRUtils::callaction_void(2, makeEmailText(path).c_str());
            break;
        }
        case kTagAlbum:
            // Unlike sharing and mailing, this also closes the dialog.
            onClickYesButton(node, event);
            break;
        default:
            break;
    }
}
