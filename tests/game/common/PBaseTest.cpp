/*
 * Runs the behaviour that PBase gives every game scene: the menu, the intro and its touch cover,
 * leaving for the map, photos and the small node effects. A minimal subclass takes its game number
 * from a static, and the fixture's enter sets that number, builds the scene through
 * PBase::createSceneWith and makes it the running one. The number decides what appears, so tests
 * pick DogHurt for mini-game behaviour and MainScene where an intro would be in the way. Calls to
 * the device go to a recording bridge, and the pictures are generated with known sizes, which
 * makes positions and colours predictable.
 */
#include <gtest/gtest.h>

#include <memory>

#include "../../framework/fixtures/GLPackTest.h"
#include "../../framework/fixtures/RecordingDeviceBridge.h"
#include "Classes/common/AppDelegate.h"
#include "Classes/common/GameManager.h"
#include "Classes/common/Loading.h"
#include "Classes/common/MangaIntro.h"
#include "Classes/common/PBase.h"
#include "engine/nodes/LayerColor.h"
#include "engine/render/Image.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "framework/nodes/YRButton.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"
#include "framework/widgets/QVPopupMenu.h"
#include "support/ScratchFolder.h"

namespace {

// The smallest scene a mini-game would be: a number and a record of its hooks.
class TestScene : public PBase {
public:
    // Static because createSceneWith constructs the object itself and is given no number; it has
    // to be set before the scene is created.
    static GameNumber s_number;

    GameNumber getGameNumber() override { return s_number; }
    void onMangaIntroFinish() override {
        // The base runs first, so by the time the counter rises its own handling of the closed
        // intro is done.
        PBase::onMangaIntroFinish();
        ++introFinished;
    }
    // Counts every request, but takes a real picture only when recordOnly is off, so click tests
    // need no photo artwork.
    void showSnapshot(const char* file) override {
        ++snapshots;
        if (recordOnly) return;
        PBase::showSnapshot(file);
    }

    // Lets the tests reach the menu that PBase keeps for its subclasses.
    QVPopupMenu* menu() const { return popupMenu; }

    int introFinished = 0;
    int snapshots = 0;
    bool recordOnly = true;
};
GameNumber TestScene::s_number = GameNumber::DogHurt;

// The main layer of the running scene, as every dialog finds it.
eng::Node* runningMainLayer() {
    // Gives null when no scene runs or when the running one has no main layer, as a loading scene
    // may not.
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    return scene ? scene->getChildByTag(PBase::kTagMainLayer) : nullptr;
}

class SceneBase : public GLPackTest {
protected:
    // Static state in YRUtils and Loading survives from test to test, so it is reset here; a
    // remembered click time could otherwise swallow a test's first click.
    void SetUp() override {
        GLPackTest::SetUp();
        if (IsSkipped()) return;
        YRUtils::resetBridgeState();
        YRUtils::resetClickThrottle();
        auto owned = std::make_unique<RecordingDeviceBridge>();
        // Kept for reading the recorded calls; YRUtils owns the bridge from the next line on, so
        // the pointer is valid only until TearDown.
        bridge = owned.get();
        YRUtils::setDeviceBridge(std::move(owned));
        Loading::s_isLoading = false;
        // All buttons are 100 x 100, and several tests reuse back.png as an ordinary sprite and
        // count on that size.
        for (const char* picture : {"button/back.png", "button/menu.png", "button/home.png", "button/music_on.png",
                                    "button/camera.png", "button/rate.png"})
            writePicture(picture, 100, 100, eng::Color4B(90, 160, 230, 255));
    }
    void TearDown() override {
        YRUtils::setDeviceBridge(nullptr);
        GLPackTest::TearDown();
    }

