#pragma once
#include "framework/nodes/YRSprite.h"

// A framework sprite whose picture repeats over a rectangle larger than the
// image. GL repeats only power-of-two textures: any other size shows its
// edge pixels stretched instead (the texture logs it once).
class YRSpriteTile : public YRSprite {
public:
    static YRSpriteTile* create(const char* file, const eng::Rect& rect);

protected:
    YRSpriteTile() = default;
    friend struct eng::Creator;
};
