#include "framework/nodes/YRSpriteTile.h"

#include "engine/render/Texture2D.h"

YRSpriteTile* YRSpriteTile::create(const char* file, const eng::Rect& rect) {
    auto* sprite = new YRSpriteTile();
    if (!sprite->initWithFile(file, rect, true)) {
        delete sprite;
        return nullptr;
    }
    // The cached texture is shared: every sprite of this file now repeats too.
    eng::Texture2D* texture = sprite->getTexture();
    texture->setFilter(eng::TextureFilter::Linear);
    texture->setWrap(eng::TextureWrap::Repeat, eng::TextureWrap::Repeat);
    sprite->autorelease();
    return sprite;
}
