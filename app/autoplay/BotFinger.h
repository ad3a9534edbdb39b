#pragma once
#include <deque>
#include <string>
#include <vector>

#include "engine/math/Vec2.h"

namespace eng {
class View;
}

namespace bot {

// One finger that plays gestures through the view frame by frame, in device
// pixels, as the window's mouse does: a tap is a press and a lift 0.1 s later;
// a drag presses, moves at a child's pace and lifts.
class BotFinger {
public:
    explicit BotFinger(eng::View& view) : view_(view) {}

    void tap(eng::Vec2 world, const std::string& target);
    void drag(eng::Vec2 fromWorld, eng::Vec2 toWorld, const std::string& target);
    void dragThrough(eng::Vec2 fromWorld, const std::vector<eng::Vec2>& points, const std::string& target);
    bool isBusy() const { return !steps_.empty(); }

    // The target's name when this frame's step presses down, else "": the
    // caller listens for who takes that touch before sending it.
    std::string pressTargetThisFrame() const;
    void sendFrame();  // sends what falls due this frame

private:
    struct Step {
        enum class Kind { Press, Move, Lift } kind;
        eng::Vec2 world;
        std::string target;  // on presses
    };
    void send(const Step& step);

    eng::View& view_;
    std::deque<Step> steps_;  // one a frame
};

}  // namespace bot
