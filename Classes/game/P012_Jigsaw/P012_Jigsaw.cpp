/*
 * Runs one jigsaw board from loading to the finished picture and back to loose pieces. Setup reads
 * the saved list of placed pieces, then either shows the finished picture or lays those pieces out
 * and builds a tray for the rest. A drag passes through three touch handlers: pick-up, move, where
 * the snap and the saving happen, and release, which sends an unsnapped piece home. The placed
 * count decides when the finishing animation starts and which way a reset goes, so it has to stay
 * in step with the saved state.
 */
#include "Classes/game/P012_Jigsaw/P012_Jigsaw.h"

#include <cmath>

#include "Classes/common/Common.h"
#include "Classes/common/GameManager.h"
#include "Classes/common/Loading.h"
#include "Classes/common/PLoader.h"
#include "Classes/game/P006_Sandcastle/P006_Photo.h"
#include "Classes/game/P012_Jigsaw/JigsawMenuLayer.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRLayer.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"

namespace {
PLoader s_jigsawLoader(GameNumber::Jigsaw, &P012_Jigsaw::createScene);

constexpr int kPictureCount = 3;

// The number is padded to two digits, so piece 7 is looked up as "jigsaw1007"; picture 2 below
// becomes "final002".
std::string targetName(int piece) { return YRUtils::stringAddInt("jigsaw10", piece, 2); }
std::string finalName(int picture) { return YRUtils::stringAddInt("final", picture, 3); }
std::string guideFile(int picture) { return "game/puzzle/jigsaw/jigsaw" + std::to_string(picture) + "_1.png"; }

YRBase* base(eng::Node* node) { return YRBase::convertToYRBase(node); }
}  // namespace

eng::Node* P012_Jigsaw::node(const char* name) const { return sceneJson ? sceneJson->getSubNode(name) : nullptr; }
YRButton* P012_Jigsaw::button(const char* name) const { return sceneJson ? sceneJson->getSubButton(name) : nullptr; }

// No spread up to 1024 units, then 65 per 339 beyond that: 1363 gives 65 and 1193.5 gives 32.5.
// There is no upper limit.
float P012_Jigsaw::componentSpread(float visibleWidth) {
    const float extra = visibleWidth - 1024.0f;
    return extra > 0 ? extra / 339.0f * 65.0f : 0.0f;
}

bool P012_Jigsaw::readPicture() {
    auto* value = static_cast<float*>(sceneParam);
    // The float belongs to this scene; clearing the pointer first leaves nothing that could free
    // it a second time.
    sceneParam = nullptr;
    if (!value) return true;  // picture 0: nothing is found under its names
    const float number = *value;
    delete value;
    // The negated range test also refuses NaN, which fails both comparisons. 2.5 is in range but
    // differs from its floor 2, so it is refused too.
    if (!(number >= 1 && number <= kPictureCount) || number != std::floor(number)) {
        eng::logWarn("YRUtils", "%s: %s", "P012_Jigsaw::init", "no such jigsaw picture; back to the map");
        return false;
    }
    picture = static_cast<int>(number);
    return true;
}

void P012_Jigsaw::initSceneJson(const char* file) {
    PBase::initSceneJson(file);
    if (eng::Node* targets = node("jigsaw_layer")) targets->setVisible(false);
}

void P012_Jigsaw::initPopupMenu() { PBase::initPopupMenu(); }

