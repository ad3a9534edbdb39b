/*
 * Runs a jigsaw dialog in which glass pieces are dragged from a tray onto matching slots of a
 * broken window. One integer code per piece drives it: the code picks the piece's picture, is kept
 * as the node's tag, and is decoded again during the drag to find its slot. setFragment fills the
 * tray and setWindowsVisible chooses the window and slot group; without a slot group pieces move
 * but never fit. A fitted piece hides itself and its slot, and when no slot is left visible the
 * dialog closes and runs the close callback.
 */
#include "Classes/game/P010_Beach/P010_Dialog.h"

#include <cmath>

#include "Classes/common/Common.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"
#include "framework/widgets/QVModalDialog.h"

std::string P010_Dialog::piecePicture(int code) {
    return "game/p010/window" + std::to_string(codeWindow(code)) + "/glass" + std::to_string(codeVariant(code)) +
           "/glass" + std::to_string(codePiece(code)) + ".png";
}

P010_Dialog* P010_Dialog::create(const char* layout, int windowSet) {
    return eng::createWith<P010_Dialog>(layout, windowSet);
}

bool P010_Dialog::init(const char* layout, int windowSet) {
    if (!initFromJsonFile(layout)) return false;
    const eng::Size window = eng::Director::getInstance()->getWinSize();
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    setPosition(window.width * 0.5f, window.height * 0.5f);
    // Remembered so that the first setWindowsVisible call knows which window layer to hide.
    shownWindow = windowSet;
    if (YRButton* close = getSubButton("close")) {
        close->setTag(QVModalDialog::kTagCloseButton);  // a tap outside or the back key presses it too
        close->setOnClick([this](eng::Node*, YRTouchEvent*) { closeCurWindow(); });
    }
    return true;
}

// Codes are matched to the nodes Image_1, Image_2 and so on by order, so codes[0] goes to Image_1.
// Nodes beyond the end of the list are hidden: with three codes, Image_4 onwards disappear.
void P010_Dialog::setFragment(const std::vector<int>& codes) {
    for (int i = 1; i <= kMaxPieces; ++i) {
        YRSprite* piece = getSubSprite(("Image_" + std::to_string(i)).c_str());
        if (!piece) continue;
        if (i > static_cast<int>(codes.size())) {
            piece->setVisible(false);
            continue;
        }
        const int code = codes[i - 1];
        piece->loadSpriteTexture(piecePicture(code).c_str(), false, true);
        piece->setTag(code);
        piece->setVisible(true);
        // This is the place a missed piece glides back to, so the piece must be standing in the
        // tray when it is saved.
        piece->saveCurrentPosition();
        piece->noClickMoveEffect();
        piece->setOnTouchAble([this](eng::Node* node, YRTouchEvent* event) { return onPieceTouchAble(node, event); });
        piece->setOnWillMoveTo([this](eng::Node* node, YRTouchEvent* event) { return onPieceWillMoveTo(node, event); });
        piece->setOnTouchEnded([this](eng::Node* node, YRTouchEvent* event) { onPieceTouchEnded(node, event); });
    }
}

// The hundreds digit of the code names the window and the tens digit the tag of its slot group:
// 230 shows window 2 with group 3. The old window is hidden before the new one is shown, so asking
// for the same window again leaves it visible.
void P010_Dialog::setWindowsVisible(int code) {
    if (shownWindow > 0)
        if (eng::Node* old = getSubLayer(YRUtils::stringAddInt("window", shownWindow, 3).c_str())) old->setVisible(false);
    eng::Node* window = getSubLayer(YRUtils::stringAddInt("window", code / 100, 3).c_str());
    slotGroup = window ? window->getChildByTag((code % 100) / 10) : nullptr;
    if (window) window->setVisible(true);
    if (slotGroup) slotGroup->setVisible(true);
    shownWindow = code / 100;
    shownVariant = (code % 100) / 10;
}

