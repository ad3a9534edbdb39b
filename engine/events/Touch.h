#pragma once
#include "engine/math/Vec2.h"

namespace eng {

// One finger. Locations are in design units with y up (world space of the
// running scene); the view converts from device pixels before dispatch.
class Touch {
public:
    Touch() = default;
    Touch(int id, Vec2 location) : id_(id), location_(location), previous_(location), start_(location) {}

    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }

    void moveTo(Vec2 location) {
        previous_ = location_;
        location_ = location;
    }

private:
    int id_ = -1;
    Vec2 location_;
    Vec2 previous_;
    Vec2 start_;
};

}  // namespace eng
