/*
 * Builds sprite frames from a texture and its measures; init stores the values as given and
 * reports success.
 */
#include "engine/nodes/SpriteFrame.h"

#include "engine/base/Create.h"

namespace eng {

// The whole picture is taken as untrimmed: a 64 x 32 rect gives an original size of 64 x 32 and no
// offset.
SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect) {
    return createWith<SpriteFrame>(texture, rect, false, Vec2(), rect.size);
}

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    return createWith<SpriteFrame>(texture, rect, rotated, offset, originalSize);
}

bool SpriteFrame::init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                       const Size& originalSize) {
    texture_ = texture;
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    originalSize_ = originalSize;
    return true;
}

}  // namespace eng
