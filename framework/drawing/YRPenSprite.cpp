/*
 * Builds the brush sprite from an image file or a given texture; init rejects a null texture.
 */
#include "framework/drawing/YRPenSprite.h"

#include "engine/render/GLProgram.h"
#include "engine/render/Texture2D.h"

YRPenSprite* YRPenSprite::create(const std::string& file) { return eng::createWith<YRPenSprite>(file); }

YRPenSprite* YRPenSprite::createWithTexture(eng::Texture2D* texture) {
    return eng::createWith<YRPenSprite>(texture);
}
