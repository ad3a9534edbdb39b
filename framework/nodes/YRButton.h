/*
 * Declares an image button whose click and idle animations are picked independently by two enums.
 * The static defaults seed new buttons, while the instance setters change one button and take
 * effect at once if it is running. Touch overrides drive the click animation, and the title
 * methods all work on a single label that may not exist yet.
 */
#pragma once
#include <array>
#include <initializer_list>
#include <string>

#include "framework/nodes/YRSpriteImageView.h"

namespace eng {
class Label;
}

// An image view with a click sound, an optional title, a click animation and
// an idle animation.
class YRButton : public YRSpriteImageView {
public:
    // Bounce plays on the click itself and blocks further clicks until it ends; Squash follows the
    // finger, reacting to press, slide and release.
    enum class ClickAniType { None = 0, Bounce = 1, Squash = 2 };
    enum class NormalAniType { None = 0, Bounce = 1, Breathe = 2, Wobble = 3 };

    // Action tags.
    static constexpr int kTagClickBounce = 6387;
    // Shared by all the idle types, so one stopActionByTag call ends whichever is running.
    static constexpr int kTagIdle = 6388;
    static constexpr int kTagJump = 6389;
    static constexpr int kTagSquash = 6390;
    static constexpr int kTagRelease = 6391;

    static YRButton* create();
    static YRButton* create(const char* file);

    bool init() override;

    void doEventClick(eng::Node* node, YRTouchEvent* event) override;
    bool doEventTouchAble(eng::Node* node, YRTouchEvent* event) override;
    bool doEventWillMoveTo(eng::Node* node, YRTouchEvent* event) override;
    void doEventTouchEnded(eng::Node* node, YRTouchEvent* event) override;

    virtual void setClickAniType(ClickAniType type);
    virtual ClickAniType getClickAniType() const { return clickAniType_; }
    virtual void setNormalAniType(NormalAniType type);
    virtual NormalAniType getNormalAniType() const { return normalAniType_; }
    virtual void setClickSoundName(const std::string& name) { clickSoundName_ = name; }
    virtual const std::string& getClickSoundName() const { return clickSoundName_; }

    static void setDefaultClickAniType(ClickAniType type) { s_defaultClickAniType = type; }
    static void setDefaultNormalAniType(NormalAniType type) { s_defaultNormalAniType = type; }
    // Null is stored as an empty name, which doEventClick treats as no sound.
    static void setDefaultClickSoundName(const char* name) { s_defaultClickSoundName = name ? name : ""; }

    void playNormalAni();
    // Returns false, starting nothing, if a bounce is still running.
    bool playClickAniScale();
    void playJumpAni();

    void setTitle(const char* text);
    void setTitle(const char* text, const char* fontFile, float size, const eng::Color3B& color);
    void setTitleSystemFont(const char* text, const char* fontName, float size, const eng::Color3B& color);
    void setTitleFont(const char* fontFile);
    void setTitleColor(const eng::Color3B& color);
    void setTitleFontSize(float size);
    // Null until a title setter has created the label, so callers must check it.
    eng::Label* getTitleControl() const { return titleControl_; }

    void onEnterTransitionDidFinish() override;

    static ClickAniType s_defaultClickAniType;
    static NormalAniType s_defaultNormalAniType;
    static std::string s_defaultClickSoundName;

protected:
    YRButton() = default;
    // The constructor is protected, so eng::Creator needs friend access to build a button.
    friend struct eng::Creator;
    void ensureTitle();
    void addTitle(eng::Label* label);
    void runScaleSteps(int tag, const std::initializer_list<std::array<float, 3>>& steps, bool thenIdle);

    eng::Label* titleControl_ = nullptr;  // owned by the protected node
    ClickAniType clickAniType_ = ClickAniType::None;
    NormalAniType normalAniType_ = NormalAniType::None;
    std::string clickSoundName_;
    // True while the squashed look is showing; it lets move events detect the finger leaving or
    // re-entering the button.
    bool pressedShown_ = false;
};
