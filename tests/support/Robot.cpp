/*
 * Drives a scene test by hand: touch calls reach the director's view at once through send(), while
 * the scene is stepped in frame(), to which advance() and waitUntil() come down. The director is a
 * shared singleton that construction and destruction both reset, so two robots alive at once would
 * disturb each other.
 */
#include "Robot.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"

namespace testing_support {

Robot::Robot() {
    // Installed before the reset and the first scene, so both already run on the manual clock.
    clock_.install();
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    scene_ = eng::Scene::create();
    director->runWithScene(scene_);
    frame();  // the scene enters and finishes its (empty) transition
}

Robot::~Robot() { eng::Director::getInstance()->reset(); }

void Robot::send(Phase phase, eng::Vec2 at, int finger) {
    eng::View* view = eng::Director::getInstance()->getView();
    const eng::Vec2 px = view->designToDevice(at);
    const int ids[1] = {finger};
    const float xs[1] = {px.x};
    const float ys[1] = {px.y};
    switch (phase) {
        case Phase::Press: view->handleTouchesBegin(1, ids, xs, ys); break;
        case Phase::Move: view->handleTouchesMove(1, ids, xs, ys); break;
        case Phase::Release: view->handleTouchesEnd(1, ids, xs, ys); break;
        case Phase::Cancel: view->handleTouchesCancel(1, ids, xs, ys); break;
    }
}

void Robot::press(eng::Vec2 at, int finger) { send(Phase::Press, at, finger); }
void Robot::move(eng::Vec2 to, int finger) { send(Phase::Move, to, finger); }
void Robot::release(eng::Vec2 at, int finger) { send(Phase::Release, at, finger); }
void Robot::cancel(eng::Vec2 at, int finger) { send(Phase::Cancel, at, finger); }

void Robot::tap(eng::Vec2 at, int finger) {
    press(at, finger);
    release(at, finger);
}

// Steps no frame itself: 5 steps from x = 0 to 100 send moves at 20, 40, 60, 80 and 100 within one
// frame.
void Robot::drag(eng::Vec2 from, eng::Vec2 to, int steps, int finger) {
    press(from, finger);
    for (int i = 1; i <= steps; ++i) move(eng::Vec2::lerp(from, to, static_cast<float>(i) / steps), finger);
    release(to, finger);
}

namespace {
std::function<void()>& beforeEachFrame() {
    static std::function<void()> hook;
    return hook;
}
}  // namespace

void Robot::setBeforeEachFrame(std::function<void()> hook) { beforeEachFrame() = std::move(hook); }

void Robot::frame() {
    if (beforeEachFrame()) beforeEachFrame()();
    // The clock moves before the director steps, so code run by the step reads the new time.
    clock_.advanceSeconds(kFrameSeconds);
    eng::Director::getInstance()->step(kFrameSeconds);
}

void Robot::advance(float seconds) {
    // Rounds to whole frames: 0.01 s is 0.6 of a frame and steps one, 0.008 s steps none.
    const int frames = static_cast<int>(seconds / kFrameSeconds + 0.5f);
    for (int i = 0; i < frames; ++i) frame();
}

bool Robot::waitUntil(const std::function<bool()>& condition, float maxSeconds) {
    // A condition already true costs no frame; a limit of 0 still steps one frame and tests again.
    for (float waited = 0.0f; waited <= maxSeconds; waited += kFrameSeconds) {
        if (condition()) return true;
        frame();
    }
    return condition();
}

}  // namespace testing_support
