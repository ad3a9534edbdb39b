// The scene base's photo: the snapshot layer, e-mail, share and album.
#include "Classes/common/AppDelegate.h"
#include "Classes/common/AppSettings.h"
#include "Classes/common/Common.h"
#include "Classes/common/PBase.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/TextureCache.h"
#include "framework/nodes/YRButton.h"
#include "framework/platform/YRUtils.h"
#include "framework/widgets/QVPopupMenu.h"
#include "framework/widgets/QVSnapshotLayer.h"

namespace {

constexpr int64_t kAlbumClickMilliseconds = 2000;
constexpr float kWatermarkInset = 20.0f;

}  // namespace

void PBase::initSnapshot() {
    if (snapshotLayer) return;
    // The buttons get no handlers of their own here. Clicks arrive at onSnapshotClick, which tells
    // them apart by the tags given below, so a new button needs both a tag and a case there.
    snapshotLayer = QVSnapshotLayer::create([this](eng::Node* button, YRTouchEvent* event) { onSnapshotClick(button, event); });
    if (!snapshotLayer) return;
    if (YRButton* close = snapshotLayer->addButton("button/snapshot/close.png", kTagClose, 1.0f, 0, 0, nullptr, nullptr, 0))
        close->setName(kSnapshotCloseName);
    snapshotLayer->addButton("button/snapshot/facebook.png", kTagShare, TO_SCALE_HEIGHT * 0.8f, 0, 0, "_", "selected", 0);
    snapshotLayer->addButton("button/snapshot/email.png", kTagEmail, TO_SCALE_HEIGHT * 0.7f, 0, 0, "_", "selected", 0);
    snapshotLayer->addButton("button/snapshot/photos.png", kTagAlbum, TO_SCALE_HEIGHT * 0.7f, 0, 0, "_", "selected", 0);
    addChild(snapshotLayer, kZOrderSnapshot);
}

// Dresses the scene, takes the picture and undresses it again within one call. Background and
// watermark have to be children of this layer when snapShow runs, and are removed right after it.
void PBase::showSnapshot(const char* backgroundFile) {
    onSnapshotBefore();
    Common::sound.play("Common:camera");

    eng::Sprite* background = backgroundFile ? eng::Sprite::create(backgroundFile) : nullptr;
    eng::Rect photoRect;  // empty: the whole scene
    if (background) {
        // Fitted to the visible width, with the height following in proportion: a picture 2048
        // wide on a screen of 1024 gets a scale of 0.5.
        background->setScale(visibleSize.width / background->getContentSize().width);
        background->setAnchorPoint(eng::Vec2(0, 0));
        background->setPosition(visibleOrigin);
        addChild(background, kZOrderSnapshot);
        // Read only after scale, anchor and position are set, since the box depends on all three.
        // It limits the photo to the background's area.
        photoRect = background->getBoundingBox();
    }
    // The photo carries the game's icon; the live scene does not.
    eng::Sprite* watermark = eng::Sprite::create("appIcon.png");
    if (watermark) {
        watermark->setScale(TO_SCALE_HEIGHT);
        watermark->setAnchorPoint(eng::Vec2(1, 0));
        // The anchor is the lower-right corner, so the inset is the gap to the screen's edges:
        // with a right edge at 1024, the icon ends at 1004 and starts 20 above the bottom.
        watermark->setPosition(visibleRect.getMaxX() - kWatermarkInset, visibleOrigin.y + kWatermarkInset);
        addChild(watermark, kZOrderSnapshot);
    }
    if (snapshotLayer) snapshotLayer->snapShow(this, photoRect, backgroundFile == nullptr, true);
    if (watermark) watermark->removeFromParentAndCleanup(true);
    if (background) {
        // Fetched before the sprite is removed, because removal can free the sprite. Taking the
        // texture out of the cache means the next photo with this background loads its file again.
        eng::Texture2D* texture = background->getTexture();
        background->removeFromParentAndCleanup(true);
        if (texture) eng::TextureCache::getInstance()->removeTexture(texture);
    }
    onSnapshotAfter();
}

// The menu stays hidden beyond onSnapshotAfter, for as long as the photo is open; onSnapshotClosed
// brings it back. An override of either method has to keep the two in balance.
void PBase::onSnapshotBefore() {
    if (popupMenu) popupMenu->setVisible(false);
}

void PBase::onSnapshotAfter() {}

void PBase::onSnapshotClosed(bool) {
    if (popupMenu) popupMenu->setVisible(true);
}

// The text starts with a bar because its first field, the address, is left empty for the user to
// fill in.
std::string PBase::makeSnapshotEmailText(const std::string& screenshotPath) {
    const std::string subject = std::string(AppSettings::kProductName) + "!";
    const std::string body = std::string("Look at the best app for you!\n\nIt's the most fun Kids game.\n\n") +
                             AppSettings::kEmailLinkSentence + AppSettings::kStoreLink;
    return "|" + subject + "|" + body + "|" + screenshotPath;
}

void PBase::onSnapshotClick(eng::Node* button, YRTouchEvent*) {
    if (!button) return;
    switch (button->getTag()) {
        case kTagEmail: {
            Common::sound.play("Common:button");
            // The picture is saved first because the message carries its path as the last field.
            const std::string path = YRUtils::saveLastScreenShot(true, true);
            YRUtils::callaction_void(2, makeSnapshotEmailText(path).c_str());
            break;
        }
        case kTagShare: {
            Common::sound.play("Common:button");
            const std::string path = YRUtils::saveLastScreenShot(true, true);
            YRUtils::sharePhoto(path.c_str(), "", AppSettings::kSocialAppId);
            break;
        }
        case kTagAlbum:
            // The limit has its own name, "photos". A refused tap leaves before the sound and the
            // saving, so quick repeated taps don't fill the album with copies.
            if (!YRUtils::canClick("photos", kAlbumClickMilliseconds)) break;
            Common::sound.play("Common:button");
            YRUtils::saveLastScreenShotToSystemAlbum(AppSettings::kAlbumName, true, true);
            break;
        case kTagClose:
            Common::sound.play("Common:close");
            // Only the scene's side of closing is handled here: the base method shows the menu
            // again, and a derived scene can override it to do more.
            onSnapshotClosed(true);
            break;
        default:
            break;
    }
}
