/*
 * Draws a model's meshes from one vertex buffer with the node's colour baked into the vertices.
 * During the visit, draw captures the matrices and queues a custom command; the GL work, including
 * any upload, happens when the renderer runs that command. Turning or scaling the node rebuilds an
 * additional transform that carries the 3D rotation and the depth scale. Mesh visibility is kept
 * per node, in the model's mesh order.
 */
#include "engine/nodes/Sprite3D.h"

#include <cstddef>

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/render/DepthTestedDraw.h"
#include "engine/render/GLProgram.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {
constexpr const char* kTag = "Sprite3D";
constexpr float kDegrees = 3.14159265358979f / 180.0f;
}  // namespace

Sprite3D* Sprite3D::create(const std::string& modelFile) { return create(modelFile, ""); }

Sprite3D* Sprite3D::create(const std::string& modelFile, const std::string& textureFile) {
    auto* sprite = new Sprite3D();
    if (!sprite->initWithFile(modelFile, textureFile)) {
        // Deleted directly, because the sprite joins the autorelease pool only after it has
        // initialised.
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Sprite3D* Sprite3D::createWithModel(Model3D* model, Texture2D* texture) {
    auto* sprite = new Sprite3D();
    if (!sprite->initWithModel(model, texture)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Sprite3D::~Sprite3D() {
    if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
}

bool Sprite3D::initWithFile(const std::string& modelFile, const std::string& textureFile) {
    Model3D* model = Model3D::createFromObjFile(modelFile);  // logs its own failure
    if (!model) return false;
    // The caller's picture wins over the one named by the model. If neither names one, or it can't
    // be loaded, the model is still drawn, in plain vertex colour.
    const std::string picture = textureFile.empty() ? model->getTextureFile() : textureFile;
    Texture2D* texture = picture.empty() ? nullptr : TextureCache::getInstance()->addImage(picture);
    if (!picture.empty() && !texture) logWarn(kTag, "%s: no picture %s; drawn untextured", modelFile.c_str(), picture.c_str());
    return initWithModel(model, texture);
}

bool Sprite3D::initWithModel(Model3D* model, Texture2D* texture) {
    if (!model || !Node::init()) return false;
    model_ = model;
    texture_ = texture;
    // One entry per mesh, which getAABB and draw rely on when they index it. It has to be filled
    // before getAABB is called below.
    meshVisible_.assign(model->getMeshes().size(), true);
    // Dropping the old buffer forces an upload for the new model. With an unchanged colour,
    // uploadIfNeeded would otherwise keep drawing the previous vertices.
    if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
    vertexBuffer_ = 0;
    // Measured while all meshes are visible; hiding one later changes getAABB but not the content
    // size.
    const Vec3 size = getAABB().getSize();
    setContentSize(Size(size.x, size.y));
    updateAdditionalTransform();
    return true;
}

size_t Sprite3D::getMeshCount() const { return meshVisible_.size(); }

void Sprite3D::setMeshVisible(size_t index, bool visible) {
    if (index < meshVisible_.size()) meshVisible_[index] = visible;
}

bool Sprite3D::isMeshVisible(size_t index) const { return index < meshVisible_.size() && meshVisible_[index]; }

// Hidden meshes are left out. With no model, or nothing visible, the result is a
// default-constructed box.
AABB Sprite3D::getAABB() const {
    AABB box;
    if (!model_) return box;
    const auto& meshes = model_->getMeshes();
    for (size_t i = 0; i < meshes.size(); ++i)
        if (meshVisible_[i]) box.merge(meshes[i].bounds);
    return box;
}

void Sprite3D::setRotation3D(const Vec3& degrees) {
    rotation3D_ = degrees;
    updateAdditionalTransform();
}

// The scale setters here refresh the additional transform because it contains the x scale; without
// that, depth would keep the old scale.
void Sprite3D::setScale(float scale) {
    Node::setScale(scale);
    updateAdditionalTransform();
}

void Sprite3D::setScale(float scaleX, float scaleY) {
    Node::setScale(scaleX, scaleY);
    updateAdditionalTransform();
}

void Sprite3D::setScaleX(float scaleX) {
    Node::setScaleX(scaleX);
    updateAdditionalTransform();
}

// The model is turned about x first, then y, then z, and its depth is scaled last, along the
// node's z axis rather than the model's own. At x scale 2, a point turned to z = 5 ends at z = 10,
// in step with the 2D scale.
void Sprite3D::updateAdditionalTransform() {
    const Mat4 turn = Mat4::rotationZ(-rotation3D_.z * kDegrees) * Mat4::rotationY(rotation3D_.y * kDegrees) *
                      Mat4::rotationX(rotation3D_.x * kDegrees);
    const Mat4 extra = Mat4::scaling(1.0f, 1.0f, getScaleX()) * turn;
    setAdditionalTransform(&extra);
}

Mat4 Sprite3D::getNodeToWorldTransform3D() const {
    return Mat4::fromAffine(getNodeToWorldTransform()) * getAdditionalTransform();
}

Camera* Sprite3D::getActiveCamera() const {
    if (camera_) return camera_.get();
    // A node outside any scene, with no camera of its own, gets null and is not drawn.
    Scene* scene = getScene();
    return scene ? scene->getDefaultCamera() : nullptr;
}

// Needs a current GL context, so it is called from the queued command. Colour is multiplied by
// opacity and truncated: red 200 at opacity 128 is stored as 100. A change of displayed colour or
// opacity therefore rewrites the whole buffer.
void Sprite3D::uploadIfNeeded() {
    const float alpha = displayedOpacity_ / 255.0f;
    const Color4B color(uint8_t(displayedColor_.r * alpha), uint8_t(displayedColor_.g * alpha),
                        uint8_t(displayedColor_.b * alpha), displayedOpacity_);
    // A buffer GL no longer knows went with a lost context: make it again.
    if (vertexBuffer_ && glIsBuffer(vertexBuffer_) && color == uploadedColor_) return;
    // Meshes are appended in model order, and draw depends on that order to find each one's first
    // vertex.
    std::vector<QuadVertex> vertices;
    for (const Mesh3D& mesh : model_->getMeshes())
        for (const ModelVertex& m : mesh.vertices) {
            QuadVertex v;
            v.x = m.position.x;
            v.y = m.position.y;
            v.z = m.position.z;
            v.color = color;
            v.u = m.u;
            v.v = m.v;
            vertices.push_back(v);
        }
    // For a mere colour change the buffer name is reused and glBufferData replaces its contents.
    if (!vertexBuffer_ || !glIsBuffer(vertexBuffer_)) glGenBuffers(1, &vertexBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(QuadVertex)), vertices.data(), GL_STATIC_DRAW);
    uploadedColor_ = color;
}

void Sprite3D::draw(Renderer& renderer, const Mat4& transform, uint32_t /*flags*/) {
    Camera* camera = getActiveCamera();
    if (!camera || !model_) return;
    GLProgram* program = ProgramCache::getInstance()->getProgram(
        texture_ ? GLProgram::kPositionTextureColor : GLProgram::kPositionColor);
    if (!program) return;
    // Taken during the visit, so moving the camera before the command runs doesn't affect this
    // draw.
    const Mat4 viewProjection = camera->getViewProjectionMatrix();
    RefPtr<Sprite3D> self(this);  // drawn after the visit, when the scene may have let go
    // The transform is copied into the command, but the renderer is held by reference and must
    // outlive it. Blend function and mesh visibility are read when the command runs, not now.
    renderer.addCustom(globalZOrder_, [self, program, viewProjection, transform, &renderer] {
        Sprite3D* s = self.get();
        s->uploadIfNeeded();
        beginDepthTestedDraw(s->blend_, program, viewProjection, transform);
        // uploadIfNeeded returns without binding when the buffer is current, and the attribute
        // pointers below refer to whichever buffer is bound.
        glBindBuffer(GL_ARRAY_BUFFER, s->vertexBuffer_);
        const GLsizei stride = sizeof(QuadVertex);
        glEnableVertexAttribArray(GLProgram::kPosition);
        glEnableVertexAttribArray(GLProgram::kColor);
        glVertexAttribPointer(GLProgram::kPosition, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(QuadVertex, x)));
        // Normalised, so colour bytes 0 to 255 reach the shader as 0 to 1.
        glVertexAttribPointer(GLProgram::kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(QuadVertex, color)));
        if (s->texture_) {
            glEnableVertexAttribArray(GLProgram::kTexCoord);
            glVertexAttribPointer(GLProgram::kTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(QuadVertex, u)));
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, s->texture_->getName());
        } else {
            // An array left enabled by an earlier draw could otherwise be read with a stale
            // pointer.
            glDisableVertexAttribArray(GLProgram::kTexCoord);
        }
        GLint first = 0;
        const auto& meshes = s->model_->getMeshes();
        for (size_t i = 0; i < meshes.size(); ++i) {
            const GLsizei count = GLsizei(meshes[i].vertices.size());
            if (s->meshVisible_[i] && count > 0) {
                glDrawArrays(GL_TRIANGLES, first, count);
                renderer.addDrawCalls(1);
            }
            // Hidden meshes still occupy the buffer, so their vertices are counted too. With
            // meshes of 36, 12 and 24 vertices and the second hidden, the third starts at 48.
            first += count;
        }
        endDepthTestedDraw();
    });
}

}  // namespace eng
