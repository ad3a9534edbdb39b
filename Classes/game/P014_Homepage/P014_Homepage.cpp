/*
 * Builds the title scene from its layout file and runs the opening as a chain of timed actions.
 * init puts things in their waiting state: the landscape enlarged, the family hidden, the controls
 * disabled and pushed off screen. Once the entry transition is over, playOpening animates the
 * landscape back to the position and scale saved in init, then calls the steps one after another,
 * and the last step slides the controls in and enables them. Each shift made in init is undone by
 * an equal, opposite move in showPlayButton, so the two must change together. After that the click
 * handlers take over.
 */
#include "Classes/game/P014_Homepage/P014_Homepage.h"

#include "Classes/common/AppSettings.h"
#include "Classes/common/Common.h"
#include "Classes/common/GameManager.h"
#include "Classes/common/Loading.h"
#include "Classes/common/PLoader.h"
#include "Classes/game/P014_Homepage/HomepageLoader.h"
#include "Classes/common/TipDialog.h"
#include "engine/actions/Actions.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"
#include "framework/widgets/QVToolbar.h"

namespace {
// Built during static initialisation. asyncLoadSceneResource has two overloads, and the parameter
// type in PLoader's constructor decides which of them this address means.
PLoader s_homepageLoader(GameNumber::Homepage, &P014_Homepage::createScene,
                          &homepage_loader::asyncLoadSceneResource);

// Shared by the play button's fade and the slides of the other controls, so they all finish at the
// same moment.
constexpr float kSlideSeconds = 0.5f;
// These are also the node names in the layout. playOpening names the characters one by one, so a
// new member needs a step there too, or it stays hidden.
constexpr const char* kFamily[] = {"father", "mother", "boy", "girl", "dog"};

// Runs `action` on the node when it exists; a missing layout node shows nothing.
void runOn(eng::Node* node, eng::Action* action) {
    if (node) node->runAction(action);
}

// Waits, then runs the step once. Inside a sequence the wait counts from the end of the action
// before it, so delays add up.
eng::FiniteTimeAction* after(float seconds, std::function<void()> step) {
    return eng::Sequence::create(eng::DelayTime::create(seconds), eng::CallFunc::create(std::move(step)));
}

}  // namespace

bool P014_Homepage::init() {
    if (!PBase::init()) return false;
    initSceneJson("game/json/homepage.json");
    if (!sceneJson) return true;  // logged by the reader: an empty home page is still a way in
    initToolbar();
    initCharacterAnimations();

    // The handler is attached now, but the button works only after the callback in showPlayButton;
    // an opening that skips that step leaves it disabled.
    if (YRButton* play = sceneJson->getSubButton("play")) {
        play->setEnabled(false, true);
        play->noClickMoveEffect();
        play->setOnClick([this](eng::Node* button, YRTouchEvent* event) { onPlayButtonClick(button, event); });
    }
    // A child of this layer and not of the layout, so the enlargement and zoom of the landscape do
    // not touch it.
    if (YRButton* reset = YRButton::create("game/home/reset.png")) {
        // Anchored at its top right corner, so 20 and 15 are the gaps to the screen edges whatever
        // the size of the picture.
        reset->setAnchorPoint(eng::Vec2(1, 1));
        reset->setPosition(visibleRect.getMaxX() - 20, visibleRect.getMaxY() - 15);
        reset->setTag(kTagResetButton);
        addChild(reset, 100);
        // The resting place is saved before the shift. With the top edge at 640 the button rests
        // at 625, waits at 725 and later moves by -100, back to 625.
        reset->saveCurrentPosition();
        reset->setPositionY(reset->getPositionY() + kSlideDistance);
        reset->setEnabled(false, true);  // until it has slid in
        reset->noClickMoveEffect();
        reset->setOnClick([this](eng::Node* button, YRTouchEvent* event) { onResetButtonClick(button, event); });
    }

    // Position and scale must be saved before the next lines change them: playOpening reads them
    // back as the targets of its zoom, which would otherwise end where it began.
    sceneJson->saveCurrentPosition();
    sceneJson->saveCurrentScale();
    sceneJson->setScale(2.0f);
    sceneJson->setPositionY(0);
    return true;
}

