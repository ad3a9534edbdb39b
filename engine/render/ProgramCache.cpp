/*
 * Holds shader sources for the untextured standard programs and a name-to-program map that fills
 * on demand. getProgram() looks in the map first, and a miss goes through loadStandard(), which
 * picks a vertex and fragment pair by name and hands the built program to addProgram() for
 * storing. One mutex guards the map, and it is held for the map access alone, never while a
 * program is built.
 */
#include "engine/render/ProgramCache.h"

#include "engine/base/Log.h"

namespace eng {
namespace {

ProgramCache* g_instance = nullptr;

const char* kPositionColorVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_mvp;
varying lowp vec4 v_color;
void main() {
    gl_Position = u_mvp * a_position;
    v_color = a_color;
}
)";

// Applies u_projection alone, so positions must already be in the space the projection expects
// when they reach the shader.
const char* kPositionColorNoMVPVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_projection;
varying lowp vec4 v_color;
void main() {
    gl_Position = u_projection * a_position;
    v_color = a_color;
}
)";

const char* kPositionColorFrag = R"(
precision mediump float;
varying lowp vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

const char* kUniformColorVert = R"(
attribute vec4 a_position;
uniform mat4 u_mvp;
void main() {
    gl_Position = u_mvp * a_position;
}
)";

const char* kUniformColorFrag = R"(
precision mediump float;
uniform vec4 u_color;
void main() {
    gl_FragColor = u_color;
}
)";

}  // namespace

ProgramCache* ProgramCache::getInstance() {
    if (!g_instance) g_instance = new ProgramCache();
    return g_instance;
}

void ProgramCache::destroyInstance() {
    // The map's references go with the instance, and invalidateCurrent() runs after that. A later
    // getInstance() starts over with an empty cache.
    delete g_instance;
    g_instance = nullptr;
    GLProgram::invalidateCurrent();
}

GLProgram* ProgramCache::getProgram(const std::string& name) {
    {
        // The inner block ends this lock before loadStandard() runs, because addProgram() takes
        // the same non-recursive mutex and would deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = programs_.find(name);
        if (it != programs_.end()) return it->second.get();
    }
    return loadStandard(name);
}

GLProgram* ProgramCache::loadStandard(const std::string& name) {
    const char* vertex = nullptr;
    const char* fragment = nullptr;
    if (name == GLProgram::kPositionTextureColor) {
        vertex = GLProgram::positionTextureColorVertex();
        fragment = GLProgram::positionTextureColorFragment();
    } else if (name == GLProgram::kPositionTextureColorNoMVP) {
        vertex = GLProgram::positionTextureColorNoMVPVertex();
        fragment = GLProgram::positionTextureColorFragment();
    } else if (name == GLProgram::kPositionColor) {
        vertex = kPositionColorVert;
        fragment = kPositionColorFrag;
    } else if (name == GLProgram::kPositionColorNoMVP) {
        vertex = kPositionColorNoMVPVert;
        fragment = kPositionColorFrag;
    } else if (name == GLProgram::kUniformColor) {
        vertex = kUniformColorVert;
        fragment = kUniformColorFrag;
    } else if (name == GLProgram::kGray) {
        vertex = GLProgram::positionTextureColorNoMVPVertex();
        fragment = GLProgram::grayFragment();
    } else {
        // Nothing is stored for a name outside the standard set: getProgram() passes the null on,
        // while addFragmentProgram() goes on to build from its caller's source.
        return nullptr;
    }
    return addProgram(GLProgram::createWithSources(vertex, fragment, name), name);
}

GLProgram* ProgramCache::addProgram(GLProgram* program, const std::string& name) {
    if (!program) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    // An entry already under this name loses the cache's reference here, so a raw pointer handed
    // out earlier stays valid only while something else holds that program.
    programs_[name] = program;
    return program;
}

GLProgram* ProgramCache::addFragmentProgram(const std::string& name, const std::string& fragmentSource) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = programs_.find(name);
        if (it != programs_.end()) return it->second.get();
    }
    // A standard name always means the standard program, so no second copy appears.
    if (GLProgram* standard = loadStandard(name)) return standard;
    return addProgram(
        GLProgram::createWithSources(GLProgram::positionTextureColorNoMVPVertex(), fragmentSource, name), name);
}

bool ProgramCache::hasProgram(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return programs_.count(name) > 0;
}

void ProgramCache::removeProgram(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    programs_.erase(name);
}

}  // namespace eng