bool P012_Jigsaw::init() {
    if (!PBase::init()) return false;
    initSceneJson("game/json/P012.json");
    if (!readPicture()) {
        // Init still succeeds so that the scene can be shown; onEnterTransitionDidFinish sees the
        // flag and leaves from there.
        refused_ = true;
        return true;
    }
    if (!sceneJson) return true;

    YRButton* restore = button("restore");
    YRButton* camera = button("camera");
    const auto place = [](YRButton* b, eng::Vec2 world) {
        if (b && b->getParent()) b->setPosition(b->getParent()->convertToNodeSpace(world));
    };
    place(restore, eng::Vec2(visibleOrigin.x + 60, visibleRect.getMaxY() - 160));
    place(camera, eng::Vec2(visibleOrigin.x + 60, visibleRect.getMaxY() - 260));
    for (YRButton* b : {restore, camera}) {
        if (!b) continue;
        b->setClickAniType(YRButton::ClickAniType::Squash);
        b->noClickMoveEffect();
    }
    if (restore) restore->setOnClick([this](eng::Node* n, YRTouchEvent* e) { onRestoreClick(n, e); });
    if (camera) {
        camera->setVisible(false);
        // Kept now because onGameFinished shrinks the button to almost nothing and grows it back
        // to this scale.
        camera->saveCurrentScale();
        camera->setOnClick([this](eng::Node* n, YRTouchEvent* e) { onCameraClick(n, e); });
    }
    if (auto* hint = sceneJson->getSubSprite("hint")) hint->loadSpriteTexture(guideFile(picture).c_str(), false, true);
    // Without cascading, fading these containers at the end would leave the pieces inside them
    // opaque.
    for (const char* name : {"work_layer", "menu"})
        if (eng::Node* n = node(name)) n->setCascadeOpacityEnabled(true);

    std::vector<int> placed = GameManager::getInstance()->getPlacedJigsawList(picture);
    placedCount = static_cast<int>(placed.size());

    // The spread comes before the save, so a reset brings the board back to its place for this
    // screen width and not to the layout's raw position.
    adjustJigsawComponentPosition();
    for (const char* name : {"menu", "box_layer"})
        if (YRBase* b = base(node(name))) b->saveCurrentPosition();

    if (isComplete()) {
        completeOnEntry_ = true;
        if (eng::Node* menu = node("menu")) menu->setVisible(false);
        // The move that onGameFinished animates is made here in one step. It comes after the save
        // above, so a reset can still undo it.
        if (eng::Node* box = node("box_layer")) box->setPositionX(box->getPositionX() + boardCentringShift());
        if (eng::Node* done = node(finalName(picture).c_str())) done->setVisible(true);
        if (camera) {
            camera->setVisible(true);
            camera->setNormalAniType(YRButton::NormalAniType::Bounce);
        }
        if (eng::Node* hint = node("hint")) hint->setVisible(false);
    } else {
        if (restore && placedCount == 0) restore->setVisible(false);
        initPlacedJigsaws(placed);
        initJigsawMenu();
        if (camera) camera->setVisible(false);
    }
    return true;
}

// The box's rectangle in its parent's space: the shift that centres it on the screen.
float P012_Jigsaw::boardCentringShift() const {
    eng::Node* boxLayer = node("box_layer");
    eng::Node* box = node("box");
    if (!boxLayer || !box || !boxLayer->getParent()) return 0.0f;
    const eng::Vec2 low = boxLayer->getParent()->convertToNodeSpace(box->convertToWorldSpace(eng::Vec2(0, 0)));
    const eng::Vec2 high = boxLayer->getParent()->convertToNodeSpace(
        box->convertToWorldSpace(eng::Vec2(box->getContentSize().width, box->getContentSize().height)));
    // Can be added straight to the layer's x. With edges at 500 and 1100 the middle is 800, so the
    // shift is 681.5 - 800 = -118.5.
    return kCentreX - (low.x + (high.x - low.x) / 2);
}

// Works on the current positions, so it must run only once per scene: a second call would add the
// spread again.
void P012_Jigsaw::adjustJigsawComponentPosition() {
    const float spread = componentSpread(visibleSize.width);
    if (spread <= 0) return;
    if (eng::Node* menu = node("menu")) menu->setPositionX(menu->getPositionX() - spread);
    if (eng::Node* box = node("box_layer")) box->setPositionX(box->getPositionX() + spread);
}

void P012_Jigsaw::initPlacedJigsaws(std::vector<int>& placed) {
    eng::Node* work = node("work_layer");
    if (!work) return;
    for (int piece : placed) {
        YRSprite* sprite = YRSprite::create(JigsawMenuLayer::getJigsawFileName(picture, piece).c_str(), true);
        eng::Node* target = node(targetName(piece).c_str());
        if (!sprite || !target) continue;
        sprite->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        sprite->setUserTag(static_cast<float>(piece));
        // The target's own coordinates are used unconverted, which holds as long as the work layer
        // and the targets' parent share an origin and scale. The snap relies on the same thing.
        sprite->setPosition(target->getPosition());
        work->addChild(sprite);
    }
}

