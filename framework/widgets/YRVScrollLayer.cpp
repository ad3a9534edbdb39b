/*
 * Gives the shared scroll layer its vertical form, turning items and pages into positions along y.
 */
#include "framework/widgets/YRVScrollLayer.h"

#include <algorithm>

YRVScrollLayer* YRVScrollLayer::create() { return eng::createWith<YRVScrollLayer>(); }

YRVScrollLayer::YRVScrollLayer() { setHorizontalMove(false); }

float YRVScrollLayer::getItemScrollPosition(int index) {
    // Capped so that an item near the end does not pull the layer past its limit.
    return std::min(scrolledLength(index), getMaxPosition());
}

void YRVScrollLayer::getPageItems(float page, int* first, int* last, float* position) {
    float start = 0.0f;
    walkPage(page, first, last, &start);
    if (position) *position = start + firstPagePosition_.y;
}
