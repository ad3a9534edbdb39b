#pragma once
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/render/Texture2D.h"
#include "framework/nodes/YRSprite.h"

namespace eng {
class GLProgram;
}

// A sprite drawn under a chosen blend equation: 0 add (the GL default),
// 1 subtract, 2 reverse subtract. Mode 0 never touches the GL state.
class YRSpriteBlendEquation : public YRSprite {
public:
    enum Mode { kAdd = 0, kSubtract = 1, kReverseSubtract = 2 };

    static YRSpriteBlendEquation* create(const char* file);

    void setBlendGlFuncAdd() { blendEquationMode_ = kAdd; }
    void setBlendGlFuncSubtract() { blendEquationMode_ = kSubtract; }
    void setBlendGlFuncReverseSutract() { blendEquationMode_ = kReverseSubtract; }
    int getBlendEquationMode() const { return blendEquationMode_; }

    virtual void onBeforeVisitScissor();
    virtual void onAfterVisitScissor();

    void visit(eng::Renderer& renderer, const eng::Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    YRSpriteBlendEquation() = default;
    friend struct eng::Creator;

    int blendEquationMode_ = kAdd;
};

// The framework's fragment programs, compiled once per process and shared.
// Every program reads the standard vertex program's varyings (v_color,
// v_texCoord) and the node's texture from unit 0 (u_texture); the optional
// mask picture is "u_mask" on unit 1.
//
// A program that fails to build is logged (once, with its name, when it is
// first built) and the sprite keeps the standard program instead of drawing
// nothing.
class YRSpriteShader : public YRSpriteBlendEquation {
public:
    static constexpr int kMaskUnit = 1;

    // The cached program of that name, or one built from `fragmentSource`
    // and cached (even when it fails to link, so it is tried once).
    static eng::GLProgram* addShader(const std::string& name, const std::string& fragmentSource);
    // Null when the name was never added.
    static eng::GLProgram* getShader(const std::string& name);

    // A shader sprite of the picture file; null when the file is missing.
    template <class Shader>
    static Shader* createWithFile(const char* file) {
        Shader* sprite = new Shader();
        if (!sprite->initWithFile(file, true)) {
            delete sprite;
            return nullptr;
        }
        sprite->autorelease();
        return sprite;
    }
    template <class Shader>
    static Shader* createWithTexture(eng::Texture2D* texture) {
        Shader* sprite = new Shader();
        if (!texture || !sprite->initWithTexture(texture)) {
            delete sprite;
            return nullptr;
        }
        sprite->autorelease();
        return sprite;
    }

    using eng::Sprite::initWithTexture;
    bool initWithTexture(eng::Texture2D* texture, const eng::Rect& rect, bool rotated) override;

    void setMaskTexture(eng::Texture2D* texture) { maskTexture_ = texture; }
    eng::Texture2D* getMaskTexture() const { return maskTexture_.get(); }
    // True when the sprite draws through its own program (it built and linked).
    bool isShaderInUse() const { return shaderInUse_; }

    virtual const char* getShaderFrag() = 0;
    virtual const char* getShaderName() = 0;
    virtual void onInit() {}
    virtual void onDrawBindParameters(eng::UniformValues& state) { (void)state; }
    virtual void onInitShaderEnded() {}
    virtual void onDraw(const eng::Mat4& transform, uint32_t flags);

    void draw(eng::Renderer& renderer, const eng::Mat4& transform, uint32_t flags) override;

protected:
    YRSpriteShader() = default;
    friend struct eng::Creator;

    eng::GLProgram* shaderProgram() const;

