// Skeletons and scroll lists in layouts.
#include "framework/layout/LayoutKinds.h"

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "framework/widgets/YRHScrollLayer.h"
#include "framework/widgets/YRScrollLayer.h"
#include "framework/widgets/YRVScrollLayer.h"

namespace layout_kinds {

eng::Node* createSkeleton(const char* skeletonFile, const char* /*atlasFile*/) {
    eng::logWarn("YRUtils", "%s: %s %s", "layout", "skeleton widgets are not available yet:",
                 skeletonFile ? skeletonFile : "");
    return nullptr;
}
void setSkeletonSkin(eng::Node*, const std::string&) {}
void playSkeletonAnimation(eng::Node*, const std::string&, bool) {}
void setSkeletonTouchSize(eng::Node*, const eng::Size&) {}

eng::Node* createScrollLayer(bool horizontal) {
    if (horizontal) return YRHScrollLayer::create();
    return YRVScrollLayer::create();
}

bool isScrollLayer(const eng::Node* node) { return dynamic_cast<const YRScrollLayer*>(node) != nullptr; }

bool isVerticalScrollLayer(const eng::Node* node) {
    const auto* scroll = dynamic_cast<const YRScrollLayer*>(node);
    return scroll && !scroll->isHScrollbox();
}

void setScrollPageMode(eng::Node* scroll, bool pageMode) {
    if (auto* layer = dynamic_cast<YRScrollLayer*>(scroll)) layer->setPageMode(pageMode);
}

// The list sets the real rectangle when it takes its items.
void setScrollClip(eng::Node* scroll) {
    if (auto* layer = dynamic_cast<YRScrollLayer*>(scroll)) layer->setClipArea(eng::Rect::Zero, false);
}

void takeScrollItems(eng::Node* scroll) {
    if (auto* layer = dynamic_cast<YRScrollLayer*>(scroll)) layer->initWithSubNodes(layer->isClipAreaEnabled());
}

}  // namespace layout_kinds
