/*
 * Steps the director frame by frame and checks what happens in which order: timers, actions, scene
 * changes, drawing. A scene change is requested between frames and carried out inside the next
 * step, so the tests ask, step, and then compare a shared log that the recording scenes, nodes,
 * action and renderer write to. A step of zero seconds applies a change without moving time on.
 * Weak references show when scenes are freed, and the counting renderer shows which frames were
 * drawn when the director is paused, idle or drawing at intervals.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "engine/actions/Action.h"
#include "engine/actions/Actions.h"
#include "engine/events/EventDispatcher.h"
#include "engine/base/Clock.h"
#include "engine/base/RefPtr.h"
#include "engine/base/WeakRef.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRenderer.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/View.h"

namespace {

using scene_test::Log;
using scene_test::RecNode;
using scene_test::RecScene;

class DirectorTest : public scene_test::DirectorFixture {};

// Draws nothing; it counts the director's calls, drawn frames apart from undrawn ones. The log is
// optional and not owned; with one, "render" shows where drawing falls among the other entries.
class CountingRenderer : public eng::SceneRenderer {
public:
    explicit CountingRenderer(Log* log = nullptr) : log_(log) {}
    void renderScene(eng::Scene* scene, const eng::View&) override {
        ++frames;
        last = scene;
        if (log_) log_->push_back("render");
    }
    void finishUndrawnFrame() override { ++undrawn; }
    int frames = 0;
    int undrawn = 0;
    eng::Scene* last = nullptr;

private:
    Log* log_;
};

// A transition with nothing to draw of its own; the test reads its progress.
class PlainTransition : public eng::TransitionScene {
public:
    // Hands back an autoreleased object, so a caller that needs it past the frame must hold a
    // reference. If the init refuses, the object is not in the pool yet and is deleted directly.
    static PlainTransition* create(float duration, eng::Scene* incoming) {
        auto* t = new PlainTransition();
        if (!t->initWithDuration(duration, incoming)) {
            delete t;
            return nullptr;
        }
        t->autorelease();
        return t;
    }
    using eng::TransitionScene::progress;
};

class LogAction : public eng::ActionInterval {
public:
    static LogAction* create(Log* log) {
        auto* action = new LogAction();
        action->initWithDuration(10.0f);
        action->log_ = log;
        action->autorelease();
        return action;
    }
    LogAction* clone() const override { return create(log_); }
    LogAction* reverse() const override { return clone(); }
    void update(float) override { log_->push_back("action"); }

private:
    Log* log_ = nullptr;
};

TEST_F(DirectorTest, StepDrainsTheAutoreleasePoolAndCountsFrames) {
    // The pool holds the only strong reference to this node, since a WeakRef does not keep its
    // target alive. The RefPtr below adds one of its own to the other node, and that one is left
    // after the drain.
    eng::WeakRef<eng::Node> dropped(eng::Node::create());
    eng::RefPtr<eng::Node> kept = eng::Node::create();
    EXPECT_FALSE(dropped.expired());
    director()->step(1.0f / 60.0f);
    EXPECT_TRUE(dropped.expired());
    EXPECT_EQ(kept->referenceCount(), 1);
    director()->step(1.0f / 60.0f);
    EXPECT_EQ(director()->getTotalFrames(), 2u);
}

TEST_F(DirectorTest, FrameRunsTimersThenActionsThenTheSceneChangeThenTheDraw) {
    CountingRenderer renderer(&log);
    director()->setSceneRenderer(&renderer);
    eng::Scene* first = eng::Scene::create();
    director()->runWithScene(first);
    // A frame of zero length makes first the running scene, so that the node added next is live
    // and its action and timer can run.
    director()->step(0.0f);

    eng::Node* node = eng::Node::create();
    first->addChild(node);
    node->runAction(LogAction::create(&log));
    node->scheduleOnce([&](float) { log.push_back("timer"); }, 0.0f, "once");
    director()->replaceScene(RecScene::create("next", &log));
    log.clear();

    director()->step(0.1f);
    // The timer and the action belong to the old scene, yet still run, because the change comes
    // after them. The old scene is a plain Scene and logs nothing as it goes.
    EXPECT_EQ(log, (Log{"timer", "action", "enter next", "entered next", "render"}));
}

TEST_F(DirectorTest, ReplaceSceneLeavesTheOldSceneBeforeTheNewOneEnters) {
    RecScene* oldScene = RecScene::create("old", &log);
    oldScene->addChild(RecNode::create("old-child", &log));
    director()->runWithScene(oldScene);
    EXPECT_EQ(director()->getRunningScene(), nullptr);  // between frames only
    director()->step(0.0f);
    EXPECT_EQ(director()->getRunningScene(), oldScene);
    eng::WeakRef<eng::Scene> oldAlive(oldScene);
    log.clear();

    RecScene* newScene = RecScene::create("new", &log);
    director()->replaceScene(newScene);
    EXPECT_TRUE(director()->isSceneChangePending());
    EXPECT_TRUE(log.empty());
    director()->step(0.0f);
    // Leaving, exit and cleanup each pass from the scene to its child before the next begins, and
    // the old scene is done with all three before the new one enters.
    EXPECT_EQ(log, (Log{"leaving old", "leaving old-child", "exit old", "exit old-child", "cleanup old",
                        "cleanup old-child", "enter new", "entered new"}));
    EXPECT_EQ(director()->getRunningScene(), newScene);
    EXPECT_TRUE(oldAlive.expired());
}

TEST_F(DirectorTest, OnlyTheLastReplacementOfAFrameEnters) {
    director()->runWithScene(eng::Scene::create());
    director()->step(0.0f);
    eng::WeakRef<eng::Scene> skipped(RecScene::create("skipped", &log));
    // The second request drops this one, which never entered and so gets no exit or cleanup; it is
    // freed by the end of the frame.
    director()->replaceScene(skipped.get());
    director()->replaceScene(RecScene::create("chosen", &log));
    director()->step(0.0f);
    EXPECT_EQ(log, (Log{"enter chosen", "entered chosen"}));
    EXPECT_TRUE(skipped.expired());
}

TEST_F(DirectorTest, TransitionHandsOverAtTheEnd) {
    CountingRenderer renderer;
    director()->setSceneRenderer(&renderer);
    RecScene* from = RecScene::create("from", &log);
    director()->runWithScene(from);
    director()->step(0.0f);
    eng::WeakRef<eng::Scene> fromAlive(from);
    RecScene* to = RecScene::create("to", &log);
    PlainTransition* transition = PlainTransition::create(1.0f, to);
    ASSERT_NE(transition, nullptr);
    director()->replaceScene(transition);
    log.clear();

    struct Frame {
        const char* name;
        float dt;
        Log expected;
        bool transitionRunning;
    };
    // The frames fall at 0, 0.5, 1.0 and 1.5 seconds of a one-second transition. Both scenes are
    // live in between: the old one begins leaving at the start but exits at the end, and just then
    // the new one counts as entered.
    const Frame frames[] = {
        {"start: the old scene starts leaving, the new one enters", 0.0f, {"leaving from", "enter to"}, true},
        {"halfway: nothing changes hands", 0.5f, {}, true},
        {"end: the old scene goes, the new one has arrived", 0.5f,
         {"exit from", "cleanup from", "entered to"}, false},
        {"afterwards: quiet", 0.5f, {}, false},
    };
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.name);
        log.clear();
        director()->step(frame.dt);
        EXPECT_EQ(log, frame.expected);
        // The pointer is compared, not followed, because the transition may be gone after the
        // third frame.
        EXPECT_EQ(director()->getRunningScene() == transition, frame.transitionRunning);
    }
    EXPECT_EQ(director()->getRunningScene(), to);
    EXPECT_TRUE(fromAlive.expired());
    EXPECT_TRUE(to->hasEnterTransitionFinished());
}

TEST_F(DirectorTest, TransitionShowsTheOldSceneFirstAndTheNewOneAfterHalfway) {
    RecScene* from = RecScene::create("from", &log);
    director()->runWithScene(from);
    director()->step(0.0f);
    eng::RefPtr<PlainTransition> transition = PlainTransition::create(1.0f, RecScene::create("to", &log));
    director()->replaceScene(transition.get());
    director()->step(0.0f);

    struct Case {
        const char* name;
        float advance;
        const char* drawn;
    };
    // The advances add up to 0, 0.45 and 0.55 seconds of one, so the second and third looks fall
    // on either side of the halfway point.
    const Case cases[] = {
        {"at the start", 0.0f, "draw from"},
        {"just before halfway", 0.45f, "draw from"},
        {"past halfway", 0.1f, "draw to"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        director()->step(c.advance);
        // Cleared after the step, so the log holds what this one visit draws; a single entry means
        // the other scene is not drawn at all.
        log.clear();
        transition->visit(scene_test::noRenderer(), eng::Mat4::identity(), 0);
        EXPECT_EQ(log, Log{c.drawn});
    }
}

TEST_F(DirectorTest, NodeAddedToTheIncomingSceneDuringATransitionArrivesWithIt) {
    director()->runWithScene(eng::Scene::create());
    director()->step(0.0f);
    eng::Scene* to = eng::Scene::create();
    director()->replaceScene(PlainTransition::create(0.5f, to));
    director()->step(0.0f);

    // The incoming scene is already running, so the node enters at once; "entered" is held back
    // until the transition ends.
    to->addChild(RecNode::create("late", &log));
    EXPECT_EQ(log, Log{"enter late"});
    director()->step(0.5f);
    EXPECT_EQ(log, (Log{"enter late", "entered late"}));
}

TEST_F(DirectorTest, TransitionReplacedHalfwayTakesBothScenesDown) {
    director()->runWithScene(RecScene::create("from", &log));
    director()->step(0.0f);
    RecScene* to = RecScene::create("to", &log);
    eng::WeakRef<eng::Scene> toAlive(to);
    director()->replaceScene(PlainTransition::create(1.0f, to));
    director()->step(0.0f);
    director()->step(0.3f);
    log.clear();

    director()->replaceScene(RecScene::create("other", &log));
    director()->step(0.0f);
    // The old scene began leaving when the transition started, before the log was cleared, so just
    // exit and cleanup remain. The incoming scene goes through leaving as well, although it was
    // never told that it had entered.
    EXPECT_EQ(log, (Log{"exit from", "cleanup from", "leaving to", "exit to", "cleanup to", "enter other",
                        "entered other"}));
    EXPECT_TRUE(toAlive.expired());
}

TEST_F(DirectorTest, TransitionIntoTheRunningSceneKeepsItRunning) {
    RecScene* scene = RecScene::create("scene", &log);
    director()->runWithScene(scene);
    director()->step(0.0f);
    log.clear();
    // The same scene is both old and new, so it must get no callbacks. The first of the four steps
    // installs the transition and the other three, 0.3 seconds, carry it past its 0.2.
    director()->replaceScene(PlainTransition::create(0.2f, scene));
    for (int i = 0; i < 4; ++i) director()->step(0.1f);
    EXPECT_EQ(director()->getRunningScene(), scene);
    EXPECT_TRUE(scene->isRunning());
    // GoogleTest evaluates the streamed part only on failure, so front() is not called on an empty
    // log.
    EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(DirectorTest, PushKeepsTheSceneBeneathAndPopBringsItBack) {
    RecScene* below = RecScene::create("below", &log);
    eng::Node* ticker = eng::Node::create();
    below->addChild(ticker);
    int ticks = 0;
    ticker->schedule([&](float) { ++ticks; }, "tick");
    director()->runWithScene(below);
    director()->step(0.0f);
    director()->step(0.1f);
    EXPECT_EQ(ticks, 1);
    log.clear();

    director()->pushScene(RecScene::create("above", &log));
    director()->step(0.1f);  // the tick of this frame runs before the push
    EXPECT_EQ(log, (Log{"leaving below", "exit below", "enter above", "entered above"}));
    director()->step(0.1f);
    EXPECT_EQ(ticks, 2);  // paused beneath, not cleaned up
    log.clear();

    director()->popScene();
    // Timers run before the scene change, so the returning scene's timer misses this frame; it
    // ticks again in the next and reaches 3.
    director()->step(0.1f);
    EXPECT_EQ(log, (Log{"leaving above", "exit above", "cleanup above", "enter below", "entered below"}));
    director()->step(0.1f);
    EXPECT_EQ(ticks, 3);
}

TEST_F(DirectorTest, PauseStopsTimeButNotDrawing) {
    CountingRenderer renderer;
    director()->setSceneRenderer(&renderer);
    eng::Scene* scene = eng::Scene::create();
    director()->runWithScene(scene);
    director()->step(0.0f);
    int ticks = 0;
    scene->schedule([&](float) { ++ticks; }, "tick");
    director()->step(0.1f);
    EXPECT_EQ(ticks, 1);

    director()->pause();
    director()->step(0.1f);
    director()->step(0.1f);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(renderer.frames, 4);
    EXPECT_EQ(director()->getDeltaTime(), 0.0f);

    director()->resume();
    director()->step(0.1f);
    EXPECT_EQ(ticks, 2);
}

TEST_F(DirectorTest, MainLoopMeasuresFramesOnTheInjectedClock) {
    eng::ManualClock clock(1000);
    clock.install();
    director()->runWithScene(eng::Scene::create());

    struct Frame {
        const char* name;
        double advanceSeconds;
        float expectedDt;
    };
    // The first frame has no earlier reading to measure from, so it takes the frame interval. Ten
    // seconds are cut to 0.25, which keeps one stall from becoming a huge step.
    const Frame frames[] = {
        {"first frame uses the frame interval", 0.0, 1.0f / 60.0f},
        {"a normal frame", 0.02, 0.02f},
        {"a frozen clock gives zero", 0.0, 0.0f},
        {"a long stall is clamped", 10.0, 0.25f},
    };
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.name);
        clock.advanceSeconds(frame.advanceSeconds);
        director()->mainLoop();
        EXPECT_NEAR(director()->getDeltaTime(), frame.expectedDt, 1e-6f);
    }

    director()->pause();
    director()->mainLoop();
    // If the pause were counted, these 30 seconds would show up as the 0.25 clamp; after resume
    // the frame interval is used, as on the first frame.
    clock.advanceSeconds(30.0);
    director()->resume();
    director()->mainLoop();
    EXPECT_NEAR(director()->getDeltaTime(), 1.0f / 60.0f, 1e-6f);  // the pause is not time that passed
}

TEST_F(DirectorTest, EndLeavesEveryScene) {
    director()->runWithScene(RecScene::create("below", &log));
    director()->step(0.0f);
    director()->pushScene(RecScene::create("top", &log));
    director()->step(0.0f);
    log.clear();

    director()->end();
    EXPECT_TRUE(director()->hasEnded());
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    // The scene beneath left and exited when the other was pushed, so only its cleanup is still
    // due.
    EXPECT_EQ(log, (Log{"leaving top", "exit top", "cleanup top", "cleanup below"}));
    const uint64_t frames = director()->getTotalFrames();
    director()->step(0.1f);
    EXPECT_EQ(director()->getTotalFrames(), frames);
}

TEST_F(DirectorTest, WinSizeIsTheDesignSizeAndVisibleAreaComesFromTheView) {
    eng::View* view = director()->getView();
    view->setDesignResolutionSize(1363, 768, eng::ResolutionPolicy::NoBorder);
    // NoBorder takes the larger scale: 1280 / 1363 is about 0.94, 800 / 768 about 1.0417. The
    // visible width is then 1280 / 1.0417 = 1228.8, and the origin (1363 - 1228.8) / 2 = 67.1.
    view->setFrameSize(1280, 800);
    EXPECT_EQ(director()->getWinSize(), eng::Size(1363, 768));
    EXPECT_NEAR(director()->getVisibleSize().width, 1228.8f, 1e-2f);
    EXPECT_NEAR(director()->getVisibleOrigin().x, 67.1f, 1e-2f);
    EXPECT_EQ(eng::Scene::create()->getContentSize(), eng::Size(1363, 768));
}

// A resting director draws a frame only when something may have changed.
TEST_F(DirectorTest, RestingDirectorDrawsOnlyFramesThatMayHaveChanged) {
    CountingRenderer renderer;
    director()->setSceneRenderer(&renderer);
    director()->setSkipsIdleFrames(true);
    eng::Scene* scene = eng::Scene::create();
    director()->runWithScene(scene);
    eng::RefPtr<eng::Node> node(eng::Node::create());  // outlives the scene change below
    scene->addChild(node.get());
    int updates = 0;

    struct Frame {
        const char* what;
        std::function<void()> before;
        bool draws;
    };
    // The rows run in order, each from the state the last one left. A step is about 0.0167
    // seconds, so the 0.03 action ends and the 0.025 timer fires on their second step, at 0.033.
    // Waiting for a timer does not call for drawing; a running action or a per-frame update does.
    const std::vector<Frame> frames = {
        {"the first frame", [] {}, true},
        {"nothing happens", [] {}, false},
        {"still nothing", [] {}, false},
        {"an action starts", [&] { node->runAction(eng::MoveBy::create(0.03f, eng::Vec2(10, 0))); }, true},
        {"it ends on this frame", [] {}, true},
        {"it has ended", [] {}, false},
        {"a timer waits out its delay", [&] { node->scheduleOnce([](float) {}, 0.025f, "later"); }, false},
        {"the timer fires", [] {}, true},
        {"a custom event", [&] { director()->getEventDispatcher()->dispatchCustomEvent("score"); }, true},
        {"a child added", [&] { node->addChild(eng::Node::create()); }, true},
        {"a redraw asked for", [&] { director()->requestRedraw(); }, true},
        {"a scene change", [&] { director()->replaceScene(eng::Scene::create()); }, true},
        {"a per-frame update",
         [&] { director()->getScheduler()->scheduleUpdate(node.get(), 0, false, [&](float) { ++updates; }); }, true},
        {"paused with the update", [&] { director()->pause(); }, false},
        {"resumed", [&] { director()->resume(); }, true},
        {"quiet again", [&] { director()->getScheduler()->unscheduleUpdate(node.get()); }, false},
    };
    for (const Frame& f : frames) {
        f.before();
        const int before = renderer.frames;
        director()->step(1.0f / 60.0f);
        EXPECT_EQ(renderer.frames - before, f.draws ? 1 : 0) << f.what;
        EXPECT_EQ(director()->didDrawLastFrame(), f.draws) << f.what;
    }
    EXPECT_GT(updates, 0);
}

// A draw interval leaves frames undrawn, but each of them still finishes what
// drawing would have (background loads, queued off-screen drawing), and a
// picture can be drawn between frames.
TEST_F(DirectorTest, DrawIntervalLeavesFramesUndrawnButFinished) {
    CountingRenderer renderer;
    director()->setSceneRenderer(&renderer);
    director()->runWithScene(eng::Scene::create());
    struct Case {
        int interval;
        int frames, drawn;
    };
    // Intervals 0 and 1 both draw every frame. Twelve frames at interval 4 hold three drawings
    // wherever the count starts; at 5 they hold two or three, and three are expected from where
    // the earlier cases leave off, so reordering the cases may change that number.
    for (const Case& c : std::vector<Case>{{1, 12, 12}, {4, 12, 3}, {5, 12, 3}, {0, 6, 6}}) {
        director()->setDrawInterval(c.interval);
        const int drawnBefore = renderer.frames, undrawnBefore = renderer.undrawn;
        for (int i = 0; i < c.frames; ++i) director()->step(1.0f / 60.0f);
        EXPECT_EQ(renderer.frames - drawnBefore, c.drawn) << "interval " << c.interval;
        EXPECT_EQ(renderer.undrawn - undrawnBefore, c.frames - c.drawn) << "interval " << c.interval;
    }
    director()->setDrawInterval(1000);
    // With so long an interval the first step may still fall on a drawing turn, but the second
    // then cannot, which gives the undrawn frame that drawNow needs to start from.
    director()->step(1.0f / 60.0f);
    director()->step(1.0f / 60.0f);
    ASSERT_FALSE(director()->didDrawLastFrame());
    const int before = renderer.frames;
    director()->drawNow();
    EXPECT_EQ(renderer.frames, before + 1);
    EXPECT_TRUE(director()->didDrawLastFrame());
}

}  // namespace
