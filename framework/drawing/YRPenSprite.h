#pragma once
#include <string>

#include "engine/base/Create.h"
#include "engine/nodes/Sprite.h"

// The brush a pen stamps along its path. It draws like any sprite: the pen
// visits it into whichever render target has begun.
class YRPenSprite : public eng::Sprite {
public:
    static YRPenSprite* create(const std::string& file);
    static YRPenSprite* createWithTexture(eng::Texture2D* texture);

protected:
    YRPenSprite() = default;
    friend struct eng::Creator;
    bool init(const std::string& file) { return initWithFile(file); }
    bool init(eng::Texture2D* texture) { return texture && initWithTexture(texture); }
};
