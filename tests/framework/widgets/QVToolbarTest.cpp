/*
 * Checks a toolbar that turns taps and the device's back and menu keys into callbacks, mute flags
 * and platform requests. The tests place buttons at known points or use key-only toolbars, tap or
 * press keys, and compare the tags, counters or recorded bridge calls that result. The times of
 * the last key presses, the back key switch, the sound state and the bridge are shared by the
 * whole process, so the fixture sets them up before each test. Key presses that are meant to count
 * need a pause before them, which keyAfterPause supplies.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../fixtures/GLPackTest.h"
#include "../fixtures/RecordingDeviceBridge.h"
#include "engine/events/Event.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "framework/nodes/YRButton.h"
#include "framework/platform/YRUtils.h"
#include "framework/widgets/QVToolbar.h"
#include "support/ScratchFolder.h"

namespace {

// Button pictures of 60 x 60, a temporary settings store for the mute flags
// and a device bridge that records the platform requests.
class ToolbarTest : public GLPackTest {
protected:
    void SetUp() override {
        GLPackTest::SetUp();
        if (IsSkipped()) return;
        for (const char* name : {"button/back.png", "button/home.png", "button/menu.png", "button/menu_opened.png",
                                 "button/music_on.png", "button/music_off.png", "button/music_def_on.png",
                                 "button/music_def_off.png", "button/camera.png", "button/rate.png"})
            writePicture(name, 60, 60, eng::Color4B(200, 100, 50, 255));
        // A fatal failure here ends SetUp and keeps the test body from running, so the store is
        // not opened on an empty path.
        ASSERT_FALSE(settings_.empty());
        eng::SettingsStore::getInstance()->openAt(settings_);
        YRUtils::resetSoundState();
        YRUtils::resetBridgeState();
        auto owned = std::make_unique<RecordingDeviceBridge>();
        // Taken before the move, since owned is null afterwards. The pointer is for the test body
        // only, as TearDown takes the bridge away again.
        bridge = owned.get();
        YRUtils::setDeviceBridge(std::move(owned));
        QVToolbar::setBackKeyEnabled(true);
        // The key debounce is process-wide: forget the last test's presses.
        QVToolbar::s_keyBackClickedTime = QVToolbar::s_keyMenuClickedTime = 0;
    }
    void TearDown() override {
        // The bridge, the sound state and the back key switch outlive the fixture, so they are put
        // back for whatever runs next.
        YRUtils::setDeviceBridge(nullptr);
        YRUtils::resetBridgeState();
        YRUtils::resetSoundState();
        QVToolbar::setBackKeyEnabled(true);
        GLPackTest::TearDown();
    }

    static void key(eng::KeyCode code) {
        eng::Director::getInstance()->getView()->handleKey(code, true);
        eng::Director::getInstance()->getView()->handleKey(code, false);
    }
    // Presses the key and lets a second pass so a repeat window is over.
    void keyAfterPause(eng::KeyCode code) {
        // The wait comes before the press. A press 500 ms after an accepted one is dropped and one
        // after 900 ms is not, so a second is enough; a key() right after this one still falls in
        // the repeat window.
        robot.waitMilliseconds(1000);
        key(code);
    }

    // A toolbar on the running scene recording the tags of clicked buttons.
    QVToolbar* makeToolbar() {
        QVToolbar* toolbar = QVToolbar::create([this](eng::Node* button, YRTouchEvent*) {
            // A click that came without a button is stored as -1, so it cannot be mistaken for no
            // click at all.
            clicked.push_back(button ? button->getTag() : -1);
        });
        robot.scene()->addChild(toolbar);
        return toolbar;
    }

    RecordingDeviceBridge* bridge = nullptr;
    std::vector<int> clicked;

private:
    // Members are initialised in the order they are declared, and settings_ asks scratch_ for its
    // folder, so scratch_ has to stay first.
    ScratchFolder scratch_;
    const std::string settings_ = scratch_.folder();
};

TEST_F(ToolbarTest, TapsReachTheCallbackWithTheButtonTag) {
    QVToolbar* toolbar = makeToolbar();
    toolbar->addButton("button/back.png", 100, 100, QVToolbar::kTagBack);
    toolbar->addButton("button/home.png", 300, 100, QVToolbar::kTagHome);
    toolbar->addButton("button/rate.png", 500, 100, 7, 2.0f);
    struct Case { const char* name; eng::Vec2 at; std::vector<int> tags; };
    // A 60 wide button reaches 30 to each side. At scale 2 the one at x 500 reaches 560, so 555
    // hits it; unscaled it would end at 530. The first two cover 70 to 130 and 270 to 330, so 200
    // touches neither.
    const Case cases[] = {
        {"back button", {100, 100}, {QVToolbar::kTagBack}},
        {"home button", {300, 100}, {QVToolbar::kTagHome}},
        {"scaled button, at its widened edge", {555, 100}, {7}},
        {"between buttons", {200, 100}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicked.clear();
        robot.tap(c.at);
        robot.advance(0.5f);
        EXPECT_EQ(clicked, c.tags);
    }
    // The button has been tapped by now and must be back at its own scale of 2, not at 1.
    EXPECT_EQ(toolbar->getButtonByTag(7)->getScale(), 2.0f);
    EXPECT_EQ(toolbar->getButtonByTag(99), nullptr);
}

TEST_F(ToolbarTest, MusicButtonTogglesBothMuteFlagsAndItsImage) {
    QVToolbar* toolbar = makeToolbar();
    // The file given here is not the one shown: for the music tag the toolbar puts in its default
    // pair of pictures and picks one by the mute state.
    toolbar->addButton("button/music_on.png", 100, 100, QVToolbar::kTagMusic);
    YRButton* music = toolbar->getButtonByTag(QVToolbar::kTagMusic);
    EXPECT_EQ(music->getSpriteFileName(), "button/music_def_on.png") << "default image, music on";

    struct Step { const char* name; bool muted; const char* image; };
    const Step steps[] = {
        {"first tap mutes", true, "button/music_def_off.png"},
        {"second tap unmutes", false, "button/music_def_on.png"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        robot.tap({100, 100});
        robot.advance(0.5f);
        EXPECT_EQ(YRUtils::getIsBGMusicMute(), s.muted);
        EXPECT_EQ(YRUtils::getIsEffectMute(), s.muted);
        EXPECT_EQ(music->getSpriteFileName(), s.image);
    }
    EXPECT_EQ(clicked, (std::vector<int>{QVToolbar::kTagMusic, QVToolbar::kTagMusic}));

    // New pictures take effect at once, without a tap. The second tap turned the sound on again,
    // so the first of the pair shows.
    toolbar->setMusicButtonFile("button/music_on.png", "button/music_off.png");
    EXPECT_EQ(music->getSpriteFileName(), "button/music_on.png");
    // The flag is changed directly, not through the button, so the toolbar is then told to read it
    // again. Only the music flag is set here, and that is enough to turn the picture to off.
    YRUtils::setIsBGMusicMute(true);
    toolbar->resetMusicButtonStatus();
    EXPECT_EQ(music->getSpriteFileName(), "button/music_off.png");
}

TEST_F(ToolbarTest, BackKeyPressesTheBackButtonFirstThenHomeThenClose) {
    struct Case { const char* name; std::vector<int> tags; int pressed; };
    // The tags are added in the reverse of the expected priority, so a toolbar that took the first
    // button added would fail. A pressed value of 0 means no click is due.
    const Case cases[] = {
        {"back beats home and close", {QVToolbar::kTagClose, QVToolbar::kTagHome, QVToolbar::kTagBack},
         QVToolbar::kTagBack},
        {"home beats close", {QVToolbar::kTagClose, QVToolbar::kTagHome}, QVToolbar::kTagHome},
        {"close alone", {QVToolbar::kTagClose}, QVToolbar::kTagClose},
        {"no such button", {7}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVToolbar* toolbar = makeToolbar();
        float x = 100;
        for (int tag : c.tags) toolbar->addButton("button/back.png", x += 100, 100, tag);
        clicked.clear();
        keyAfterPause(eng::KeyCode::Back);
        EXPECT_EQ(clicked, c.pressed ? std::vector<int>{c.pressed} : std::vector<int>{});
        // A toolbar left on the scene would compete with the next case's toolbar for the key.
        toolbar->removeFromParent();
    }
}

TEST_F(ToolbarTest, BackKeyIsRefusedWhenHiddenDisabledOrSwitchedOff) {
    struct Case {
        const char* name;
        bool hideParent, hideButton, invisibleBackKey, disableButton, switchOff;
        int buttonPresses, backCalls;
    };
    // The two counters can differ. A hidden or disabled button is not pressed, but the back key
    // callback still runs; a hidden parent or the global switch stops both. The invisible back key
    // setting lets a hidden button be pressed after all.
    const Case cases[] = {
        {"plain", false, false, false, false, false, 1, 1},
        {"toolbar's parent hidden", true, false, false, false, false, 0, 0},
        {"button hidden", false, true, false, false, false, 0, 1},
        {"button hidden, invisible back key", false, true, true, false, false, 1, 1},
        {"button disabled", false, false, false, true, false, 0, 1},
        {"back key switched off", false, false, false, false, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Node* holder = eng::Node::create();
        robot.scene()->addChild(holder);
        // The toolbar's callback refers to this local, which ends with the round, so the holder
        // and its toolbar are removed before that.
        int backCalls = 0;
        QVToolbar* toolbar = QVToolbar::create([this](eng::Node* b, YRTouchEvent*) { clicked.push_back(b->getTag()); });
        toolbar->setOnBackKey([&backCalls] { ++backCalls; });
        holder->addChild(toolbar);
        YRButton* back = toolbar->addButton("button/back.png", 100, 100, QVToolbar::kTagBack);
        // The parent is hidden, not the toolbar itself, so the toolbar has to look beyond its own
        // visible flag.
        holder->setVisible(!c.hideParent);
        back->setVisible(!c.hideButton);
        toolbar->setInvisibleBackKey(c.invisibleBackKey);
        if (c.disableButton) back->setEnabled(false, true);
        QVToolbar::setBackKeyEnabled(!c.switchOff);
        clicked.clear();
        keyAfterPause(eng::KeyCode::Back);
        EXPECT_EQ(static_cast<int>(clicked.size()), c.buttonPresses);
        EXPECT_EQ(backCalls, c.backCalls);
        QVToolbar::setBackKeyEnabled(true);
        holder->removeFromParent();
    }
}

TEST_F(ToolbarTest, KeyPressesCloseTogetherCountOnceAcrossToolbars) {
    int backCalls = 0;
    // Both toolbars raise the same counter, so a press handled by each of them would add 2.
    robot.scene()->addChild(QVToolbar::createBackKey([&backCalls] { ++backCalls; }));
    robot.scene()->addChild(QVToolbar::createBackKey([&backCalls] { ++backCalls; }));
    struct Step { const char* name; int64_t waitMs; int backCallsAfter; };
    // Counted from the first press, these fall at 0, 500 and 900 ms. The last comes only 400 ms
    // after the ignored one and still counts, so an ignored press does not restart the window.
    const Step steps[] = {
        {"first press: only one of the two toolbars acts", 1000, 1},
        {"500 ms later: ignored", 500, 1},
        {"900 ms after the accepted press", 400, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        robot.waitMilliseconds(s.waitMs);
        key(eng::KeyCode::Back);
        EXPECT_EQ(backCalls, s.backCallsAfter);
    }
}

TEST_F(ToolbarTest, TheFrontMostReceiverTakesTheBackKeyAlone) {
    struct Case { const char* name; bool frontVisible; const char* acts; };
    const Case cases[] = {
        {"the front one acts, the one behind does not", true, "front"},
        {"a hidden front one lets the one behind act", false, "behind"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both callbacks append to this string, so a press that reached both toolbars would show
        // up as a longer text instead of passing unseen.
        std::string acted;
        QVToolbar* behind = QVToolbar::createBackKey([&acted] { acted += "behind"; });
        QVToolbar* front = QVToolbar::createBackKey([&acted] { acted += "front"; });
        robot.scene()->addChild(behind, 1);
        robot.scene()->addChild(front, 5);
        front->setVisible(c.frontVisible);
        keyAfterPause(eng::KeyCode::Back);
        EXPECT_EQ(acted, c.acts);
        behind->removeFromParent();
        front->removeFromParent();
    }
}

TEST_F(ToolbarTest, MenuKeyRequestsTheExitOncePerRepeatWindow) {
    QVToolbar* toolbar = makeToolbar();
    // The next press follows 300 ms after this one, inside the repeat window, so the bridge must
    // hold a single request.
    keyAfterPause(eng::KeyCode::Menu);
    robot.waitMilliseconds(300);
    key(eng::KeyCode::Menu);
    EXPECT_EQ(bridge->calls, (std::vector<std::string>{"void 16 "}));

    toolbar->setVisible(false);
    // With a full pause before it this press is not a repeat, so it is the hidden state that has
    // to keep the count at 1.
    keyAfterPause(eng::KeyCode::Menu);
    EXPECT_EQ(bridge->calls.size(), 1u) << "a hidden toolbar ignores the menu key";
}

}  // namespace
