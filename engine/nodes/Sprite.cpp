/*
 * Keeps one textured quad up to date lazily and hands it to the renderer. The init variants funnel
 * into the initWithTexture that takes a rect and a rotation flag, which resets the picture and
 * then sets texture and rect through the setters. Setters store state and raise dirty flags for
 * positions, texture coordinates or colours; getQuad recomputes the raised parts when draw or a
 * subclass asks. Frames use the same path, adding a trim offset and an untrimmed content size.
 */
#include "engine/nodes/Sprite.h"

#include <utility>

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
namespace {
constexpr const char* kTag = "Sprite";
}

Sprite* Sprite::create() { return createWith<Sprite>(); }

Sprite* Sprite::create(const std::string& file) {
    Sprite* sprite = createWith<Sprite>();
    return sprite && sprite->initWithFile(file) ? sprite : nullptr;
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    Sprite* sprite = createWith<Sprite>();
    return sprite && sprite->initWithFile(file, rect) ? sprite : nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    Sprite* sprite = createWith<Sprite>();
    return sprite && sprite->initWithTexture(texture) ? sprite : nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    Sprite* sprite = createWith<Sprite>();
    return sprite && sprite->initWithTexture(texture, rect, rotated) ? sprite : nullptr;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    // A null frame is turned down before a sprite is made for it.
    if (!frame) return nullptr;
    Sprite* sprite = createWith<Sprite>();
    return sprite && sprite->initWithSpriteFrame(frame) ? sprite : nullptr;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    Sprite* sprite = createWith<Sprite>();
    return sprite && sprite->initWithSpriteFrameName(name) ? sprite : nullptr;
}

// Defined here, where Texture2D and GLProgram are complete types, because the header only
// forward-declares what its RefPtr members hold.
Sprite::~Sprite() = default;

// Empties the picture but leaves flips, blend function, program and uniforms as they are.
// initDone_ records that the node part is set up, so initWithTexture can be called again without
// running Node::init a second time.
bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    texture_ = nullptr;
    rect_ = Rect();
    rotated_ = false;
    unflippedOffset_ = Vec2();
    setContentSize(Size());
    positionsDirty_ = texCoordsDirty_ = colorsDirty_ = true;
    initDone_ = true;
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    if (file.empty()) {
        logWarn(kTag, "empty image file name");
        return false;
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(file);  // logs its own failure
    if (!texture) return false;
    return initWithTexture(texture);
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    Texture2D* texture = file.empty() ? nullptr : TextureCache::getInstance()->addImage(file);
    if (!texture) return false;
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) return false;
    return initWithTexture(texture, Rect(Vec2(), texture->getContentSize()), false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) { return initWithTexture(texture, rect, false); }

// Sets the picture on a new or an already used sprite. A blend function chosen by the user
// survives; flips, frame offset and anchor point go back to their defaults.
bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!texture) return false;
    const bool keepBlend = blendSetByUser_;
    const BlendFunc blend = blend_;
    // Re-initialising keeps the node (children, position) but resets the picture.
    unflippedOffset_ = Vec2();
    flippedX_ = flippedY_ = false;
    // The qualified call runs this class's init even when a subclass overrides init.
    if (!initDone_ && !Sprite::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // The texture goes in before the rect: setTexture fills an empty rect with the whole texture,
    // and setTextureRect below then replaces that with the requested one.
    setTexture(texture);
    if (keepBlend) setBlendFunc(blend);
    setTextureRect(rect, rotated, rect.size);
    colorsDirty_ = true;
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !frame->getTexture()) return false;
    if (!initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) return false;
    // Must follow initWithTexture, which clears the offset and sizes the node to the trimmed rect.
    // This step puts in the frame's offset and original size.
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    return frame && initWithSpriteFrame(frame);
}

// Swaps the texture and keeps the current rect, unless both its sides are zero, in which case the
// whole texture is shown. Until a blend function is set explicitly, it is chosen again here even
// for the same texture, and null counts as premultiplied.
void Sprite::setTexture(Texture2D* texture) {
    if (texture_.get() != texture) {
        texture_ = texture;
        texCoordsDirty_ = true;
        colorsDirty_ = true;
    }
    if (!blendSetByUser_)
        blend_ = !texture || texture->hasPremultipliedAlpha() ? BlendFunc::AlphaPremultiplied
                                                              : BlendFunc::AlphaNonPremultiplied;
    if (texture && rect_.size.width == 0.0f && rect_.size.height == 0.0f)
        setTextureRect(Rect(Vec2(), texture->getContentSize()));
}

