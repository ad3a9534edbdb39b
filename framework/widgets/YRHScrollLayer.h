#pragma once
#include "framework/widgets/YRScrollLayer.h"

// Items left to right; the layer moves along x.
class YRHScrollLayer : public YRScrollLayer {
public:
    static YRHScrollLayer* create();

    bool isHScrollbox() const override { return true; }
    // Where the layer stands with item `index` scrolled past the left edge.
    float getItemScrollPosition(int index) override;

protected:
    YRHScrollLayer();
    friend struct eng::Creator;
};
