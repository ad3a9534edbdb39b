#pragma once
#include <string>

namespace eng {
class GLProgram;
}

// The framework's fragment programs, compiled once per process and shared.
// Every program reads the standard vertex program's varyings (v_color,
// v_texCoord) and the node's texture from unit 0 (u_texture).
class YRSpriteShader {
public:
    // The cached program of that name, or one built from `fragmentSource`
    // and cached (even when it fails to link, so it is tried once).
    static eng::GLProgram* addShader(const std::string& name, const std::string& fragmentSource);
    // Null when the name was never added.
    static eng::GLProgram* getShader(const std::string& name);
};

// Luminance of the textured colour, alpha kept: the engine's standard gray program.
class YRSpriteShaderGray {
public:
    static eng::GLProgram* getShader();
    static const char* const kName;
};

extern const char* const yrshader_sprite_gray_frag;
