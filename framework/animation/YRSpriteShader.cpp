#include "framework/animation/YRSpriteShader.h"

#include "engine/render/GLProgram.h"
#include "engine/render/ProgramCache.h"

namespace {
// Framework programs live in the engine's cache under their own prefix.
std::string cacheName(const std::string& name) { return "framework." + name; }
}  // namespace

eng::GLProgram* YRSpriteShader::addShader(const std::string& name,
                                          const std::string& fragmentSource) {
    return eng::ProgramCache::getInstance()->addFragmentProgram(cacheName(name), fragmentSource);
}

eng::GLProgram* YRSpriteShader::getShader(const std::string& name) {
    eng::ProgramCache* cache = eng::ProgramCache::getInstance();
    return cache->hasProgram(cacheName(name)) ? cache->getProgram(cacheName(name)) : nullptr;
}

const char* const YRSpriteShaderGray::kName = "gray";

const char* const yrshader_sprite_gray_frag = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    vec4 p = v_color * texture2D(u_texture, v_texCoord);
    float g = dot(p.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(g, g, g, p.a);
}
)";

eng::GLProgram* YRSpriteShaderGray::getShader() {
    return YRSpriteShader::addShader(kName, yrshader_sprite_gray_frag);
}
