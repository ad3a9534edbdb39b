/*
 * Keeps a sprite's picture apart from the name it is loaded by, so the picture can be dropped for
 * a placeholder and fetched again. The suffix methods work out another name and pass it to the
 * load by name, which clears spriteLoaded_ and runs loadSpriteTexture(bool). That one picks the
 * sprite frame cache, a background load or an immediate one. Picture changes on these paths raise
 * pictureChanges_, which is how a background load that finishes late learns that it is out of
 * date.
 */
#include "framework/nodes/YRSprite.h"

#include "engine/base/Log.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "framework/platform/YRUtils.h"

YRSprite::YRSprite() : YRBase(this) {
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

YRSprite::~YRSprite() = default;

bool YRSprite::init() { return eng::Sprite::init(); }

YRSprite* YRSprite::create() { return eng::createWith<YRSprite>(); }

YRSprite* YRSprite::create(const char* file, bool premultipliedAlpha) {
    auto* sprite = new YRSprite();
    if (!sprite->initWithFile(file, premultipliedAlpha)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

YRSprite* YRSprite::createWithSpriteFrame(eng::SpriteFrame* frame) {
    if (!frame) return nullptr;
    auto* sprite = new YRSprite();
    if (!sprite->initWithSpriteFrame(frame)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

YRSprite* YRSprite::createWithSpriteFrameName(const char* name) {
    if (!name) return nullptr;
    YRSprite* sprite =
        createWithSpriteFrame(eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
    // initWithSpriteFrame() gets only the frame, so the name is stored here; without it a later
    // unload and reload could not find the frame again.
    if (sprite) sprite->spriteFileName_ = name;
    return sprite;
}

// The flag makes a later loadSpriteTexture(file, ...) look its name up in the sprite frame cache
// instead of loading a picture file.
YRSprite* YRSprite::createWithSpriteFrame() {
    YRSprite* sprite = create();
    if (sprite) sprite->spriteFrameBased_ = true;
    return sprite;
}

YRSprite* YRSprite::createWithTexture(eng::Texture2D* texture, const char* name) {
    auto* sprite = new YRSprite();
    if (!sprite->initWithTexture(texture)) {
        delete sprite;
        return nullptr;
    }
    if (name) sprite->spriteFileName_ = name;
    sprite->autorelease();
    return sprite;
}

// Shows the placeholder and only stores the name. spriteLoaded_ is left false, so the next
// loadSpriteTexture(async) fetches the real picture.
YRSprite* YRSprite::spriteWithoutLoad(const char* file) {
    YRSprite* sprite = create();
    if (!sprite) return nullptr;
    sprite->loadLazySpriteTexture();
    if (file) sprite->spriteFileName_ = file;
    return sprite;
}

// ---- loading ----

bool YRSprite::initWithFile(const char* file, bool premultipliedAlpha) {
    if (!file) return false;
    ++pictureChanges_;
    // The flag and the name are set before the load and stay set when it fails; callers must go by
    // the return value.
    spriteLoaded_ = true;
    spriteFileName_ = file;
    eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(file, premultipliedAlpha);
    return texture && eng::Sprite::initWithTexture(texture);
}

bool YRSprite::initWithFile(const char* file, const eng::Rect& rect, bool premultipliedAlpha) {
    if (!file) return false;
    ++pictureChanges_;
    spriteLoaded_ = true;
    spriteFileName_ = file;
    eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(file, premultipliedAlpha);
    return texture && eng::Sprite::initWithTexture(texture, rect);
}

bool YRSprite::initWithSpriteFrame(eng::SpriteFrame* frame) {
    ++pictureChanges_;
    spriteLoaded_ = true;
    spriteFrameBased_ = true;
    return eng::Sprite::initWithSpriteFrame(frame);
}

bool YRSprite::initWithSpriteFrameName(const std::string& name) {
    // The name must be stored before the call below: initWithSpriteFrame() is virtual, and an
    // override may read spriteFileName_.
    spriteFileName_ = name;
    return initWithSpriteFrame(eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

// Taken before a new texture is put in and given back by restoreLooks() afterwards, because the
// engine's init can reset these values.
YRSprite::Looks YRSprite::captureLooks() const {
    return Looks{getAnchorPoint(), getColor(), getOpacity(), isFlippedX(), isFlippedY()};
}

void YRSprite::restoreLooks(const Looks& looks) {
    setAnchorPoint(looks.anchor);
    setColor(looks.color);
    setOpacity(looks.opacity);
    setFlippedX(looks.flippedX);
    setFlippedY(looks.flippedY);
}

void YRSprite::loadLazySpriteTexture() {
    ++pictureChanges_;
    eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(kPlaceholderFile);
    if (texture) eng::Sprite::initWithTexture(texture);
    spriteLoaded_ = false;
}

void YRSprite::loadSpriteTexture(bool async) {
    // A loaded sprite ignores the call. To force a reload, clear spriteLoaded_ first, as the
    // overload taking a file name does.
    if (spriteLoaded_) return;
    // Frames come from the cache at once, even when async is set. The counter is raised inside
    // initWithSpriteFrame().
    if (spriteFrameBased_) {
        const Looks looks = captureLooks();
        initWithSpriteFrameName(spriteFileName_);
        restoreLooks(looks);
    } else if (async) {
        retain();  // alive until one of the two callbacks ran
        // Each load remembers its own number. If this one starts as 5 and an unload raises the
        // counter to 6, the texture arriving later no longer matches and null is passed on. The
        // callback still has to run then, to give back the reference taken above.
        const unsigned startedAt = ++pictureChanges_;
        eng::TextureCache::getInstance()->addImageAsync(
            spriteFileName_,
            [this, startedAt](eng::Texture2D* texture) {
                // Unloaded or given another picture meanwhile: the late texture is dropped.
                asyncLoadCallback(startedAt == pictureChanges_ ? texture : nullptr, true);
            },
            [this]() { asyncLoadFailCallback(); });
    } else {
        ++pictureChanges_;
        eng::TextureCache* textures = eng::TextureCache::getInstance();
        asyncLoadCallback(textures->addImage(spriteFileName_, nextLoadPremultiplied_), false);
    }
    // Set as soon as a background load has started, so a second call does not start another. True
    // therefore means requested, not necessarily on screen.
    spriteLoaded_ = true;
}

void YRSprite::asyncLoadCallback(eng::Texture2D* texture, bool release) {
    if (texture) {
        const Looks looks = captureLooks();
        eng::Sprite::initWithTexture(texture);
        restoreLooks(looks);
    }
    // Must stay the last step: this may be the final reference, and the sprite is then destroyed.
    if (release) this->release();
}

// Only balances the retain() of the background load; the picture shown until now stays.
void YRSprite::asyncLoadFailCallback() { release(); }

void YRSprite::loadSpriteTexture(const char* file, bool async, bool premultipliedAlpha) {
    spriteFileName_ = file ? file : "";
    spriteLoaded_ = false;
    nextLoadPremultiplied_ = async || premultipliedAlpha;  // a background load is always premultiplied
    loadSpriteTexture(async);
    // The choice holds for one load. Later reloads through loadSpriteTexture(bool) use
    // premultiplied alpha again.
    nextLoadPremultiplied_ = true;
}

void YRSprite::loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool async) {
    if (!suffix) return;
    // With "|" the extra text is the complete name of the other picture. Swapping "a.png" for
    // "b.png" stores "a.png" to return to; a second swap to "b.png" finds that name already
    // current and leaves the stored one alone.
    if (std::string(suffix) == "|") {
        if (!extra || !*extra) return;
        // Without a normal name the release goes back to the picture shown now.
        if (spriteFileName_ != extra) pictureBeforeSwap_ = spriteFileName_;
        loadSpriteTexture(extra, async, true);
        return;
    }
    if (spriteFileName_.empty()) return;
    const std::string name = YRUtils::addFileSuffix(spriteFileName_, suffix, extra ? extra : "");
    if (name != spriteFileName_) loadSpriteTexture(name.c_str(), async, true);
}

void YRSprite::loadSpriteTextureRemoveSuffix(const char* suffix, bool async) {
    if (!suffix) return;
    if (std::string(suffix) == "|") {
        // The normal name wins when there is one. If both are empty, or the sprite already shows
        // that picture, nothing is loaded.
        const std::string& back = getNormalFileName().empty() ? pictureBeforeSwap_ : getNormalFileName();
        if (!back.empty() && back != spriteFileName_) loadSpriteTexture(back.c_str(), async, true);
        return;
    }
    if (spriteFileName_.empty()) return;
    const std::string name = YRUtils::removeFileSuffix(spriteFileName_, suffix);
    // An unchanged name means the suffix was not there, so a needless reload is avoided.
    if (name != spriteFileName_) loadSpriteTexture(name.c_str(), async, true);
}

void YRSprite::unloadSpriteTexture() {
    if (!spriteLoaded_) return;
    const eng::Vec2 anchor = getAnchorPoint();
    loadLazySpriteTexture();
    setAnchorPoint(anchor);
}

void YRSprite::setEnabled(bool enabled, bool recursive) {
    // The base state changes first, and even when no disabled picture is set. The swap below loads
    // at once, not in the background.
    YRBase::setEnabled(enabled, recursive);
    if (!hasDisabledSpriteSuffix()) return;
    if (enabled) {
        loadSpriteTextureRemoveSuffix(getDisabledSpriteSuffix(), false);
    } else {
        loadSpriteTextureAddSuffix(getDisabledSpriteSuffix(), getDisabledSpriteSuffixExtra().c_str(), false);
    }
}

// ---- geometry ----

eng::Rect YRSprite::getContentRectInNode() {
    return eng::Rect(0, 0, getContentSize().width, getContentSize().height);
}

eng::Rect YRSprite::getContentRectInWorld() {
    return getNodeToWorldTransform().applyToRect(getContentRectInNode());
}

eng::Size YRSprite::getContentScaleSize() { return getContentSize() * getScale(); }

// ---- cloning ----

void YRSprite::copyPictureTo(YRSprite* copy) const {
    // Takes the texture with its rectangle and rotation, so a sprite cut from a sheet shows the
    // same part without another cache lookup. The qualified call bypasses overrides in derived
    // classes.
    if (texture_) copy->eng::Sprite::initWithTexture(texture_.get(), getTextureRect(), isTextureRectRotated());
    copy->spriteFileName_ = spriteFileName_;
    copy->spriteFrameBased_ = spriteFrameBased_;
    copy->spriteLoaded_ = spriteLoaded_;
}

YRBase* YRSprite::clone(bool copyTouch, bool clonePlainChildren) {
    YRSprite* copy = create();
    if (!copy) return nullptr;
    copyPictureTo(copy);
    copyProperties(this, copy, copyTouch);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    copy->setBlendFunc(getBlendFunc());
    copy->setFlippedX(isFlippedX());
    copy->setFlippedY(isFlippedY());
    // peekProtectedNode() is tested first, so the copy is asked for a protected node only when
    // this sprite has one.
    if (eng::Node* mine = peekProtectedNode())
        cloneSubNodes(mine, copy->getProtectedNode(), copyTouch, clonePlainChildren);
    cloneSubNodes(this, copy, copyTouch, clonePlainChildren);
    return copy;
}

// ---- lifecycle ----

void YRSprite::onEnter() {
    doOnEnter();  // touch listeners before the engine's own enter
    WithProtectedNode<eng::Sprite>::onEnter();
}

void YRSprite::onExit() {
    doOnExit();
    WithProtectedNode<eng::Sprite>::onExit();
}
