/*
 * Draws a picture stretched to the node's content size, by default of the slicing in pieces whose
 * corners keep their size where they fit. The routes that take a picture meet in setPicture(),
 * which also resets the content size, so a wanted size has to be set afterwards. draw() has
 * computeNineSlices() pair source and target rectangles, turns the sources into texture
 * coordinates with texCoordOf() and submits the quads together. Sources count y down from the
 * picture's top, targets y up from the node's bottom.
 */
#include "engine/nodes/NineSliceSprite.h"

#include <algorithm>

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/render/GLProgram.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace eng {

// Cuts picture and target along four x and four y lines each, then pairs the cells. A 30 x 30
// picture with unset insets drawn at 100 x 20 has target columns 0, 10, 90, 100 and rows 20, 10,
// 10, 0; the middle row has no height, so 6 pieces come back.
int computeNineSlices(const Size& pictureSize, const Rect& capInsets, const Size& targetSize,
                      SlicePiece out[9]) {
    const float w = pictureSize.width, h = pictureSize.height;
    Rect centre = capInsets;
    // An all-zero rectangle means unset and falls back to thirds. An empty centre with another
    // origin is kept, so the stretching middle is left out.
    if (centre.size.width <= 0.0f && centre.size.height <= 0.0f && centre.origin == Vec2::Zero) {
        centre = Rect(w / 3.0f, h / 3.0f, w / 3.0f, h / 3.0f);
    }
    const float cx0 = std::clamp(centre.getMinX(), 0.0f, w);
    const float cx1 = std::clamp(centre.getMaxX(), cx0, w);
    // With cx0 as its floor, the right edge cannot fall left of the left edge, even when the
    // insets reach past the picture.
    const float cy0 = std::clamp(centre.getMinY(), 0.0f, h);
    const float cy1 = std::clamp(centre.getMaxY(), cy0, h);
    const float left = cx0, right = w - cx1, top = cy0, bottom = h - cy1;

    const float W = std::max(0.0f, targetSize.width), H = std::max(0.0f, targetSize.height);
    // Borders that do not fit shrink in proportion and leave no middle: 10 + 10 in a width of 10
    // scale by 0.5 to 5 each. The two axes shrink independently.
    const float hScale = left + right > W && left + right > 0.0f ? W / (left + right) : 1.0f;
    const float vScale = top + bottom > H && top + bottom > 0.0f ? H / (top + bottom) : 1.0f;
    const float L = left * hScale, R = right * hScale, T = top * vScale, B = bottom * vScale;

    const float srcX[4] = {0.0f, cx0, cx1, w};
    const float srcY[4] = {0.0f, cy0, cy1, h};         // y down: top row first
    const float dstX[4] = {0.0f, L, W - R, W};
    const float dstY[4] = {H, H - T, B, 0.0f};         // y up, matching the source rows
    int count = 0;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const Rect source(srcX[col], srcY[row], srcX[col + 1] - srcX[col], srcY[row + 1] - srcY[row]);
            // dstY falls from row to row, so a cell's lower edge is at row + 1.
            const Rect target(dstX[col], dstY[row + 1], dstX[col + 1] - dstX[col], dstY[row] - dstY[row + 1]);
            if (source.size.width <= 0.0f || source.size.height <= 0.0f) continue;
            if (target.size.width <= 0.0f || target.size.height <= 0.0f) continue;
            out[count++] = {target, source};
        }
    }
    return count;
}

NineSliceSprite* NineSliceSprite::create() { return createWith<NineSliceSprite>(); }

NineSliceSprite* NineSliceSprite::create(const std::string& file) { return create(file, Rect::Zero); }

NineSliceSprite* NineSliceSprite::create(const std::string& file, const Rect& capInsets) {
    NineSliceSprite* sprite = create();
    if (!sprite || !sprite->initWithFile(file)) return nullptr;  // autoreleased: the pool frees it
    sprite->setCapInsets(capInsets);
    return sprite;
}

NineSliceSprite* NineSliceSprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    NineSliceSprite* sprite = create();
    if (!sprite || !sprite->initWithSpriteFrame(frame)) return nullptr;
    sprite->setCapInsets(capInsets);
    return sprite;
}

NineSliceSprite* NineSliceSprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    NineSliceSprite* sprite = create();
    if (!sprite || !sprite->initWithSpriteFrameName(name)) return nullptr;
    sprite->setCapInsets(capInsets);
    return sprite;
}

NineSliceSprite::~NineSliceSprite() = default;

bool NineSliceSprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::AnchorMiddle);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

bool NineSliceSprite::setPicture(Texture2D* texture, const Rect& rect, bool rotated) {
    // Refused before anything is changed, so a failed call leaves the earlier picture in place.
    if (!texture) return false;
    texture_ = texture;
    rect_ = rect;
    rotated_ = rotated;
    // Once blendSet_ is true, a new picture no longer picks the blend from its texture's alpha.
    if (!blendSet_) {
        blend_ = texture->hasPremultipliedAlpha() ? BlendFunc::AlphaPremultiplied : BlendFunc::AlphaNonPremultiplied;
    }
    setContentSize(rect.size);
    return true;
}

