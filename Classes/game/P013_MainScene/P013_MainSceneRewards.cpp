// The map's rewards: the piece dialog and its flight to the board, the
// boards into the jigsaw, and the car colour dialog.
#include "Classes/common/Common.h"
#include "Classes/common/GameManager.h"
#include "Classes/common/Loading.h"
#include "Classes/game/P013_MainScene/CarDialog.h"
#include "Classes/game/P013_MainScene/JigsawDialog.h"
#include "Classes/game/P013_MainScene/P013_MainScene.h"
#include "Classes/game/P013_MainScene/StandInScene.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"

namespace {
// Passed to canClick under the one key "jigsawBoard", so the boards share a single click limit.
constexpr int64_t kBoardClickMilliseconds = 1000;
const eng::Vec2 kAboveBoard(0, 10);
}  // namespace

// Picture counts from 1 and piece from 0. The paths that show no dialog take the cover layer off;
// on success it stays on, and moveJigsawToBoard takes it off when the piece has landed.
void P013_MainScene::showJigsawDialog(GameNumber game, int picture, int piece) {
    if (picture < 1 || picture > GameManager::kPictures || piece < 0 || piece >= GameManager::kPiecesPerPicture) {
        takeOffCoverLayer();
        return;
    }
    if (sceneJson) {
        // Picture 2 looks up "board002". A board still hidden is revealed here, and the sound
        // plays just for that reveal.
        eng::Node* board = sceneJson->getSubNode(YRUtils::stringAddInt("board", picture, 3));
        if (board && !board->isVisible()) {
            Common::sound.play("MainScene:new");
            board->setVisible(true);
        }
    }
    JigsawDialog* dialog = JigsawDialog::create(game, picture, piece);
    if (!dialog) {
        takeOffCoverLayer();  // never leave the map covered
        return;
    }
    dialog->setPosition(visibleOrigin + eng::Vec2(visibleSize.width / 2, visibleSize.height / 2));
    addChild(dialog, kZOrderJigsawDialog);
    stopTipTiming();
}

// Flies the won piece from its place in the dialog to its board, then gives the map back to the
// child.
void P013_MainScene::moveJigsawToBoard(YRSprite* sprite, int picture) {
    if (!sprite) return;
    eng::Node* board = sceneJson ? sceneJson->getSubNode(YRUtils::stringAddInt("board", picture, 3)) : nullptr;
    eng::Node* parent = sprite->getParent();
    if (!board || !parent) {
        // With no board to fly to, the landing callback below will not run, so the cover and the
        // tip timing are dealt with here.
        sprite->removeFromParent();
        takeOffCoverLayer();
        beginTipTiming();
        return;
    }
    // MoveTo works in the space of the sprite's parent, so the board's world position is converted
    // into it.
    const eng::Vec2 target = parent->convertToNodeSpace(YRBase::convertToYRBase(board)->getPositionWorld() + kAboveBoard);
    Common::sound.play("General:puzzle");
    // Relative to the scale the sprite has now: a piece shown at 0.8 lands at 0.28.
    const float scale = sprite->getScaleX() * 0.35f;
    sprite->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveTo::create(0.5f, target), eng::ScaleTo::create(0.5f, scale)),
        eng::CallFunc::create([this] {
            // Counts what is left over all pictures at landing. With 42 pieces each, the first
            // piece won leaves 41 + 42 + 42 = 125, the one total that plays the extra voice.
            GameManager* manager = GameManager::getInstance();
            size_t unfetched = 0;
            for (int n = 1; n <= GameManager::kPictures; ++n) unfetched += manager->getUnfetchedJigsawList(n).size();
            if (unfetched == kFirstPieceUnfetched) Common::sound.play("General:puzzle_first");
            // Done before the fade, so the map answers again while the piece is still vanishing.
            takeOffCoverLayer();
            beginTipTiming();
        }),
        eng::FadeOut::create(0.25f), eng::RemoveSelf::create()));
}

void P013_MainScene::onJigsawBoardClick(eng::Node* node, YRTouchEvent*) {
    YRBase* base = YRBase::convertToYRBase(node);
    if (!base || !YRUtils::canClick("jigsawBoard", kBoardClickMilliseconds)) return;
    Common::sound.play("MainScene:building");
    if (auto* board = dynamic_cast<YRSkeletonAnimation*>(node)) board->playAnimation("aniAct", false);
    beforeGotoMiniGame();
    setEnabled(false, true);
    // Must come before gotoScene, so that the jigsaw number has a loader when the scene is asked
    // for.
    StandInScene::registerIfMissing(GameNumber::Jigsaw);
    // The jigsaw scene takes the picture number and frees it.
    float* picture = new float(base->getUserTag());
    // On false no scene has taken the number over, so it is freed here and touches are switched
    // back on.
    if (!Loading::gotoScene(GameNumber::Jigsaw, picture)) {
        delete picture;
        setEnabled(true, true);
    }
}

void P013_MainScene::onCarClick(eng::Node*, YRTouchEvent*) { openCarDialog(); }

void P013_MainScene::onMiniMapClick(eng::Node*, YRTouchEvent*) { openCarDialog(); }

// Shared by taps on the car and on the mini-map; the weak reference keeps a second dialog from
// opening over the first. The car and the mini-map are put out of use here, and onCarDialogClose
// brings both back.
void P013_MainScene::openCarDialog() {
    if (carDialog.get()) return;
    stopTipTiming();
    if (YRSkeletonAnimation* car = getCar()) {
        car->setEnabled(false, true);
        car->stopAllActions();
    }
    moveUpMiniMap();
    CarDialog* dialog = CarDialog::create("game/json/car_dialog.json");
    if (!dialog) {
        // Runs the normal closing steps, which undo what was just switched off. The handler
        // ignores its argument, so null will do.
        onCarDialogClose(nullptr);
        return;
    }
    carDialog = dialog;
    dialog->setOnNoButtonCallBack([this](TipDialog* tip) { onCarDialogClose(tip); });
    dialog->show(this, kZOrderCarDialog);
}

void P013_MainScene::onCarDialogClose(TipDialog*) {
    carDialog = nullptr;
    GameManager* manager = GameManager::getInstance();
    reloadCarAnimWithColor(manager->getCarColor());
    // Asked for after the reload, so the node enabled is whichever one stands as the car now.
    YRSkeletonAnimation* car = getCar();
    if (car) car->setEnabled(true, true);
    dropDownMiniMap();
    if (manager->isCarColorChanged() && car) {
        Common::sound.play("General:correct");
        playParticle("particles/star.plist", this, car->getPositionWorld(), kZOrderParticle);
    }
    Common::sound.stop("MainScene:map_vehicle");
    beginTipTiming();
}
