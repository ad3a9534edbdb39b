/*
 * Drives QVModalDialog through its life: hidden after creation, showing from show() on, shown once
 * the animation ends, then closing, hidden and perhaps removed. Each test builds content, places
 * the dialog above a clickable scene sprite and sends taps or back keys through the real view.
 * Handlers add tags to a shared list, which tells who received the input. As a dialog may delete
 * itself, questions asked after a close go through a weak reference, while the plain pointer
 * serves as long as the dialog is alive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../fixtures/GLPackTest.h"
#include "engine/base/WeakRef.h"
#include "engine/events/Event.h"
#include "engine/nodes/LayerColor.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRLayer.h"
#include "framework/nodes/YRSprite.h"
#include "framework/widgets/QVModalDialog.h"
#include "framework/widgets/QVToolbar.h"

namespace {

// The panel is centred here, so it covers x 530 to 830 and y 280 to 480, well away from kOutside.
const eng::Vec2 kPanelAt(680, 380);   // a 300 x 200 panel
const eng::Vec2 kButtonAt(780, 440);  // a 40 x 40 button on it
const eng::Vec2 kOutside(100, 100);   // where a sprite of the scene lies beneath

// A scene with a click-able sprite in its corner and, over it, a dialog whose
// content is a panel with buttons; clicks are recorded by tag.
class ModalDialogTest : public GLPackTest {
protected:
    void SetUp() override {
        GLPackTest::SetUp();
        // A skip in the base SetUp ends just that function, so it has to be checked here before
        // anything uses the scene.
        if (IsSkipped()) return;
        writePicture("dlg/panel.png", 300, 200, eng::Color4B(250, 240, 200, 255));
        writePicture("button/back.png", 40, 40, eng::Color4B(200, 60, 60, 255));
        // These are static, so values from an earlier test would carry over into the key tests.
        QVToolbar::s_keyBackClickedTime = QVToolbar::s_keyMenuClickedTime = 0;
        QVToolbar::setBackKeyEnabled(true);
        YRSprite* beneath = YRSprite::create("dlg/panel.png", true);
        beneath->setPosition(kOutside);
        // -1 marks the sprite beneath, so a -1 in the list means that a tap got through the
        // dialog.
        beneath->setOnClick([this](eng::Node*, YRTouchEvent*) { clicked.push_back(-1); });
        robot.scene()->addChild(beneath);
    }

    // Content with a panel and, for each tag, a button (all at kButtonAt) whose
    // handler records its tag and, when asked, closes the dialog.
    YRLayer* makeContent(const std::vector<int>& tags, bool buttonsClose) {
        YRLayer* content = YRLayer::create();
        YRSprite* panel = YRSprite::create("dlg/panel.png", true);
        panel->setPosition(kPanelAt);
        content->addChild(panel);
        for (int tag : tags) {
            YRButton* button = YRButton::create("button/back.png");
            button->setPosition(kButtonAt);
            button->setTag(tag);
            // Reads the dialog member when clicked, not now, so the content can be built before
            // the dialog that holds it.
            button->setOnClick([this, buttonsClose](eng::Node* node, YRTouchEvent*) {
                clicked.push_back(node->getTag());
                if (buttonsClose) dialog->close(-1);
            });
            panel->addChild(button);  // found through the content's descendants
            // Child positions count from the panel's lower left corner: (780, 440) - (680, 380) +
            // (150, 100) = (250, 160), which puts the button at kButtonAt on the screen.
            button->setPosition(kButtonAt - kPanelAt + eng::Vec2(150, 100));
        }
        return content;
    }
    // Returns with the show animation finished, as 0.6 s is long enough for it. The content may be
    // null.
    QVModalDialog* showDialog(YRBase* content, bool autoRemove, int type = QVModalDialogAnimationPop) {
        watch(QVModalDialog::create(content, autoRemove));
        robot.scene()->addChild(dialog, 100);
        dialog->show(type);
        robot.advance(0.6f);
        return dialog;
    }
    // Sends press and release, as a real key would.
    static void backKey() {
        eng::Director::getInstance()->getView()->handleKey(eng::KeyCode::Back, true);
        eng::Director::getInstance()->getView()->handleKey(eng::KeyCode::Back, false);
    }
    // Weak: an auto-removed dialog is gone.
    bool isOnScene() const {
        // The weak reference gives null once the dialog is destroyed, which counts as not on the
        // scene.
        QVModalDialog* alive = watched.get();
        return alive && alive->getParent();
    }
    bool isShowingNow() const {
        QVModalDialog* alive = watched.get();
        return alive && alive->isShowing();
    }
    // Keeps both pointers in step; a test that creates a dialog must come through here, or the
    // queries above would answer for an earlier one.
    void watch(QVModalDialog* made) {
        dialog = made;
        watched = made;
    }

    // Not cleared when the dialog removes itself, so use it only while the dialog is known to be
    // alive.
    QVModalDialog* dialog = nullptr;
    eng::WeakRef<QVModalDialog> watched;
    std::vector<int> clicked;
};

// Follows one dialog from creation to removal, checking state, callbacks and animation at each
// stage.
TEST_F(ModalDialogTest, ShowsOverAMaskAndRemovesItselfAfterClosing) {
    YRLayer* content = makeContent({}, false);
    watch(QVModalDialog::create(content, true));
    robot.scene()->addChild(dialog, 100);
    EXPECT_FALSE(dialog->isShowing()) << "hidden until shown";
    EXPECT_FALSE(content->isEnabled()) << "untouchable until shown";

    int shownCalls = 0, closeCalls = 0;
    dialog->setOnDialogShown([&shownCalls](QVModalDialog*) { ++shownCalls; });
    dialog->setOnDialogClose([&closeCalls](QVModalDialog*) { ++closeCalls; });
    dialog->show(QVModalDialogAnimationPop);
    EXPECT_TRUE(dialog->isShowing());
    EXPECT_FALSE(dialog->isShown()) << "still popping in";
    // The content takes touches from the moment show() is called, not from the end of the
    // animation.
    EXPECT_TRUE(content->isEnabled());
    const eng::Size window = eng::Director::getInstance()->getWinSize();
    EXPECT_EQ(dialog->getMaskLayer()->getContentSize(), window);

    robot.advance(0.6f);
    EXPECT_TRUE(dialog->isShown());
    EXPECT_EQ(shownCalls, 1);
    EXPECT_EQ(dialog->getMaskLayer()->getOpacity(), 150);
    EXPECT_FLOAT_EQ(content->getScale(), 1.0f);

    dialog->show(QVModalDialogAnimationPop);  // already visible: ignored
    dialog->close(-1);
    dialog->close(-1);  // a close already runs: ignored
    // The close callback runs inside close(), before any time passes, and once in spite of the
    // second call.
    EXPECT_EQ(closeCalls, 1);
    // Disabled as soon as closing begins, so a button cannot be clicked during the closing
    // animation.
    EXPECT_FALSE(content->isEnabled());
    robot.advance(0.2f);
    EXPECT_NEAR(content->getScale(), 1.3f, 0.02f) << "a popped dialog closes with the pop";
    // 0.65 s after the close the dialog is hidden but still a child of the scene. Removal is a
    // later step, seen after another 0.1 s.
    robot.advance(0.45f);
    EXPECT_FALSE(dialog->isShowing());
    EXPECT_FALSE(dialog->isShown());
    EXPECT_TRUE(isOnScene());
    robot.advance(0.1f);
    EXPECT_FALSE(isOnScene()) << "auto remove";
}

TEST_F(ModalDialogTest, CloseWithoutATypeUsesTheShowType) {
    struct Case { const char* name; int type; float minScale, maxScale; };
    const Case cases[] = {
        {"pop grows first", QVModalDialogAnimationPop, 1.25f, 1.35f},
        {"zoom barely moves before shrinking", QVModalDialogAnimationZoom, 0.95f, 1.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YRLayer* content = makeContent({}, false);
        showDialog(content, true, c.type);
        EXPECT_TRUE(dialog->isShown());
        dialog->close(-1);
        robot.advance(0.2f);
        EXPECT_GE(content->getScale(), c.minScale);
        EXPECT_LE(content->getScale(), c.maxScale);
        robot.advance(1.0f);
        EXPECT_FALSE(isOnScene());
    }
}

// An outside tap and the back key both press a tagged button in the content, back before close. If
// neither exists, the dialog closes itself. A disabled button still counts as found, so the input
// does nothing and the dialog stays open.
TEST_F(ModalDialogTest, OutsideTapAndBackKeyPressTheContentsBackOrCloseButton) {
    constexpr int kBack = QVModalDialog::kTagBackButton, kClose = QVModalDialog::kTagCloseButton;
    enum Input { kTapOutside, kBackKey };
    struct Case {
        const char* name;
        std::vector<int> tags;
        bool disableButtons;
        Input input;
        std::vector<int> clicks;
        bool showingAfter;
    };
    const Case cases[] = {
        {"tap outside presses back", {kClose, kBack}, false, kTapOutside, {kBack}, false},
        {"back key presses back", {kClose, kBack}, false, kBackKey, {kBack}, false},
        {"close when there is no back", {kClose}, false, kTapOutside, {kClose}, false},
        {"no button: tap closes", {}, false, kTapOutside, {}, false},
        {"no button: back key closes", {}, false, kBackKey, {}, false},
        {"disabled back: tap does nothing", {kBack}, true, kTapOutside, {}, true},
        {"disabled back: key does nothing", {kBack}, true, kBackKey, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YRLayer* content = makeContent(c.tags, true);
        showDialog(content, true);
        // The panel is the content's first child and holds the buttons, hence getChildren()[0].
        if (c.disableButtons)
            for (int tag : c.tags) YRBase::convertToYRBase(content->getChildren()[0]->getChildByTag(tag))->setEnabled(false, true);
        // Emptied after the show, so that the list holds nothing but the results of the input
        // below.
        clicked.clear();
        robot.waitMilliseconds(1000);
        if (c.input == kTapOutside) robot.tap(kOutside);
        else backKey();
        robot.advance(0.8f);
        EXPECT_EQ(clicked, c.clicks) << "the scene's sprite beneath never gets the tap";
        EXPECT_EQ(isShowingNow(), c.showingAfter);
        // The disabled cases leave their dialog open; it would cover the next case. The others
        // have removed themselves, so the pointer is used only after the weak check.
        if (isOnScene()) dialog->removeFromParent();
    }
}

// The dialog calls the button's handler directly instead of imitating a click, so no bounce starts
// and a bounce already running neither blocks nor repeats the call.
TEST_F(ModalDialogTest, ClosingByKeyOrTapRunsTheHandlerOnceWithoutTheButtonsClick) {
    enum Input { kTapOutside, kBackKey };
    struct Case {
        const char* name;
        bool bouncing;     // a click bounce of the button is still running
        bool withHandler;  // the tagged button has a click handler
        int handlerRuns;
    };
    const Case cases[] = {
        {"bounce button", false, true, 1},
        {"bounce button still bouncing", true, true, 1},
        {"tagged button without a handler: the dialog closes itself", false, false, 0},
    };
    for (Input input : {kTapOutside, kBackKey}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(input == kTapOutside ? "tap outside, " : "back key, ") + c.name);
            YRLayer* content = makeContent({QVModalDialog::kTagBackButton}, true);
            auto* button = static_cast<YRButton*>(content->getChildren()[0]->getChildByTag(QVModalDialog::kTagBackButton));
            button->setClickAniType(YRButton::ClickAniType::Bounce);
            // A tagged button without a handler cannot close the dialog, so the dialog must do it
            // and the list stays empty.
            if (!c.withHandler) button->setOnClick(nullptr);
            showDialog(content, true);
            if (c.bouncing) ASSERT_TRUE(button->playClickAniScale());
            // Noted before the input, as a bounce started by the test itself would make the check
            // for a new bounce meaningless.
            const bool bouncedBefore = button->getActionByTag(YRButton::kTagClickBounce) != nullptr;
            clicked.clear();
            robot.waitMilliseconds(1000);
            if (input == kTapOutside) robot.tap(kOutside);
            else backKey();
            // Counted before the closing time passes: the handler runs with the input, not after
            // an animation. The second count, 0.8 s later, catches a delayed repeat.
            EXPECT_EQ(static_cast<int>(clicked.size()), c.handlerRuns);
            if (!bouncedBefore) EXPECT_EQ(button->getActionByTag(YRButton::kTagClickBounce), nullptr) << "no click bounce";
            robot.advance(0.8f);
            EXPECT_EQ(static_cast<int>(clicked.size()), c.handlerRuns) << "once";
            EXPECT_FALSE(isOnScene()) << "the dialog ended";
            if (isOnScene()) dialog->removeFromParent();
        }
    }
}

TEST_F(ModalDialogTest, TouchesInsideTheContentStayWithIt) {
    YRLayer* content = makeContent({QVModalDialog::kTagBackButton}, false);
    // The buttons do not close here and the dialog is kept, so one dialog serves both cases.
    showDialog(content, false);
    struct Case { const char* name; eng::Vec2 at; std::vector<int> clicks; };
    const Case cases[] = {
        {"on the panel: nothing", kPanelAt + eng::Vec2(-100, -50), {}},
        {"on the back button: its handler only", kButtonAt, {QVModalDialog::kTagBackButton}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicked.clear();
        robot.tap(c.at);
        robot.advance(0.8f);
        EXPECT_EQ(clicked, c.clicks);
        EXPECT_TRUE(dialog->isShowing());
    }
}

TEST_F(ModalDialogTest, OutsideClickOptions) {
    // Mode 0 leaves the dialog as created, 1 switches off closing by an outside click, 2 sets a
    // handler, which then runs in place of the close.
    struct Case { const char* name; int mode; bool showingAfter; int outsideCalls; };
    const Case cases[] = {
        {"default closes", 0, false, 0},
        {"click-outside close off", 1, true, 0},
        {"own handler replaces the close", 2, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int outsideCalls = 0;
        YRLayer* content = makeContent({}, false);
        // Without auto remove, the dialog outlives its close, so the plain pointer can still be
        // asked below.
        watch(QVModalDialog::create(content, false));
        if (c.mode == 1) dialog->setClickOutsideClose(false);
        if (c.mode == 2) dialog->setOnClickOutside([&outsideCalls](eng::Node*, YRTouchEvent*) { ++outsideCalls; });
        robot.scene()->addChild(dialog, 100);
        dialog->show(QVModalDialogAnimationZoom);
        robot.advance(0.6f);
        clicked.clear();
        robot.tap(kOutside);
        robot.advance(0.8f);
        EXPECT_EQ(dialog->isShowing(), c.showingAfter);
        EXPECT_EQ(outsideCalls, c.outsideCalls);
        EXPECT_TRUE(clicked.empty()) << "the mask keeps the tap from the scene";
        // Ends the case with the dialog off the scene, before the counter its handler refers to
        // goes out of scope.
        dialog->removeFromParent();
    }
}

// Without auto remove, a closed dialog stays in the scene, hidden and ready for another show().
TEST_F(ModalDialogTest, AKeptDialogShowsAgainAndBackKeyCanBeSwitchedOff) {
    YRLayer* content = makeContent({}, false);
    showDialog(content, false);
    dialog->close(-1);
    robot.advance(1.0f);
    EXPECT_TRUE(isOnScene());
    EXPECT_FALSE(dialog->isShowing());

    dialog->show(QVModalDialogAnimationPop);
    robot.advance(0.6f);
    EXPECT_TRUE(dialog->isShown());
    // The closing animation changed the content, so a second show has to end at full scale and
    // opacity again.
    EXPECT_FLOAT_EQ(content->getScale(), 1.0f);
    EXPECT_EQ(content->getOpacity(), 255);

    // Switched off while the dialog is open, and it must take effect at once for the next back
    // key.
    dialog->setKeyEscapeClose(false);
    robot.waitMilliseconds(1000);
    backKey();
    robot.advance(0.8f);
    EXPECT_TRUE(dialog->isShowing()) << "no back key object";
}

// With null content the show still completes, but close() and the back key have no effect, so the
// dialog stays even though auto remove is on.
TEST_F(ModalDialogTest, ADialogWithoutContentIgnoresClose) {
    showDialog(nullptr, true);
    EXPECT_TRUE(dialog->isShown());
    dialog->close(-1);
    robot.waitMilliseconds(1000);
    backKey();
    robot.advance(1.0f);
    EXPECT_TRUE(dialog->isShowing());
    EXPECT_TRUE(isOnScene());
}

}  // namespace
