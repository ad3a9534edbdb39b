#include "engine/scene/Director.h"

#include <algorithm>

#include "engine/actions/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRenderer.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/View.h"

namespace eng {
namespace {

// The surface until the application sets its own.
constexpr float kDefaultWidth = 1363.0f;
constexpr float kDefaultHeight = 768.0f;
constexpr double kDefaultInterval = 1.0 / 60.0;

// A frame longer than this (a debugger stop, a stalled disk) counts as this
// long, so animations do not leap and timers do not fire in bursts.
constexpr double kMaxFrameSeconds = 0.25;

void leaveScene(Scene* scene, bool cleanup) {
    if (scene->isRunning()) {
        scene->onExitTransitionDidStart();
        scene->onExit();
    }
    if (cleanup) scene->cleanup();
}

}  // namespace

Director* Director::getInstance() {
    // Never destroyed: nodes released during static destruction still reach it.
    static Director* instance = new Director();
    return instance;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()),
      view_(std::make_unique<View>()) {
    view_->setFrameSize(kDefaultWidth, kDefaultHeight);
    view_->setDesignResolutionSize(kDefaultWidth, kDefaultHeight, ResolutionPolicy::NoBorder);
}

Director::~Director() = default;

// ---------------------------------------------------------------- scenes

void Director::runWithScene(Scene* scene) {
    if (runningScene_ || nextScene_) {
        logWarn("Director", "runWithScene while a scene runs; replacing it instead");
    }
    replaceScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        logError("Director", "replaceScene with a null scene; ignored");
        return;
    }
    if (scene == runningScene_ && !nextScene_) return;
    scene->retain();
    if (nextScene_) nextScene_->release();  // the later request wins
    nextScene_ = scene;
    pushNext_ = false;
}

void Director::pushScene(Scene* scene) {
    if (!scene) {
        logError("Director", "pushScene with a null scene; ignored");
        return;
    }
    scene->retain();
    if (nextScene_) nextScene_->release();
    nextScene_ = scene;
    pushNext_ = runningScene_ != nullptr;
}

void Director::popScene() {
    if (sceneStack_.empty()) {
        logInfo("Director", "popScene with no scene beneath; ending");
        end();
        return;
    }
    if (nextScene_) nextScene_->release();
    nextScene_ = sceneStack_.back();  // its stack reference moves to nextScene_
    sceneStack_.pop_back();
    pushNext_ = false;
}

// Old scene: exit (and clean-up unless it stays on the stack), then release;
// new scene: enter, then its entrance finishes. A transition takes the old
// scene over instead and lets it go when it finishes; the scene it leads
// into was entered at the start and only hears that its entrance finished.
void Director::setNextScene() {
    Scene* next = nextScene_;
    nextScene_ = nullptr;
    const bool push = pushNext_;
    pushNext_ = false;
    Scene* old = runningScene_;
    if (next == old) {
        next->release();
        return;
    }
    runningScene_ = next;

    if (old) {
        if (push) {
            leaveScene(old, /*cleanup=*/false);
            sceneStack_.push_back(old);  // keeps the reference
        } else if (next->isTransition()) {
            static_cast<TransitionScene*>(next)->setOutgoingScene(old);
            old->release();
        } else {
            leaveScene(old, /*cleanup=*/true);
            old->release();
        }
    }
    if (runningScene_ != next) return;  // an exit callback changed scenes already
    if (!next->isRunning()) next->onEnter();
    if (!next->hasEnterTransitionFinished()) next->onEnterTransitionDidFinish();
}

void Director::leaveAllScenes() {
    if (nextScene_) {
        nextScene_->release();
        nextScene_ = nullptr;
    }
    pushNext_ = false;
    if (Scene* running = runningScene_) {
        runningScene_ = nullptr;
        leaveScene(running, /*cleanup=*/true);
        running->release();
    }
    while (!sceneStack_.empty()) {
        Scene* below = sceneStack_.back();
        sceneStack_.pop_back();
        leaveScene(below, /*cleanup=*/true);
        below->release();
    }
}

// ---------------------------------------------------------------- frame loop

