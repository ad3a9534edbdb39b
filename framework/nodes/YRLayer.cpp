/*
 * Implements a container layer that measures its children, forwards texture loading to them,
 * clones itself and can clip its drawing to a rectangle. Work on children goes through
 * convertToYRBase, and those that yield no YRBase are skipped when measuring and loading. For
 * clipping, setClipArea stores a rectangle and visit brackets the normal drawing with beginClip
 * and endClip, which share the saved scissor state in member fields. The enter and exit hooks run
 * the YRBase part before the engine's own.
 */
#include "framework/nodes/YRLayer.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/View.h"
#include "framework/platform/YRUtils.h"

YRLayer::YRLayer() : YRBase(this) {
    // With cascading on, fading or tinting the layer also affects its children.
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

YRLayer::~YRLayer() = default;

YRLayer* YRLayer::create() { return eng::createWith<YRLayer>(); }

bool YRLayer::init() { return eng::Layer::init(); }

// ---- geometry ----

void YRLayer::initContentRectInWorldEdge(float*, float*, float*, float*) {}

eng::Rect YRLayer::getSelfRectInNode() {
    return eng::Rect(0, 0, getContentSize().width, getContentSize().height);
}

eng::Rect YRLayer::getSelfRectInWorld() { return getNodeToWorldTransform().applyToRect(getSelfRectInNode()); }

eng::Rect YRLayer::getContentRectInWorld() {
    if (getChildrenCount() == 0) return getSelfRectInWorld();
    // Inverted extremes act as an empty box, so the first child replaces every edge. Children
    // spanning x 10 to 50 and 30 to 90 give minX 10 and width 80; the layer's own rectangle is not
    // merged in.
    float minX = 99999.0f, minY = 99999.0f, maxX = -99999.0f, maxY = -99999.0f;
    initContentRectInWorldEdge(&minX, &minY, &maxX, &maxY);
    for (eng::Node* child : getChildren()) {
        YRBase* base = convertToYRBase(child);
        if (!base) continue;
        const eng::Rect r = base->getContentRectInWorld();
        minX = std::min(minX, r.getMinX());
        minY = std::min(minY, r.getMinY());
        maxX = std::max(maxX, r.getMaxX());
        maxY = std::max(maxY, r.getMaxY());
    }
    // An untouched minX means no child supplied a rectangle, so the layer's own one is used.
    if (minX == 99999.0f) return getSelfRectInWorld();
    return eng::Rect(minX, minY, maxX - minX, maxY - minY);
}

eng::Rect YRLayer::getContentRectInNode() {
    return getWorldToNodeTransform().applyToRect(getContentRectInWorld());
}

eng::Size YRLayer::getContentScaleSize() { return getContentRectInWorld().size; }

// ---- loading ----

void YRLayer::spriteTexture(bool load, bool async) {
    // Unloading also hides the layer and loading shows it again, overriding any visibility set by
    // the caller.
    setVisible(load);
    for (eng::Node* child : getChildren()) {
        YRBase* base = convertToYRBase(child);
        if (!base) continue;
        if (load) {
            base->loadSpriteTexture(async);
        } else {
            base->unloadSpriteTexture();
        }
    }
}

void YRLayer::loadSpriteTexture(bool async) { spriteTexture(true, async); }
// The async value has no effect here, since the unload branch does not read it.
void YRLayer::unloadSpriteTexture() { spriteTexture(false, true); }

// Unlike spriteTexture, the suffix variants leave the layer's visibility alone.
void YRLayer::loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool async) {
    for (eng::Node* child : getChildren())
        if (YRBase* base = convertToYRBase(child)) base->loadSpriteTextureAddSuffix(suffix, extra, async);
}

void YRLayer::loadSpriteTextureRemoveSuffix(const char* suffix, bool async) {
    for (eng::Node* child : getChildren())
        if (YRBase* base = convertToYRBase(child)) base->loadSpriteTextureRemoveSuffix(suffix, async);
}

YRBase* YRLayer::clone(bool copyTouch, bool clonePlainChildren) {
    YRLayer* copy = create();
    if (!copy) return nullptr;
    copy->setContentSize(getContentSize());
    copy->setIgnoreAnchorPointForPosition(isIgnoreAnchorPointForPosition());
    copyProperties(this, copy, copyTouch);
    // Children held under the protected node are not in the ordinary child list, so they are
    // cloned in a separate pass.
    if (eng::Node* mine = peekProtectedNode())
        cloneSubNodes(mine, copy->getProtectedNode(), copyTouch, clonePlainChildren);
    cloneSubNodes(this, copy, copyTouch, clonePlainChildren);
    return copy;
}

