#pragma once
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/data/Model3D.h"
#include "engine/math/AABB.h"
#include "engine/math/Vec3.h"
#include "engine/render/GLTypes.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"

namespace eng {



// A textured 3D model drawn with depth testing through a camera: its own, or
// else the scene's default camera (then the plane z = 0 lines up with the 2D
// drawing). Without a camera it draws nothing.
//
// The node's 2D transform places it; setRotation3D turns it about x, y and z
// (degrees, counter-clockwise looking down each axis) and the depth follows
// the node's x scale, so a uniformly scaled model keeps its shape. The
// content size is the bounding box's width and height.
class Sprite3D : public Node {
public:
    static Sprite3D* create(const std::string& modelFile);
    // `textureFile` replaces the model's own picture.
    static Sprite3D* create(const std::string& modelFile, const std::string& textureFile);
    static Sprite3D* createWithModel(Model3D* model, Texture2D* texture);

    virtual bool initWithFile(const std::string& modelFile, const std::string& textureFile = "");
    bool initWithModel(Model3D* model, Texture2D* texture);

    Model3D* getModel() const { return model_.get(); }
    Texture2D* getTexture() const { return texture_.get(); }
    size_t getMeshCount() const;
    void setMeshVisible(size_t index, bool visible);
    bool isMeshVisible(size_t index) const;
    // The merged boxes of the visible meshes, in model space.
    AABB getAABB() const;

    void setRotation3D(const Vec3& degrees);
    const Vec3& getRotation3D() const { return rotation3D_; }
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    void setScaleX(float scaleX) override;
    // Model space to world, with the 3D turn and depth scale.
    Mat4 getNodeToWorldTransform3D() const;

    void setCamera(Camera* camera) { camera_ = camera; }
    Camera* getCamera() const { return camera_.get(); }
    // The camera it draws and is touched through, or null.
    Camera* getActiveCamera() const;

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;

protected:
    friend struct Creator;
    Sprite3D() = default;
    ~Sprite3D() override;

private:
    void updateAdditionalTransform();
    void uploadIfNeeded();

    RefPtr<Model3D> model_;
    RefPtr<Texture2D> texture_;
    std::vector<bool> meshVisible_;
    RefPtr<Camera> camera_;
    Vec3 rotation3D_;
    BlendFunc blend_ = BlendFunc::AlphaPremultiplied;
    GLuint vertexBuffer_ = 0;  // every mesh's triangles, one after another
    Color4B uploadedColor_{0, 0, 0, 0};
};

}  // namespace eng
