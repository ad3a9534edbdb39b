/*
 * Shows a full-window picture with a narrator's voice, then reports back and removes itself. The
 * owner sets a finish callback and calls onMangaIntroStart(); until then update() runs each frame
 * but counts no time. A tap and the timer both end in onMangaIntroFinish(), where finishing_ lets
 * only the first one through.
 */
#include "Classes/common/MangaIntro.h"

#include <cstdio>

#include "Classes/common/Common.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "framework/nodes/YRSprite.h"

namespace {

bool isMiniGame(GameNumber number) {
    const int n = static_cast<int>(number);
    return n >= 1 && n <= 11;
}

}  // namespace

MangaIntro* MangaIntro::create(GameNumber number) { return eng::createWith<MangaIntro>(number); }

bool MangaIntro::init(GameNumber number) {
    if (!YRLayer::init()) return false;
    const eng::Size window = eng::Director::getInstance()->getWinSize();
    setContentSize(window);
    // Centred, so the scene can place it at its middle.
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    setPosition(window.width * 0.5f, window.height * 0.5f);
    setCascadeOpacityEnabled(true);  // the fade-out takes the picture with it
    gameNumber_ = number;
    // Needs the content size set above, as does initClickEvent(): one centres the picture with it,
    // the other makes it the touch area.
    initMangaAndSound();
    initClickEvent();
    return true;
}

std::string MangaIntro::getSoundName(GameNumber number) {
    if (!isMiniGame(number)) return "";
    char key[32];
    std::snprintf(key, sizeof key, "P%03d:P%03d_aside", static_cast<int>(number), static_cast<int>(number));
    return key;
}

std::string MangaIntro::getPictureName(GameNumber number) {
    char file[48];
    std::snprintf(file, sizeof file, "game/tips/tip%02d.png", static_cast<int>(number));
    return file;
}

void MangaIntro::initMangaAndSound() {
    duration_ = kDurationSeconds;
    const std::string file = getPictureName(gameNumber_);
    // A missing picture is only logged; the voice, the timer and the tap still work, so the owner
    // still gets its callback.
    picture_ = YRSprite::create(file.c_str(), true);
    if (picture_) {
        picture_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        picture_->setPosition(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
        addChild(picture_);
    } else {
        eng::logWarn("YRUtils", "%s: %s", "MangaIntro", ("no story picture " + file).c_str());
    }
    voiceKey_ = getSoundName(gameNumber_);
}

void MangaIntro::initClickEvent() {
    const eng::Size size = getContentSize();
    setCustomizeTouchRect(eng::Rect(0, 0, size.width, size.height), true);
    setOnClick([this](eng::Node* node, YRTouchEvent* event) { onMangaIntroClick(node, event); });
    noClickMoveEffect();
    setMoveAble(false);
    setTouchSwallowsTouches(true);
    setEnabled(false, false);  // taps count only after the first second
}

void MangaIntro::onEnterTransitionDidFinish() {
    YRLayer::onEnterTransitionDidFinish();
    scheduleUpdate();
}

void MangaIntro::onMangaIntroStart() {
    // A page already closing must not begin its voice or restart the timer.
    if (finishing_) return;
    if (!voiceKey_.empty()) Common::sound.play(voiceKey_);  // an unknown key plays nothing
    playing_ = true;
}

void MangaIntro::update(float dt) {
    if (!playing_) return;
    elapsed_ += dt;
    if (elapsed_ > kTapAfterSeconds && !isEnabled()) setEnabled(true, false);
    if (elapsed_ >= duration_) {
        onMangaIntroFinish();
        elapsed_ = 0.0f;
        playing_ = false;
    }
}

void MangaIntro::onMangaIntroClick(eng::Node*, YRTouchEvent*) {
    setEnabled(false, false);
    // Stops update() from counting; past the first second it would otherwise enable taps again
    // during the fade-out.
    playing_ = false;
    onMangaIntroFinish();
}

void MangaIntro::onMangaIntroFinish() {
    // The tap and the timer can both get here; the game must start once.
    if (finishing_) return;
    finishing_ = true;
    setEnabled(false, false);
    playing_ = false;

    stopAllActions();
    // The callback runs after the 0.5 s fade and before the removal, so the page still exists
    // while the owner reacts. Stopping the other actions first keeps an unfinished fade-in from
    // working against the fade-out.
    runAction(eng::Sequence::create(eng::FadeOut::create(kFadeOutSeconds), eng::CallFunc::create([this] {
                                        if (finishCallback_) finishCallback_();
                                    }),
                                    eng::RemoveSelf::create(true)));
}