// ---- clipping ----

void YRLayer::setClipArea(const eng::Rect& area, bool inParent) {
    clipEnabled_ = true;
    clipArea_ = area;
    clipAreaInParent_ = inParent;
}

eng::Rect YRLayer::computeScissorRect() const {
    // The area is read in the parent's or the layer's own coordinates. With no parent to convert
    // from, it is taken as world coordinates already.
    const eng::Node* space = clipAreaInParent_ ? getParent() : this;
    const eng::Rect world = space ? space->getNodeToWorldTransform().applyToRect(clipArea_) : clipArea_;
    const eng::View& view = *eng::Director::getInstance()->getView();
    const eng::Rect viewport = view.getViewportRect();
    // World units become view pixels: with scale 2 and a viewport origin of (0, 40), a world box
    // at (10, 20) sized 100 by 50 becomes (20, 80) sized 200 by 100.
    return eng::Rect(world.origin.x * view.getScaleX() + viewport.origin.x,
                     world.origin.y * view.getScaleY() + viewport.origin.y, world.size.width * view.getScaleX(),
                     world.size.height * view.getScaleY());
}

void YRLayer::beginClip(eng::Renderer& renderer) {
    // The outer scissor state is saved before it is changed, because endClip restores from these
    // fields.
    previousScissorEnabled_ = renderer.isScissorEnabled();
    if (previousScissorEnabled_) previousScissorBox_ = renderer.getScissorRect();
    renderer.setScissorEnabled(true);
    eng::Rect box;
    if (!YRUtils::s_isCaptureScreen) {
        scissorRect_ = computeScissorRect();
        // Intersecting with the outer box keeps a nested layer from drawing outside its ancestor's
        // clip.
        if (previousScissorEnabled_) scissorRect_ = scissorRect_.intersection(previousScissorBox_);
        box = scissorRect_;
    } else {
        // Drawn into a capture target: re-express the on-screen box there.
        const eng::View& view = *eng::Director::getInstance()->getView();
        const eng::Rect viewport = view.getViewportRect();
        // The box from the last on-screen draw is reused, not recomputed. Continuing the (20, 80)
        // example, removing the viewport origin gives (20, 40), and dividing by scale 2 gives (10,
        // 20) sized 100 by 50, before the capture offset is added.
        box = scissorRect_;
        box.origin.x -= viewport.origin.x;
        box.origin.y -= viewport.origin.y;
        if (!YRUtils::s_isCaptureScreenFrameSize) {
            box.origin.x /= view.getScaleX();
            box.origin.y /= view.getScaleY();
            box.size.width /= view.getScaleX();
            box.size.height /= view.getScaleY();
        }
        box.origin += YRUtils::s_isCaptureScreenOffset;
    }
    renderer.setScissorRect(box.origin.x, box.origin.y, box.size.width, box.size.height);
}

void YRLayer::endClip(eng::Renderer& renderer) {
    renderer.applyViewport();
    // An outer clip gets its own box back; scissoring is switched off only if it was off before
    // beginClip.
    if (previousScissorEnabled_) {
        renderer.setScissorRect(static_cast<int>(previousScissorBox_.origin.x),
                                static_cast<int>(previousScissorBox_.origin.y),
                                static_cast<int>(previousScissorBox_.size.width),
                                static_cast<int>(previousScissorBox_.size.height));
    } else {
        renderer.setScissorEnabled(false);
    }
}

void YRLayer::visit(eng::Renderer& renderer, const eng::Mat4& parentTransform, uint32_t parentFlags) {
    if (!clipEnabled_ || !isVisible()) {
        WithProtectedNode<eng::Layer>::visit(renderer, parentTransform, parentFlags);
        return;
    }
    eng::Renderer* target = &renderer;
    // Clipping is queued as renderer commands rather than called directly, so that it takes effect
    // around the content's own draw commands. Both commands use the same global Z order and must
    // be added before and after the content visit. The callbacks hold a raw pointer to this layer,
    // so it must outlive their execution.
    renderer.addCustom(getGlobalZOrder(), [this, target]() { beginClip(*target); });
    WithProtectedNode<eng::Layer>::visit(renderer, parentTransform, parentFlags);
    renderer.addCustom(getGlobalZOrder(), [this, target]() { endClip(*target); });
}

// ---- lifecycle ----

void YRLayer::onEnter() {
    doOnEnter();  // touch listeners before the engine's own enter
    WithProtectedNode<eng::Layer>::onEnter();
}

void YRLayer::onExit() {
    doOnExit();
    WithProtectedNode<eng::Layer>::onExit();
}
