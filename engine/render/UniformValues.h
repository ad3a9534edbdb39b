#pragma once
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/math/Mat4.h"
#include "engine/render/Texture2D.h"

namespace eng {

class GLProgram;

// Per-node uniform values, applied by name each time the node's program draws.
// A sampler may carry its texture, bound to its unit (1..7; unit 0 is the node's texture).
class UniformValues {
public:
    void setFloat(const std::string& name, float v);
    void setVec2(const std::string& name, float x, float y);
    void setVec3(const std::string& name, float x, float y, float z);
    void setVec4(const std::string& name, float x, float y, float z, float w);
    void setMat4(const std::string& name, const Mat4& m);
    void setTexture(const std::string& name, int unit, Texture2D* texture);
    void remove(const std::string& name);
    void clear() { values_.clear(); }
    bool empty() const { return values_.empty(); }

    // `program` must be in use. Names the program lacks are skipped.
    void apply(const GLProgram& program) const;

private:
    enum class Kind { Float, Vec2, Vec3, Vec4, Mat4, Sampler };
    struct Value {
        std::string name;
        Kind kind = Kind::Float;
        float v[16] = {};
        int unit = 0;
        RefPtr<Texture2D> texture;
    };
    Value& slot(const std::string& name, Kind kind);

    std::vector<Value> values_;
};

}  // namespace eng