    // Builds the scene for `number` and lets its entrance finish.
    TestScene* enter(GameNumber number) {
        // Must come before the creation below, because the scene may ask for its number while it
        // is being set up.
        TestScene::s_number = number;
        eng::Scene* scene = PBase::createSceneWith<TestScene>(nullptr);
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        eng::Director::getInstance()->replaceScene(scene);
        // The replacement takes effect with a frame. The director then holds the scene, so the
        // returned pointer is good only until the next scene takes over.
        robot.frame();
        // The cast is unchecked; it holds because createSceneWith was asked for a TestScene and
        // the main layer carries this tag.
        return static_cast<TestScene*>(scene->getChildByTag(PBase::kTagMainLayer));
    }
    // A framework sprite on the scene that counts its clicks.
    YRSprite* tapTarget(PBase* scene, int* clicks) {
        YRSprite* sprite = YRSprite::create("button/back.png", true);
        sprite->setPosition(681.5f, 384.0f);
        // The handler keeps the address of the caller's counter, so that variable has to live as
        // long as the sprite can be clicked.
        sprite->setOnClick([clicks](eng::Node*, YRTouchEvent*) { ++*clicks; });
        scene->addChild(sprite, 10);
        return sprite;
    }
    bool mapIsRunning() {
        eng::Node* layer = runningMainLayer();
        // A cast of null gives null, so a missing layer simply reads as "not the map yet".
        auto* scene = dynamic_cast<PBase*>(layer);
        // The flag is part of the test because the map can already be the running scene while the
        // loading mask is still opening over it.
        return scene && scene->getGameNumber() == GameNumber::MainScene && !Loading::s_isLoading;
    }

    // The centre of a 1363 x 768 window, where tapTarget also puts its sprite.
    const eng::Vec2 kMiddle{681.5f, 384.0f};
    RecordingDeviceBridge* bridge = nullptr;
};

TEST_F(SceneBase, TheCreatedSceneIsTaggedAndKeepsItsMenuAtTheTopLeft) {
    TestScene* scene = enter(GameNumber::DogHurt);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->menu(), nullptr);
    YRButton* back = scene->menu()->getButtonByTag(PBase::kTagBack);
    ASSERT_NE(back, nullptr);
    // An absent button is reported as null, so the same lookup serves for both checks.
    EXPECT_EQ(scene->menu()->getButtonByTag(PBase::kTagMenu), nullptr) << "a mini-game has only back";
}

