/*
 * Draws the picture through an inner nine-slice sprite under the protected node, while the view
 * holds the name, size and settings. A load creates or rebuilds the inner sprite, fills it by
 * loadInner() or from a sprite frame, and ends in loadTextureAfter(), which records the name and
 * settles the size. refreshInnerSprite() then fits the inner sprite to the view's content size,
 * and has to run again whenever that size or the nine-slice mode changes.
 */
#include "framework/nodes/YRSpriteImageView.h"

#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

YRSpriteImageView* YRSpriteImageView::create() { return eng::createWith<YRSpriteImageView>(); }

YRSpriteImageView* YRSpriteImageView::create(const char* file, bool premultipliedAlpha) {
    auto* view = new YRSpriteImageView();
    if (!view->initWithFile(file, premultipliedAlpha)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool YRSpriteImageView::init() {
    if (!eng::Sprite::init()) return false;
    initScale9Sprite();
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void YRSpriteImageView::initScale9Sprite() {
    // init() runs again on each initWithFile(), so the old inner sprite must leave first or two
    // would be drawn.
    if (scale9Sprite_) scale9Sprite_->removeFromParent();
    scale9Sprite_ = eng::NineSliceSprite::create();
    // With its anchor at the lower left corner, the inner sprite covers the view's rectangle from
    // (0, 0) without an offset.
    scale9Sprite_->setAnchorPoint(eng::Vec2(0.0f, 0.0f));
    scale9Sprite_->setScale9Enabled(scale9Enabled_);
    scale9Sprite_->setCapInsets(capInsets_);
    scale9Sprite_->setCascadeColorEnabled(true);
    scale9Sprite_->setCascadeOpacityEnabled(true);
    // A rebuilt inner sprite (a pressed or disabled picture) keeps the view's looks.
    if (blend_) scale9Sprite_->setBlendFunc(*blend_);
    if (isGrayEnabled()) scale9Sprite_->setState(eng::NineSliceSprite::State::Gray);
    getProtectedNode()->addChild(scale9Sprite_);
}

bool YRSpriteImageView::loadInner(const char* file, bool premultipliedAlpha, const eng::Rect* rect) {
    if (!file || !scale9Sprite_) return false;
    eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(file, premultipliedAlpha);
    if (!texture) return false;
    // Without a rectangle the whole texture is used.
    const eng::Rect area = rect ? *rect : eng::Rect(eng::Vec2(), texture->getContentSize());
    return scale9Sprite_->initWithTexture(texture, area);
}

bool YRSpriteImageView::initWithFile(const char* file, bool premultipliedAlpha) {
    if (!init()) return false;
    if (!loadInner(file, premultipliedAlpha, nullptr)) return false;
    loadTextureAfter(file);
    return true;
}

bool YRSpriteImageView::initWithFile(const char* file, const eng::Rect& rect, bool premultipliedAlpha) {
    if (!init()) return false;
    if (!loadInner(file, premultipliedAlpha, &rect)) return false;
    loadTextureAfter(file);
    return true;
}

// Sprite sheets: the frame goes to the inner sprite, which is what is drawn.
bool YRSpriteImageView::initWithSpriteFrame(eng::SpriteFrame* frame) {
    // The null test comes first, so a missing frame leaves the present inner sprite in place.
    if (!frame || !init()) return false;
    spriteFrameBased_ = true;
    if (!scale9Sprite_->initWithSpriteFrame(frame)) return false;
    loadTextureAfter(spriteFileName_.c_str());  // initWithSpriteFrameName named it first
    return true;
}

void YRSpriteImageView::loadTextureAfter(const char* file) {
    spriteLoaded_ = true;
    spriteFileName_ = file ? file : "";
    if (!keepContentSizeFlag_ || keptContentSize_.isZero()) {
        // The base setter is called directly so that the picture's natural size is not recorded in
        // keptContentSize_ as if a caller had chosen it.
        eng::Node::setContentSize(scale9Sprite_->getOriginalSize());
        refreshInnerSprite();
    } else {
        setContentSize(keptContentSize_);
    }
    // The view's colour and opacity reach the inner sprite by cascading. Its own values stay
    // neutral, or the tint would be applied twice.
    scale9Sprite_->setColor(eng::Color3B::White);
    scale9Sprite_->setOpacity(255);
}

void YRSpriteImageView::loadSpriteTexture(bool /*async*/) {
    if (spriteLoaded_) return;
    // Removes the old picture along with the old inner sprite. spriteLoaded_ turns true only in
    // loadTextureAfter(), so a load that fails can be tried again.
    initScale9Sprite();
    if (spriteFrameBased_) {
        if (scale9Sprite_->initWithSpriteFrameName(spriteFileName_)) loadTextureAfter(spriteFileName_.c_str());
        return;
    }
    // An image view always loads at once.
    if (loadInner(spriteFileName_.c_str(), nextLoadPremultiplied_, nullptr))
        loadTextureAfter(spriteFileName_.c_str());
}

// Shows the placeholder at its natural size. The name is left alone, so loadSpriteTexture() can
// still find the real picture.
void YRSpriteImageView::loadLazySpriteTexture() {
    if (!scale9Sprite_) initScale9Sprite();
    loadInner(kPlaceholderFile, true, nullptr);
    eng::Node::setContentSize(scale9Sprite_->getOriginalSize());
    refreshInnerSprite();
    spriteLoaded_ = false;
}

// The texture is ignored, since this view's own loads never run in the background. A reference
// taken for the callback must still be given back.
void YRSpriteImageView::asyncLoadCallback(eng::Texture2D* /*texture*/, bool release) {
    if (release) this->release();
}

void YRSpriteImageView::setContentSize(const eng::Size& size) {
    // Once a size is kept and the flag is on, new sizes are ignored: with 120x40 kept, a call with
    // 200x50 only fits the inner sprite again.
    if (!keepContentSizeFlag_ || keptContentSize_.isZero()) {
        keptContentSize_ = size;
        eng::Node::setContentSize(size);
    }
    refreshInnerSprite();
}

void YRSpriteImageView::refreshInnerSprite() {
    if (!scale9Sprite_) return;
    // Nine-slice mode stretches by content size at scale 1, which leaves the borders undistorted.
    if (scale9Enabled_) {
        scale9Sprite_->setScale(1.0f);
        scale9Sprite_->setContentSize(getContentSize());
        return;
    }
    const eng::Size natural = scale9Sprite_->getOriginalSize();
    scale9Sprite_->setContentSize(natural);
    // Plain mode scales each axis: a 100x100 picture in a 200x50 view gets scales 2 and 0.5. An
    // empty picture is skipped to avoid dividing by zero.
    if (natural.width != 0.0f && natural.height != 0.0f) {
        scale9Sprite_->setScale(getContentSize().width / natural.width,
                                getContentSize().height / natural.height);
    }
}

void YRSpriteImageView::setScale9Enabled(bool enabled) {
    scale9Enabled_ = enabled;
    if (scale9Sprite_) scale9Sprite_->setScale9Enabled(enabled);
    // The two modes size the inner sprite differently, so switching requires a new fit.
    refreshInnerSprite();
}

void YRSpriteImageView::setCapInsets(const eng::Rect& insets) {
    capInsets_ = insets;
    if (scale9Sprite_) scale9Sprite_->setCapInsets(insets);
}

void YRSpriteImageView::setBlendFunc(const eng::BlendFunc& blend) {
    // Stored as well as applied, because a rebuilt inner sprite starts without it.
    blend_ = blend;
    if (scale9Sprite_) scale9Sprite_->setBlendFunc(blend);
}

void YRSpriteImageView::setGrayEnabled(bool gray, bool recursive) {
    if (scale9Sprite_)
        scale9Sprite_->setState(gray ? eng::NineSliceSprite::State::Gray : eng::NineSliceSprite::State::Normal);
    YRBase::setGrayEnabled(gray, recursive);
}

YRBase* YRSpriteImageView::clone(bool copyTouch, bool clonePlainChildren) {
    YRSpriteImageView* copy = create();
    if (!copy) return nullptr;
    if (spriteFileName_.empty()) {
        copy->keptContentSize_ = keptContentSize_;
    } else if (spriteLoaded_) {
        copy->initWithFile(spriteFileName_.c_str(), true);
        copy->setContentSize(keptContentSize_);
    } else {
        // A view not yet loaded passes on only its name and kept size; the copy fetches the
        // picture at its own first load.
        copy->spriteFileName_ = spriteFileName_;
        copy->keptContentSize_ = keptContentSize_;
        copy->spriteLoaded_ = false;
    }
    copyProperties(this, copy, copyTouch);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    if (scale9Sprite_) copy->setBlendFunc(scale9Sprite_->getBlendFunc());
    copy->keepContentSizeFlag_ = keepContentSizeFlag_;
    copy->setCapInsets(capInsets_);
    copy->setScale9Enabled(scale9Enabled_);
    // Only the view's own children are cloned; the inner sprite under the protected node was
    // already built by the copy's init().
    cloneSubNodes(this, copy, copyTouch, clonePlainChildren);
    return copy;
}
