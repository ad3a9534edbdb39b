#pragma once
#include <string>

#include "engine/math/Size.h"

namespace eng {
class Node;
}

// What the layout reader needs of the skeleton and scroll-list node kinds,
// kept in one place so the reader itself stays about the file format.
namespace layout_kinds {

eng::Node* createSkeleton(const char* skeletonFile, const char* atlasFile);
void setSkeletonSkin(eng::Node* skeleton, const std::string& skin);
void playSkeletonAnimation(eng::Node* skeleton, const std::string& animation, bool loop);
void setSkeletonTouchSize(eng::Node* skeleton, const eng::Size& size);

eng::Node* createScrollLayer(bool horizontal);
bool isScrollLayer(const eng::Node* node);
bool isVerticalScrollLayer(const eng::Node* node);
void setScrollPageMode(eng::Node* scroll, bool pageMode);
void setScrollClip(eng::Node* scroll);
// Turns the children read from the file into the list's items.
void takeScrollItems(eng::Node* scroll);
// A vertical list starts its first item at its top edge: when that item
// reaches above the list, every item moves down by the excess.
void startListAtTop(eng::Node* list);

}  // namespace layout_kinds
