#pragma once
#include "engine/base/Create.h"
#include "engine/base/Ref.h"
#include "engine/math/Mat4.h"
#include "engine/math/Size.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"

namespace eng {

// A perspective camera for 3D nodes, in design units.
//
// View coordinates are those of the window: origin top-left, y down, over a
// viewport of the window's size; depth 0 is the near plane, 1 the far one.
class Camera : public Ref {
public:
    static constexpr float kDefaultFieldOfView = 60.0f;

    static Camera* createPerspective(float fieldOfViewDegrees, float aspect, float near, float far) {
        return createWith<Camera>(fieldOfViewDegrees, aspect, near, far);
    }
    // Looks straight down at the design area from where the plane z = 0
    // shows at one design unit per unit, as the 2D drawing does.
    static Camera* createDefault(const Size& window);

    void lookAt(const Vec3& eye, const Vec3& target, const Vec3& up = Vec3(0, 1, 0));
    const Vec3& getEye() const { return eye_; }
    const Vec3& getTarget() const { return target_; }
    const Vec3& getUp() const { return up_; }
    float getFieldOfView() const { return fieldOfView_; }
    float getAspect() const { return aspect_; }
    float getNearPlane() const { return near_; }
    float getFarPlane() const { return far_; }

    const Mat4& getViewMatrix() const { return view_; }
    const Mat4& getProjectionMatrix() const { return projection_; }
    const Mat4& getViewProjectionMatrix() const { return viewProjection_; }

    // World point to view coordinates (x, y) and depth (z, 0..1).
    Vec3 project(const Size& viewport, const Vec3& world) const;
    // View coordinates and depth back to the world point.
    Vec3 unproject(const Size& viewport, const Vec3& view) const;

protected:
    friend struct Creator;
    Camera() = default;
    bool init(float fieldOfViewDegrees, float aspect, float near, float far);

private:
    void update();

    Vec3 eye_{0, 0, 1};
    Vec3 target_;
    Vec3 up_{0, 1, 0};
    float fieldOfView_ = kDefaultFieldOfView;
    float aspect_ = 1.0f;
    float near_ = 1.0f;
    float far_ = 1000.0f;
    Mat4 view_, projection_, viewProjection_, inverse_;
};

}  // namespace eng
