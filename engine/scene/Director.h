#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Size.h"
#include "engine/math/Vec2.h"

namespace eng {

class ActionManager;
class EventDispatcher;
class Scene;
class SceneRenderer;
class Scheduler;
class View;

// Runs the frame loop: one scheduler update (actions included), a pending
// scene change, one draw, then the autorelease pool drains.
//
// Headless runs and tests call step(dt) with a fixed dt; the window calls
// mainLoop(), which reads the clock. Either way every time read goes through
// eng::Clock, so a manual clock makes a run repeatable.
class Director {
public:
    static Director* getInstance();

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }
    View* getView() const { return view_.get(); }
    void setSceneRenderer(SceneRenderer* renderer) { sceneRenderer_ = renderer; }  // not owned
    SceneRenderer* getSceneRenderer() const { return sceneRenderer_; }

    // ---- scenes ----
    Scene* getRunningScene() const { return runningScene_; }
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);  // takes effect between frames
    void pushScene(Scene* scene);
    void popScene();
    bool isSceneChangePending() const { return nextScene_ != nullptr; }

    // ---- the frame loop ----
    void step(float dt);  // one frame of dt seconds
    void mainLoop();      // one frame of the time elapsed since the last one
    void pause();         // stops time: updates and actions halt, drawing goes on
    void resume();
    bool isPaused() const { return paused_; }
    void end();           // leaves every scene; the app's loop checks hasEnded()
    bool hasEnded() const { return ended_; }
    // From the start of end() or reset(): the scenes being left leave with the run.
    bool isEnding() const { return ending_ || ended_; }
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    uint64_t getTotalFrames() const { return totalFrames_; }
    float getDeltaTime() const { return deltaTime_; }

    // ---- resting ----
    // When on (a window; off by default), a frame in which nothing could have
    // changed the picture is not drawn: no scheduled callback or action ran,
    // no event was dispatched, no scene change, no node added, removed or
    // reordered, no redraw asked for. Nothing is drawn while paused.
    void setSkipsIdleFrames(bool skip) { skipsIdleFrames_ = skip; }
    bool skipsIdleFrames() const { return skipsIdleFrames_; }
    void requestRedraw() { redrawRequested_ = true; }  // for what the frame cannot see (an exposed window)
    bool didDrawLastFrame() const { return drewLastFrame_; }
    // Draws only one frame in `frames` (1, the default: every frame), for
    // long headless runs nobody watches; the game runs the same either way.
    void setDrawInterval(int frames) { drawInterval_ = frames < 1 ? 1 : frames; }
    // Draws the running scene now, between frames, without advancing time
    // (a picture wanted from a frame the interval left undrawn).
    void drawNow();

    // ---- the design area ----
    Size getWinSize() const;  // the design size
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    // Drops every scene, schedule, action and listener: a clean slate for tests.
    void reset();

private:
    Director();
    ~Director();
    void setNextScene();
    void leaveAllScenes();
    bool frameNeedsDrawing(bool sceneChanged);

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    std::unique_ptr<View> view_;
    SceneRenderer* sceneRenderer_ = nullptr;

    Scene* runningScene_ = nullptr;  // retained
    Scene* nextScene_ = nullptr;     // retained
    std::vector<Scene*> sceneStack_;  // retained; the scenes beneath the running one
    bool pushNext_ = false;           // the pending change keeps the old scene on the stack
    bool paused_ = false;
    bool ended_ = false;
    double animationInterval_ = 1.0 / 60.0;
    uint64_t totalFrames_ = 0;
    float deltaTime_ = 0.0f;
    int64_t lastFrameUs_ = -1;
    bool skipsIdleFrames_ = false;
    bool redrawRequested_ = true;  // the first frame always draws
    bool drewLastFrame_ = false;
    bool ending_ = false;
    int drawInterval_ = 1;
    uint64_t seenDispatchCount_ = 0;
    uint64_t seenTreeGeneration_ = 0;
};

}  // namespace eng
