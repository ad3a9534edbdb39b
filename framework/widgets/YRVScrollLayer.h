#pragma once
#include "framework/widgets/YRScrollLayer.h"

// Items top to bottom; the layer moves along y.
class YRVScrollLayer : public YRScrollLayer {
public:
    static YRVScrollLayer* create();

    bool isHScrollbox() const override { return false; }
    // Where the layer stands with item `index` scrolled past the top edge.
    float getItemScrollPosition(int index) override;
    void getPageItems(float page, int* first, int* last, float* position) override;

protected:
    YRVScrollLayer();
    friend struct eng::Creator;
};
