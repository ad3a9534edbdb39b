/*
 * Compiles GLSL sources into programs, binds them and uploads their uniforms. Building fixes the
 * attribute locations, links, and looks up the standard uniforms once; a program that fails to
 * build stays as an object whose calls do nothing useful but no harm. All programs share one
 * record of what GL has in use, which lets repeated binds be skipped. Uniform uploads go to the
 * program in use, so use() comes before any setter.
 */
#include "engine/render/GLProgram.h"

#include <vector>

#include "engine/base/Create.h"
#include "engine/base/Log.h"

namespace eng {
namespace {

constexpr const char* kTag = "GLProgram";
// Shared by all programs and compared in use(). Zero means either no program or unknown, so it
// never counts as a match.
GLuint g_current = 0;

const char* kPositionTextureColorVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_mvp;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_mvp * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// Takes positions that are already in world space, so quads with different transforms can share
// one draw.
const char* kPositionTextureColorNoMVPVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_projection * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* kPositionTextureColorFrag = R"(
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

// The weights add up to 1, so white stays white. With premultiplied colours no channel exceeds
// alpha, so the gray value does not either and the result is still validly premultiplied.
const char* kGrayFrag = R"(
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    vec4 p = v_color * texture2D(u_texture, v_texCoord);
    float g = dot(p.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(g, g, g, p.a);
}
)";

// The reported length includes the closing zero. With no log the buffer still holds one zero byte,
// so the result is an empty string.
std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(size_t(length > 0 ? length : 1), '\0');
    if (length > 0) glGetShaderInfoLog(shader, length, nullptr, text.data());
    return text.data();
}

std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(size_t(length > 0 ? length : 1), '\0');
    if (length > 0) glGetProgramInfoLog(program, length, nullptr, text.data());
    return text.data();
}

