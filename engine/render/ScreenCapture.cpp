/*
 * Draws a node tree into an off-screen target and reads it back as an image. The two entry points
 * work out the image size and the matrix that leads to its pixels, and renderInto() does the
 * drawing; without anything to capture they log and return null.
 */
#include "engine/render/ScreenCapture.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"

namespace eng {
namespace {

constexpr const char* kTag = "ScreenCapture";

Image* renderInto(int width, int height, Node* node, const Mat4& parentTransform) {
    RefPtr<RenderTarget> target(RenderTarget::create(width, height));
    if (!target) {
        logWarn(kTag, "no %dx%d render target for the capture", width, height);
        return nullptr;
    }
    // Immediate, so that end() executes the pass before newImage() reads the pixels.
    target->setImmediate(true);
    target->beginWithClear(0, 0, 0, 0);
    node->visit(*Renderer::getInstance(), parentTransform, kVisitTransformDirty);
    target->end();
    return target->newImage(true);
}

}  // namespace

Image* ScreenCapture::captureScene() {
    Director* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    if (!scene) {
        logWarn(kTag, "no running scene to capture");
        return nullptr;
    }
    const View& view = *director->getView();
    const Size frame = view.getFrameSize();
    const Rect viewport = view.getViewportRect();
    // Design units to frame pixels, exactly as the screen maps them.
    const Mat4 toPixels = Mat4::translation(viewport.origin.x, viewport.origin.y, 0) *
                          Mat4::scaling(view.getScaleX(), view.getScaleY(), 1);
    // With a viewport origin of (0, 60) and scales of 2, design point (10, 20) becomes pixel (20,
    // 100).
    return renderInto(int(frame.width), int(frame.height), scene, toPixels);
}

Image* ScreenCapture::captureNode(Node* node, const Rect& area, float scale) {
    if (!node || area.size.width <= 0 || area.size.height <= 0 || scale <= 0) {
        logWarn(kTag, "nothing to capture");
        return nullptr;
    }
    const int width = int(std::lround(area.size.width * scale));
    const int height = int(std::lround(area.size.height * scale));
    Mat4 parent;
    // Only the parent's transform is passed, as visit() takes a parent matrix.
    if (node->getParent()) parent = Mat4::fromAffine(node->getParent()->getNodeToWorldTransform());
    // The shift applies before the scale: with origin (100, 50) and scale 2, world point (110, 60)
    // becomes pixel (20, 20).
    const Mat4 toPixels = Mat4::scaling(scale, scale, 1) * Mat4::translation(-area.origin.x, -area.origin.y, 0);
    return renderInto(width, height, node, toPixels * parent);
}

}  // namespace eng