void Sprite::setTexture(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    // When loading fails, the sprite keeps the picture it had.
    if (texture) setTexture(texture);
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

// The rect's size is that of the upright picture even when rotated is true; updateQuadTexCoords
// swaps the sides. The content size comes from untrimmedSize, so a trimmed frame can be smaller
// than its node. The frame offset is left as it is.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rect_ = rect;
    rotated_ = rotated;
    setContentSize(untrimmedSize);
    positionsDirty_ = texCoordsDirty_ = true;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    if (frame->getTexture() != texture_.get()) setTexture(frame->getTexture());
    // Stored without raising a flag, since the setTextureRect call that follows marks the
    // positions dirty.
    unflippedOffset_ = frame->getOffset();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& name) {
    // An unknown name that yields null is ignored by the overload, so the current frame stays.
    setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

SpriteFrame* Sprite::getSpriteFrame() const {
    return SpriteFrame::create(texture_.get(), rect_, rotated_, unflippedOffset_, getContentSize());
}

// Compares texture, rect, rotation and offset, but not the original size.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    return frame && frame->getTexture() == texture_.get() && frame->getRect() == rect_ &&
           frame->isRotated() == rotated_ && frame->getOffset() == unflippedOffset_;
}

void Sprite::setFlippedX(bool flipped) {
    if (flippedX_ == flipped) return;
    flippedX_ = flipped;
    // Positions change too, because a trimmed frame's offset is mirrored along with its picture.
    positionsDirty_ = texCoordsDirty_ = true;
}

void Sprite::setFlippedY(bool flipped) {
    if (flippedY_ == flipped) return;
    flippedY_ = flipped;
    positionsDirty_ = texCoordsDirty_ = true;
}

void Sprite::setBlendFunc(const BlendFunc& blend) {
    blend_ = blend;
    // From here on setTexture leaves the blend function alone, whatever the alpha of the new
    // texture.
    blendSetByUser_ = true;
}

void Sprite::setProgram(GLProgram* program) { program_ = program; }

bool Sprite::setProgram(const std::string& name) {
    GLProgram* program = ProgramCache::getInstance()->getProgram(name);
    if (!program) {
        logWarn(kTag, "no program named %s", name.c_str());
        return false;
    }
    program_ = program;
    return true;
}

GLProgram* Sprite::getProgram() const {
    return program_ ? program_.get() : ProgramCache::getInstance()->getProgram(GLProgram::kPositionTextureColor);
}

void Sprite::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    colorsDirty_ = true;
}

void Sprite::setColor(const Color3B& color) {
    Node::setColor(color);
    colorsDirty_ = true;
}

// A change passed down from the parent alters the tint without going through setOpacity, so the
// colours are marked here as well.
void Sprite::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    colorsDirty_ = true;
}

void Sprite::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    colorsDirty_ = true;
}

// Centres the trimmed rect in the content size, then shifts it by the frame offset. With content
// 100 x 80, rect 60 x 40 and offset (5, -10), the quad spans x 25 to 85 and y 10 to 50. Flipped in
// x, the offset becomes -5 and the span 15 to 75, the mirror image about the centre at 50.
void Sprite::updateQuadPositions() const {
    const Size& size = getContentSize();
    const Vec2 offset(flippedX_ ? -unflippedOffset_.x : unflippedOffset_.x,
                      flippedY_ ? -unflippedOffset_.y : unflippedOffset_.y);
    const float x1 = (size.width - rect_.size.width) * 0.5f + offset.x;
    const float y1 = (size.height - rect_.size.height) * 0.5f + offset.y;
    const float x2 = x1 + rect_.size.width, y2 = y1 + rect_.size.height;
    quad_.bl.x = x1, quad_.bl.y = y1;
    quad_.br.x = x2, quad_.br.y = y1;
    quad_.tl.x = x1, quad_.tl.y = y2;
    quad_.tr.x = x2, quad_.tr.y = y2;
    quad_.bl.z = quad_.br.z = quad_.tl.z = quad_.tr.z = 0.0f;
}

