/*
 * Draws sprites under a subtracting blend equation or through a named fragment program. For
 * blending, visit queues one command before the sprite's own to set the equation and one after to
 * put it back to add. For programs, initWithTexture gets the program by name from the engine's
 * cache, and each draw writes the mask and the subclass's values into the node's uniforms before
 * the base class draws. The gray sprite stands apart and relies on the gray look of YRSprite.
 */
#include "framework/animation/YRSpriteShader.h"

#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"

// ---- blend equation ----

YRSpriteBlendEquation* YRSpriteBlendEquation::create(const char* file) {
    auto* sprite = new YRSpriteBlendEquation();
    if (!sprite->initWithFile(file, true)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

void YRSpriteBlendEquation::onBeforeVisitScissor() {
    eng::Renderer* renderer = eng::Renderer::getInstance();
    if (blendEquationMode_ == kSubtract) renderer->setBlendEquation(eng::BlendEquation::Subtract);
    if (blendEquationMode_ == kReverseSubtract) renderer->setBlendEquation(eng::BlendEquation::ReverseSubtract);
}

void YRSpriteBlendEquation::onAfterVisitScissor() {
    if (blendEquationMode_ != kAdd) eng::Renderer::getInstance()->setBlendEquation(eng::BlendEquation::Add);
}

void YRSpriteBlendEquation::visit(eng::Renderer& renderer, const eng::Mat4& parentTransform, uint32_t parentFlags) {
    // This choice is made at visit time: a sprite visited in add mode queues no commands, so
    // switching it to subtract afterwards shows from the next visit.
    if (blendEquationMode_ == kAdd || !isVisible()) {
        YRSprite::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // The mode is read when the commands run, so a change before the flush counts.
    eng::WeakRef<YRSpriteBlendEquation> self(this);
    // The command runs after it is queued, and the sprite may be gone by then; the weak reference
    // then gives null and the equation is left alone.
    renderer.addCustom(getGlobalZOrder(), [self] {
        if (auto* sprite = self.get()) sprite->onBeforeVisitScissor();
    });
    YRSprite::visit(renderer, parentTransform, parentFlags);
    // Resets to add even when the sprite is gone, since the first command may already have changed
    // the equation and later draws would inherit it.
    renderer.addCustom(getGlobalZOrder(), [self] {
        if (auto* sprite = self.get()) sprite->onAfterVisitScissor();
        else eng::Renderer::getInstance()->setBlendEquation(eng::BlendEquation::Add);
    });
}

// ---- shader sprite base ----

// The framework's programs share the engine's cache and names, so a program
// that the engine draws with (the gray look of every sprite kind) is one program.
eng::GLProgram* YRSpriteShader::addShader(const std::string& name, const std::string& fragmentSource) {
    return eng::ProgramCache::getInstance()->addFragmentProgram(name, fragmentSource);
}

eng::GLProgram* YRSpriteShader::getShader(const std::string& name) {
    eng::ProgramCache* cache = eng::ProgramCache::getInstance();
    return cache->hasProgram(name) ? cache->getProgram(name) : nullptr;
}

bool YRSpriteShader::initWithTexture(eng::Texture2D* texture, const eng::Rect& rect, bool rotated) {
    if (!YRSprite::initWithTexture(texture, rect, rotated)) return false;
    // onInit runs before the program is chosen and onInitShaderEnded after it, linked or not, so
    // overrides of the latter must allow for a null shaderProgram().
    onInit();
    eng::GLProgram* program = addShader(getShaderName(), getShaderFrag());
    // A broken program was logged when it was built; drawing it would show nothing.
    shaderInUse_ = program && program->isLinked();
    if (shaderInUse_) {
        maskLocation_ = program->getUniformLocation("u_mask");
        setProgram(program);
    } else {
        maskLocation_ = -1;
        setProgram(nullptr);
    }
    onInitShaderEnded();
    return true;
}

eng::GLProgram* YRSpriteShader::shaderProgram() const { return shaderInUse_ ? getProgram() : nullptr; }

void YRSpriteShader::onDraw(const eng::Mat4&, uint32_t) {
    if (!shaderInUse_) return;
    eng::UniformValues& state = getUniforms();
    // A negative location means the program has no u_mask; a mask that is set is then left
    // unbound.
    if (maskTexture_ && maskLocation_ >= 0) state.setTexture("u_mask", kMaskUnit, maskTexture_.get());
    onDrawBindParameters(state);
}

void YRSpriteShader::draw(eng::Renderer& renderer, const eng::Mat4& transform, uint32_t flags) {
    // Our uniforms are applied when the quad draws, so binding them now is in time.
    onDraw(transform, flags);
    YRSprite::draw(renderer, transform, flags);
}

// ---- the HSL recolour ----

void YRSpriteShaderColorHSL::setMaskColor(const eng::Color3B& color) {
    // Bytes are scaled to the range 0 to 1: 51 gives 0.2 and 255 gives 1.
    maskColor_[0] = color.r / 255.0f;
    maskColor_[1] = color.g / 255.0f;
    maskColor_[2] = color.b / 255.0f;
}

void YRSpriteShaderColorHSL::onInitShaderEnded() {
    eng::GLProgram* program = shaderProgram();
    saturationLocation_ = program ? program->getUniformLocation("s_scale") : -1;
    luminosityLocation_ = program ? program->getUniformLocation("l_scale") : -1;
    colorLocation_ = program ? program->getUniformLocation("c_mask") : -1;
}

void YRSpriteShaderColorHSL::onDrawBindParameters(eng::UniformValues& state) {
    state.setFloat("s_scale", saturationScale_);
    state.setFloat("l_scale", luminosityScale_);
    state.setVec3("c_mask", maskColor_[0], maskColor_[1], maskColor_[2]);
}

// ---- blurs ----

namespace {
void bindResolution(eng::Texture2D* texture, eng::UniformValues& state) {
    // A size of zero would be divided by below, so the uniform is left as it was. Otherwise it
    // holds the size of one texel: 256 by 128 pixels gives 0.00390625 and 0.0078125.
    if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) return;
    state.setVec2("resolution", 1.0f / texture->getPixelsWide(), 1.0f / texture->getPixelsHigh());
}
}  // namespace

eng::GLProgram* YRSpriteShaderBlur::getShader() { return addShader(kName, yrshader_sprite_blur_frag); }

void YRSpriteShaderBlur::setBlurRadius(float radius) {
    if (radius > 0) blurRadius_ = radius;
}

void YRSpriteShaderBlur::setBlurSampleNum(float number) {
    // NaN fails this test too and is ignored. Keeping the number above 1 also keeps zero out of
    // the division in onDrawBindParameters.
    if (number > 1) sampleNum_ = number;
}

void YRSpriteShaderBlur::onInitShaderEnded() {
    // These defaults are written at the end of initWithTexture, so set the radius and sample count
    // after the sprite is made; initialising again resets both.
    blurRadius_ = 5.0f;
    sampleNum_ = 3.0f;
}

void YRSpriteShaderBlur::onDrawBindParameters(eng::UniformValues& state) {
    bindResolution(getTexture(), state);
    state.setFloat("blurRadius", blurRadius_);
    state.setFloat("sampleNum", sampleNum_);
    // The distance between neighbouring samples: the defaults give 5 / 3, about 1.67 texels.
    state.setFloat("sampleStep", blurRadius_ / sampleNum_);
}

eng::GLProgram* YRSpriteShaderBlurQuick::getShader() { return addShader(kName, yrshader_sprite_blurquick_frag); }

void YRSpriteShaderBlurQuick::onDrawBindParameters(eng::UniformValues& state) { bindResolution(getTexture(), state); }

// ---- gray ----

eng::GLProgram* YRSpriteShaderGray::getShader() { return YRSpriteShader::addShader(kName, yrshader_sprite_gray_frag); }

YRSpriteShaderGray* YRSpriteShaderGray::create(const char* file) {
    auto* sprite = new YRSpriteShaderGray();
    if (!sprite->initWithFile(file, true)) {
        delete sprite;
        return nullptr;
    }
    // Called by hand, because this class derives from YRSprite directly and so does not pass
    // through YRSpriteShader::initWithTexture, which calls onInit for the shader sprites.
    sprite->onInit();
    sprite->autorelease();
    return sprite;
}

YRSpriteShaderGray* YRSpriteShaderGray::createWithTexture(eng::Texture2D* texture) {
    auto* sprite = new YRSpriteShaderGray();
    if (!texture || !sprite->initWithTexture(texture)) {
        delete sprite;
        return nullptr;
    }
    sprite->onInit();
    sprite->autorelease();
    return sprite;
}

void YRSpriteShaderGray::onInit() { setGrayEnabled(true, true); }
