// Skeletons and scroll lists in layouts.
#include "framework/layout/LayoutKinds.h"

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace layout_kinds {

eng::Node* createSkeleton(const char* skeletonFile, const char* /*atlasFile*/) {
    eng::logWarn("YRUtils", "%s: %s %s", "layout", "skeleton widgets are not available yet:",
                 skeletonFile ? skeletonFile : "");
    return nullptr;
}
void setSkeletonSkin(eng::Node*, const std::string&) {}
void playSkeletonAnimation(eng::Node*, const std::string&, bool) {}
void setSkeletonTouchSize(eng::Node*, const eng::Size&) {}

eng::Node* createScrollLayer(bool /*horizontal*/) {
    eng::logWarn("YRUtils", "%s: %s", "layout", "scroll widgets are not available yet");
    return nullptr;
}
bool isScrollLayer(const eng::Node*) { return false; }
bool isVerticalScrollLayer(const eng::Node*) { return false; }
void setScrollPageMode(eng::Node*, bool) {}
void setScrollClip(eng::Node*) {}
void takeScrollItems(eng::Node*) {}

}  // namespace layout_kinds