// Loads through the base class, then sets the starting look of the animated parts. Without a
// layout there is nothing to pose.
void P014_Homepage::initSceneJson(const char* file) {
    PBase::initSceneJson(file);
    if (!sceneJson) return;
    for (const char* name : {"title_anim", "car_anim"}) {
        if (YRSkeletonAnimation* anim = sceneJson->getSubSkeleton(name)) {
            // Play, a zero-length update and a stop leave the skeleton frozen in its opening pose
            // until dropTitle or moveInCar starts it again.
            anim->playAnimation("animation01", false);
            anim->update(0);  // pose at the first frame
            anim->stopAllAnimation();
        }
    }
    // Transparent rather than invisible: showTree and showCharacter only fade these nodes in and
    // do not make them visible.
    for (const char* name : {"tree_anim", "ring_front", "ring_back"})
        if (eng::Node* node = sceneJson->getSubNode(name)) node->setOpacity(0);
}

void P014_Homepage::initToolbar() {
    toolbar = QVToolbar::create([this](eng::Node* button, YRTouchEvent* event) { onToolbarClick(button, event); });
    if (!toolbar) return;
    const float left = visibleRect.getMinX(), right = visibleRect.getMaxX();
    const float bottom = visibleRect.getMinY(), top = visibleRect.getMaxY();
    // The tags tie the code together: onToolbarClick chooses by them, and showPlayButton finds the
    // buttons to slide by them.
    YRButton* forParents = toolbar->addButton("button/forParents.png", left + 20, top - 20, kTagForParents, 1, nullptr, nullptr, 0, 0);
    YRButton* info = toolbar->addButton("button/uiButton014.png", left + 20, bottom + 20, kTagInfoButton, 1, nullptr, nullptr, 0, 0);
    const bool small = YRUtils::isSmallScreen();
    // On a small screen the music button sits 45 units further left and 5 lower.
    YRButton* music = toolbar->addButton("base/none.png", small ? right - 160 : right - 115, small ? bottom + 20 : bottom + 25,
                                         kTagMusic, 1, nullptr, nullptr, 0, 0);
    toolbar->setMusicButtonFile("button/uiButton015.png", "button/uiButton016.png");
    addChild(toolbar, kZOrderHolder);

    // Each anchor is the corner of the button nearest its screen corner. The sign of the shift
    // must be the opposite of the move in showPlayButton: forParents goes up 100 here and down 100
    // there, the other two the reverse.
    const struct {
        YRButton* button;
        eng::Vec2 anchor;
        float away;  // up is out for the top edge, down for the bottom one
    } slides[] = {{forParents, {0, 1}, kSlideDistance}, {info, {0, 0}, -kSlideDistance}, {music, {1, 0}, -kSlideDistance}};
    for (const auto& slide : slides) {
        if (!slide.button) continue;
        slide.button->setAnchorPoint(slide.anchor);
        slide.button->saveCurrentPosition();
        slide.button->setPositionY(slide.button->getPositionY() + slide.away);
    }
    // Switches off the toolbar as a whole; the callback after the music button's slide switches it
    // on again.
    toolbar->setEnabled(false, true);
}

void P014_Homepage::initCharacterAnimations() {
    for (const char* name : kFamily) initCharacter(name);
}

// Prepares one character and leaves it hidden for showCharacter. A name missing from the layout is
// skipped.
void P014_Homepage::initCharacter(const char* name) {
    YRSkeletonAnimation* anim = sceneJson ? sceneJson->getSubSkeleton(name) : nullptr;
    if (!anim) return;
    const std::string who = name;
    if (who == "mother") anim->setSkin("bai");
    // The hairpin becomes a sibling of the girl, so she must already have a parent.
    if (who == "girl" && anim->getParent()) {
        GameManager* game = GameManager::getInstance();
        YRSprite* hairpin = YRSprite::create(GameManager::getHairpinFileName(game->getGirlHairpin()).c_str(), true);
        if (hairpin) {
            hairpin->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            // As a sibling it does not inherit the skeleton's scale, so the scale is copied once
            // here.
            hairpin->setScale(anim->getScaleX(), anim->getScaleY());
            // Hiding the girl below does not hide her sibling, so the hairpin gets its own zero
            // opacity and its own fade in showCharacter.
            hairpin->setOpacity(0);
            hairpin->setTag(kTagHairpin);
            // One step above the girl in z-order, so that it is drawn over her hair.
            anim->getParent()->addChild(hairpin, anim->getLocalZOrder() + 1);
            anim->bindNodeToBone(hairpin, "hairpin", eng::Vec2(0, 0), true, 0, false, 1.0f);
        }
    }
    anim->setVisible(false);
}

// ---- the opening ----

void P014_Homepage::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    playOpening();
}

