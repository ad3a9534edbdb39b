/*
 * Builds a model sprite from a file, tests touches against its box and can draw that box as a
 * cube. The touch test, the content rectangles and the cube take their box from getTouchAABB, so a
 * custom box changes them together. The cube lives in a child node that has to use the sprite's
 * camera, which is why setCamera3d passes the camera on. A clone gets the same model but its own
 * copy of these settings.
 */
#include "framework/animation/YRSprite3D.h"

#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "engine/math/OBB.h"
#include "engine/math/Ray.h"
#include "engine/nodes/DrawNode3D.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Director.h"

namespace {
constexpr const char* kTag = "YRUtils";
constexpr const char* kDebugDrawKey = "YRSprite3D_debugDraw";
const eng::Color4F kTouchBoxColor(0, 1, 0, 1);
}  // namespace

YRSprite3D::YRSprite3D() : YRBase(this) {}

YRSprite3D::~YRSprite3D() = default;

YRSprite3D* YRSprite3D::create(const std::string& modelFile, eng::Camera* camera) {
    return create(modelFile, "", camera);
}

YRSprite3D* YRSprite3D::create(const std::string& modelFile, const std::string& textureFile, eng::Camera* camera) {
    auto* sprite = new YRSprite3D();
    // The call is qualified because this class's own initWithFile, which takes a camera, hides the
    // engine's. A failed sprite is not yet autoreleased, so it is deleted by hand.
    if (!sprite->Sprite3D::initWithFile(modelFile, textureFile)) {
        delete sprite;
        return nullptr;
    }
    sprite->modelFileName_ = modelFile;
    sprite->modelTextureFileName_ = textureFile.empty() ? sprite->getModel()->getTextureFile() : textureFile;
    sprite->setCamera3d(camera);
    sprite->autorelease();
    return sprite;
}

bool YRSprite3D::initWithFile(const std::string& modelFile, eng::Camera* camera) {
    if (!Sprite3D::initWithFile(modelFile, "")) return false;
    modelFileName_ = modelFile;
    modelTextureFileName_ = getModel()->getTextureFile();
    setCamera3d(camera);
    return true;
}

void YRSprite3D::setCamera3d(eng::Camera* camera) {
    setCamera(camera);
    if (drawNode_) drawNode_->setCamera(camera);
}

// ---- touch box ----

void YRSprite3D::setCustomizeTouchAABB(const eng::AABB& box) {
    customTouchAABB_ = box;
    useCustomTouchAABB_ = true;
}

void YRSprite3D::cancelCustomizeTouchAABB() { useCustomTouchAABB_ = false; }

const eng::AABB& YRSprite3D::getTouchAABB() {
    // The caller gets a reference to this member, which the next call overwrites, so copy the box
    // to keep it.
    touchAABB_ = useCustomTouchAABB_ ? customTouchAABB_ : getAABB();
    return touchAABB_;
}

bool YRSprite3D::containsTouchLocation(eng::Touch* touch) {
    eng::Camera* camera = getActiveCamera();
    if (!camera || !touch) return false;
    // Touches come in design units with y up; the camera's view has y down.
    const eng::Size window = eng::Director::getInstance()->getWinSize();
    const eng::Vec2 at = touch->getLocation();
    // Depths 0 and 1 give the points on the near and far planes under the finger. With a window
    // 640 high, a touch at y 100 is unprojected at y 540.
    const eng::Vec3 near = camera->unproject(window, eng::Vec3(at.x, window.height - at.y, 0.0f));
    const eng::Vec3 far = camera->unproject(window, eng::Vec3(at.x, window.height - at.y, 1.0f));
    const eng::Ray ray(near, far - near);
    const eng::AABB& box = getTouchAABB();
    if (box.isEmpty()) return false;
    eng::OBB oriented(box);
    oriented.transform(getNodeToWorldTransform3D());
    return ray.intersects(oriented);
}

