/*
 * Scrolls a row left to right: vertical movement is off, and an item's scroll position stops at
 * the layer's lowest position.
 */
#include "framework/widgets/YRHScrollLayer.h"

#include <algorithm>

YRHScrollLayer* YRHScrollLayer::create() { return eng::createWith<YRHScrollLayer>(); }

YRHScrollLayer::YRHScrollLayer() { setVerticalMove(false); }

float YRHScrollLayer::getItemScrollPosition(int index) {
    return std::max(-scrolledLength(index), getMinPosition());
}