// The voice is started even when the layout failed to load; the rest of the opening needs the
// layout.
void P014_Homepage::playOpening() {
    Common::sound.play("Start:start_aside");  // the catalogue delays the voice by 3.5 s
    if (!sceneJson) return;
    const eng::Vec2 home = sceneJson->getSavedPosition();
    const float scale = sceneJson->getSavedScale();
    // Counted from here, the zoom ends at 1.5 s, the boy comes at 3.5 s, the father at 3.75, the
    // mother at 4.0, the girl at 4.25, the dog at 4.5 and the controls at 5.0, usable from 5.5.
    sceneJson->runAction(eng::Sequence::create({
        eng::Spawn::create(eng::ScaleTo::create(1.5f, scale), eng::MoveTo::create(1.5f, home)),
        eng::CallFunc::create([this] {
            // These steps start together and only launch actions of their own, so the sequence
            // does not wait for them. The title and the car each add a further second of delay.
            Common::sound.play("Start:LOGO");
            dropTitle();
            moveInCar();
            initCloudMovement();
            showTree();
        }),
        after(2.0f, [this] { showCharacter("boy"); }),
        after(0.25f, [this] { showCharacter("father"); }),
        after(0.25f, [this] { showCharacter("mother"); }),
        after(0.25f, [this] { showCharacter("girl"); }),
        after(0.25f, [this] { showCharacter("dog"); }),
        after(0.5f, [this] { showPlayButton(); }),
    }));
}

// After its delay the title plays its entrance once, with the looping animation queued behind it.
// The weak reference makes the callback do nothing if the skeleton is gone by then.
void P014_Homepage::dropTitle() {
    eng::WeakRef<YRSkeletonAnimation> title(sceneJson->getSubSkeleton("title_anim"));
    runOn(title.get(), after(1.0f, [title] {
              if (YRSkeletonAnimation* anim = title.get()) {
                  anim->playAnimation("animation01", false);
                  anim->addAnimation("animation02", true, 0, 0);
              }
          }));
}

// Works like dropTitle, but with nothing queued after the single run.
void P014_Homepage::moveInCar() {
    eng::WeakRef<YRSkeletonAnimation> car(sceneJson->getSubSkeleton("car_anim"));
    runOn(car.get(), after(1.0f, [car] {
              if (YRSkeletonAnimation* anim = car.get()) anim->playAnimation("animation01", false);
          }));
}

// The idle loop starts while the tree is still transparent, so it is already moving as it fades
// in.
void P014_Homepage::showTree() {
    YRSkeletonAnimation* tree = sceneJson->getSubSkeleton("tree_anim");
    if (!tree) return;
    tree->playAnimation("aniIdle", true);
    tree->runAction(eng::FadeIn::create(0.75f));
}

// Drifts 3000 units in 30 s, which is 100 a second, then jumps back and repeats. The jump goes
// unseen only if the picture repeats over that distance, so keep the two in step.
void P014_Homepage::initCloudMovement() {
    YRLayer* clouds = sceneJson->getSubLayer("cloud_layer");
    if (!clouds) return;
    // Must come before the sequence is built, because Place receives the saved position at that
    // moment.
    clouds->saveCurrentPosition();
    clouds->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::MoveBy::create(30.0f, eng::Vec2(-3000, 0)), eng::Place::create(clouds->getSavedPosition()))));
}

void P014_Homepage::showCharacter(const char* name) {
    YRSkeletonAnimation* anim = sceneJson->getSubSkeleton(name);
    if (!anim) return;
    // Zero opacity first, then visible, so the character does not flash up before its fade.
    anim->setOpacity(0);
    anim->setVisible(true);
    anim->runAction(eng::FadeIn::create(1.0f));
    playCharacterAnimWithRandomDelay(anim, "aniIdle");
    const std::string who = name;
    // Fades over the same second as the girl, so the two appear as one.
    if (who == "girl" && anim->getParent()) runOn(anim->getParent()->getChildByTag(kTagHairpin), eng::FadeIn::create(1.0f));
    // The rings have no step of their own in the opening and come in with the boy.
    if (who == "boy")
        for (const char* ring : {"ring_front", "ring_back"}) runOn(sceneJson->getSubNode(ring), eng::FadeIn::create(1.0f));
}

