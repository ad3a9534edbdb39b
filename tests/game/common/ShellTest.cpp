/*
 * Checks the shell around the games: the name and number tables, the start-up picture, scene
 * changes, and what the application does at launch and on return from the background. The Shell
 * fixture installs a recorder in place of the device, so a test reads back device calls as text
 * lines. Tests move time forward with the robot's frames and clock, then look at the running
 * scene, the loading flag and the recorded lines. The bridge and the loading flag are static state
 * shared by the tests, which is why the fixture resets them each time.
 */
#include <gtest/gtest.h>

#include "../../framework/fixtures/RecordingDeviceBridge.h"
#include "Classes/common/AppDelegate.h"
#include "Classes/common/Common.h"
#include "Classes/common/Loading.h"
#include "Classes/common/PLoader.h"
#include "Classes/common/Splash.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "framework/platform/YRUtils.h"
#include "support/LogCapture.h"
#include "support/Robot.h"

using testing_support::Robot;

namespace {

TEST(Common, NamesAndNumbers) {
    struct Case { int number; const char* name; };
    const Case cases[] = {
        {1, "Baggage"}, {3, "Children_Care"}, {11, "Dinner_Prepartion"}, {12, "Jigsaw"},
        {13, "Main_Scene"}, {14, "Homepage"}, {15, "P015"}, {0, "P000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Common::getGameName(static_cast<GameNumber>(c.number)), c.name);
        EXPECT_EQ(static_cast<int>(Common::getGameNumber(c.name)), c.number);
    }
    // The edges are not symmetric: an index past the end falls back to Baggage, while a number
    // without a place in the index order gives -1.
    EXPECT_EQ(Common::indexToGameNumber(99), GameNumber::Baggage);
    EXPECT_EQ(Common::gameNumberToIndex(static_cast<GameNumber>(15)), -1);
    EXPECT_EQ(Common::getSoundGroup(GameNumber::Jigsaw), "Puzzle");
    EXPECT_EQ(Common::getMusicKey(GameNumber::Sandcastle), "BGM:BGM_2");
}

// The device layer, recorded.
class Shell : public ::testing::Test {
protected:
    // The raw pointer is taken before the move, because YRUtils owns the recorder afterwards; it
    // stays usable until TearDown installs null. A loading flag left set by an earlier test would
    // make gotoScene drop the first request.
    void SetUp() override {
        YRUtils::resetBridgeState();
        auto owned = std::make_unique<RecordingDeviceBridge>();
        bridge = owned.get();
        YRUtils::setDeviceBridge(std::move(owned));
        Loading::s_isLoading = false;
    }
    void TearDown() override { YRUtils::setDeviceBridge(nullptr); }

    bool homepageRuns() const {
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        return scene && scene->getChildByTag(4004);
    }
    // Compares the whole line, so a call without arguments must be written with its trailing
    // space, as in "void 14 ".
    bool sent(const std::string& call) const {
        return std::find(bridge->calls.begin(), bridge->calls.end(), call) != bridge->calls.end();
    }

    Robot robot;
    RecordingDeviceBridge* bridge = nullptr;
};

TEST_F(Shell, HomepageIsRegistered) { ASSERT_NE(PLoader::getLoader(GameNumber::Homepage), nullptr); }

TEST_F(Shell, SplashShowsForThreeSecondsThenTheHomepage) {
    eng::Director::getInstance()->replaceScene(Splash::createScene());
    robot.advance(2.9f);
    EXPECT_FALSE(homepageRuns());
    EXPECT_FALSE(sent("void 14 "));
    // Brings the total to 3.2 s, so the two checks sit on either side of the three-second mark.
    robot.advance(0.3f);
    EXPECT_TRUE(homepageRuns());
    EXPECT_TRUE(sent("void 14 ")) << "start-up finished is announced";
}

TEST_F(Shell, SlowHomepageBuildReplacesTheSplashAtOnce) {
    eng::Director::getInstance()->replaceScene(Splash::createScene());
    robot.frame();
    // Only the clock jumps here and no frames run, so the next frame finds the splash's three
    // seconds already used up.
    robot.clock().advanceMilliseconds(4000);  // as if building took four seconds
    robot.frame();
    robot.frame();
    EXPECT_TRUE(homepageRuns());
}

TEST_F(Shell, OneSceneChangeAtATime) {
    EXPECT_NE(Loading::gotoScene(GameNumber::Homepage, nullptr), nullptr);
    EXPECT_EQ(Loading::gotoScene(GameNumber::Homepage, nullptr), nullptr) << "dropped while loading";
    // Cover 1 s, the loading picture at least 1 s, reveal 1 s.
    EXPECT_TRUE(robot.waitUntil([&] { return homepageRuns() && !Loading::s_isLoading; }, 3.6f));
    EXPECT_NE(Loading::gotoScene(GameNumber::Homepage, nullptr), nullptr) << "free again afterwards";
    // Lets the second change run to its end, so it does not reach into the next test.
    robot.advance(3.6f);
}

TEST_F(Shell, RatingCheckOnlyAfterALongAbsence) {
    struct Case { const char* name; int64_t awayMs; bool checks; };
    // The limit itself counts as long enough: 29000 ms logs the "less than" line and skips the
    // check, 30000 ms does the opposite.
    const Case cases[] = {{"29 s away", 29000, false}, {"30 s away", 30000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bridge->calls.clear();
        AppDelegate app;
        app.applicationDidEnterBackground();
        robot.clock().advanceMilliseconds(c.awayMs);
        testing_support::LogCapture log;
        app.applicationWillEnterForeground();
        EXPECT_EQ(log.count("applicationWillEnterForeground: session resume less than: 30000"), c.checks ? 0u : 1u);
        // The check may follow the return with a delay, so the calls are searched only after 2.1
        // s, and by prefix because arguments come after the number.
        robot.advance(2.1f);
        const bool checked = std::any_of(bridge->calls.begin(), bridge->calls.end(),
                                         [](const std::string& call) { return call.rfind("void 22 ", 0) == 0; });
        EXPECT_EQ(checked, c.checks);
    }
}

TEST_F(Shell, LaunchSetsTheDesignAreaAndScaleGlobals) {
    eng::View* view = eng::Director::getInstance()->getView();
    // 1600 pixels show 768 units, so 2560 pixels show 2560 * 768 / 1600 = 1228.8 units, less than
    // the full 1363. Both scale globals then come to 0.48.
    view->setFrameSize(2560, 1600);  // 16:10: the full height shows, the sides are cropped
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_FLOAT_EQ(view->getVisibleSize().height, 768.0f);
    EXPECT_LT(view->getVisibleSize().width, 1363.0f);
    EXPECT_FLOAT_EQ(TO_SCALE_HEIGHT, 768.0f / 1600.0f);
    EXPECT_FLOAT_EQ(TO_SCALE_WIDTH, view->getVisibleSize().width / 2560.0f);
    robot.advance(3.2f);
    EXPECT_TRUE(homepageRuns());
}

}  // namespace
