#pragma once
#include <GLES2/gl2.h>

#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Mat4.h"
#include "engine/math/Vec2.h"

namespace eng {

// A linked GLSL ES 1.00 program with fixed attribute locations.
//
// Every standard program, and every program built from our vertex sources,
// reads these names:
//   attributes  a_position (0, vec4), a_color (1, vec4 normalised bytes), a_texCoord (2, vec2)
//   varyings    v_color (vec4), v_texCoord (vec2)
//   uniforms    u_mvp (mat4, projection * model-view), u_projection (mat4),
//               u_modelView (mat4), u_texture (sampler2D, unit 0), u_color (vec4)
// Batched quads arrive already in world space, so the renderer sets
// u_mvp = u_projection and u_modelView = identity for them.
class GLProgram : public Ref {
public:
    enum Attribute : GLuint { kPosition = 0, kColor = 1, kTexCoord = 2 };

    // Standard program names in the ProgramCache.
    static constexpr const char* kPositionTextureColor = "PositionTextureColor";
    static constexpr const char* kPositionTextureColorNoMVP = "PositionTextureColor_noMVP";
    static constexpr const char* kPositionColor = "PositionColor";
    static constexpr const char* kPositionColorNoMVP = "PositionColor_noMVP";
    static constexpr const char* kUniformColor = "UniformColor";
    // Luminance of the textured colour, alpha kept: every sprite kind's gray look.
    static constexpr const char* kGray = "gray";

    // The standard vertex sources, for custom fragment programs to pair with.
    static const char* positionTextureColorVertex();       // uses u_mvp
    static const char* positionTextureColorNoMVPVertex();  // uses u_projection only
    static const char* positionTextureColorFragment();
    static const char* grayFragment();  // pairs with the no-MVP vertex source

    // Compiles and links; on failure logs the GL info log with `name` and
    // still returns a program object whose isLinked() is false (drawing with
    // it draws nothing). Null only without a GL context.
    static GLProgram* createWithSources(const std::string& vertex, const std::string& fragment,
                                        const std::string& name);

    bool isLinked() const { return linked_; }
    GLuint getProgram() const { return program_; }
    const std::string& getName() const { return name_; }
    const std::string& getErrorLog() const { return errorLog_; }

    void use() const;  // glUseProgram, skipping a repeat
    GLint getUniformLocation(const std::string& name) const;  // -1 when absent (cached)
    GLint getAttribLocation(const std::string& name) const;

    // Set on the program, which must be in use (call use() first).
    void setUniform(const std::string& name, float v) const;
    void setUniform(const std::string& name, float x, float y) const;
    void setUniform(const std::string& name, float x, float y, float z) const;
    void setUniform(const std::string& name, float x, float y, float z, float w) const;
    void setUniform(const std::string& name, const Mat4& m) const;
    void setUniformSampler(const std::string& name, int unit) const;
    void setUniform(GLint location, float v) const;
    void setUniform(GLint location, float x, float y) const;
    void setUniform(GLint location, float x, float y, float z) const;
    void setUniform(GLint location, float x, float y, float z, float w) const;
    void setUniform(GLint location, const Mat4& m) const;

    // u_projection, u_modelView and u_mvp = projection * modelView; u_texture = unit 0.
    void setBuiltinUniforms(const Mat4& projection, const Mat4& modelView) const;

    // Forgets which program GL has in use (after foreign GL calls).
    static void invalidateCurrent();

protected:
    GLProgram() = default;
    ~GLProgram() override;
    friend struct Creator;
    bool init(const std::string& vertex, const std::string& fragment, const std::string& name);

private:
    GLuint program_ = 0;
    bool linked_ = false;
    std::string name_;
    std::string errorLog_;
    GLint mvp_ = -1, projection_ = -1, modelView_ = -1, texture_ = -1;
    mutable std::unordered_map<std::string, GLint> uniformCache_;
};

}  // namespace eng