void Sprite::updateQuadTexCoords() const {
    // Without a texture there is no size to divide by. setTexture raises the flag again when one
    // arrives.
    if (!texture_) return;
    const float w = float(texture_->getPixelsWide()), h = float(texture_->getPixelsHigh());
    // Texture row 0 is the image's top row, so v grows downwards.
    const float left = rect_.origin.x / w, top = rect_.origin.y / h;
    float uvs[4][2];  // bl, br, tl, tr
    // A rotated picture lies on its side, so its height runs along u and its width along v. In a
    // 100 x 100 texture, a rect at (10, 20) of size 30 x 50 covers u 0.1 to 0.6 and v 0.2 to 0.5,
    // and the quad's bottom-left corner reads (0.1, 0.2), the top-left of that area.
    if (rotated_) {
        const float right = (rect_.origin.x + rect_.size.height) / w;
        const float bottom = (rect_.origin.y + rect_.size.width) / h;
        const float r[4][2] = {{left, top}, {left, bottom}, {right, top}, {right, bottom}};
        std::copy(&r[0][0], &r[0][0] + 8, &uvs[0][0]);
    } else {
        const float right = (rect_.origin.x + rect_.size.width) / w;
        const float bottom = (rect_.origin.y + rect_.size.height) / h;
        const float r[4][2] = {{left, bottom}, {right, bottom}, {left, top}, {right, top}};
        std::copy(&r[0][0], &r[0][0] + 8, &uvs[0][0]);
    }
    // Flipping exchanges texture coordinates between corners and leaves the corner positions in
    // order. It works on upright corners, so rotated rects need no case of their own.
    if (flippedX_) {
        std::swap(uvs[0], uvs[1]);
        std::swap(uvs[2], uvs[3]);
    }
    if (flippedY_) {
        std::swap(uvs[0], uvs[2]);
        std::swap(uvs[1], uvs[3]);
    }
    QuadVertex* corners[4] = {&quad_.bl, &quad_.br, &quad_.tl, &quad_.tr};
    for (int i = 0; i < 4; ++i) {
        corners[i]->u = uvs[i][0];
        corners[i]->v = uvs[i][1];
    }
}

void Sprite::updateQuadColors() const {
    const Color3B& c = getDisplayedColor();
    const uint8_t a = getDisplayedOpacity();
    Color4B color(c, a);
    // Premultiplied textures need the tint multiplied by alpha as well, or a fading sprite would
    // stay too bright. Adding 127 rounds to the nearest value: red 101 at alpha 128 gives 13055 /
    // 255 = 51, where plain truncation gives 50.
    if (texture_ && texture_->hasPremultipliedAlpha()) {
        color.r = uint8_t((c.r * a + 127) / 255);
        color.g = uint8_t((c.g * a + 127) / 255);
        color.b = uint8_t((c.b * a + 127) / 255);
    }
    quad_.bl.color = quad_.br.color = quad_.tl.color = quad_.tr.color = color;
}

// Const for callers, though it refreshes the mutable quad and flags. The reference points into the
// sprite, so its contents change with a later call after a setter.
const Quad& Sprite::getQuad() const {
    if (positionsDirty_) updateQuadPositions();
    if (texCoordsDirty_) updateQuadTexCoords();
    if (colorsDirty_) updateQuadColors();
    positionsDirty_ = texCoordsDirty_ = colorsDirty_ = false;
    return quad_;
}

void Sprite::draw(Renderer& renderer, const Mat4& transform, uint32_t /*flags*/) {
    // A missing texture or a rect without area adds nothing to the renderer.
    if (!texture_ || rect_.size.width <= 0.0f || rect_.size.height <= 0.0f) return;
    const Quad& quad = getQuad();
    // program_ is passed as it is, null included, rather than through getProgram. Uniforms are
    // passed as null when there are none.
    renderer.addQuads(getGlobalZOrder(), texture_.get(), program_.get(), blend_, &quad, 1, transform,
                      uniforms_.empty() ? nullptr : &uniforms_);
}

}  // namespace eng
