/*
 * Builds a tappable image button from scale and move actions, a click sound and a centred text
 * label. Defaults are copied into the button at init; once the enter transition finishes, its
 * current scale is saved and the idle loop starts. Scale animations are computed from that saved
 * scale, so onEnterTransitionDidFinish has to capture it before they look right. Touch handlers
 * swap the idle loop for press, release or bounce actions, each found again by its tag, and then
 * pass the event to YRBase. The title label is created on first use and shared by the title
 * setters.
 */
#include "framework/nodes/YRButton.h"

#include "engine/actions/DelayTime.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/MoveActions.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/TransformActions.h"
#include "engine/text/Label.h"
#include "framework/platform/YRUtils.h"

YRButton::ClickAniType YRButton::s_defaultClickAniType = YRButton::ClickAniType::None;
YRButton::NormalAniType YRButton::s_defaultNormalAniType = YRButton::NormalAniType::None;
std::string YRButton::s_defaultClickSoundName;

YRButton* YRButton::create() { return eng::createWith<YRButton>(); }

YRButton* YRButton::create(const char* file) {
    auto* button = new YRButton();
    // A failed load is deleted directly because the object has not yet been given to the
    // autorelease pool; autorelease is called only on success.
    if (!button->initWithFile(file, true)) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

bool YRButton::init() {
    if (!YRSpriteImageView::init()) return false;
    // The defaults are copied, so changing them later affects only buttons initialised afterwards.
    clickAniType_ = s_defaultClickAniType;
    normalAniType_ = s_defaultNormalAniType;
    clickSoundName_ = s_defaultClickSoundName;
    keepContentSizeFlag_ = true;
    return true;
}

void YRButton::onEnterTransitionDidFinish() {
    YRSpriteImageView::onEnterTransitionDidFinish();
    // The scale must be saved before playNormalAni, which multiplies its factors by the saved
    // value.
    saveCurrentScale();
    playNormalAni();
    if (clickAniType_ == ClickAniType::Squash) setMoveAble(true);
}

void YRButton::setClickAniType(ClickAniType type) {
    clickAniType_ = type;
    // Before the button is running only the type is stored; onEnterTransitionDidFinish then
    // enables moving for Squash.
    if (type == ClickAniType::Squash && isRunning()) setMoveAble(true);
}

void YRButton::setNormalAniType(NormalAniType type) {
    normalAniType_ = type;
    if (isRunning()) playNormalAni();
}

// Steps of (x factor, y factor, seconds) relative to the saved scale.
void YRButton::runScaleSteps(int tag, const std::initializer_list<std::array<float, 3>>& steps, bool thenIdle) {
    // Targets are absolute scales derived from the saved one, so interrupting an animation halfway
    // does not build up error. With a saved scale of 0.5, the step {1.1, 0.8, 0.1} scales to 0.55
    // by 0.4 in 0.1 seconds.
    const float s = getSavedScale();
    std::vector<eng::FiniteTimeAction*> actions;
    for (const auto& step : steps) actions.push_back(eng::ScaleTo::create(step[2], step[0] * s, step[1] * s));
    // The callback is the last item of the sequence, so the idle loop resumes only if the steps
    // run to their end; stopping the tag early also drops the restart.
    if (thenIdle) actions.push_back(eng::CallFunc::create([this]() { playNormalAni(); }));
    eng::Action* action = eng::Sequence::create(actions);
    action->setTag(tag);
    runAction(action);
}

void YRButton::playNormalAni() {
    // Stopping the old loop first keeps repeated calls from stacking loops, and means that type
    // None simply ends the idle animation.
    stopActionByTag(kTagIdle);
    const float s = getSavedScale();
    eng::ActionInterval* loop = nullptr;
    switch (normalAniType_) {
        case NormalAniType::Bounce:
            // One round lasts 5.6 seconds: a 5 second rest, then three shrinking pulses that each
            // return to the saved scale.
            loop = eng::Sequence::create(
                eng::DelayTime::create(5.0f), eng::ScaleTo::create(0.1f, 1.2f * s), eng::ScaleTo::create(0.1f, s),
                eng::ScaleTo::create(0.1f, 1.15f * s), eng::ScaleTo::create(0.1f, s),
                eng::ScaleTo::create(0.1f, 1.1f * s), eng::ScaleTo::create(0.1f, s));
            break;
        case NormalAniType::Breathe:
            loop = eng::Sequence::create(eng::ScaleTo::create(1.0f, 0.8f * s), eng::ScaleTo::create(1.0f, s));
            break;
        case NormalAniType::Wobble:
            loop = eng::Sequence::create(eng::ScaleTo::create(1.0f, 0.95f * s, s),
                                         eng::ScaleTo::create(1.0f, s, 0.95f * s));
            break;
        default:
            return;
    }
    eng::Action* forever = eng::RepeatForever::create(loop);
    forever->setTag(kTagIdle);
    runAction(forever);
}

bool YRButton::playClickAniScale() {
    // A bounce takes 6 × 0.1 = 0.6 seconds. While its tag is still present the call is refused,
    // and doEventClick uses that false result to swallow the click.
    if (getActionByTag(kTagClickBounce)) return false;
    stopActionByTag(kTagIdle);
    stopActionByTag(kTagJump);
    runScaleSteps(kTagClickBounce,
                  {{1.2f, 1.2f, 0.1f}, {1.0f, 1.0f, 0.1f}, {1.15f, 1.15f, 0.1f}, {1.0f, 1.0f, 0.1f},
                   {1.1f, 1.1f, 0.1f}, {1.0f, 1.0f, 0.1f}},
                  true);
    return true;
}

void YRButton::playJumpAni() {
    stopActionByTag(kTagIdle);
    // The four moves add up to zero (5 - 5 - 5 + 5), so repeating the hop does not make the button
    // drift. Three hops of 1.2 seconds plus the 3 second pause give a 6.6 second cycle.
    auto* hop = eng::Sequence::create(eng::MoveBy::create(0.3f, eng::Vec2(0, 5)), eng::MoveBy::create(0.3f, eng::Vec2(0, -5)),
                                      eng::MoveBy::create(0.3f, eng::Vec2(0, -5)), eng::MoveBy::create(0.3f, eng::Vec2(0, 5)));
    eng::Action* forever =
        eng::RepeatForever::create(eng::Sequence::create(eng::Repeat::create(hop, 3), eng::DelayTime::create(3.0f)));
    forever->setTag(kTagJump);
    runAction(forever);
}

// ---- touch ----

void YRButton::doEventClick(eng::Node* node, YRTouchEvent* event) {
    // A refused click plays no sound and never reaches YRBase, so rapid taps in Bounce mode count
    // once per animation.
    if (clickAniType_ == ClickAniType::Bounce && !playClickAniScale()) return;  // still bouncing
    if (!clickSoundName_.empty()) YRUtils::playEffect(clickSoundName_.c_str(), false, 1.0f);
    YRBase::doEventClick(node, event);
}

bool YRButton::doEventTouchAble(eng::Node* node, YRTouchEvent* event) {
    if (clickAniType_ == ClickAniType::Squash) {
        // Idle and release also drive the scale, so both are stopped before the squash starts.
        stopActionByTag(kTagIdle);
        stopActionByTag(kTagRelease);
        pressedShown_ = true;
        runScaleSteps(kTagSquash, {{1.1f, 0.8f, 0.1f}}, false);
    }
    return YRBase::doEventTouchAble(node, event);
}

bool YRButton::doEventWillMoveTo(eng::Node* node, YRTouchEvent* event) {
    if (clickAniType_ != ClickAniType::Squash) return YRBase::doEventWillMoveTo(node, event);
    // An event without a touch counts as outside.
    const bool inside = event->touch && containsTouchLocation(event->touch);
    // Comparing with pressedShown_ starts an animation only when the finger crosses the edge, not
    // on every move event.
    if (inside && !pressedShown_) {
        pressedShown_ = true;
        stopActionByTag(kTagRelease);
        runScaleSteps(kTagSquash, {{1.1f, 0.8f, 0.1f}}, false);
    } else if (!inside && pressedShown_) {
        pressedShown_ = false;
        stopActionByTag(kTagRelease);
        runScaleSteps(kTagRelease,
                      {{1.2f, 1.2f, 0.1f}, {1.0f, 1.0f, 0.1f}, {1.12f, 1.12f, 0.1f}, {1.0f, 1.0f, 0.1f},
                       {1.05f, 1.05f, 0.1f}, {1.0f, 1.0f, 0.1f}},
                      false);
    }
    YRBase::doEventWillMoveTo(node, event);
    return false;  // the button itself never moves
}

void YRButton::doEventTouchEnded(eng::Node* node, YRTouchEvent* event) {
    // If the finger has already slid off, the release was played by doEventWillMoveTo and is not
    // repeated here.
    if (clickAniType_ == ClickAniType::Squash && pressedShown_) {
        stopActionByTag(kTagRelease);
        runScaleSteps(kTagRelease,
                      {{1.2f, 1.2f, 0.07f}, {1.0f, 1.0f, 0.1f}, {1.1f, 1.1f, 0.08f}, {1.0f, 1.0f, 0.1f},
                       {1.05f, 1.05f, 0.09f}, {1.0f, 1.0f, 0.1f}},
                      true);
    }
    YRBase::doEventTouchEnded(node, event);
}

// ---- title ----

void YRButton::addTitle(eng::Label* label) {
    titleControl_ = label;
    label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // The centre is worked out from the content size at this moment, so the size should be set
    // before the title is added.
    label->setPosition(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
    getProtectedNode()->addChild(label, 1);
}

void YRButton::ensureTitle() {
    // The label starts hidden, so font, size or colour can be set before any text; setTitle(text)
    // shows it once the text is not empty.
    if (titleControl_) return;
    eng::Label* label = eng::Label::create();
    if (!label) return;
    addTitle(label);
    label->setVisible(false);
}

void YRButton::setTitle(const char* text) {
    ensureTitle();
    if (!titleControl_) return;
    const std::string value = text ? text : "";
    titleControl_->setString(value);
    titleControl_->setVisible(!value.empty());
}

void YRButton::setTitle(const char* text, const char* fontFile, float size, const eng::Color3B& color) {
    // An existing title is left untouched, text included; use setTitle(text) to change it.
    if (titleControl_) return;
    eng::Label* label = eng::Label::createWithTTF(text ? text : "", fontFile ? fontFile : "", size);
    if (!label) return;
    label->setTextColor(eng::Color4B(color, 255));
    addTitle(label);
}

void YRButton::setTitleSystemFont(const char* text, const char* fontName, float size, const eng::Color3B& color) {
    if (titleControl_) return;
    eng::Label* label = eng::Label::createWithSystemFont(text ? text : "", fontName ? fontName : "", size);
    if (!label) return;
    label->setTextColor(eng::Color4B(color, 255));
    addTitle(label);
}

void YRButton::setTitleFont(const char* fontFile) {
    ensureTitle();
    if (!titleControl_ || !fontFile) return;
    // The current config is copied and only the path replaced, so the other font settings are
    // kept.
    eng::TTFConfig config = titleControl_->getTTFConfig();
    config.fontFilePath = fontFile;
    titleControl_->setTTFConfig(config);
}

void YRButton::setTitleColor(const eng::Color3B& color) {
    ensureTitle();
    if (titleControl_) titleControl_->setColor(color);
}

void YRButton::setTitleFontSize(float size) {
    ensureTitle();
    if (!titleControl_) return;
    eng::TTFConfig config = titleControl_->getTTFConfig();
    // An empty font path is taken to mean a system font, whose size is set on the label instead of
    // through the TTF config.
    if (!config.fontFilePath.empty()) {
        config.fontSize = size;
        titleControl_->setTTFConfig(config);
    } else {
        titleControl_->setSystemFontSize(size);
    }
}
