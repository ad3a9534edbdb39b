/*
 * Sends Loading::gotoScene from one scene to the next and checks, in simulated time, what is on
 * screen, what is heard and what is logged. Five loaders, one per made-up scene number, supply the
 * build and preload callbacks; these write what they saw into the globals below, and the tests
 * read it back after stepping frames with the robot. The fixture resets those globals and the
 * static Loading::s_isLoading before each test, because a flag left set would make gotoScene
 * refuse every request. A request can start at the Cover phase or go straight to Load, which takes
 * the closing time out of the sums.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../engine/render/GLTestContext.h"
#include "Classes/common/Common.h"
#include "Classes/common/Loading.h"
#include "Classes/common/PLoader.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/WeakRef.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/layout/YRLayerJson1x.h"
#include "framework/nodes/YRSprite.h"
#include "framework/platform/YRUtils.h"
#include "support/LogCapture.h"
#include "support/Robot.h"

namespace {

using testing_support::Robot;

// Scenes of numbers no real scene uses, registered for these tests only.
constexpr GameNumber kPlain = static_cast<GameNumber>(41);
// The clock jumps by g_buildMilliseconds in every buildScene call, so this number differs from
// kPlain only in the test that sets a build time.
constexpr GameNumber kSlowBuild = static_cast<GameNumber>(42);
constexpr GameNumber kPreloaded = static_cast<GameNumber>(43);
constexpr GameNumber kBroken = static_cast<GameNumber>(44);
constexpr GameNumber kNotPreloading = static_cast<GameNumber>(45);
// Put on the layer that buildScene makes, so finding it under the running scene means the change
// has arrived.
constexpr int kSceneTag = 4004;

// What the test scenes saw, in order, and how long a build takes.
std::vector<std::string> g_events;
int64_t g_buildMilliseconds = 0;
int g_builds = 0;
// Number of sound entries at the moment the preload callback ran; a larger number later shows that
// sounds were loaded after it.
size_t g_soundFilesAtLoad = 0;
// This pointer and g_clock aim into the current fixture object and are null between tests, so the
// callbacks check them before use.
testing_support::LogCapture* g_log = nullptr;
eng::ManualClock* g_clock = nullptr;

// Makes the smallest scene that newSceneRuns can recognise and counts the call, so that a second
// build for one navigation shows up in g_builds.
eng::Scene* buildScene(void*) {
    ++g_builds;
    g_events.push_back("build");
    // Only the manual clock moves, so a 3000 ms build costs the test run no real waiting.
    if (g_clock) g_clock->advanceMilliseconds(g_buildMilliseconds);  // as if building took that long
    eng::Scene* scene = eng::Scene::create();
    eng::Node* layer = eng::Node::create();
    layer->setTag(kSceneTag);
    scene->addChild(layer);
    return scene;
}
// Stands for a scene that cannot be built. It leaves g_builds and g_events untouched.
eng::Scene* buildNothing(void*) { return nullptr; }

// Starts a background preload the test finishes by hand.
bool preloadInBackground() {
    // The event text itself carries the order: it reads "load after release" only if the release
    // line was already in the log when the load began.
    g_events.push_back(g_log && g_log->contains(Loading::kReleaseLogLine) ? "load after release" : "load");
    g_soundFilesAtLoad = Common::sound.getFileCounts().size();
    // True means a preload is under way, so the build has to wait for the completion
    // notifications; false, as below, lets it go ahead without them.
    return true;
}
bool preloadNothing() {
    g_events.push_back("load");
    return false;
}

// Objects at namespace scope exist before the first test runs, so gotoScene can look up all these
// numbers from the start.
PLoader s_plain(kPlain, &buildScene);
PLoader s_slow(kSlowBuild, &buildScene);
PLoader s_preloaded(kPreloaded, &buildScene, &preloadInBackground);
PLoader s_broken(kBroken, &buildNothing);
PLoader s_notPreloading(kNotPreloading, &buildScene, &preloadNothing);

// The real pack, a headless GL context, recorded audio and a robot finger.
class LoadingScreen : public render_test::GLTest {
protected:
    // Rebuilds the state that outlives a single test: the audio engine, the sound tables, the
    // loading flag and the globals above.
    void SetUp() override {
        render_test::GLTest::SetUp();
        // A skip in the base leaves the rest unset, so audio stays null; the test body does not
        // run in that case, but TearDown still does.
        if (IsSkipped()) return;
        auto owned = std::make_unique<eng::RecordingAudioEngine>();
        // The raw pointer is taken before the move because setInstance takes over ownership; it is
        // good until TearDown removes the engine.
        audio = owned.get();
        eng::AudioEngine::setInstance(std::move(owned));
        YRUtils::resetSoundState();
        Common::sound.releaseAllSound();
        Loading::s_isLoading = false;
        g_events.clear();
        g_buildMilliseconds = 0;
        g_builds = 0;
        g_log = &log;
        g_clock = &robot.clock();
    }
    // The globals are cleared first because log and robot die with the fixture. Sounds are
    // released while the recording engine is still installed, and the GL context goes last.
    void TearDown() override {
        g_log = nullptr;
        g_clock = nullptr;
        Common::sound.releaseAllSound();
        YRUtils::resetSoundState();
        eng::AudioEngine::setInstance(nullptr);
        Loading::s_isLoading = false;
        render_test::GLTest::TearDown();
    }

    bool newSceneRuns() const {
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        return scene && scene->getChildByTag(kSceneTag);
    }
    // The loading layer on the running scene, if any.
    Loading* loadingOnScreen() const {
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        if (!scene) return nullptr;
        // Looks at direct children only, so it finds the layer on the loading scene as well as on
        // the new scene while the mask opens over it.
        for (eng::Node* child : scene->getChildren())
            if (auto* loading = dynamic_cast<Loading*>(child)) return loading;
        return nullptr;
    }
    Loading::Phase phaseOnScreen() const {
        Loading* loading = loadingOnScreen();
        // The value -1 stands for no loading layer at all, and the step tables use the same cast
        // for a finished change.
        return loading ? loading->getPhase() : static_cast<Loading::Phase>(-1);
    }
    // Steps frames until the new scene runs; the game time that took.
    float secondsUntilNewScene(float limit) {
        float t = 0.0f;
        // Gives up once the summed frame time reaches the limit, so callers must still check
        // newSceneRuns. Time added by a build is not in the sum, because only frames are counted.
        while (!newSceneRuns() && t < limit) {
            robot.frame();
            t += Robot::kFrameSeconds;
        }
        return t;
    }

    testing_support::LogCapture log;
    Robot robot;
    eng::RecordingAudioEngine* audio = nullptr;
};

// Walks one default navigation through its phases. The times are seconds since the loading layer's
// first frame, so the loop advances by differences: 0.5, 1.0, 1.1 and 1.2 s.
TEST_F(LoadingScreen, CoverLoadRevealThenTheFlagClears) {
    ASSERT_NE(Loading::gotoScene(kPlain, nullptr), nullptr);
    EXPECT_EQ(Loading::gotoScene(kPlain, nullptr), nullptr) << "a second request while covering is dropped";
    robot.frame();
    struct Step { const char* name; float at; Loading::Phase phase; bool loading; };
    const Step steps[] = {
        {"closing over the old scene", 0.5f, Loading::Phase::Cover, true},
        {"the car and the dots", 1.5f, Loading::Phase::Load, true},
        {"opening over the new scene", 2.6f, Loading::Phase::Reveal, true},
        {"done", 3.8f, static_cast<Loading::Phase>(-1), false},
    };
    float now = 0.0f;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        robot.advance(s.at - now);
        now = s.at;
        EXPECT_EQ(phaseOnScreen(), s.phase);
        EXPECT_EQ(Loading::s_isLoading, s.loading);
        // Every step also tries a new request. It must be refused until the flag clears; at the
        // last step it is accepted and starts another change, which is why the loop ends there.
        EXPECT_EQ(Loading::gotoScene(kPlain, nullptr) != nullptr, !s.loading);
        if (!s.loading) break;
    }
    EXPECT_TRUE(newSceneRuns());
    // Still 1 after the accepted request, since no frame has run in which that second change could
    // build.
    EXPECT_EQ(g_builds, 1) << "one navigation only";
}

// The picture has a minimum time on screen, and the build counts towards it. A 100 ms build is
// over at about 0.35 s and waits until 1 s; a 3 s build ends at about 3.25 s, past the minimum,
// and is shown straight away.
TEST_F(LoadingScreen, TheLoadingPictureStaysASecondButNoLonger) {
    struct Case { const char* name; int64_t buildMs; float minSeconds, maxSeconds; };
    // From the start of loading: 0.25 s before the build, then the build itself.
    const Case cases[] = {
        {"built in 100 ms: shown at 1000 ms", 100, 0.98f, 1.05f},
        {"built in 3 s: shown at once", 3000, 0.25f, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loading::s_isLoading = false;
        g_buildMilliseconds = c.buildMs;
        ASSERT_NE(Loading::gotoScene(kSlowBuild, nullptr, Loading::Phase::Load), nullptr);
        // This frame also takes the previous case's scene off the screen; without it newSceneRuns
        // would already be true and the wait would end at once.
        robot.frame();  // the loading scene enters
        // Elapsed time is read from the clock, not from the frame count, because the simulated
        // build moves only the clock.
        const int64_t loadStart = YRUtils::millisecond();
        secondsUntilNewScene(5.0f);
        ASSERT_TRUE(newSceneRuns());
        const float shownAfter = static_cast<float>(YRUtils::millisecond() - loadStart) / 1000.0f;
        // For long builds the table holds the time on top of the build, so 3000 ms gives bounds of
        // 3.25 and 3.3 s; for short ones it holds the whole time, 0.98 to 1.05 s.
        EXPECT_GE(shownAfter, c.buildMs >= 1000 ? c.buildMs / 1000.0f + c.minSeconds : c.minSeconds);
        EXPECT_LE(shownAfter, c.buildMs >= 1000 ? c.buildMs / 1000.0f + c.maxSeconds : c.maxSeconds);
        // Long enough for the mask to open, after which the flag must be clear.
        robot.advance(1.2f);
        EXPECT_FALSE(Loading::s_isLoading);
    }
}

// Fixes the order release, load, sounds, build, and shows that the build waits until as many
// preloads have completed as have started.
TEST_F(LoadingScreen, ReleaseThenLoadThenSoundsAndOneBuildPerPreload) {
    ASSERT_NE(Loading::gotoScene(kPreloaded, nullptr, Loading::Phase::Load), nullptr);
    robot.advance(0.3f);
    // Exactly one entry: the load has run, and no build follows it while the preload is pending.
    ASSERT_EQ(g_events, (std::vector<std::string>{"load after release"}));
    EXPECT_GT(Common::sound.getFileCounts().size(), g_soundFilesAtLoad + 10) << "the sound groups follow the load";
    eng::EventDispatcher* events = eng::Director::getInstance()->getEventDispatcher();
    // Two starts and one completion leave 2 - 1 = 1 outstanding, so even a further second of
    // waiting must not build.
    events->dispatchCustomEvent("AsyncPreloadStartNotification");
    events->dispatchCustomEvent("AsyncPreloadStartNotification");
    events->dispatchCustomEvent("AsyncPreloadCompleteNotification");
    robot.advance(1.0f);
    EXPECT_EQ(g_builds, 0) << "one preload still runs";
    // This brings the count to zero. The build happens inside the dispatch, which is why g_builds
    // can be checked before another frame.
    events->dispatchCustomEvent("AsyncPreloadCompleteNotification");
    events->dispatchCustomEvent("AsyncPreloadCompleteNotification");  // a stray one builds nothing more
    EXPECT_EQ(g_builds, 1);
    robot.advance(0.1f);
    EXPECT_TRUE(newSceneRuns());
    // A full start and completion pair would bring a live counter back to zero and build again, so
    // the unchanged count shows that nobody is listening.
    events->dispatchCustomEvent("AsyncPreloadStartNotification");
    events->dispatchCustomEvent("AsyncPreloadCompleteNotification");
    robot.advance(1.2f);
    EXPECT_EQ(g_builds, 1) << "the listeners left with the loading scene";
    EXPECT_FALSE(Loading::s_isLoading);
}

// No notification is sent here, yet the build follows in the same 0.3 s. The scene itself appears
// only after the one-second minimum, which 0.3 + 0.8 s passes.
TEST_F(LoadingScreen, ALoaderThatDoesNotPreloadBuildsAtOnce) {
    ASSERT_NE(Loading::gotoScene(kNotPreloading, nullptr, Loading::Phase::Load), nullptr);
    robot.advance(0.3f);
    EXPECT_EQ(g_events, (std::vector<std::string>{"load", "build"}));
    robot.advance(0.8f);
    EXPECT_TRUE(newSceneRuns());
}

// The mask needs about one second to close, so the music is checked on both sides of that moment,
// at 0.9 s and 1.1 s.
TEST_F(LoadingScreen, MusicStopsWhenTheMaskHasClosed) {
    const int music = YRUtils::playBackgroundMusic("sound/BGM_1.mp3");
    // Without music actually playing, the silence at the end would prove nothing.
    ASSERT_GE(music, 0);
    ASSERT_NE(Loading::gotoScene(kPlain, nullptr), nullptr);
    robot.frame();
    robot.advance(0.9f);
    EXPECT_TRUE(audio->isMusicPlaying()) << "still closing";
    robot.advance(0.2f);
    EXPECT_FALSE(audio->isMusicPlaying());
}

// Both ways of registering a touch listener are tried, since blocking one of them does not imply
// blocking the other.
TEST_F(LoadingScreen, TouchesDuringTheLoadingReachNothing) {
    struct Case { const char* name; int priority; };
    const Case cases[] = {{"a button in scene order", 0}, {"a button with a fixed priority", -5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loading::s_isLoading = false;
        eng::Scene* scene = eng::Scene::create();
        eng::Director::getInstance()->replaceScene(scene);
        robot.frame();
        int taps = 0;
        YRSprite* button = YRSprite::create("appIcon.png", true);
        ASSERT_NE(button, nullptr);
        button->setPosition(300, 300);
        button->setTouchPriority(c.priority);
        button->setOnClick([&taps](eng::Node*, YRTouchEvent*) { ++taps; });
        scene->addChild(button);
        robot.tap(eng::Vec2(300, 300));
        // Shows that the button works before the change, so a count that stays at 1 afterwards
        // means the touch was held back.
        ASSERT_EQ(taps, 1);
        ASSERT_NE(Loading::gotoScene(kPlain, nullptr), nullptr);
        robot.frame();
        robot.tap(eng::Vec2(300, 300));
        robot.advance(0.5f);
        robot.tap(eng::Vec2(300, 300));
        EXPECT_EQ(taps, 1) << "covering";
        // Lets the change run to its end, about 3.8 s in all, before the next case replaces the
        // scene.
        robot.advance(3.5f);
        EXPECT_FALSE(Loading::s_isLoading);
    }
}

// A null from the build callback must not strand the player on the loading picture or leave the
// flag set for good.
TEST_F(LoadingScreen, ABrokenSceneFallsBackToTheHomePageAndFreesTheFlag) {
    ASSERT_NE(Loading::gotoScene(kBroken, nullptr, Loading::Phase::Load), nullptr);
    robot.advance(0.3f);
    EXPECT_TRUE(log.contains("cannot build scene 44"));
    robot.advance(3.0f);
    EXPECT_FALSE(Loading::s_isLoading) << "the next request must get through";
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    ASSERT_NE(running, nullptr);
    // buildScene is never called here, so a layer with this tag can only come from the home page.
    EXPECT_NE(running->getChildByTag(4004), nullptr) << "the home page took its place";
}

// The flag must also clear when the loading layer is removed by someone else, whichever phase it
// was in.
TEST_F(LoadingScreen, AChangeCutShortByAnotherSceneFreesTheFlag) {
    struct Case { const char* name; Loading::Phase phase; float after; };
    const Case cases[] = {
        {"while covering", Loading::Phase::Cover, 0.5f},
        {"while loading", Loading::Phase::Load, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loading::s_isLoading = false;
        ASSERT_NE(Loading::gotoScene(kPlain, nullptr, c.phase), nullptr);
        robot.advance(c.after);
        ASSERT_TRUE(Loading::s_isLoading);
        // The log keeps growing across the cases, so each one compares with the count it started
        // from.
        const size_t before = log.count("cut short");
        eng::Director::getInstance()->replaceScene(eng::Scene::create());  // not through the loading screen
        // The replacement takes effect with a frame; the second frame gives a repeated message the
        // chance to show up.
        robot.frame();
        robot.frame();
        EXPECT_FALSE(Loading::s_isLoading);
        EXPECT_EQ(log.count("cut short"), before + 1) << "said once";
        EXPECT_NE(Loading::gotoScene(kPlain, nullptr), nullptr) << "the next change gets through";
        robot.advance(3.5f);
        EXPECT_TRUE(newSceneRuns());
    }
}

// Quitting the game in the middle of a change is nothing to report.
TEST_F(LoadingScreen, QuittingDuringAChangeSaysNothingIsWrong) {
    ASSERT_NE(Loading::gotoScene(kPlain, nullptr, Loading::Phase::Load), nullptr);
    robot.advance(0.1f);
    ASSERT_TRUE(Loading::s_isLoading);
    // The flag has to clear within this call, as no frame follows. Unlike a replaced scene, this
    // ending must not log "cut short".
    eng::Director::getInstance()->end();
    EXPECT_FALSE(Loading::s_isLoading);
    EXPECT_EQ(log.count("cut short"), 0u);
}

// The mask, on a 1363 x 768 window: the stencil's height becomes the window's
// width, centred on the window; fully open it leaves every corner uncovered.
TEST_F(LoadingScreen, TheOpenStencilCoversTheWholeWindow) {
    // The returned layer can be measured right away, before any frame has moved the mask.
    Loading* loading = Loading::gotoScene(kPlain, nullptr);
    ASSERT_NE(loading, nullptr);
    eng::Sprite* stencil = loading->getStencil();
    ASSERT_NE(stencil, nullptr);
    const eng::Size window = eng::Director::getInstance()->getWinSize();
    EXPECT_FLOAT_EQ(stencil->getContentSize().height * stencil->getScaleY(), window.width);
    // The stencil's position is relative to the mask, so it is converted before being compared
    // with window coordinates.
    const eng::Vec2 centre = loading->getMask()->convertToWorldSpace(stencil->getPosition());
    EXPECT_FLOAT_EQ(centre.x, window.width * 0.5f);
    EXPECT_FLOAT_EQ(centre.y, window.height * 0.5f);

    eng::RefPtr<eng::Image> image(eng::Image::createFromFile(Loading::kStencilFile));
    ASSERT_TRUE(image);
    // Window points along its edge, in stencil pixels (y down): all must be stencil.
    const float scale = stencil->getScaleX();
    int uncovered = 0;
    // Takes 21 evenly spaced points on each of the four edges, corners included; if the edges are
    // covered by a convex shape, so is the inside.
    for (int i = 0; i <= 20; ++i) {
        const float f = i / 20.0f;
        const eng::Vec2 edge[4] = {{f * window.width, 0}, {f * window.width, window.height},
                                   {0, f * window.height}, {window.width, f * window.height}};
        for (const eng::Vec2& p : edge) {
            const int x = static_cast<int>((p.x - centre.x) / scale + image->getWidth() * 0.5f);
            // Image rows run downwards while window y runs upwards, hence the swapped subtraction.
            // For a picture 1000 pixels tall the scale is 1.363, and the top edge lands on row
            // (384 - 768) / 1.363 + 500, about 218.
            const int y = static_cast<int>((centre.y - p.y) / scale + image->getHeight() * 0.5f);
            const bool inside = x >= 0 && y >= 0 && x < image->getWidth() && y < image->getHeight();
            // A point beyond the picture counts as fully transparent, so a stencil that is too
            // small fails too. Pixels are four bytes with alpha last.
            const uint8_t alpha = inside ? image->getData()[(y * image->getWidth() + x) * 4 + 3] : 0;
            // The threshold is a fraction, so it is scaled to the byte range; an alpha exactly at
            // the threshold still counts as uncovered.
            if (alpha <= 255 * Loading::kStencilAlphaThreshold) ++uncovered;
        }
    }
    EXPECT_EQ(uncovered, 0);
    robot.advance(4.0f);
}

// Checks that the layout was loaded with its skeleton, then follows the dots through one cycle and
// into the next.
TEST_F(LoadingScreen, TheLoadingPictureHasItsCarAndDots) {
    ASSERT_NE(Loading::gotoScene(kPlain, nullptr, Loading::Phase::Load), nullptr);
    robot.frame();
    Loading* loading = loadingOnScreen();
    ASSERT_NE(loading, nullptr);
    YRLayerJson1x* layout = loading->getLayout();
    ASSERT_NE(layout, nullptr);
    YRSkeletonAnimation* car = layout->getSubSkeleton("car");
    ASSERT_NE(car, nullptr);
    // Dots: hidden for 1, 2, 3 steps of 0.1 s in each 0.4 s cycle.
    struct Sample { float at; bool d1, d2, d3; };
    // Each sample lies in the middle of a 0.1 s step, 0.05 s from either edge, so a frame of
    // rounding cannot change the answer. The one at 0.45 s is the 0.05 s point of the second
    // cycle.
    const Sample samples[] = {
        {0.05f, false, false, false}, {0.15f, true, false, false}, {0.25f, true, true, false},
        {0.35f, true, true, true},    {0.45f, false, false, false}, {0.55f, true, false, false},
    };
    float now = 0.0f;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.at);
        robot.advance(s.at - now);
        now = s.at;
        EXPECT_EQ(layout->getSubNode("dot001")->isVisible(), s.d1);
        EXPECT_EQ(layout->getSubNode("dot002")->isVisible(), s.d2);
        EXPECT_EQ(layout->getSubNode("dot003")->isVisible(), s.d3);
    }
    robot.advance(2.5f);
}

}  // namespace