eng::Rect YRSprite3D::getContentRectInNode() {
    const eng::AABB& box = getTouchAABB();
    if (box.isEmpty()) return eng::Rect();
    const eng::Vec3 size = box.getSize();
    // The depth of the box is dropped: one from (-1, 0, -2) to (3, 5, 2) gives origin (-1, 0) and
    // size 4 by 5.
    return eng::Rect(box.min.x, box.min.y, size.x, size.y);
}

eng::Rect YRSprite3D::getContentRectInWorld() {
    return getNodeToWorldTransform().applyToRect(getContentRectInNode());
}

eng::Size YRSprite3D::getContentScaleSize() { return getContentRectInWorld().size; }

// ---- debug drawing ----

void YRSprite3D::setDebugDrawEnabled(bool enabled) {
    if (enabled == debugDraw_) return;
    debugDraw_ = enabled;
    if (!enabled) {
        unschedule(kDebugDrawKey);
        // drawNode_ still holds a reference after the removal, so the next enable finds the same
        // node and adds it again.
        if (drawNode_) drawNode_->removeFromParent();
        return;
    }
    if (!drawNode_) drawNode_ = eng::DrawNode3D::create();
    drawNode_->setCamera(getCamera());
    if (!drawNode_->getParent()) addChild(drawNode_.get());
    redrawTouchBox();
    schedule([this](float) { redrawTouchBox(); }, kDebugDrawKey);
}

void YRSprite3D::redrawTouchBox() {
    if (!drawNode_) return;
    // Cleared before the empty check, so a box that has become empty leaves no old cube behind.
    drawNode_->clear();
    const eng::AABB& box = getTouchAABB();
    if (box.isEmpty()) return;
    eng::Vec3 corners[8];
    box.getCorners(corners);
    drawNode_->drawCube(corners, kTouchBoxColor);
}

// ---- animation ----

eng::Action* YRSprite3D::playAnimation(const std::string& /*animationFile*/, const std::string& animationName,
                                       float /*fromTime*/, float /*duration*/, int /*repeat*/, bool /*stopAll*/) {
    // Static, so the warning comes once per process for all sprites together, not once for each.
    static bool told = false;
    if (!told) {
        told = true;
        eng::logWarn(kTag, "%s: %s %s", "playAnimation", "models carry no animations; none for",
                     animationName.empty() ? modelFileName_.c_str() : animationName.c_str());
    }
    return nullptr;
}

eng::Action* YRSprite3D::playAnimation(float fromTime, float duration, int repeat, bool stopAll) {
    return playAnimation("", "", fromTime, duration, repeat, stopAll);
}

// ---- cloning and lifecycle ----

YRBase* YRSprite3D::clone(bool copyTouch, bool clonePlainChildren) {
    auto* copy = new YRSprite3D();
    if (!copy->initWithModel(getModel(), getTexture())) {
        delete copy;
        return nullptr;
    }
    copy->autorelease();
    copy->modelFileName_ = modelFileName_;
    copy->modelTextureFileName_ = modelTextureFileName_;
    // Both sprites use one model, so the mesh indices match. Visibility also matters for touches,
    // since the default box covers only the visible meshes.
    for (size_t i = 0; i < getMeshCount(); ++i) copy->setMeshVisible(i, isMeshVisible(i));
    copy->setCamera3d(getCamera());
    copy->setRotation3D(getRotation3D());
    copy->customTouchAABB_ = customTouchAABB_;
    copy->useCustomTouchAABB_ = useCustomTouchAABB_;
    copyProperties(this, copy, copyTouch);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    cloneSubNodes(this, copy, copyTouch, clonePlainChildren);
    // Runs after the camera and the custom box are copied, because enabling draws the cube at once
    // and uses both. The copy makes its own draw node.
    copy->setDebugDrawEnabled(debugDraw_);
    return copy;
}

void YRSprite3D::onEnter() {
    doOnEnter();  // touch listeners before the engine's own enter
    Sprite3D::onEnter();
}

void YRSprite3D::onExit() {
    doOnExit();
    Sprite3D::onExit();
}