// The last step of the opening. Play fades in where it stands, while the other controls slide back
// by the distance they were pushed out.
void P014_Homepage::showPlayButton() {
    if (YRButton* play = sceneJson->getSubButton("play")) {
        eng::WeakRef<YRButton> weak(play);
        play->setOpacity(0);
        play->setVisible(true);
        // Enabling waits for the end of the fade, and the weak reference covers a button destroyed
        // before then.
        play->runAction(eng::Sequence::create(eng::FadeIn::create(kSlideSeconds), eng::CallFunc::create([weak] {
                                                  if (YRButton* button = weak.get()) {
                                                      button->setEnabled(true, true);
                                                      button->setNormalAniType(YRButton::NormalAniType::Breathe);
                                                      button->setClickAniType(YRButton::ClickAniType::Squash);
                                                  }
                                              })));
    }
    // A missing child gives a null cast, so a reset button that could not be created is simply
    // passed over.
    if (auto* reset = dynamic_cast<YRButton*>(getChildByTag(kTagResetButton))) {
        eng::WeakRef<YRButton> weak(reset);
        reset->runAction(eng::Sequence::create(eng::MoveBy::create(kSlideSeconds, eng::Vec2(0, -kSlideDistance)),
                                               eng::CallFunc::create([weak] {
                                                   if (YRButton* button = weak.get()) {
                                                       button->setEnabled(true, true);
                                                       button->setClickAniType(YRButton::ClickAniType::Bounce);
                                                   }
                                               })));
    }
    if (!toolbar) return;
    if (YRButton* forParents = toolbar->getButtonByTag(kTagForParents))
        forParents->runAction(eng::MoveBy::create(kSlideSeconds, eng::Vec2(0, -kSlideDistance)));
    if (YRButton* info = toolbar->getButtonByTag(kTagInfoButton))
        info->runAction(eng::MoveBy::create(kSlideSeconds, eng::Vec2(0, kSlideDistance)));
    // The toolbar's buttons start together and take equal time, so one callback, on the music
    // button, enables the whole toolbar.
    if (YRButton* music = toolbar->getButtonByTag(kTagMusic)) {
        eng::WeakRef<QVToolbar> bar(toolbar);
        music->runAction(eng::Sequence::create(eng::MoveBy::create(kSlideSeconds, eng::Vec2(0, kSlideDistance)),
                                               eng::CallFunc::create([bar] {
                                                   if (QVToolbar* arrived = bar.get()) arrived->setEnabled(true, true);
                                               })));
    }
}

// ---- handlers ----

void P014_Homepage::onPlayButtonClick(eng::Node*, YRTouchEvent*) {
    Common::sound.play("Common:button");
    Loading::gotoScene(GameNumber::MainScene, nullptr);
}

// Chooses by tag. A new toolbar button needs a case here, or its tap ends in the default branch.
void P014_Homepage::onToolbarClick(eng::Node* button, YRTouchEvent*) {
    if (!button) return;
    switch (button->getTag()) {
        case kTagInfoButton:
            showInfoDialog();
            break;
        case kTagForParents:
            Common::sound.play("Common:button");
            YRUtils::showForParentDialog("", AppSettings::kForParentsLink);
            break;
        default:
            break;  // music is the toolbar's own
    }
}

void P014_Homepage::onResetButtonClick(eng::Node*, YRTouchEvent*) {
    // The reference is weak: it does not keep the dialog alive, and it reads as null once the
    // dialog is destroyed.
    if (resetDialog_.get()) return;  // one question at a time
    Common::sound.play("Common:button");
    auto* reset = dynamic_cast<YRButton*>(getChildByTag(kTagResetButton));
    // Disabled before the dialog exists, so each way out from here on has to pass through
    // enableResetButton.
    if (reset) reset->setEnabled(false, true);
    TipDialog* dialog = TipDialog::create("game/json/reset_dialog.json");
    if (!dialog) {
        enableResetButton();  // no question to ask: the button must not stay dead
        return;
    }
    dialog->setOnYesButtonCallBack([this](TipDialog* tip) { onResetDialogYesClick(tip); });
    dialog->setOnNoButtonCallBack([this](TipDialog* tip) { onResetDialogNoClick(tip); });
    dialog->show(this, kZOrderParticle);
    resetDialog_ = dialog;
}

// The only path in this scene that clears the game data; the button is made usable again first.
void P014_Homepage::onResetDialogYesClick(TipDialog*) {
    enableResetButton();
    GameManager::getInstance()->clearGameData();
}

void P014_Homepage::onResetDialogNoClick(TipDialog*) { enableResetButton(); }

// Shared by both answers and by the failed creation. Clearing the reference matters because the
// dialog may still exist at this point, and onResetButtonClick would then refuse the next tap.
void P014_Homepage::enableResetButton() {
    resetDialog_ = nullptr;
    if (auto* reset = dynamic_cast<YRButton*>(getChildByTag(kTagResetButton))) reset->setEnabled(true, true);
}
