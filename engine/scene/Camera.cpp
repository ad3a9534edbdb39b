/*
 * Builds the camera's matrices and uses them to map points between world and view. Both init and
 * lookAt end in update, which rebuilds all four matrices, so project and unproject work from
 * stored results.
 */
#include "engine/scene/Camera.h"

#include <cmath>

namespace eng {

Camera* Camera::createDefault(const Size& window) {
    const float height = window.height > 0.0f ? window.height : 1.0f;
    const float aspect = window.width > 0.0f ? window.width / height : 1.0f;
    // Dividing by 360 halves the angle and converts it to radians. For a height of 768 this gives
    // 384 / tan(30°), about 665, the distance at which the view spans exactly 768 units.
    const float eyeZ = height * 0.5f / std::tan(kDefaultFieldOfView * 3.14159265358979f / 360.0f);
    Camera* camera = createPerspective(kDefaultFieldOfView, aspect, 10.0f, eyeZ + height * 4.0f);
    const Vec3 centre(window.width * 0.5f, window.height * 0.5f, 0.0f);
    camera->lookAt(centre + Vec3(0, 0, eyeZ), centre);
    return camera;
}

bool Camera::init(float fieldOfViewDegrees, float aspect, float near, float far) {
    fieldOfView_ = fieldOfViewDegrees;
    aspect_ = aspect > 0.0f ? aspect : 1.0f;
    near_ = near;
    far_ = far;
    update();
    return true;
}

void Camera::lookAt(const Vec3& eye, const Vec3& target, const Vec3& up) {
    eye_ = eye;
    target_ = target;
    up_ = up;
    update();
}

void Camera::update() {
    view_ = Mat4::lookAt(eye_, target_, up_);
    projection_ = Mat4::perspective(fieldOfView_, aspect_, near_, far_);
    viewProjection_ = projection_ * view_;
    inverse_ = viewProjection_.inverted();
}

Vec3 Camera::project(const Size& viewport, const Vec3& world) const {
    const Vec3 ndc = viewProjection_.transformPoint(world);
    // In an 800 by 600 viewport, (0, 0, 0) maps to (400, 300, 0.5); y is flipped, so 1 lands on
    // the top edge.
    return {(ndc.x + 1.0f) * 0.5f * viewport.width, (1.0f - ndc.y) * 0.5f * viewport.height, (ndc.z + 1.0f) * 0.5f};
}

Vec3 Camera::unproject(const Size& viewport, const Vec3& view) const {
    const float w = viewport.width > 0.0f ? viewport.width : 1.0f;
    const float h = viewport.height > 0.0f ? viewport.height : 1.0f;
    const Vec3 ndc(view.x / w * 2.0f - 1.0f, 1.0f - view.y / h * 2.0f, view.z * 2.0f - 1.0f);
    return inverse_.transformPoint(ndc);
}

}  // namespace eng
