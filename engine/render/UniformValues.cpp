/*
 * Stores uniform values in a small list searched by name, and sends them to GL when apply runs.
 * Each setter gets its entry from slot, which reuses the one with that name or appends a new one.
 * Values stay after apply and are sent again next time, until remove or clear drops them.
 */
#include "engine/render/UniformValues.h"

#include <algorithm>
#include <cstring>

#include "engine/render/GLProgram.h"

namespace eng {

// The reference points into values_ and is good only until the next append. Reusing an entry
// changes its kind but not its old numbers: after setVec4 then setVec2, v[2] and v[3] remain, and
// apply ignores them.
UniformValues::Value& UniformValues::slot(const std::string& name, Kind kind) {
    for (Value& value : values_) {
        if (value.name == name) {
            value.kind = kind;
            return value;
        }
    }
    values_.push_back(Value());
    values_.back().name = name;
    values_.back().kind = kind;
    return values_.back();
}

void UniformValues::setFloat(const std::string& name, float v) { slot(name, Kind::Float).v[0] = v; }

void UniformValues::setVec2(const std::string& name, float x, float y) {
    Value& value = slot(name, Kind::Vec2);
    value.v[0] = x;
    value.v[1] = y;
}

void UniformValues::setVec3(const std::string& name, float x, float y, float z) {
    Value& value = slot(name, Kind::Vec3);
    value.v[0] = x;
    value.v[1] = y;
    value.v[2] = z;
}

void UniformValues::setVec4(const std::string& name, float x, float y, float z, float w) {
    Value& value = slot(name, Kind::Vec4);
    value.v[0] = x;
    value.v[1] = y;
    value.v[2] = z;
    value.v[3] = w;
}

void UniformValues::setMat4(const std::string& name, const Mat4& m) {
    std::memcpy(slot(name, Kind::Mat4).v, m.m, sizeof(m.m));
}

void UniformValues::setTexture(const std::string& name, int unit, Texture2D* texture) {
    Value& value = slot(name, Kind::Sampler);
    // Unit 0 becomes 1 and unit 9 becomes 7, so the node's own texture on unit 0 is not replaced.
    value.unit = std::clamp(unit, 1, 7);
    value.texture = texture;
}

void UniformValues::remove(const std::string& name) {
    values_.erase(std::remove_if(values_.begin(), values_.end(), [&](const Value& v) { return v.name == name; }),
                  values_.end());
}

void UniformValues::apply(const GLProgram& program) const {
    bool boundOtherUnit = false;
    for (const Value& value : values_) {
        const GLint location = program.getUniformLocation(value.name);
        // For a sampler this also skips the texture bind.
        if (location < 0) continue;
        switch (value.kind) {
            case Kind::Float: glUniform1f(location, value.v[0]); break;
            case Kind::Vec2: glUniform2f(location, value.v[0], value.v[1]); break;
            case Kind::Vec3: glUniform3f(location, value.v[0], value.v[1], value.v[2]); break;
            case Kind::Vec4: glUniform4f(location, value.v[0], value.v[1], value.v[2], value.v[3]); break;
            // GLES2 accepts only GL_FALSE for transpose, so the 16 floats must already be in
            // column order.
            case Kind::Mat4: glUniformMatrix4fv(location, 1, GL_FALSE, value.v); break;
            case Kind::Sampler:
                glUniform1i(location, value.unit);
                glActiveTexture(GLenum(GL_TEXTURE0 + value.unit));
                // Binding 0 for a null texture clears whatever an earlier draw left on the unit.
                glBindTexture(GL_TEXTURE_2D, value.texture ? value.texture->getName() : 0);
                boundOtherUnit = true;
                break;
        }
    }
    // The active unit is global GL state; left elsewhere, later binds meant for unit 0 would miss
    // it.
    if (boundOtherUnit) glActiveTexture(GL_TEXTURE0);
}

}  // namespace eng
