#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "support/Robot.h"

// A finger that stays down across several points, a frame a step, for
// games whose tools must grip before they are carried on; and a look-up of
// nodes the scene makes at play time (not in its layout).
namespace testing_support {

// Presses at the first point and moves through the others a frame at a
// time (at most `stepUnits` a frame); lifts at the last unless told not to.
inline void stroke(Robot& robot, const std::vector<eng::Vec2>& points, bool lift = true, float stepUnits = 10.0f) {
    robot.press(points.front());
    robot.frame();
    eng::Vec2 here = points.front();
    for (size_t i = 1; i < points.size(); ++i) {
        const int steps = std::max(1, int(here.distance(points[i]) / stepUnits));
        for (int s = 1; s <= steps; ++s) {
            robot.move(eng::Vec2::lerp(here, points[i], float(s) / steps));
            robot.frame();
        }
        here = points[i];
    }
    if (lift) {
        robot.release(here);
        robot.frame();
    }
}

// Keeps the finger down where it is for a while.
inline void holdFor(Robot& robot, eng::Vec2 here, float seconds) {
    for (int frames = int(seconds * 60); frames > 0; --frames) {
        robot.move(here);
        robot.frame();
    }
}

inline eng::Node* findByName(eng::Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->getName() == name) return root;
    for (eng::Node* child : root->getChildren())
        if (eng::Node* found = findByName(child, name)) return found;
    return nullptr;
}

inline eng::Vec2 worldOf(eng::Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }

}  // namespace testing_support