void P012_Jigsaw::initJigsawMenu() {
    if (JigsawMenuLayer* old = menuLayer.get()) old->removeFromParent();
    menuLayer = nullptr;
    eng::Node* boundary = node("boundary_layer");
    if (!boundary || !boundary->getParent()) return;
    // Read afresh from the saved state, so a reset must clear that state before the tray is
    // rebuilt.
    std::vector<int> pieces = GameManager::getInstance()->getJigsawList(picture);
    JigsawMenuLayer* tray = JigsawMenuLayer::create(picture, boundary->getContentSize(), pieces, this);
    if (!tray) return;
    tray->setIgnoreAnchorPointForPosition(false);
    tray->setAnchorPoint(eng::Vec2(0, 0));
    tray->setPosition(boundary->getPosition());
    tray->setCascadeOpacityEnabled(true);
    boundary->getParent()->addChild(tray, boundary->getLocalZOrder());
    // A weak reference: the parent owns the tray, and this turns null by itself once the tray is
    // gone.
    menuLayer = tray;
}

// Freezes or wakes the pieces still in the tray, so that one can be dragged at a time. The
// excepted tag counts only when disabling, which is why callers that enable pass -1. Snapped
// pieces have left the tray and are not woken again.
void P012_Jigsaw::controlJigsaw(bool enable, int exceptTag) {
    JigsawMenuLayer* tray = menuLayer.get();
    if (!tray) return;
    for (eng::Node* child : tray->getChildren()) {
        if (!enable && child->getTag() == exceptTag) continue;
        if (YRBase* piece = base(child)) piece->setEnabled(enable, true);
    }
}

void P012_Jigsaw::removeJigsawFromMenu(int piece) {
    JigsawMenuLayer* tray = menuLayer.get();
    eng::Node* work = node("work_layer");
    if (!tray || !work) return;
    eng::Node* sprite = tray->getChildByTag(piece);
    if (!sprite) return;
    // Mid-drag: the piece must outlive its parent change and keep its running
    // actions (the turn upright, the snap).
    eng::RefPtr<eng::Node> keep(sprite);
    // Goes from tray to world to work layer coordinates, so the piece does not jump on screen when
    // its parent changes.
    const eng::Vec2 world = tray->convertToWorldSpace(sprite->getPosition());
    sprite->removeFromParentAndCleanup(false);
    sprite->setPosition(work->convertToNodeSpace(world));
    work->addChild(sprite);
}

bool P012_Jigsaw::onJigsawTouchAble(eng::Node* node, YRTouchEvent*) {
    auto* piece = dynamic_cast<YRSprite*>(node);
    if (!piece) return false;
    hideTip();
    Common::sound.play("General:sfx_03");
    // The lifted look is a second picture with a suffixed name; the snap and the release both load
    // the plain name again.
    piece->loadSpriteTextureAddSuffix("_", "1", false);
    // A piece caught on its way back to the tray follows the finger, not its flight home.
    piece->stopAllActions();
    // Turned upright because placed pieces lie without a tilt; a release without a snap turns it
    // back.
    piece->runAction(eng::RotateTo::create(0.1f, 0.0f));
    controlJigsaw(false, piece->getTag());
    return true;
}

bool P012_Jigsaw::onJigsawTouchMoved(eng::Node* node, YRTouchEvent* event) {
    auto* piece = dynamic_cast<YRSprite*>(node);
    if (!piece || !event || !piece->getParent()) return true;
    const int number = piece->getTag();
    eng::Node* target = this->node(targetName(number).c_str());
    if (!target || !target->getParent()) return true;
    // Where the finger puts the piece now, so a drop at 34 units snaps before the release.
    const eng::Vec2 world = piece->getParent()->convertToWorldSpace(event->position);
    const eng::Vec2 targetWorld = target->getParent()->convertToWorldSpace(target->getPosition());
    // Compared in world units, as the two parents may differ. An offset of 20 by 28 is about 34.4
    // away and snaps; 21 by 28 is exactly 35 and does not.
    if (world.distance(targetWorld) >= kSnapDistance) return true;

    eng::RefPtr<eng::Node> keep(piece);
    // Tells onJigsawTouchEnded that this piece is placed, so it is not flown back to the tray.
    piece->setMoveAble(false);
    piece->setEnabled(false, true);
    // Brought under the finger first, because removeJigsawFromMenu carries the current position
    // over to the board.
    piece->setPosition(event->position);
    removeJigsawFromMenu(number);
    // Laid down: the lifted look goes.
    piece->loadSpriteTexture(JigsawMenuLayer::getJigsawFileName(picture, number).c_str(), false, true);
    piece->runAction(eng::MoveTo::create(0.1f, target->getPosition()));
    Common::sound.play("Puzzle:puton");
    // Saved on each snap, so leaving halfway keeps the progress. The count goes up with it, and
    // the finish is tested after both.
    GameManager::getInstance()->setJigsawPlacedStatus(picture, number);
    ++placedCount;
    if (placedCount == kPieceCount) onGameFinished();
    if (YRButton* restore = button("restore"); restore && !restore->isVisible()) {
        restore->setVisible(true);
        restore->setEnabled(true, true);
    }
    controlJigsaw(true, -1);
    beginTipTiming();
    return true;
}