    eng::RefPtr<eng::Texture2D> maskTexture_;
    int maskLocation_ = -1;
    bool shaderInUse_ = false;
};

// The colour-blend family: the sprite's picture blended with the mask picture.
#define YR_SPRITE_SHADER(ClassName, programName, source)                   \
    class ClassName : public YRSpriteShader {                              \
    public:                                                                \
        static constexpr const char* kName = programName;                  \
        const char* getShaderFrag() override { return source; }            \
        const char* getShaderName() override { return kName; }             \
                                                                           \
    protected:                                                             \
        ClassName() = default;                                             \
        friend class YRSpriteShader;                                       \
        friend struct eng::Creator;                                        \
    }

extern const char* const yrshader_sprite_hue_frag;
extern const char* const yrshader_sprite_saturation_frag;
extern const char* const yrshader_sprite_luminosity_frag;
extern const char* const yrshader_sprite_color_frag;
extern const char* const yrshader_sprite_screen_frag;
extern const char* const yrshader_sprite_multiply_frag;
extern const char* const yrshader_sprite_overlay_frag;
extern const char* const yrshader_sprite_color_hsl_frag;
extern const char* const yrshader_sprite_blur_frag;
extern const char* const yrshader_sprite_blurquick_frag;
extern const char* const yrshader_sprite_gray_frag;

YR_SPRITE_SHADER(YRSpriteShaderHue, "hue", yrshader_sprite_hue_frag);
YR_SPRITE_SHADER(YRSpriteShaderSaturation, "saturation", yrshader_sprite_saturation_frag);
YR_SPRITE_SHADER(YRSpriteShaderLuminosity, "luminosity", yrshader_sprite_luminosity_frag);
YR_SPRITE_SHADER(YRSpriteShaderColor, "color", yrshader_sprite_color_frag);
// Named as the art tools call them, though "screen" multiplies and
// "multiply" screens: scenes pick them by the look, so the names stay.
YR_SPRITE_SHADER(YRSpriteShaderScreen, "screen", yrshader_sprite_screen_frag);
YR_SPRITE_SHADER(YRSpriteShaderMultiply, "multiply", yrshader_sprite_multiply_frag);
YR_SPRITE_SHADER(YRSpriteShaderOverlay, "overlay", yrshader_sprite_overlay_frag);

// Recolours the picture to the mask colour's hue in HSL space, keeping its shading.
class YRSpriteShaderColorHSL : public YRSpriteShader {
public:
    static constexpr const char* kName = "colorhsl";
    const char* getShaderFrag() override { return yrshader_sprite_color_hsl_frag; }
    const char* getShaderName() override { return kName; }

    void setSaturationScale(float scale) { saturationScale_ = scale; }
    void setLuminosityScale(float scale) { luminosityScale_ = scale; }
    void setMaskColor(const eng::Color3B& color);
    float getSaturationScale() const { return saturationScale_; }
    float getLuminosityScale() const { return luminosityScale_; }

    void onInitShaderEnded() override;
    void onDrawBindParameters(eng::UniformValues& state) override;

protected:
    YRSpriteShaderColorHSL() = default;
    friend class YRSpriteShader;
    friend struct eng::Creator;

private:
    float saturationScale_ = 1.0f;
    float luminosityScale_ = 1.0f;
    float maskColor_[3] = {0, 0, 0};
    int saturationLocation_ = -1, luminosityLocation_ = -1, colorLocation_ = -1;
};

// A tent blur of `radius` texels sampled `sampleNum` times a side of the centre.
class YRSpriteShaderBlur : public YRSpriteShader {
public:
    static constexpr const char* kName = "blur";
    static eng::GLProgram* getShader();
    const char* getShaderFrag() override { return yrshader_sprite_blur_frag; }
    const char* getShaderName() override { return kName; }

    void setBlurRadius(float radius);     // ignores radius <= 0
    void setBlurSampleNum(float number);  // ignores number <= 1
    float getBlurRadius() const { return blurRadius_; }
    float getBlurSampleNum() const { return sampleNum_; }

    void onInitShaderEnded() override;
    void onDrawBindParameters(eng::UniformValues& state) override;

protected:
    YRSpriteShaderBlur() = default;
    friend class YRSpriteShader;
    friend struct eng::Creator;

private:
    float blurRadius_ = 0.0f;
    float sampleNum_ = 0.0f;
};

// The blur above at radius 5 and three samples, unrolled to 25 fixed taps.
class YRSpriteShaderBlurQuick : public YRSpriteShader {
public:
    static constexpr const char* kName = "blurQuick";
    static eng::GLProgram* getShader();
    const char* getShaderFrag() override { return yrshader_sprite_blurquick_frag; }
    const char* getShaderName() override { return kName; }
    void onDrawBindParameters(eng::UniformValues& state) override;

protected:
    YRSpriteShaderBlurQuick() = default;
    friend class YRSpriteShader;
    friend struct eng::Creator;
};

// Luminance of the textured colour, alpha kept: a sprite that starts gray.
class YRSpriteShaderGray : public YRSprite {
public:
    static constexpr const char* kName = "gray";
    static eng::GLProgram* getShader();
    static YRSpriteShaderGray* create(const char* file);
    static YRSpriteShaderGray* createWithTexture(eng::Texture2D* texture);

    virtual void onInit();

protected:
    YRSpriteShaderGray() = default;
    friend struct eng::Creator;
};