bool NineSliceSprite::initWithFile(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);  // logs when missing
    if (!texture) return false;
    return setPicture(texture, Rect(Vec2::Zero, texture->getContentSize()), false);
}

bool NineSliceSprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!texture) return false;
    // A zero-size rectangle asks for the whole texture.
    const Rect r = rect.isZeroSize() ? Rect(Vec2::Zero, texture->getContentSize()) : rect;
    return setPicture(texture, r, rotated);
}

bool NineSliceSprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    return setPicture(frame->getTexture(), frame->getRect(), frame->isRotated());
}

bool NineSliceSprite::initWithSpriteFrameName(const std::string& name) {
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

void NineSliceSprite::setCapInsets(const Rect& insets) { capInsets_ = insets; }

void NineSliceSprite::setInsets(float left, float right, float top, float bottom) {
    // Turns border widths into the centre rectangle: a 30 wide picture with left 8 and right 12
    // gives x 8 and width 10. It reads rect_, so the picture must be set first. Four zeros make
    // the whole picture the centre, not the middle third.
    capInsets_ = Rect(left, top, std::max(0.0f, rect_.size.width - left - right),
                      std::max(0.0f, rect_.size.height - top - bottom));
}

void NineSliceSprite::setScale9Enabled(bool enabled) { scale9Enabled_ = enabled; }

// (px, py) in picture pixels from its top-left, as shown.
void NineSliceSprite::texCoordOf(float px, float py, float* u, float* v) const {
    const float tw = static_cast<float>(texture_->getPixelsWide());
    const float th = static_cast<float>(texture_->getPixelsHigh());
    // rect_ keeps the shown size, so a turned picture takes up height by width in the texture.
    // Shown as 30 x 20 and stored at (100, 50), its top-left reads pixel (120, 50) and its
    // bottom-left (100, 50): shown y runs leftwards, shown x downwards.
    if (!rotated_) {
        *u = (rect_.origin.x + px) / tw;
        *v = (rect_.origin.y + py) / th;
        return;
    }
    // Stored turned a quarter clockwise: the shown top-left is the stored top-right.
    *u = (rect_.origin.x + (rect_.size.height - py)) / tw;
    *v = (rect_.origin.y + px) / th;
}

void NineSliceSprite::draw(Renderer& renderer, const Mat4& transform, uint32_t /*flags*/) {
    if (!texture_ || contentSize_.width <= 0.0f || contentSize_.height <= 0.0f) return;
    ProgramCache* programs = ProgramCache::getInstance();
    GLProgram* program = nullptr;
    if (state_ == State::Gray) program = programs->getProgram(GLProgram::kGray);
    // Also the fallback when the gray program cannot be had.
    if (!program) program = programs->getProgram(GLProgram::kPositionTextureColor);
    if (!program) return;

    SlicePiece pieces[9];
    int count = 0;
    if (scale9Enabled_) {
        count = computeNineSlices(rect_.size, capInsets_, contentSize_, pieces);
    } else {
        // One piece stretches the whole picture, corners included.
        pieces[0] = {Rect(Vec2::Zero, contentSize_), Rect(Vec2::Zero, rect_.size)};
        count = 1;
    }

    const float a = displayedOpacity_ / 255.0f;
    const bool premultiplied = texture_->hasPremultipliedAlpha();
    // Premultiplied texels need the tint's colour scaled by opacity as well as its alpha: red 200
    // at opacity 51 becomes 40. Straight texels leave the colour whole.
    const float k = premultiplied ? a : 1.0f;
    const Color4B color(static_cast<uint8_t>(displayedColor_.r * k), static_cast<uint8_t>(displayedColor_.g * k),
                        static_cast<uint8_t>(displayedColor_.b * k), displayedOpacity_);
    Quad quads[9];
    for (int i = 0; i < count; ++i) {
        const Rect& t = pieces[i].target;
        const Rect& s = pieces[i].source;
        Quad& q = quads[i];
        q.bl.x = q.tl.x = t.getMinX();
        q.br.x = q.tr.x = t.getMaxX();
        q.bl.y = q.br.y = t.getMinY();
        q.tl.y = q.tr.y = t.getMaxY();
        // Bottom vertices take the source's larger y, because source y runs down and target y runs
        // up.
        texCoordOf(s.getMinX(), s.getMaxY(), &q.bl.u, &q.bl.v);
        texCoordOf(s.getMaxX(), s.getMaxY(), &q.br.u, &q.br.v);
        texCoordOf(s.getMinX(), s.getMinY(), &q.tl.u, &q.tl.v);
        texCoordOf(s.getMaxX(), s.getMinY(), &q.tr.u, &q.tr.v);
        q.bl.color = q.br.color = q.tl.color = q.tr.color = color;
    }
    renderer.addQuads(globalZOrder_, texture_.get(), program, blend_, quads, static_cast<size_t>(count), transform);
}

}  // namespace eng