void P010_Dialog::show(eng::Node* parent, int zOrder) {
    if (!parent) return;
    setEnabled(true, false);
    setScale(1);
    Common::sound.play("Common:popup");
    QVModalDialog* modal = QVModalDialog::create(this, true);
    if (!modal) return;
    modal_ = modal;
    parent->addChild(modal, zOrder);
    modal->show(QVModalDialogAnimationZoom);
}

// The modal must also still hold this dialog as its content; being on screen is not enough.
bool P010_Dialog::isShowing() const {
    QVModalDialog* modal = modal_.get();
    return modal && modal->isShowing() && modal->getContentNode() == this;
}

void P010_Dialog::onCloseCallBack() {
    if (closeCallback) closeCallback();
}

void P010_Dialog::closeCurWindow() {
    Common::sound.play("Common:close");
    if (QVModalDialog* modal = modal_.get()) modal->close(-1);
}

bool P010_Dialog::onPieceTouchAble(eng::Node* node, YRTouchEvent*) {
    Common::sound.play("P010:window_pick");
    returnOnRelease = true;
    node->setScale(kCarryScale);
    node->setLocalZOrder(1);
    return true;
}

// Returning true lets the drag go on; false stops this move because the piece has snapped and an
// action now carries it.
bool P010_Dialog::onPieceWillMoveTo(eng::Node* node, YRTouchEvent* event) {
    const int code = node->getTag();
    if (codeWindow(code) != shownWindow || !slotGroup || !node->getParent()) return true;  // moves freely
    // Piece and slots have different parents, so the piece's position goes through world space
    // into the slot group's space before they are compared.
    const eng::Vec2 at = slotGroup->convertToNodeSpace(node->getParent()->convertToWorldSpace(node->getPosition()));
    // The slot count follows from the variant: variant 1 has slots tagged 1 to 3, variant 3 has 1
    // to 5.
    const int slots = shownVariant + 2;
    for (int tag = 1; tag <= slots; ++tag) {
        eng::Node* slot = slotGroup->getChildByTag(tag);
        if (!slot || tag != codePiece(code) || !slot->isVisible()) continue;
        const eng::Vec2 p = slot->getPosition();
        // Each axis is tested by itself, so the catching area is a square around the slot.
        if (std::fabs(p.x - at.x) > kSnapDistance || std::fabs(p.y - at.y) > kSnapDistance) continue;
        Common::sound.play("P010:window");
        const eng::Vec2 onSlot = node->getParent()->convertToNodeSpace(slotGroup->convertToWorldSpace(p));
        // Cleared before the touch is ended, so that the release handler leaves the piece to its
        // fitting move instead of sending it back to the tray.
        returnOnRelease = false;
        if (YRBase* piece = YRBase::convertToYRBase(node)) {
            piece->setEnabled(false, false);
            if (event && event->touch) piece->endThisTouch(event->touch);
        }
        // The action dies with the piece, a child of this dialog, as the slot is.
        node->runAction(eng::Sequence::create(eng::MoveTo::create(kFitSeconds, onSlot),
                                              eng::CallFunc::create([this, node, slot] { onPieceFitted(node, slot); })));
        return false;
    }
    return true;
}

void P010_Dialog::onPieceTouchEnded(eng::Node* node, YRTouchEvent*) {
    if (!returnOnRelease) return;
    node->setScale(kTrayScale);
    node->setLocalZOrder(0);
    if (YRBase* piece = YRBase::convertToYRBase(node)) piece->restoreSavedPosition(0.2f);
}

// Runs once the piece has reached its slot. Hiding the slot is also what records it as filled,
// since both the snap test and anySlotVisible go by visibility.
void P010_Dialog::onPieceFitted(eng::Node* piece, eng::Node* slot) {
    slot->setVisible(false);
    piece->setVisible(false);
    if (anySlotVisible()) return;
    closeCurWindow();
    onCloseCallBack();
}

// Looks at every child of the slot group, whatever its tag, so one visible child is enough to keep
// the puzzle open.
bool P010_Dialog::anySlotVisible() const {
    if (!slotGroup) return false;
    for (eng::Node* slot : slotGroup->getChildren())
        if (slot->isVisible()) return true;
    return false;
}
