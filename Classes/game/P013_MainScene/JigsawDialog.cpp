/*
 * Offers a row of gift boxes and turns the one picked into a jigsaw piece. The picture and piece
 * are fixed when the dialog is created, so the choice of box changes only the show. Boxes swing in
 * turn as a hint until a click, which saves the piece and starts a timed sequence on the box
 * itself. Partway through, the box moves from the dialog to the map, so it outlives the dialog and
 * can be handed to the main scene.
 */
#include "Classes/game/P013_MainScene/JigsawDialog.h"

#include <cstdlib>

#include "Classes/common/Common.h"
#include "Classes/common/GameManager.h"
#include "Classes/game/P013_MainScene/P013_MainScene.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"

namespace {
constexpr int kBoxZOrder = 10;
constexpr int kGiftBoxLayerZOrder = 100;
constexpr float kFlySeconds = 0.5f;
constexpr float kFadeSeconds = 0.5f;
}  // namespace

JigsawDialog* JigsawDialog::create(GameNumber game, int picture, int piece) {
    return eng::createWith<JigsawDialog>(game, picture, piece);
}

bool JigsawDialog::init(GameNumber game, int picture, int piece) {
    if (!YRLayer::init()) return false;
    game_ = game;
    picture_ = picture;
    piece_ = piece;
    initSceneJson(kLayoutFile);
    // Needs the layout and the fields set above: the boxes hang in the layout, and their number
    // depends on the game.
    initGiftBoxLayer();
    setContentSize(eng::Size(1363, 768));
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(false);
    return true;
}

void JigsawDialog::initSceneJson(const char* file) {
    if (layout_) return;
    layout_ = YRLayerJson1x::create(file);
    if (!layout_) return;  // logged by the reader
    layout_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    layout_->setIgnoreAnchorPointForPosition(false);
    layout_->setPosition(1363 / 2.0f, 768 / 2.0f);
    addChild(layout_, 0);
}

// Gives distinct designs in random order. For a count of 4, two of the six are struck out at
// random; the rest are still ascending, hence the shuffle. Zero or less gives an empty list.
std::vector<int> JigsawDialog::randomGiftBoxList(int count) {
    if (count > kMaxBoxes) count = kMaxBoxes;
    std::vector<int> designs = {1, 2, 3, 4, 5, 6};
    if (count <= 0) return {};
    while (static_cast<int>(designs.size()) > count)
        designs.erase(designs.begin() + YRUtils::randomInt(static_cast<int>(designs.size())));
    for (size_t p = 1; p < designs.size(); ++p) std::swap(designs[p], designs[lrand48() % (p + 1)]);
    return designs;
}

std::string JigsawDialog::getGiftBoxFileName(int design) {
    return "game/puzzle/box/box" + std::to_string(design) + ".png";
}

// Pieces count from 0 but their files from 1, so picture 2, piece 0 ends in "jigsaw2/jigsaw1.png".
std::string JigsawDialog::getPieceFileName(int picture, int piece) {
    return "game/puzzle/jigsaw/jigsaw" + std::to_string(picture) + "/jigsaw" + std::to_string(piece + 1) + ".png";
}

