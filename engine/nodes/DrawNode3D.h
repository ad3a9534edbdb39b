#pragma once
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/math/Color.h"
#include "engine/math/Vec3.h"
#include "engine/render/GLTypes.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"

namespace eng {

// 3D lines in plain colours, kept until clear() and drawn in one call with
// depth testing, through its camera, else the scene's default camera, else
// the 2D projection. Colours are straight floats.
class DrawNode3D : public Node {
public:
    static constexpr size_t kInitialCapacity = 512;  // vertices

    static DrawNode3D* create();

    void drawLine(const Vec3& from, const Vec3& to, const Color4F& color);
    // Twelve edges of a box from its corners in the AABB's order.
    void drawCube(const Vec3 corners[8], const Color4F& color);
    void clear();

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    void setCamera(Camera* camera) { camera_ = camera; }
    Camera* getCamera() const { return camera_.get(); }

    struct Vertex {  // 16 bytes, as the buffer holds it
        Vec3 position;
        Color4B color;
    };
    const std::vector<Vertex>& getVertices() const { return vertices_; }
    size_t getCapacity() const { return capacity_; }

    void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;

protected:
    friend struct Creator;
    DrawNode3D() = default;
    ~DrawNode3D() override;
    bool init() override;

private:
    void ensureCapacity(size_t more);
    void uploadIfNeeded();

    std::vector<Vertex> vertices_;
    size_t capacity_ = 0;
    bool dirty_ = true;
    BlendFunc blend_ = BlendFunc::AlphaPremultiplied;
    RefPtr<Camera> camera_;
    GLuint vertexBuffer_ = 0;
    size_t bufferCapacity_ = 0;  // what the GL buffer was made for
};

}  // namespace eng