void P012_Jigsaw::onJigsawTouchEnded(eng::Node* node, YRTouchEvent*) {
    auto* piece = dynamic_cast<YRSprite*>(node);
    if (!piece) return;
    // Still movable means no snap took place: the piece takes its plain look and flies back to its
    // saved position and tilt.
    if (piece->isMoveAble()) {
        piece->loadSpriteTexture(JigsawMenuLayer::getJigsawFileName(picture, piece->getTag()).c_str(), false, true);
        // The turn upright may still be running and would fight the turn back.
        piece->stopAllActions();
        piece->runAction(eng::Spawn::create(eng::MoveTo::create(0.5f, piece->getSavedPosition()),
                                            eng::RotateTo::create(0.5f, piece->getSavedRotation())));
    }
    Common::sound.play("General:sfx_04");
    controlJigsaw(true, -1);
    beginTipTiming();
}

// The steps follow one another by their delays: for 1 s the pieces and the tray fade out while the
// finished picture fades in, from 1 to 1.5 s the board slides to the centre, then the camera pops
// up. At about 1.8 s both buttons are enabled.
void P012_Jigsaw::onGameFinished() {
    hideTip();
    if (eng::Node* work = node("work_layer")) {
        work->stopAllActions();
        work->runAction(eng::Sequence::create(eng::FadeOut::create(1.0f), eng::CallFunc::create([work] {
                                                  work->removeAllChildren();
                                              })));
    }
    if (eng::Node* menu = node("menu")) menu->runAction(eng::FadeOut::create(1.0f));
    if (eng::Node* done = node(finalName(picture).c_str())) {
        done->setVisible(true);
        done->setOpacity(0);
        done->runAction(eng::FadeIn::create(1.0f));
    }
    if (YRButton* restore = button("restore")) restore->setEnabled(false, true);
    if (eng::Node* box = node("box_layer")) {
        // The shift is worked out now, while the board is still off centre, and applied a second
        // later.
        box->runAction(eng::Sequence::create(eng::DelayTime::create(1.0f),
                                             eng::MoveBy::create(0.5f, eng::Vec2(boardCentringShift(), 0))));
    }
    if (YRButton* camera = button("camera")) {
        const float scale = camera->getSavedScale();
        camera->setScale(0.001f);
        camera->setVisible(true);
        camera->setEnabled(false, true);
        YRButton* restore = button("restore");
        camera->runAction(eng::Sequence::create(
            eng::DelayTime::create(1.5f), eng::ScaleTo::create(0.15f, scale * 1.1f),
            eng::EaseAction::create(eng::ScaleTo::create(0.15f, scale), eng::EasingType::RateOut, 1.0f),
            eng::CallFunc::create([camera, restore] {
                camera->setNormalAniType(YRButton::NormalAniType::Bounce);
                camera->setEnabled(true, true);
                if (restore) restore->setEnabled(true, true);
            })));
    }
}

