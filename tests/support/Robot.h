#pragma once
#include <functional>

#include "engine/base/Clock.h"
#include "engine/math/Vec2.h"

namespace eng {
class Scene;
}

namespace testing_support {

// A headless stage for scene tests: a clean director with a manual clock and
// a running scene, and a robot finger that touches through the view exactly
// as the window back end does (design units in, device pixels to the view).
class Robot {
public:
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    Robot();  // resets the director and runs an empty scene
    ~Robot();

    eng::Scene* scene() const { return scene_; }
    eng::ManualClock& clock() { return clock_; }

    void press(eng::Vec2 at, int finger = 0);
    void move(eng::Vec2 to, int finger = 0);
    void release(eng::Vec2 at, int finger = 0);
    void cancel(eng::Vec2 at, int finger = 0);
    void tap(eng::Vec2 at, int finger = 0);
    // Press, move in small steps to `to`, release there.
    void drag(eng::Vec2 from, eng::Vec2 to, int steps = 5, int finger = 0);

    // Steps whole frames of game time (the clock moves with them).
    void advance(float seconds);
    void frame();
    // Steps frames until `condition` holds or `maxSeconds` of game time passed.
    bool waitUntil(const std::function<bool()>& condition, float maxSeconds);
    // Moves the clock without stepping frames (for double-click gaps).
    void waitMilliseconds(int64_t ms) { clock_.advanceMilliseconds(ms); }

    // Runs before every frame the robot steps: a suite whose scenes load in the
    // background waits there for its loader threads, as headless runs do, so a
    // test sees the same frames however fast the machine is.
    static void setBeforeEachFrame(std::function<void()> hook);

private:
    enum class Phase { Press, Move, Release, Cancel };
    void send(Phase phase, eng::Vec2 at, int finger);

    eng::ManualClock clock_{1000000};
    eng::Scene* scene_ = nullptr;
};

}  // namespace testing_support
