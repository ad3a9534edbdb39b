// Skeletons and scroll lists in layouts.
#include "framework/layout/LayoutKinds.h"

#include "engine/scene/Node.h"
#include "framework/animation/YRSkeletonAnimation.h"
#include "framework/animation/YRSkeletonDataCache.h"
#include "framework/widgets/YRHScrollLayer.h"
#include "framework/widgets/YRScrollLayer.h"
#include "framework/widgets/YRVScrollLayer.h"

namespace layout_kinds {

// Prefers skeleton data already in the shared cache and reads the two files only on a miss. The
// cache is looked up by the skeleton file alone, so the atlas name plays no part in a hit.
eng::Node* createSkeleton(const char* skeletonFile, const char* atlasFile) {
    if (!skeletonFile || !atlasFile) return nullptr;
    YRSkeletonAnimation* skeleton = nullptr;
    if (YRSkeletonData* data = YRSkeletonDataCache::getInstance()->getSkeletonData(skeletonFile)) {
        skeleton = YRSkeletonAnimation::createWithData(data);
        if (skeleton) {
            // A skeleton built from cached data was never given its file names, so they are
            // recorded here.
            skeleton->setSkeletonDataFile(skeletonFile);
            skeleton->setAtlasFile(atlasFile);
        }
    } else {
        skeleton = YRSkeletonAnimation::createWithFile(skeletonFile, atlasFile, 1.0f);
    }
    return skeleton;  // null, with the reader's log line, for a broken skeleton
}

// Like the other setters here, this does nothing for a null node or one of another class, so
// callers need not check the kind first.
void setSkeletonSkin(eng::Node* node, const std::string& skin) {
    if (auto* skeleton = dynamic_cast<YRSkeletonAnimation*>(node)) skeleton->setSkin(skin);
}

void playSkeletonAnimation(eng::Node* node, const std::string& animation, bool loop) {
    if (auto* skeleton = dynamic_cast<YRSkeletonAnimation*>(node)) skeleton->playAnimation(animation, loop);
}

void setSkeletonTouchSize(eng::Node* node, const eng::Size& size) {
    if (auto* skeleton = dynamic_cast<YRSkeletonAnimation*>(node)) skeleton->setTouchAbleSize(size);
}

eng::Node* createScrollLayer(bool horizontal) {
    if (horizontal) return YRHScrollLayer::create();
    return YRVScrollLayer::create();
}

bool isScrollLayer(const eng::Node* node) { return dynamic_cast<const YRScrollLayer*>(node) != nullptr; }

// False means either a horizontal list or no list at all; use isScrollLayer to tell these apart.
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
    // The clip flag is read at this moment, so clipping has to be set before the items are taken.
    if (auto* layer = dynamic_cast<YRScrollLayer*>(scroll)) layer->initWithSubNodes(layer->isClipAreaEnabled());
}

void startListAtTop(eng::Node* list) {
    if (!isVerticalScrollLayer(list) || list->getChildrenCount() == 0) return;
    eng::Node* first = list->getChildren().front();
    // The item's top edge, whatever its anchor: at y 250 with height 100 and anchor 0.5 it is 300.
    // In a list 280 high the excess is 20, and every child moves down by 20.
    const float top = first->getPositionY() + first->getContentSize().height * (1.0f - first->getAnchorPoint().y);
    const float excess = top - list->getContentSize().height;
    if (excess <= 0.0f) return;
    for (eng::Node* child : list->getChildren()) {
        child->setPositionY(child->getPositionY() - excess);
        // The saved position has to follow the move, or it would still hold the place from before
        // the shift.
        if (YRBase* base = YRBase::convertToYRBase(child)) base->saveCurrentPosition();
    }
}

}  // namespace layout_kinds