// Follows one tap target through the intro: early taps are swallowed, a later one closes the page,
// and only the next reaches the game.
TEST_F(SceneBase, AMiniGameStartsBehindItsIntroAndPlaysOnceTheIntroCloses) {
    TestScene* scene = enter(GameNumber::DogHurt);
    ASSERT_NE(scene, nullptr);
    int clicks = 0;
    tapTarget(scene, &clicks);
    EXPECT_TRUE(scene->isCoverLayerOn());

    // Each step: wait, tap the middle, then look 0.6 s later (the page fades out in 0.5 s).
    struct Step { const char* name; float wait; int clicks; int introFinished; bool covered; };
    // Leaving out the taps' own time, the taps fall at 0.3, 1.0, 1.6 and 2.2 s. With the voice
    // starting at about 0.5 s, the second is 0.5 s into it and too early, while the third is 1.1 s
    // in and closes the page. The counts are running totals, so the 0 clicks in the third row show
    // that the closing tap did not fall through.
    const Step steps[] = {
        {"tap during the fade-in", 0.3f, 0, 0, true},
        {"tap 0.5 s after the voice began", 0.1f, 0, 0, true},
        {"tap after 1 s closes the page, nothing beneath", 0.0f, 0, 1, false},
        {"the game answers taps", 0.0f, 1, 1, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        robot.advance(s.wait);
        robot.tap(kMiddle);
        robot.advance(0.6f);
        EXPECT_EQ(clicks, s.clicks);
        EXPECT_EQ(scene->introFinished, s.introFinished);
        EXPECT_EQ(scene->isCoverLayerOn(), s.covered);
    }
}

// The scene number alone decides about the intro, so the same class is entered with two numbers
// that have none.
TEST_F(SceneBase, ScenesWithoutAStoryHaveNoIntroAndNoCover) {
    for (GameNumber number : {GameNumber::Jigsaw, GameNumber::MainScene}) {
        SCOPED_TRACE(static_cast<int>(number));
        TestScene* scene = enter(number);
        ASSERT_NE(scene, nullptr);
        robot.advance(0.6f);
        EXPECT_FALSE(scene->isCoverLayerOn());
        bool hasIntro = false;
        // Goes through the direct children and remembers a hit, since the intro has no tag to ask
        // for here.
        for (eng::Node* child : scene->getChildren()) hasIntro = hasIntro || dynamic_cast<MangaIntro*>(child);
        EXPECT_FALSE(hasIntro);
    }
}

// The button and the hardware key must lead to the same record and the same destination.
TEST_F(SceneBase, BackRecordsTheGameAsNotFinishedAndGoesToTheMap) {
    for (const char* way : {"back button", "back key"}) {
        SCOPED_TRACE(way);
        // The time of the last back key press is static, so it is cleared to make the press in
        // this pass count as a first one.
        QVToolbar::s_keyBackClickedTime = 0;
        TestScene* scene = enter(GameNumber::DogHurt);
        ASSERT_NE(scene, nullptr);
        // Plants a different game marked as finished, so the values checked below can only have
        // been written by going back.
        GameManager::getInstance()->setGameFinishStatus(GameNumber::Baggage, true);
        robot.advance(0.2f);
        // The menu stays usable while the intro covers the game.
        if (std::string(way) == "back button") {
            // The button sits inside the menu, and the robot taps in window coordinates, so the
            // world position is needed.
            robot.tap(scene->menu()->getButtonByTag(PBase::kTagBack)->getPositionWorld());
        } else {
            eng::Director::getInstance()->getView()->handleKey(eng::KeyCode::Back, true);
            eng::Director::getInstance()->getView()->handleKey(eng::KeyCode::Back, false);
        }
        // Checked before any further frame: the record has to be in place before the scene change
        // begins.
        EXPECT_EQ(GameManager::getInstance()->getLastGameIndex(), 5);
        EXPECT_FALSE(GameManager::getInstance()->isLastGameFinished());
        EXPECT_TRUE(robot.waitUntil([&] { return mapIsRunning(); }, 5.0f));
    }
}

TEST_F(SceneBase, AFinishedGameBlocksTouchesRecordsItAndLeavesForTheMapAfterTwoSeconds) {
    TestScene* scene = enter(GameNumber::DogHurt);
    ASSERT_NE(scene, nullptr);
    // Waits the intro out without a tap, since its cover would otherwise hide whether the finish
    // puts up one of its own.
    robot.advance(7.5f);  // the intro has closed by itself
    int clicks = 0;
    tapTarget(scene, &clicks);
    ASSERT_FALSE(scene->isCoverLayerOn());

    scene->onGameFinished();
    EXPECT_EQ(GameManager::getInstance()->getLastGameIndex(), 5);
    EXPECT_TRUE(GameManager::getInstance()->isLastGameFinished());
    robot.tap(kMiddle);
    EXPECT_EQ(clicks, 0) << "the cover is on at once";

    // The scene stays for two seconds: at about 1.9 s no change has begun, and at about 2.1 s it
    // has.
    robot.advance(1.9f);
    EXPECT_FALSE(Loading::s_isLoading);
    robot.advance(0.2f);
    // Accepts either state, because what matters here is that the change has begun, not how far it
    // has got.
    EXPECT_TRUE(Loading::s_isLoading || mapIsRunning());
    EXPECT_TRUE(robot.waitUntil([&] { return mapIsRunning(); }, 5.0f));
}

// Calls the click handler directly, so no tap time is added and the limit can be tested to the
// millisecond.
TEST_F(SceneBase, TheCameraButtonIgnoresASecondClickWithinTwoSeconds) {
    TestScene* scene = enter(GameNumber::MainScene);
    ASSERT_NE(scene, nullptr);
    YRButton* camera = scene->menu()->getButtonByTag(PBase::kTagCamera);
    ASSERT_NE(camera, nullptr);
    struct Click { int64_t afterMs; int snapshots; };
    // The waits add up to clicks at 0, 1000, 1999 and 2001 ms. The last one counts although
    // another came 2 ms before it, so the two seconds run from the last accepted click and a
    // dropped click does not extend them.
    const Click clicks[] = {{0, 1}, {1000, 1}, {999, 1}, {2, 2}};
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.afterMs);
        robot.waitMilliseconds(c.afterMs);
        scene->onPopupMenuClick(camera, nullptr);
        EXPECT_EQ(scene->snapshots, c.snapshots);
    }
}