void JigsawDialog::initGiftBoxLayer() {
    if (giftBoxLayer_) giftBoxLayer_->removeFromParent();
    giftBoxLayer_ = nullptr;
    if (!layout_) return;
    giftBoxLayer_ = YRLayer::create();
    giftBoxLayer_->setContentSize(eng::Size(1363, 768));
    giftBoxLayer_->setAnchorPoint(eng::Vec2(0, 0));
    giftBoxLayer_->setPosition(0, 0);
    GameManager* manager = GameManager::getInstance();
    // One box for each piece this game can still give, up to the box limit; with none left the
    // layer stays empty.
    const int count = manager->getMaxJigsawCountOnMiniGame(game_) - manager->getJigsawCountOnMiniGame(game_);
    const std::vector<int> designs = randomGiftBoxList(count);
    const int n = static_cast<int>(designs.size());
    YRSprite* templ = layout_->getSubSprite("box2");
    const float scale = templ ? templ->getScaleX() : 1.0f;
    const float y = templ ? templ->getPositionY() : 768 / 2.0f;
    for (int i = 0; i < n; ++i) {
        YRSprite* box = YRSprite::create(getGiftBoxFileName(designs[i]).c_str(), true);
        if (!box) continue;
        box->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        box->setScale(scale);
        const float w = box->getContentSize().width * scale;
        // Centres the row on kCentreX, given boxes of equal width. With n = 3 and i = 1 the terms
        // -(3w + 2 gaps) / 2, 1.5w and one gap cancel out, so the middle box sits exactly there.
        box->setPosition(kCentreX - (n * w + (n - 1) * kBoxGap) / 2 + (i + 0.5f) * w + kBoxGap * i, y);
        box->setTag(i);
        box->setName("giftBox" + std::to_string(i + 1));  // found by name, like every node a child can touch
        giftBoxLayer_->addChild(box, kBoxZOrder);
        box->noClickMoveEffect();
        box->setMoveAble(false);
        box->setOnClick([this](eng::Node* node, YRTouchEvent* event) { onGiftBoxClick(node, event); });
    }
    layout_->addChild(giftBoxLayer_, kGiftBoxLayerZOrder);
}

void JigsawDialog::onEnter() { YRLayer::onEnter(); }

void JigsawDialog::onEnterTransitionDidFinish() {
    YRLayer::onEnterTransitionDidFinish();
    // Entering again must not start a second hint chain beside the first.
    if (hinting_ || picked_) return;
    hinting_ = true;
    showGiftBoxHint(0);
    Common::sound.play("Game:gamewin_aside");
}

void JigsawDialog::onExit() { YRLayer::onExit(); }

// The turns -10, +20, -20, +20 and -10 add up to 0, so the box ends at the angle it started from,
// after 0.5 s.
eng::FiniteTimeAction* JigsawDialog::swing() const {
    return eng::Sequence::create(eng::RotateBy::create(0.0625f, -10), eng::RotateBy::create(0.125f, 20),
                                 eng::RotateBy::create(0.125f, -20), eng::RotateBy::create(0.125f, 20),
                                 eng::RotateBy::create(0.0625f, -10));
}

// One link of a chain: it swings a box and calls itself about a second later with k + 1. The sound
// plays on even k, so on every other hint.
void JigsawDialog::showGiftBoxHint(int k) {
    if (!giftBoxLayer_ || picked_) return;
    const int n = static_cast<int>(giftBoxLayer_->getChildrenCount());
    if (n == 0) return;
    // Drawn again until it differs from the last box; with a single box that could never end, so
    // the redraw needs n above 1.
    int b = YRUtils::randomInt(n);
    while (n > 1 && b == lastHintedBox_) b = YRUtils::randomInt(n);
    lastHintedBox_ = b;
    ++hints_;
    if (k % 2 == 0) Common::sound.play("General:puzzlemove");
    eng::Node* box = giftBoxLayer_->getChildByTag(b);
    if (!box) return;
    box->runAction(eng::Sequence::create(swing(), eng::DelayTime::create(0.5f),
                                         eng::CallFunc::create([this, k] { showGiftBoxHint(k + 1); })));
}

