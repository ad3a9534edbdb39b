// The scene base's information dialog: contact, rating, close.
#include "Classes/common/AppSettings.h"
#include "Classes/common/Common.h"
#include "Classes/common/PBase.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/platform/YRUtils.h"
#include "framework/widgets/QVModalDialog.h"

void PBase::showInfoDialog() {
    // The reference is weak, so it doesn't keep a closed dialog alive; once the dialog is gone it
    // reads null and the next call can open a new one.
    if (infoDialog_.get()) return;  // one at a time
    Common::sound.play("Common:popup");
    YRLayerJson1x* layout = YRLayerJson1x::create("infoDialog/infoDialog.json");
    if (!layout) return;
    layout->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setPosition(winSize.width * 0.5f, winSize.height * 0.5f);
    auto onClick = [this](eng::Node* node, YRTouchEvent* event) { onInfoDialogClick(node, event); };
    for (const char* name : {"close", "likeUs", "contactUs", "rateUs"}) layout->setSubNodeOnClick(name, onClick, 1, 0, true);
    // The tag plays no part in onInfoDialogClick, which tells the buttons apart by their layout
    // names.
    if (eng::Node* close = layout->getSubNode("close")) close->setTag(kTagBack);

    // "likeUs" goes; the two buttons below it close ranks.
    eng::Node* likeUs = layout->getSubNode("likeUs");
    eng::Node* contactUs = layout->getSubNode("contactUs");
    eng::Node* rateUs = layout->getSubNode("rateUs");
    if (likeUs && contactUs && rateUs) {
        likeUs->setVisible(false);
        // Kept before contactUs moves, because rateUs needs the old height. With buttons at 300,
        // 200 and 100, contactUs goes to 250 and rateUs to 150; using the moved height would put
        // rateUs at 175.
        const float contactY = contactUs->getPositionY();
        contactUs->setPositionY((contactY + likeUs->getPositionY()) * 0.5f);
        rateUs->setPositionY((rateUs->getPositionY() + contactY) * 0.5f);
    }

    QVModalDialog* dialog = QVModalDialog::create(layout, true);
    if (!dialog) return;
    addChild(dialog, kZOrderHolder);
    dialog->show(QVModalDialogAnimationPop);
    infoDialog_ = dialog;
}

void PBase::onInfoDialogClick(eng::Node* node, YRTouchEvent*) {
    auto* dialog = dynamic_cast<QVModalDialog*>(infoDialog_.get());
    // Clicks count only while the dialog reports itself as shown; a freed dialog fails the cast
    // and ends here too.
    if (!node || !dialog || !dialog->isShown()) return;
    auto* layout = dynamic_cast<YRLayerJson*>(dialog->getContentNode());
    // The lookup turns the clicked node back into its layout name. It can yield null, from which a
    // std::string must not be built, so null becomes an empty key that matches no branch.
    const char* name = layout ? layout->getSubKeyByNode(node) : nullptr;
    const std::string key = name ? name : "";
    if (key == "close") {
        Common::sound.play("Common:close");
        dialog->close(-1);
    } else if (key == "contactUs") {
        Common::sound.play("Common:button");
        // Address and subject, parted by a bar: the same field order as makeSnapshotEmailText,
        // which leaves the address empty and adds a body and a picture path.
        const std::string text = std::string(AppSettings::kSupportAddress) + "|" + "Feedback about " +
                                 AppSettings::kProductTitle + "!(Android) V" + YRUtils::getAppVersion();
        YRUtils::callaction_void(2, text.c_str());
    } else if (key == "rateUs") {
        Common::sound.play("Common:button");
        YRUtils::promptForRating("", AppSettings::kRatingMessage, AppSettings::kStoreLink, false);
    }
}