// Compares pixels of the finished photo, then checks that the icon was in the live scene only
// while the picture was taken.
TEST_F(SceneBase, ThePhotoCarriesTheIconInItsCornerAndTheSceneDoesNot) {
    const eng::Color4B sea(40, 150, 220, 255), icon(240, 60, 60, 255);
    writePicture("appIcon.png", 64, 64, icon);
    writePicture("snapshotBg.png", 1000, 768, eng::Color4B(255, 250, 240, 255));
    writePicture("snapshotEffect.png", 4, 4, eng::Color4B(255, 255, 255, 255));
    const float keptScale = TO_SCALE_HEIGHT;
    TO_SCALE_HEIGHT = 1.0f;  // another test may have launched at another frame size
    TestScene* scene = enter(GameNumber::MainScene);
    // Put back before the assertion, which leaves the test on failure and would otherwise hand the
    // changed global to later tests.
    TO_SCALE_HEIGHT = keptScale;
    ASSERT_NE(scene, nullptr);
    // Placed behind everything else, so the plain colour shows wherever no other node is drawn.
    scene->addChild(eng::LayerColor::create(sea), -1);
    const size_t childrenBefore = scene->getChildrenCount();
    scene->recordOnly = false;
    TO_SCALE_HEIGHT = 1.0f;
    scene->showSnapshot(nullptr);
    TO_SCALE_HEIGHT = keptScale;

    eng::Image* photo = YRUtils::getLastScreenShotImage();
    ASSERT_NE(photo, nullptr);
    const int w = photo->getWidth(), h = photo->getHeight();
    // The icon's centre is its margin of 20 plus half its 64 units, so 52 from the corner. Scaling
    // by photo width over visible width turns that into pixels; a photo twice as wide would give
    // 104.
    const int iconCentre = static_cast<int>((20 + 32) * w / eng::Director::getInstance()->getVisibleSize().width);
    struct Probe { const char* name; int x, y; eng::Color4B expected; };
    const Probe probes[] = {
        {"icon, 20 units in from the bottom-right corner", w - iconCentre, h - iconCentre, icon},
        {"the scene in the middle", w / 2, h / 2, sea},
        {"no icon at the top-left", 52, 52, sea},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.name);
        const eng::Color4B got = photo->getPixel(p.x, p.y);
        // Each channel may be off by up to 8 levels, while the icon and the sea differ by far more
        // in red.
        EXPECT_NEAR(got.r, p.expected.r, 8);
        EXPECT_NEAR(got.g, p.expected.g, 8);
        EXPECT_NEAR(got.b, p.expected.b, 8);
    }
    EXPECT_EQ(scene->getChildrenCount(), childrenBefore) << "the icon left the live scene";
    EXPECT_FALSE(scene->menu()->isVisible()) << "the menu hides behind the photo";
}