void JigsawDialog::onGiftBoxClick(eng::Node* node, YRTouchEvent*) {
    auto* box = dynamic_cast<YRSprite*>(node);
    if (!box || picked_ || !giftBoxLayer_) return;
    picked_ = true;  // one pick, whatever the touch layer lets through
    Common::sound.play("General:choose");
    const int n = static_cast<int>(giftBoxLayer_->getChildrenCount());
    for (int tag = 0; tag < n; ++tag) {
        eng::Node* other = giftBoxLayer_->getChildByTag(tag);
        if (!other) continue;
        // This also ends the hint chain, whose next call sits in the swinging box's sequence. The
        // angle is reset because a swing may be cut off halfway.
        other->stopAllActions();
        other->setRotation(0);
        if (YRBase* base = YRBase::convertToYRBase(other)) base->setEnabled(false, true);
    }
    GameManager* manager = GameManager::getInstance();
    // Recorded before the animation starts, so the reward does not depend on its being played to
    // the end.
    manager->setJigsawStatus(picture_, piece_);
    manager->addJigsawCountOnMiniGame(game_);

    YRSprite* target = layout_ ? layout_->getSubSprite("box") : nullptr;
    const eng::Vec2 place = target ? target->getPosition() : box->getPosition();
    const float scale = target ? target->getScaleX() : box->getScaleX();
    eng::WeakRef<JigsawDialog> self(this);
    // The flight takes 0.5 s, the swing starts at 0.6, the box becomes the piece at 1.1, and at
    // 1.6 the dialog begins its 0.5 s fade and then removes itself.
    box->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveTo::create(kFlySeconds, place), eng::ScaleTo::create(kFlySeconds, scale)),
        eng::DelayTime::create(0.1f), eng::CallFunc::create([self, box] {
            if (JigsawDialog* dialog = self.get()) dialog->playGiftBoxSwingEffect(box);
        }),
        eng::DelayTime::create(0.5f), eng::CallFunc::create([self, box] {
            if (JigsawDialog* dialog = self.get()) dialog->replaceJGiftBoxWithJigsaw(box);
        }),
        eng::DelayTime::create(0.5f), eng::CallFunc::create([self] {
            if (JigsawDialog* dialog = self.get())
                dialog->runAction(eng::Sequence::create(eng::FadeOut::create(kFadeSeconds), eng::RemoveSelf::create()));
        })));

    YRSprite* light = YRSprite::create(kLightFile, true);
    if (light) {
        light->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        light->setPosition(place);
        light->setVisible(false);
        // One z step below the box, so the light turns behind it.
        giftBoxLayer_->addChild(light, box->getLocalZOrder() - 1);
        light->runAction(eng::Sequence::create(eng::DelayTime::create(0.51f), eng::Show::create(),
                                               eng::RotateBy::create(1.6f, 540), eng::Hide::create()));
    }
}

void JigsawDialog::playGiftBoxSwingEffect(YRSprite* box) {
    if (box) box->runAction(swing());
}

void JigsawDialog::replaceJGiftBoxWithJigsaw(YRSprite* box) {
    if (!box) return;
    Common::sound.play("General:change");
    std::string file = getPieceFileName(picture_, piece_);
    if (!eng::FileUtils::getInstance()->isFileExist(file)) {
        eng::logWarn("YRUtils", "%s: %s %s", "JigsawDialog", "no piece picture, showing the plain piece for", file.c_str());
        file = kStandInPieceFile;
    }
    box->loadSpriteTexture(file.c_str(), false, true);
    eng::Node* map = getParent();
    if (!map) return;
    // Onto the map, same place on screen, above the fading dialog. Without a
    // cleanup: the box is running the very sequence that called us.
    eng::RefPtr<YRSprite> held(box);
    // Worked out before the removal, while the box still has a parent to convert from.
    const eng::Vec2 world = box->getParent()->convertToWorldSpace(box->getPosition());
    // The map applies none of the dialog's scales, so they are multiplied into the piece: 0.8 in a
    // layout of 1 and a dialog of 0.5 gives 0.4.
    const float worldScale = box->getScaleX() * layout_->getScaleX() * getScaleX();
    box->removeFromParentAndCleanup(false);
    map->addChild(box, getLocalZOrder() + 1);
    box->setPosition(map->convertToNodeSpace(world));
    box->setScale(worldScale);
    // The hand-over runs on the piece itself: the dialog removes itself at
    // the same instant and would take a call of its own with it.
    eng::WeakRef<eng::Node> weakMap(map);
    // Copied out because the dialog may be gone when the call below runs.
    const int picture = picture_;
    box->runAction(eng::Sequence::create(eng::DelayTime::create(kPieceToBoardDelay),
                                         eng::CallFunc::create([weakMap, box, picture] {
                                             // A map that is gone or of another type casts to
                                             // null, and the piece is then simply removed.
                                             if (auto* scene = dynamic_cast<P013_MainScene*>(weakMap.get()))
                                                 scene->moveJigsawToBoard(box, picture);
                                             else
                                                 box->removeFromParent();
                                         })));
}