void P012_Jigsaw::onRestoreClick(eng::Node*, YRTouchEvent*) {
    Common::sound.play("Puzzle:reset");
    YRButton* restore = button("restore");
    if (restore) {
        restore->setEnabled(false, true);
        restore->setVisible(false);
    }
    // Asked before the count is cleared, or a finished board would not be recognised.
    const bool wasComplete = isComplete();
    placedCount = 0;
    GameManager::getInstance()->clearJigsawPlacedStatus(picture);
    if (wasComplete) {
        if (YRButton* camera = button("camera")) {
            camera->stopAllActions();
            camera->setNormalAniType(YRButton::NormalAniType::None);
            camera->setVisible(false);
        }
        if (eng::Node* done = node(finalName(picture).c_str())) done->setVisible(false);
        if (YRBase* box = base(node("box_layer"))) box->restoreSavedPosition(0.5f);
        if (eng::Node* work = node("work_layer")) {
            // Stops a fade or removal still under way, then makes the layer opaque again:
            // onGameFinished faded it out, and newly placed pieces would be invisible.
            work->stopAllActions();
            work->removeAllChildren();
            work->setVisible(true);
            work->setOpacity(255);
        }
        if (eng::Node* menu = node("menu")) {
            // A board complete on entry hid the tray: it must come back faded out.
            menu->stopAllActions();
            menu->setOpacity(0);
            menu->setVisible(true);
            menu->runAction(eng::Sequence::create(eng::FadeIn::create(0.5f),
                                                  eng::CallFunc::create([this] { initJigsawMenu(); })));
        }
        if (eng::Node* hint = node("hint")) {
            hint->setVisible(true);
            hint->setOpacity(255);
        }
    } else {
        if (JigsawMenuLayer* tray = menuLayer.get()) {
            tray->setEnabled(false, true);
            tray->runAction(eng::FadeOut::create(0.5f));
        }
        if (eng::Node* work = node("work_layer")) {
            for (eng::Node* piece : work->getChildren())
                piece->runAction(eng::Sequence::create(eng::FadeOut::create(0.5f), eng::RemoveSelf::create(true)));
        }
        // Slightly longer than the 0.5 s fades, so the old pieces are gone from view when the new
        // tray appears. It runs on the scene, where hideTip stops a different, tagged action and
        // leaves it alone.
        runAction(eng::Sequence::create(eng::DelayTime::create(0.55f),
                                        eng::CallFunc::create([this] { initJigsawMenu(); })));
    }
    beginTipTiming();
}

void P012_Jigsaw::onCameraClick(eng::Node* node, YRTouchEvent*) {
    // One photo dialog at a time. The reference is weak, so a destroyed dialog does not block the
    // next one.
    if (photoDialog.get()) return;
    if (YRBase* camera = base(node)) camera->setEnabled(false, true);
    Common::sound.play("Common:camera");
    P006_Photo* dialog = P006_Photo::create("game/json/P006_photo.json", GameNumber::Jigsaw);
    if (!dialog) {
        if (YRBase* camera = base(node)) camera->setEnabled(true, true);
        return;
    }
    photoDialog = dialog;
    dialog->setOnYesButtonCallBack([this](TipDialog* d) { onPhotoDialogCallback(d); });
    dialog->captureJigsawPicture(sceneJson ? sceneJson->getSubSprite(finalName(picture)) : nullptr);
    dialog->show(this, 2000);
}

void P012_Jigsaw::onPhotoDialogCallback(TipDialog*) {
    photoDialog = nullptr;
    if (YRButton* camera = button("camera")) camera->setEnabled(true, true);
}

void P012_Jigsaw::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    if (refused_) {
        // The zero delay moves the scene change out of this callback and into the scheduler.
        // Returning before scheduleUpdate also keeps the hint timer off.
        scheduleOnce([](float) { Loading::gotoScene(GameNumber::MainScene, nullptr); }, 0.0f, "jigsawRefused");
        return;
    }
    scheduleUpdate();
    beginTipTiming();
}

void P012_Jigsaw::onExit() {
    hideTip();
    unscheduleUpdate();
    PBase::onExit();
}

void P012_Jigsaw::update(float dt) {
    if (!tipTimingOn) return;
    tipTimer += dt;
    if (tipTimer > kTipSeconds) showTip();
}

void P012_Jigsaw::beginTipTiming() {
    tipTimingOn = true;
    tipTimer = 0.0f;
}

// Stops both halves of the hint cycle, the counting and the pending restart. A restart left alive
// would set the timer going in the middle of a drag.
void P012_Jigsaw::hideTip() {
    tipTimingOn = false;
    tipTimer = 0.0f;
    stopActionByTag(kTagTipAction);
}

void P012_Jigsaw::showTip() {
    tipTimingOn = false;
    JigsawMenuLayer* tray = menuLayer.get();
    // With no visible tray the timing stays off, and nothing counts until beginTipTiming is called
    // again.
    if (!tray || !tray->isVisible()) return;
    Common::sound.play(tray->getChildren().empty() ? "Puzzle:no" : "Puzzle:put");
    // A 3 s pause and then a fresh 5 s wait, so an untouched board repeats the voice about every 8
    // s.
    eng::Action* again = runAction(eng::Sequence::create(eng::DelayTime::create(kTipRepeatSeconds),
                                                         eng::CallFunc::create([this] { beginTipTiming(); })));
    if (again) again->setTag(kTagTipAction);
}
