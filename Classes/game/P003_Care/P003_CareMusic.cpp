// The sister's music player: five songs, a turning disc, back and forth
// buttons, and closing it counts as caring for her.
#include "Classes/common/AppDelegate.h"
#include "Classes/common/Common.h"
#include "Classes/common/ConfigDataTemplate.h"
#include "Classes/common/SoundTemplate.h"
#include "Classes/game/P003_Care/P003_Care.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRLayer.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"
#include "framework/widgets/QVModalDialog.h"

namespace {
constexpr float kDiscStartDelay = 0.3f;
constexpr float kDiscTurnSeconds = 10.0f;
const eng::Vec2 kHeadsetOffset(10, -30);

void setClickable(YRBase* base, bool on) {
    if (base) base->setClickAble(on);
}
}  // namespace

// The musicDialog pointer doubles as the "player is open" flag: a second call while it is set does
// nothing, and onDialogClosed clears it so the player can open again.
void P003_Care::showDialog() {
    if (musicDialog) return;
    if (girlButton) girlButton->setVisible(false);
    // These two names must match the loop in onDialogClosed, which enables the same buttons again;
    // a name added only here would stay disabled after the player closes.
    for (const char* name : {"button_boy", "button_dog"}) {
        YRBase* button = sceneJson->getSubBase(name);
        if (button) button->setEnabled(false, true);
    }
    musicLayout = YRLayerJson1x::create("game/json/P003_ipodDialog.json");
    if (!musicLayout) {  // logged; she is cared for all the same
        onDialogClosed(nullptr, nullptr);
        return;
    }
    musicLayout->setIgnoreAnchorPointForPosition(false);
    musicLayout->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    musicLayout->setScale(TO_SCALE_HEIGHT);
    musicLayout->setPosition(winSize.width / 2, winSize.height / 2);
    musicDialog = QVModalDialog::create(musicLayout, true);
    if (!musicDialog) return;
    // In front of the menu, so the back key closes the player (and counts as
    // caring for her) instead of leaving the game.
    musicDialog->setKeyEscapeClose(true);
    addChild(musicDialog, kZOrderHolder + 1);
    musicDialog->show(2);
    if (bottomHolder) {
        // The z-order is remembered before it is overwritten, because onDialogClosed puts this
        // saved value back.
        bottomHolderZOrder = bottomHolder->getLocalZOrder();
        bottomHolder->setLocalZOrder(0);
    }
    Common::sound.play("Common:popup");
    YRUtils::stopBackgroundMusic();

    auto* headset = dynamic_cast<YRSprite*>(musicLayout->getChildByTag(kTagHeadset));
    // A headset already in the layout is reused; otherwise one is made and given the same tag, so
    // that onDialogClosed can find it by kTagHeadset and unbind it from the girl in both cases.
    if (!headset) {
        headset = YRSprite::create("game/p003/ipod/headset.png", true);
        if (headset) {
            headset->setTag(kTagHeadset);
            musicLayout->addChild(headset);
        }
    }
    if (headset && girl) {
        girl->bindNodeToBone(headset, "hairpin", kHeadsetOffset, false, 0, false, 1);
        headset->setVisible(true);
    }
    songsButton();
}

void P003_Care::songsButton() {
    if (!musicLayout) return;
    for (int song = 1; song <= kSongs; ++song) {
        YRSprite* button = musicLayout->getSubSprite("menu" + std::to_string(song));
        if (!button) continue;
        button->noClickMoveEffect();
        button->setInvisibleTouchAble(true);
        // The song number travels in the user tag. songsClick reads it back from the button it is
        // given, so a button without it would select the wrong song.
        button->setUserTag(static_cast<float>(song));
        button->setOnClick([this](eng::Node* node, YRTouchEvent* event) { songsClick(node, event); });
    }
    musicDisc = musicLayout->getSubSprite("music");
    playMusic();
    if (YRBase* close = musicLayout->getSubBase("close")) {
        // The back key and a tap outside press the close-tagged button: without
        // the tag they would close the player without caring for her.
        eng::Node* node = close->nodeInstance();
        if (node->getTag() != QVModalDialog::kTagBackButton && node->getTag() != QVModalDialog::kTagCloseButton)
            node->setTag(QVModalDialog::kTagCloseButton);
        close->setOnClick([this](eng::Node* n, YRTouchEvent* e) { onDialogClosed(n, e); });
    }
    for (int step : {-1, 1}) {
        YRBase* arrow = musicLayout->getSubBase(step < 0 ? "left" : "right");
        if (!arrow) continue;
        arrow->setOnClick([this, step](eng::Node*, YRTouchEvent* e) {
            // An arrow picks the neighbouring number and then goes through songsClick with that
            // song's button, so arrows and direct taps share one path for pictures, disc and
            // sound.
            currentSong = nextSong(currentSong, step);
            if (!musicLayout) return;
            if (eng::Node* button = musicLayout->getSubNode("menu" + std::to_string(currentSong))) songsClick(button, e);
        });
    }
}