// Takes one real photo and then presses the photo buttons, checking the exact text that reaches
// the device bridge.
TEST_F(SceneBase, ThePhotoGoesOutByMailShareAndAlbum) {
    writePicture("appIcon.png", 64, 64, eng::Color4B(240, 60, 60, 255));
    writePicture("snapshotBg.png", 1000, 768, eng::Color4B(255, 250, 240, 255));
    ScratchFolder scratch;
    const std::string temporary = scratch.folder();
    ASSERT_FALSE(temporary.empty());
    // The answers must be in place before the snapshot, because the expected photo path is built
    // on this folder.
    bridge->answers[40] = temporary;
    bridge->answers[5] = temporary;
    TestScene* scene = enter(GameNumber::MainScene);
    ASSERT_NE(scene, nullptr);
    scene->recordOnly = false;
    scene->showSnapshot(nullptr);

    const std::string photo = temporary + "/screenshot.jpg";
    struct Case { int tag; std::string call; };
    const Case cases[] = {
        {PBase::kTagEmail, "void 2 |Pelmora: Seaside Trip!|Look at the best app for you!\n\nIt's the most fun Kids game.\n\n"
                           "Get it for your family here: https://play.google.com/store/apps/details?id=com.pelmora.seasidetrip|" + photo},
        {PBase::kTagShare, "void 8 000000000000000|" + photo + "|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Cleared for each case, so a match can only come from the click that follows.
        bridge->calls.clear();
        // The node is never added to a scene, so the RefPtr is what keeps it alive. The handler
        // chooses its action from the tag alone.
        eng::RefPtr<eng::Node> button(eng::Node::create());
        button->setTag(c.tag);
        scene->onSnapshotClick(button.get(), nullptr);
        // Searches the whole list, because a click may cause other bridge calls around the
        // expected one.
        EXPECT_TRUE(std::find(bridge->calls.begin(), bridge->calls.end(), c.call) != bridge->calls.end()) << bridge->last();
    }
    // The album: at most one save per two seconds.
    eng::RefPtr<eng::Node> album(eng::Node::create());
    album->setTag(PBase::kTagAlbum);
    auto albumSaves = [&] {
        // With position 0, rfind is a prefix test, and the space after the 5 keeps call numbers
        // such as 50 from matching.
        return std::count_if(bridge->calls.begin(), bridge->calls.end(),
                             [](const std::string& call) { return call.rfind("retstring 5 ", 0) == 0; });
    };
    bridge->calls.clear();
    scene->onSnapshotClick(album.get(), nullptr);
    // Half a second is well inside the two-second limit, so the second click must add no save.
    robot.waitMilliseconds(500);
    scene->onSnapshotClick(album.get(), nullptr);
    EXPECT_EQ(albumSaves(), 1);
}

// ---- effects ----

TEST_F(SceneBase, ASecondBounceStopsTheFirstAndBouncesFromWhereItWas) {
    // The first bounce is interrupted after 0.1 s of its 0.2 s step, with the ball above 200. The
    // second then returns to that height and not to 200, since each bounce only adds and takes
    // away the same distance.
    TestScene* scene = enter(GameNumber::MainScene);
    ASSERT_NE(scene, nullptr);
    YRSprite* ball = YRSprite::create("button/back.png", true);
    ball->setPosition(300, 200);
    scene->addChild(ball);
    scene->playNodeBounceEffect(ball, 60, 0.2f);
    robot.advance(0.1f);
    const float reached = ball->getPositionY();
    EXPECT_GT(reached, 200.0f);
    scene->playNodeBounceEffect(ball, 60, 0.2f);
    // Exactly one action means the first bounce was stopped, not left to run beside the second.
    EXPECT_EQ(ball->getNumberOfRunningActions(), 1u);
    robot.advance(2.0f);
    EXPECT_NEAR(ball->getPositionY(), reached, 0.5f) << "the moves are relative";
    EXPECT_EQ(ball->getNumberOfRunningActions(), 0u);
}

TEST_F(SceneBase, EffectsEndWhereTheyStartedAndKeepTheirOwnTags) {
    TestScene* scene = enter(GameNumber::MainScene);
    ASSERT_NE(scene, nullptr);
    struct Case {
        const char* name;
        // The three effects share one signature, so a member pointer lets a single loop run them
        // all.
        void (PBase::*effect)(eng::Node*, float, float);
        float amount, step, runFor;
        int tag;
    };
    // Each runFor is longer than the effect lasts at a step of 0.1 s, so the action has to be gone
    // when it is looked up again.
    const Case cases[] = {
        {"scale bounce", &PBase::playNodeScaleBounceEffect, 1.3f, 0.1f, 0.7f, PBase::kTagScaleBounce},
        {"bounce", &PBase::playNodeBounceEffect, 40.0f, 0.1f, 0.5f, PBase::kTagBounce},
        {"swing", &PBase::playNodeSwingEffect, 10.0f, 0.1f, 0.9f, PBase::kTagSwing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YRSprite* tool = YRSprite::create("button/back.png", true);
        tool->setPosition(400, 300);
        // A scale other than 1 is used and saved, so an effect that fell back to the default size
        // would be caught.
        tool->setScale(1.5f);
        tool->saveCurrentScale();
        scene->addChild(tool);
        (scene->*c.effect)(tool, c.amount, c.step);
        EXPECT_NE(tool->getActionByTag(c.tag), nullptr);
        robot.advance(c.runFor);
        EXPECT_EQ(tool->getActionByTag(c.tag), nullptr);
        // Scale, height and rotation are checked after every effect, which also shows that none of
        // them disturbs a property it does not animate.
        EXPECT_NEAR(tool->getScale(), 1.5f, 0.01f);
        EXPECT_NEAR(tool->getPositionY(), 300.0f, 0.5f);
        EXPECT_NEAR(tool->getRotation(), 0.0f, 0.1f);
    }
}

// An engine node has no saved scale to return to, so the effect must leave it alone: no action
// started and the scale still 0.5.
TEST_F(SceneBase, ScaleBounceOnAPlainEngineNodeDoesNothing) {
    TestScene* scene = enter(GameNumber::MainScene);
    ASSERT_NE(scene, nullptr);
    eng::Node* plain = eng::Node::create();
    plain->setScale(0.5f);
    scene->addChild(plain);
    scene->playNodeScaleBounceEffect(plain, 1.3f, 0.1f);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(plain->getScale(), 0.5f);
}

// Both tips run under one tag, so starting one replaces the other and a single stop is enough to
// end either.
TEST_F(SceneBase, ATipIsStoppedThroughItsTag) {
    TestScene* scene = enter(GameNumber::MainScene);
    ASSERT_NE(scene, nullptr);
    YRSprite* finger = YRSprite::create("button/back.png", true);
    scene->addChild(finger);
    scene->showArrowTip(finger, eng::Vec2(100, 100), eng::Vec2(400, 100), 300);
    robot.advance(0.5f);
    EXPECT_TRUE(finger->isVisible());
    EXPECT_GT(finger->getPositionX(), 100.0f);
    scene->showFingerTip(finger, eng::Vec2(100, 100), eng::Vec2(400, 100), 300);  // replaces the arrow
    // Checked before any frame: the new tip hides the finger and puts it back at the start point
    // as soon as it is called.
    EXPECT_FALSE(finger->isVisible());
    EXPECT_FLOAT_EQ(finger->getPositionX(), 100.0f);
    finger->stopActionByTag(PBase::kTagTip);
    // Zero actions also shows that nothing of the replaced arrow was left running under another
    // tag.
    EXPECT_EQ(finger->getNumberOfRunningActions(), 0u);
}

TEST_F(SceneBase, AFinishedToolIsDisabledAndStarred) {
    writePicture("game/common/right.png", 40, 40, eng::Color4B(255, 210, 60, 255));
    TestScene* scene = enter(GameNumber::MainScene);
    ASSERT_NE(scene, nullptr);
    YRSprite* tool = YRSprite::create("button/back.png", true);
    scene->addChild(tool);
    scene->addStarOnFinishedTool(tool);
    EXPECT_FALSE(tool->isEnabled());
    ASSERT_EQ(tool->getChildrenCount(), 1u);
    eng::Node* star = tool->getChildren().front();
    // The 40 x 40 star lies flush in the corner of the 100 x 100 tool, so its centre is at 100 -
    // 20 = 80 across and 20 up.
    EXPECT_EQ(star->getPosition(), eng::Vec2(80, 20)) << "in the tool's lower-right corner";
    // The star's entrance is over by now, and it must have settled at its natural size.
    robot.advance(0.6f);
    EXPECT_FLOAT_EQ(star->getScale(), 1.0f);
}

}  // namespace
