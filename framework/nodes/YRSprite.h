#pragma once
#include <string>

#include "engine/base/Create.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/GLProgram.h"  // Sprite holds its program by reference
#include "framework/nodes/WithProtectedNode.h"
#include "framework/nodes/YRBase.h"

namespace eng {
class SpriteFrame;
class Texture2D;
}  // namespace eng

// The framework sprite: remembers its image's name, can show a placeholder
// and load the real image later (at once or in the background), switches to
// pressed or disabled images by file-name suffix, and may carry a protected
// node drawn over its image.
class YRSprite : public WithProtectedNode<eng::Sprite>, public YRBase {
public:
    static constexpr const char* kPlaceholderFile = "base/none.png";

    static YRSprite* create();
    static YRSprite* create(const char* file, bool premultipliedAlpha);
    static YRSprite* spriteWithFile(const char* file) { return create(file, true); }
    static YRSprite* createWithSpriteFrame(eng::SpriteFrame* frame);
    static YRSprite* createWithSpriteFrameName(const char* name);
    static YRSprite* createWithSpriteFrame();  // empty, frame based
    static YRSprite* createWithTexture(eng::Texture2D* texture, const char* name);
    static YRSprite* spriteWithoutLoad(const char* file);

    int getYRInstanceType() const override { return kTypeSprite; }

    virtual void asyncLoadCallback(eng::Texture2D* texture, bool release);
    virtual void asyncLoadFailCallback();
    virtual void loadLazySpriteTexture();
    virtual bool initWithFile(const char* file, bool premultipliedAlpha);
    virtual bool initWithFile(const char* file, const eng::Rect& rect, bool premultipliedAlpha);
    bool initWithSpriteFrameName(const std::string& name) override;
    bool initWithSpriteFrame(eng::SpriteFrame* frame) override;
    void loadSpriteTexture(bool async) override;
    virtual void loadSpriteTexture(const char* file, bool async, bool premultipliedAlpha);
    void loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool async) override;
    void loadSpriteTextureRemoveSuffix(const char* suffix, bool async) override;
    void unloadSpriteTexture() override;
    eng::Size getContentScaleSize() override;
    eng::Rect getContentRectInWorld() override;
    eng::Rect getContentRectInNode() override;
    void setEnabled(bool enabled, bool recursive) override;
    YRBase* clone(bool copyTouch, bool clonePlainChildren) override;

    const std::string& getSpriteFileName() const { return spriteFileName_; }
    void setSpriteFileName(const char* name) { spriteFileName_ = name ? name : ""; }
    bool isSpriteLoaded() const { return spriteLoaded_; }
    bool isSpriteFrameBased() const { return spriteFrameBased_; }

    void onEnter() override;
    void onExit() override;

protected:
    YRSprite();
    ~YRSprite() override;
    friend struct eng::Creator;
    bool init() override;

    // What a reload must not change.
    struct Looks {
        eng::Vec2 anchor;
        eng::Color3B color;
        uint8_t opacity = 255;
        bool flippedX = false;
        bool flippedY = false;
    };
    Looks captureLooks() const;
    void restoreLooks(const Looks& looks);
    void copyPictureTo(YRSprite* copy) const;

    std::string spriteFileName_;
    bool spriteLoaded_ = true;
    bool spriteFrameBased_ = false;
    bool nextLoadPremultiplied_ = true;  // false for one load asked without premultiplied alpha
    unsigned pictureChanges_ = 0;        // a background load applies only if none came after it
    std::string pictureBeforeSwap_;      // "|" mode without a normal name goes back to it
};