void P003_Care::songsClick(eng::Node* button, YRTouchEvent*) {
    YRBase* chosen = YRBase::convertToYRBase(button);
    if (!chosen || !musicLayout) return;
    YRUtils::stopBackgroundMusic();
    // Every song button loses its selected suffix first; playMusic then adds "_1" to the button of
    // currentSong alone. In the other order the new selection would be wiped too.
    for (int song = 1; song <= kSongs; ++song)
        if (YRSprite* other = musicLayout->getSubSprite("menu" + std::to_string(song)))
            other->loadSpriteTextureRemoveSuffix("_", false);
    currentSong = static_cast<int>(chosen->getUserTag());
    // The old turn has to stop before playMusic starts another, or two rotations would add up and
    // the disc would spin faster with each song.
    if (musicDisc) musicDisc->stopActionByTag(kTagDiscTurn);
    playMusic();
}

void P003_Care::playMusic() {
    // onDialogClosed shows the girl's tick only when this flag is set, and songsButton calls
    // playMusic on opening, so no tap on a song is needed.
    songPlayed = true;
    if (!musicLayout) return;
    if (musicDisc) {
        YRSprite* disc = musicDisc;
        eng::Action* start = eng::Sequence::create({
            eng::DelayTime::create(kDiscStartDelay),
            eng::CallFunc::create([disc] {
                // One full turn takes 10 seconds, which is 36 degrees per second, repeated until
                // stopped by tag.
                eng::Action* turn = eng::RepeatForever::create(eng::RotateBy::create(kDiscTurnSeconds, 360.0f));
                turn->setTag(kTagDiscTurn);
                disc->runAction(turn);
            }),
        });
        // The delayed start carries the same tag as the turn it launches, so one stopActionByTag
        // works both in the first 0.3 seconds and later.
        start->setTag(kTagDiscTurn);
        disc->runAction(start);
    }
    YRSprite* background = musicLayout->getSubSprite("musicbg");
    // The prefix comes from the picture now shown. For song 3 the background becomes prefix +
    // "3_2.png" and the disc prefix + "3_1.png"; with an empty prefix both keep their pictures.
    const std::string prefix = background ? songPicturePrefix(background->getSpriteFileName()) : std::string();
    if (!prefix.empty()) {
        const std::string number = std::to_string(currentSong);
        background->loadSpriteTexture((prefix + number + "_2.png").c_str(), false, true);
        if (musicDisc) musicDisc->loadSpriteTexture((prefix + number + "_1.png").c_str(), false, true);
    }
    YRUtils::stopBackgroundMusic();
    const std::string key = "BGM:music" + std::to_string(currentSong);
    // The previous music is already stopped, so a song without a sound entry leaves silence.
    if (ConfigDataTemplate<SoundTemplate>::Tem(key)) Common::sound.playBackgroundMusic(key);
    if (YRSprite* button = musicLayout->getSubSprite("menu" + std::to_string(currentSong)))
        button->loadSpriteTextureAddSuffix("_", "1", false);
}

// Runs from the close button and also from showDialog when the layout could not be made, which is
// why neither argument is used and each pointer is tested first.
void P003_Care::onDialogClosed(eng::Node*, YRTouchEvent*) {
    if (girlButton) girlButton->setVisible(true);
    if (musicDisc) musicDisc->stopActionByTag(kTagDiscTurn);
    if (musicLayout && girl)  // the player goes away with its dialog
        if (eng::Node* headset = musicLayout->getChildByTag(kTagHeadset)) girl->removeBindNode(headset);
    if (musicDialog) musicDialog->close(-1);
    if (bottomHolder) bottomHolder->setLocalZOrder(bottomHolderZOrder);
    for (const char* name : {"button_boy", "button_dog"})
        if (YRBase* button = sceneJson->getSubBase(name)) button->setEnabled(true, true);
    musicDialog = nullptr;
    musicLayout = nullptr;
    musicDisc = nullptr;
    // Stopping all sounds has to come before the closing sound, which it would otherwise cut off.
    Common::sound.stopAll();
    Common::sound.play("Common:close");
    YRUtils::stopBackgroundMusic();
    playGameBgMusic();
    if (songPlayed)
        if (eng::Node* tick = sceneJson->getSubNode("girlRight")) tick->setVisible(true);
    // Asked last, after the tick is shown, so the closing player has been taken into account on
    // screen before the game ends.
    if (isGameFinish()) gameFinished();
}