// Returns a shader the caller must delete, or 0 with the reason in `error`; a shader that failed
// to compile is deleted here.
GLuint compile(GLenum type, const std::string& source, std::string* error) {
    GLuint shader = glCreateShader(type);
    if (!shader) {
        *error = "glCreateShader failed";
        return 0;
    }
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        *error = std::string(type == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + shaderLog(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

const char* GLProgram::positionTextureColorVertex() { return kPositionTextureColorVert; }
const char* GLProgram::positionTextureColorNoMVPVertex() { return kPositionTextureColorNoMVPVert; }
const char* GLProgram::positionTextureColorFragment() { return kPositionTextureColorFrag; }
const char* GLProgram::grayFragment() { return kGrayFrag; }

GLProgram* GLProgram::createWithSources(const std::string& vertex, const std::string& fragment,
                                        const std::string& name) {
    return createWith<GLProgram>(vertex, fragment, name);
}

// Returns false only when GL gives no program name. A compile or link failure returns true with
// linked_ left false, which use() and the lookups check.
bool GLProgram::init(const std::string& vertex, const std::string& fragment, const std::string& name) {
    name_ = name;
    program_ = glCreateProgram();
    if (!program_) {
        logError(kTag, "cannot create program %s: no GL context", name.c_str());
        return false;
    }
    GLuint vs = compile(GL_VERTEX_SHADER, vertex, &errorLog_);
    // Skipped when the vertex shader failed, so errorLog_ keeps the first error.
    GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragment, &errorLog_) : 0;
    if (vs && fs) {
        glAttachShader(program_, vs);
        glAttachShader(program_, fs);
        // Bindings take effect at the next link, so they must come before glLinkProgram. Vertex
        // data can then use the same three slots with any program.
        glBindAttribLocation(program_, kPosition, "a_position");
        glBindAttribLocation(program_, kColor, "a_color");
        glBindAttribLocation(program_, kTexCoord, "a_texCoord");
        glLinkProgram(program_);
        GLint ok = GL_FALSE;
        glGetProgramiv(program_, GL_LINK_STATUS, &ok);
        linked_ = ok == GL_TRUE;
        if (!linked_) errorLog_ = "link: " + programLog(program_);
    }
    // An attached shader is only marked here; GL frees it together with the program.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!linked_) {
        logError(kTag, "program %s failed: %s", name.c_str(), errorLog_.c_str());
        return true;  // kept, so a cache hands out the same (inert) object every time
    }
    // A uniform the shader lacks, or that the linker dropped as unused, gets -1, which the setters
    // skip. One code path therefore serves both vertex sources.
    mvp_ = glGetUniformLocation(program_, "u_mvp");
    projection_ = glGetUniformLocation(program_, "u_projection");
    modelView_ = glGetUniformLocation(program_, "u_modelView");
    texture_ = glGetUniformLocation(program_, "u_texture");
    return true;
}

GLProgram::~GLProgram() {
    // GL may give the freed name to a new program. With the old record in place, use() would take
    // that program as already bound and skip it.
    if (g_current == program_) g_current = 0;
    if (program_) glDeleteProgram(program_);
}

void GLProgram::invalidateCurrent() { g_current = 0; }

// An unlinked program binds 0. That call is never skipped, since a recorded 0 can also mean that
// foreign code changed the binding.
void GLProgram::use() const {
    const GLuint wanted = linked_ ? program_ : 0;
    if (g_current == wanted && wanted != 0) return;
    glUseProgram(wanted);
    g_current = wanted;
}

// Misses are cached too: a name the program lacks is stored as -1, and GL is not asked again.
GLint GLProgram::getUniformLocation(const std::string& name) const {
    if (!linked_) return -1;
    auto it = uniformCache_.find(name);
    if (it != uniformCache_.end()) return it->second;
    const GLint location = glGetUniformLocation(program_, name.c_str());
    uniformCache_.emplace(name, location);
    return location;
}

GLint GLProgram::getAttribLocation(const std::string& name) const {
    return linked_ ? glGetAttribLocation(program_, name.c_str()) : -1;
}

// A negative location is ignored, so callers may set a uniform that the shader does not have.
void GLProgram::setUniform(GLint l, float v) const { if (l >= 0) glUniform1f(l, v); }
void GLProgram::setUniform(GLint l, float x, float y) const { if (l >= 0) glUniform2f(l, x, y); }
void GLProgram::setUniform(GLint l, float x, float y, float z) const { if (l >= 0) glUniform3f(l, x, y, z); }
void GLProgram::setUniform(GLint l, float x, float y, float z, float w) const {
    if (l >= 0) glUniform4f(l, x, y, z, w);
}
// GLES2 requires GL_FALSE for the transpose flag, so the matrix goes up in its stored order.
void GLProgram::setUniform(GLint l, const Mat4& m) const { if (l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, m.m); }

void GLProgram::setUniform(const std::string& n, float v) const { setUniform(getUniformLocation(n), v); }
void GLProgram::setUniform(const std::string& n, float x, float y) const { setUniform(getUniformLocation(n), x, y); }
void GLProgram::setUniform(const std::string& n, float x, float y, float z) const {
    setUniform(getUniformLocation(n), x, y, z);
}
void GLProgram::setUniform(const std::string& n, float x, float y, float z, float w) const {
    setUniform(getUniformLocation(n), x, y, z, w);
}
void GLProgram::setUniform(const std::string& n, const Mat4& m) const { setUniform(getUniformLocation(n), m); }
// A sampler takes the number of a texture unit, not a texture name, and must be set as an integer.
void GLProgram::setUniformSampler(const std::string& n, int unit) const {
    const GLint l = getUniformLocation(n);
    if (l >= 0) glUniform1i(l, unit);
}

void GLProgram::setBuiltinUniforms(const Mat4& projection, const Mat4& modelView) const {
    if (!linked_) return;
    setUniform(projection_, projection);
    setUniform(modelView_, modelView);
    // The product is worked out only for shaders that read it. The model-view applies to the
    // vertex first, then the projection.
    if (mvp_ >= 0) setUniform(mvp_, projection * modelView);
    if (texture_ >= 0) glUniform1i(texture_, 0);
}

}  // namespace eng
