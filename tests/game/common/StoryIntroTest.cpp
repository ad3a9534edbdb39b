/*
 * Checks the story page shown for a mini-game and the yes/no dialog: what they show, when they
 * close, and that each close is reported once. The fixtures write small pictures, a voice file and
 * dialog layouts for the test, and swap in an audio engine that records its calls. A test adds the
 * page or dialog to the robot's scene, runs frames and taps, and counts the callbacks. Weak
 * references then show whether the node has removed itself. One further fixture loads the story
 * pictures from the real pack instead.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../framework/fixtures/GLPackTest.h"
#include "Classes/common/Common.h"
#include "Classes/common/MangaIntro.h"
#include "Classes/common/TipDialog.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/WeakRef.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "framework/nodes/YRButton.h"
#include "framework/platform/YRUtils.h"
#include "framework/widgets/QVModalDialog.h"
#include "framework/widgets/QVToolbar.h"

namespace {

// Half of the 1363 x 768 window in each direction.
const eng::Vec2 kMiddle(681.5f, 384.0f);

class StoryIntro : public GLPackTest {
protected:
    // A skip in the base SetUp only leaves that function, so it has to be asked for here before
    // anything is written. The raw audio pointer is taken before the move, since the engine
    // belongs to AudioEngine afterwards.
    void SetUp() override {
        GLPackTest::SetUp();
        if (IsSkipped()) return;
        auto owned = std::make_unique<eng::RecordingAudioEngine>();
        audio = owned.get();
        eng::AudioEngine::setInstance(std::move(owned));
        YRUtils::resetSoundState();
        writePicture("game/tips/tip05.png", 1363, 768, eng::Color4B(250, 220, 160, 255));
        writeText("sound/voice_P005_aside.mp3", "x");
    }
    // Undoes SetUp in reverse: sounds are released while the recording engine is still installed,
    // then the engine goes, and the base fixture comes last.
    void TearDown() override {
        Common::sound.releaseAllSound();
        YRUtils::resetSoundState();
        eng::AudioEngine::setInstance(nullptr);
        GLPackTest::TearDown();
    }
    // The line must both start with "play " and name the voice, so another kind of call that
    // mentions the file does not count.
    bool playedVoice() const {
        for (const std::string& line : audio->calls())
            if (line.rfind("play ", 0) == 0 && line.find("voice_P005_aside") != std::string::npos) return true;
        return false;
    }

    eng::RecordingAudioEngine* audio = nullptr;
};

TEST_F(StoryIntro, VoiceAndPictureFollowTheGameNumber) {
    struct Case { int number; const char* voice; const char* picture; };
    // The number is padded to two digits in the picture name and three in the voice key, so 5
    // gives tip05 and P005. Numbers 12 and 0 have no voice and return an empty key, but still get
    // a picture name.
    const Case cases[] = {
        {1, "P001:P001_aside", "game/tips/tip01.png"},
        {5, "P005:P005_aside", "game/tips/tip05.png"},
        {11, "P011:P011_aside", "game/tips/tip11.png"},
        {12, "", "game/tips/tip12.png"},
        {0, "", "game/tips/tip00.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(MangaIntro::getSoundName(static_cast<GameNumber>(c.number)), c.voice);
        EXPECT_EQ(MangaIntro::getPictureName(static_cast<GameNumber>(c.number)), c.picture);
    }
}

// Times from the voice's start; the page finishes once, after its 0.5 s fade.
TEST_F(StoryIntro, TapsAndTimeoutFinishExactlyOnce) {
    struct Case { const char* name; int number; float tapAt; float finishedAt; };
    // A tap that counts closes the page at its own time plus the fade: 1.2 + 0.5 = 1.7 s. Without
    // one the timeout gives 6 + 0.5 = 6.5 s. The tap at 6.2 s falls inside that fade and must
    // neither restart it nor report a second finish.
    const Case cases[] = {
        {"tap at 0.5 s is ignored", 5, 0.5f, 6.5f},
        {"tap at 1.2 s closes", 5, 1.2f, 1.7f},
        {"untouched closes at 6 s", 5, -1.0f, 6.5f},
        {"tap during the timeout fade-out", 5, 6.2f, 6.5f},
        {"no picture, no voice: still closes", 12, -1.0f, 6.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int finished = 0;
        MangaIntro* intro = MangaIntro::create(static_cast<GameNumber>(c.number));
        ASSERT_NE(intro, nullptr);
        // The page deletes itself when it is done, so the plain pointer must not be used after the
        // loop; the weak one turns null instead.
        eng::WeakRef<MangaIntro> watched(intro);
        intro->setFinishCallback([&] { ++finished; });
        robot.scene()->addChild(intro, 990);
        robot.frame();
        intro->onMangaIntroStart();

        float t = 0.0f;
        float finishedAt = -1.0f;
        // A negative time means no tap at all, so such a case starts out as already tapped.
        bool tapped = c.tapAt < 0.0f;
        // Runs well past the latest expected finish at 6.5 s, so a second callback would still be
        // counted.
        while (t < 9.0f) {
            if (!tapped && t >= c.tapAt) {
                robot.tap(kMiddle);
                tapped = true;
            }
            robot.frame();
            t += testing_support::Robot::kFrameSeconds;
            if (finished > 0 && finishedAt < 0.0f) finishedAt = t;
            if (finishedAt >= 0.0f && tapped) robot.tap(kMiddle);  // late taps change nothing
        }
        EXPECT_EQ(finished, 1);
        // Time is added in whole frames and read after the frame has run, so an exact match cannot
        // be expected.
        EXPECT_NEAR(finishedAt, c.finishedAt, 0.05f);
        EXPECT_EQ(watched.get(), nullptr) << "removed itself";
    }
}

TEST_F(StoryIntro, FillsTheWindowSwallowsTapsAndSpeaks) {
    MangaIntro* intro = MangaIntro::create(GameNumber::DogHurt);
    ASSERT_NE(intro, nullptr);
    ASSERT_NE(intro->getPicture(), nullptr);
    robot.scene()->addChild(intro, 990);
    robot.frame();
    EXPECT_FALSE(intro->isEnabled()) << "a tap does nothing before the voice";
    intro->onMangaIntroStart();
    EXPECT_TRUE(playedVoice());
    const eng::Rect box = intro->getBoundingBox();
    EXPECT_FLOAT_EQ(box.getMidX(), kMiddle.x);
    EXPECT_FLOAT_EQ(box.size.width, 1363.0f);
    // Taps are still ignored at 0.5 s and accepted at 1.2 s; by 1.1 s the page must already be
    // open to them.
    robot.advance(1.1f);
    EXPECT_TRUE(intro->isEnabled());
    EXPECT_TRUE(intro->isTouchSwallowsTouches());
}

// The real pack: every mini-game opens on its own story page.
class StoryPagesInThePack : public render_test::GLTest {};

TEST_F(StoryPagesInThePack, EveryMiniGameHasAPageAsLargeAsTheWindow) {
    testing_support::Robot robot;
    // The pages are only created and never added to a scene, because the size of the loaded
    // picture is all that matters here.
    for (int number = 1; number <= 11; ++number) {
        SCOPED_TRACE(number);
        MangaIntro* intro = MangaIntro::create(static_cast<GameNumber>(number));
        ASSERT_NE(intro, nullptr);
        ASSERT_NE(intro->getPicture(), nullptr);
        EXPECT_EQ(intro->getPicture()->getContentSize(), eng::Director::getInstance()->getWinSize());
    }
}

// A dialog layout: a panel with a "yes" button and, if asked, a "no" button.
std::string dialogLayout(bool withNo) {
    std::string buttons =
        R"({"classname": "Button", "options": {"name": "yes", "x": 100, "y": 60, "normalData": {"path": "button/yes.png"}}})";
    // The second button brings its own leading comma, so the children array is valid JSON with one
    // button or with two.
    if (withNo)
        buttons +=
            R"(, {"classname": "Button", "options": {"name": "no", "x": 300, "y": 60, "normalData": {"path": "button/no.png"}}})";
    return R"({"textures": [], "texturesPng": [], "widgetTree": {"classname": "Panel", "options": {"name": "root",
        "x": 0, "y": 0, "width": 400, "height": 240, "anchorPointX": 0, "anchorPointY": 0}, "children": [)" +
           buttons + "]}}";
}

class TipDialogTest : public StoryIntro {
protected:
    // Builds on the story fixture for its pack and audio, and repeats the skip test because the
    // return inside that SetUp does not end this one. The key times and the back-key switch are
    // static and outlive a test, so they are put back to a known state.
    void SetUp() override {
        StoryIntro::SetUp();
        if (IsSkipped()) return;
        writePicture("button/yes.png", 80, 60, eng::Color4B(90, 200, 90, 255));
        writePicture("button/no.png", 80, 60, eng::Color4B(220, 90, 90, 255));
        writeText("dlg/yes_no.json", dialogLayout(true));
        writeText("dlg/yes_only.json", dialogLayout(false));
        QVToolbar::s_keyBackClickedTime = QVToolbar::s_keyMenuClickedTime = 0;
        QVToolbar::setBackKeyEnabled(true);
    }
    // Sends the press and the release, as one full keystroke.
    static void backKey() {
        eng::Director::getInstance()->getView()->handleKey(eng::KeyCode::Back, true);
        eng::Director::getInstance()->getView()->handleKey(eng::KeyCode::Back, false);
    }
};

// Window centre (681.5, 384); the 400 x 240 dialog's corner is at (481.5, 264).
TEST_F(TipDialogTest, EveryCloseReportsOneAnswer) {
    // The layout's anchor is its lower left corner, so button positions are added to the dialog's
    // corner: 481.5 + 100 = 581.5 and 264 + 60 = 324. The "no" button is at 481.5 + 300 = 781.5.
    const eng::Vec2 yesAt(581.5f, 324.0f);
    const eng::Vec2 noAt(781.5f, 324.0f);
    const eng::Vec2 outside(60.0f, 60.0f);
    enum How { TapYes, TapNo, TapOutside, BackKey };
    struct Case { const char* name; const char* layout; How how; const char* answers; };
    // A dialog without a "no" button must still answer "n" when it is closed by an outside tap or
    // the back key, so a caller gets an answer for every way of closing.
    const Case cases[] = {
        {"yes button", "dlg/yes_no.json", TapYes, "y"},
        {"no button", "dlg/yes_no.json", TapNo, "n"},
        {"outside tap presses no", "dlg/yes_no.json", TapOutside, "n"},
        {"back key presses no", "dlg/yes_no.json", BackKey, "n"},
        {"yes only: yes button", "dlg/yes_only.json", TapYes, "y"},
        {"yes only: outside tap reports no", "dlg/yes_only.json", TapOutside, "n"},
        {"yes only: back key reports no", "dlg/yes_only.json", BackKey, "n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVToolbar::s_keyBackClickedTime = 0;
        // Each callback adds a letter, so one comparison catches a wrong answer, a missing one and
        // a double one such as "yn".
        std::string answers;
        TipDialog* dialog = TipDialog::create(c.layout);
        ASSERT_NE(dialog, nullptr);
        eng::WeakRef<TipDialog> watched(dialog);
        dialog->setOnYesButtonCallBack([&](TipDialog*) { answers += "y"; });
        dialog->setOnNoButtonCallBack([&](TipDialog*) { answers += "n"; });
        dialog->show(robot.scene(), 200);
        // Gives the dialog time to open before it is tapped.
        robot.advance(0.7f);
        switch (c.how) {
            case TapYes: robot.tap(yesAt); break;
            case TapNo: robot.tap(noAt); break;
            case TapOutside: robot.tap(outside); break;
            case BackKey: backKey(); break;
        }
        robot.frame();
        robot.tap(yesAt);  // a late tap during the close changes nothing
        robot.tap(outside);
        robot.advance(1.0f);
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(watched.get(), nullptr) << "the modal dialog removed itself";
    }
}

TEST_F(TipDialogTest, NoButtonCarriesTheCloseTagAndAMissingLayoutFails) {
    TipDialog* dialog = TipDialog::create("dlg/yes_no.json");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getSubButton("no")->getTag(), QVModalDialog::kTagCloseButton);
    // A layout that cannot be found gives null, so a caller has to check the result before setting
    // callbacks or showing the dialog.
    EXPECT_EQ(TipDialog::create("dlg/missing.json"), nullptr);
}

}  // namespace
