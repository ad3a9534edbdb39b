/*
 * Declares a sprite whose visible part is a replaceable inner sprite. Nine-slice mode, cap insets
 * and blend function are therefore stored in the view and applied to each new inner sprite, so the
 * setters work before and after a load. Code that changes the inner sprite directly through
 * getScale9Sprite() loses the change at the next rebuild.
 */
#pragma once
#include <optional>

#include "engine/nodes/NineSliceSprite.h"
#include "framework/nodes/YRSprite.h"

// A framework sprite that shows its image through an inner nine-slice sprite,
// so the image stretches to any content size, with or without fixed borders.
class YRSpriteImageView : public YRSprite {
public:
    static YRSpriteImageView* create();
    static YRSpriteImageView* create(const char* file, bool premultipliedAlpha);

    bool init() override;
    void initScale9Sprite();
    bool initWithFile(const char* file, bool premultipliedAlpha) override;
    bool initWithFile(const char* file, const eng::Rect& rect, bool premultipliedAlpha) override;
    bool initWithSpriteFrame(eng::SpriteFrame* frame) override;
    // Last step of a successful load; an override should call it, since it marks the picture as
    // loaded.
    virtual void loadTextureAfter(const char* file);

    void loadSpriteTexture(bool async) override;
    using YRSprite::loadSpriteTexture;
    void loadLazySpriteTexture() override;
    void asyncLoadCallback(eng::Texture2D* texture, bool release) override;
    void setContentSize(const eng::Size& size) override;
    void setBlendFunc(const eng::BlendFunc& blend) override;
    void setGrayEnabled(bool gray, bool recursive) override;
    YRBase* clone(bool copyTouch, bool clonePlainChildren) override;

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9Enabled_; }
    void setCapInsets(const eng::Rect& insets);
    const eng::Rect& getCapInsets() const { return capInsets_; }
    // Only sets the flag; the size is not touched until the next load or setContentSize().
    void keepContentSize(bool keep) { keepContentSizeFlag_ = keep; }
    bool isKeepContentSize() const { return keepContentSizeFlag_; }
    const eng::Size& getKeptContentSize() const { return keptContentSize_; }
    // Do not hold this pointer across a load, which may replace the inner sprite.
    eng::NineSliceSprite* getScale9Sprite() const { return scale9Sprite_; }

protected:
    YRSpriteImageView() = default;
    friend struct eng::Creator;
    bool loadInner(const char* file, bool premultipliedAlpha, const eng::Rect* rect);
    void refreshInnerSprite();

    eng::NineSliceSprite* scale9Sprite_ = nullptr;  // owned by the protected node
    bool scale9Enabled_ = false;
    eng::Rect capInsets_;
    bool keepContentSizeFlag_ = false;
    // Last size accepted by setContentSize(); zero means none yet, and then the flag has no
    // effect.
    eng::Size keptContentSize_;
    std::optional<eng::BlendFunc> blend_;  // set by a caller; else the picture decides
};
