/*
 * Turns gestures into a queue of touch steps and plays them one step a frame. tap and dragThrough
 * append a press, moves and a lift; sendFrame takes the front step off and send passes it to the
 * view in device pixels. Gestures asked for while one is under way play after it.
 * pressTargetThisFrame must be read before sendFrame, which removes the step it looks at.
 */
#include "BotFinger.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/View.h"

namespace bot {
namespace {

constexpr int kFingerId = 0;       // the window's mouse is finger 0 too
constexpr int kTapHoldFrames = 6;  // 0.1 s at 60 frames a second
constexpr float kDragUnitsPerFrame = 12.0f;  // 720 design units a second
constexpr int kHoldFrames = 30;              // half a second

}  // namespace

void BotFinger::tap(eng::Vec2 world, const std::string& target) {
    steps_.push_back({Step::Kind::Press, world, target});
    // Five moves in place, so the lift goes out six frames after the press.
    for (int i = 1; i < kTapHoldFrames; ++i) steps_.push_back({Step::Kind::Move, world, ""});
    steps_.push_back({Step::Kind::Lift, world, ""});
}

void BotFinger::drag(eng::Vec2 fromWorld, eng::Vec2 toWorld, const std::string& target) {
    dragThrough(fromWorld, {toWorld}, target);
}

void BotFinger::dragThrough(eng::Vec2 fromWorld, const std::vector<eng::Vec2>& points, const std::string& target) {
    steps_.push_back({Step::Kind::Press, fromWorld, target});
    eng::Vec2 at = fromWorld;
    for (size_t leg = 0; leg < points.size(); ++leg) {
        const eng::Vec2 to = points[leg];
        // On the first leg a point equal to the start is no hold: it falls through and gets two
        // moves in place.
        if (leg > 0 && to.x == at.x && to.y == at.y) {  // the same point again: hold
            for (int i = 0; i < kHoldFrames; ++i) steps_.push_back({Step::Kind::Move, to, ""});
            continue;
        }
        const eng::Vec2 delta(to.x - at.x, to.y - at.y);
        const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
        // A leg of 100 units takes ceil(100 / 12) = 9 moves of about 11.1 units.
        const int moves = std::max(2, int(std::ceil(length / kDragUnitsPerFrame)));
        for (int i = 1; i <= moves; ++i) {
            const float t = float(i) / float(moves);
            steps_.push_back({Step::Kind::Move, eng::Vec2(at.x + delta.x * t, at.y + delta.y * t), ""});
        }
        at = to;
    }
    steps_.push_back({Step::Kind::Move, at, ""});  // rest a frame before letting go
    steps_.push_back({Step::Kind::Lift, at, ""});
}

std::string BotFinger::pressTargetThisFrame() const {
    return !steps_.empty() && steps_.front().kind == Step::Kind::Press ? steps_.front().target : "";
}

void BotFinger::sendFrame() {
    if (steps_.empty()) return;
    // Copied, since pop_front destroys the element a reference would name.
    const Step step = steps_.front();
    steps_.pop_front();
    send(step);
}

void BotFinger::send(const Step& step) {
    const eng::Vec2 device = view_.designToDevice(step.world);
    const int id = kFingerId;
    // 123.456 becomes 123.5.
    const float x = std::round(device.x * 10.0f) / 10.0f;  // what a recording keeps
    const float y = std::round(device.y * 10.0f) / 10.0f;
    switch (step.kind) {
        case Step::Kind::Press: view_.handleTouchesBegin(1, &id, &x, &y); break;
        case Step::Kind::Move: view_.handleTouchesMove(1, &id, &x, &y); break;
        case Step::Kind::Lift: view_.handleTouchesEnd(1, &id, &x, &y); break;
    }
}

}  // namespace bot