// Frame order: queued next-tick work and scheduled callbacks, then actions
// (so an action started by a timer moves in the same frame), then a pending
// scene change, then the draw, then the autorelease pool drains.
void Director::step(float dt) {
    if (ended_) return;
    deltaTime_ = paused_ ? 0.0f : std::max(0.0f, dt);
    if (!paused_) {
        scheduler_->update(deltaTime_);
        if (!ended_) actionManager_->update(deltaTime_ * scheduler_->getTimeScale());
    }
    bool sceneChanged = false;
    if (!ended_ && nextScene_) {
        setNextScene();
        sceneChanged = true;
    }
    drewLastFrame_ = false;
    if (!ended_ && sceneRenderer_ && runningScene_ && frameNeedsDrawing(sceneChanged)) {
        if (drawInterval_ > 1 && totalFrames_ % uint64_t(drawInterval_) != 0) {
            redrawRequested_ = true;  // drawn by the next frame the interval lets through
            sceneRenderer_->finishUndrawnFrame();
        } else {
            sceneRenderer_->renderScene(runningScene_, *view_);
            drewLastFrame_ = true;
        }
    }
    AutoreleasePool::current().drain();
    ++totalFrames_;
}

bool Director::frameNeedsDrawing(bool sceneChanged) {
    const uint64_t dispatches = eventDispatcher_->getDispatchCount();
    const uint64_t tree = Node::getTreeGeneration();
    const bool ran = !paused_ && (scheduler_->getCallbacksRunLastUpdate() > 0 ||
                                  actionManager_->getActionsSteppedLastUpdate() > 0);
    if (sceneChanged || ran || dispatches != seenDispatchCount_ || tree != seenTreeGeneration_) redrawRequested_ = true;
    seenDispatchCount_ = dispatches;
    seenTreeGeneration_ = tree;
    if (!skipsIdleFrames_) {
        redrawRequested_ = false;
        return true;
    }
    // What changed while paused is drawn by the first frame after.
    if (paused_ || !redrawRequested_) return false;
    redrawRequested_ = false;
    return true;
}

void Director::drawNow() {
    if (ended_ || !sceneRenderer_ || !runningScene_) return;
    sceneRenderer_->renderScene(runningScene_, *view_);
    drewLastFrame_ = true;
}

void Director::mainLoop() {
    const int64_t now = Clock::nowMicroseconds();
    double dt = animationInterval_;
    if (lastFrameUs_ >= 0) dt = static_cast<double>(now - lastFrameUs_) / 1e6;
    lastFrameUs_ = now;
    dt = std::clamp(dt, 0.0, kMaxFrameSeconds);
    step(static_cast<float>(dt));
}

void Director::pause() { paused_ = true; }

void Director::resume() {
    if (!paused_) return;
    paused_ = false;
    lastFrameUs_ = -1;  // the pause itself is not time that passed
    redrawRequested_ = true;
}

void Director::end() {
    ending_ = true;
    view_->cancelAllTouches();
    leaveAllScenes();
    ended_ = true;
}

// ---------------------------------------------------------------- design area

Size Director::getWinSize() const { return view_->getDesignResolutionSize(); }
Size Director::getVisibleSize() const { return view_->getVisibleSize(); }
Vec2 Director::getVisibleOrigin() const { return view_->getVisibleOrigin(); }

// ---------------------------------------------------------------- tests

void Director::reset() {
    // No callbacks for fingers: the test that pressed them may be gone.
    view_->dropAllTouches();
    ending_ = true;  // the scenes leave with the run, not because a scene replaced them
    leaveAllScenes();
    scheduler_->unscheduleAll();
    scheduler_->setTimeScale(1.0f);
    actionManager_->removeAllActions();
    eventDispatcher_->removeAllEventListeners();
    eventDispatcher_->setEnabled(true);
    view_->setFrameSize(kDefaultWidth, kDefaultHeight);
    view_->setDesignResolutionSize(kDefaultWidth, kDefaultHeight, ResolutionPolicy::NoBorder);
    paused_ = false;
    ended_ = false;
    ending_ = false;
    animationInterval_ = kDefaultInterval;
    totalFrames_ = 0;
    deltaTime_ = 0.0f;
    lastFrameUs_ = -1;
    skipsIdleFrames_ = false;
    drawInterval_ = 1;
    redrawRequested_ = true;
    drewLastFrame_ = false;
}

}  // namespace eng
