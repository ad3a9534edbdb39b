#include "framework/animation/YRSpriteShader.h"

#include "engine/render/GLProgram.h"
#include "engine/render/ProgramCache.h"

// The framework's programs share the engine's cache and names, so a program
// that the engine draws with (the gray look of every sprite kind) is one program.
eng::GLProgram* YRSpriteShader::addShader(const std::string& name,
                                          const std::string& fragmentSource) {
    return eng::ProgramCache::getInstance()->addFragmentProgram(name, fragmentSource);
}

eng::GLProgram* YRSpriteShader::getShader(const std::string& name) {
    eng::ProgramCache* cache = eng::ProgramCache::getInstance();
    return cache->hasProgram(name) ? cache->getProgram(name) : nullptr;
}

const char* const YRSpriteShaderGray::kName = eng::GLProgram::kGray;

const char* const yrshader_sprite_gray_frag = eng::GLProgram::grayFragment();

eng::GLProgram* YRSpriteShaderGray::getShader() {
    return YRSpriteShader::addShader(kName, yrshader_sprite_gray_frag);
}
