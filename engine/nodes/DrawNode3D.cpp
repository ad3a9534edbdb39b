/*
 * Collects line segments as vertex pairs in a CPU-side list and draws them from one GL vertex
 * buffer. Adding or clearing lines makes no GL call; it marks the list dirty, and the upload waits
 * until the renderer runs the queued command. That command reads the list when it runs, so lines
 * added between draw() and that moment appear too, while a camera's matrix and the transform are
 * those of the draw() call.
 */
#include "engine/nodes/DrawNode3D.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/base/Create.h"
#include "engine/render/DepthTestedDraw.h"
#include "engine/render/GLProgram.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

namespace eng {

static_assert(sizeof(DrawNode3D::Vertex) == 16, "the buffer layout reads 16-byte vertices");

DrawNode3D* DrawNode3D::create() { return createWith<DrawNode3D>(); }

bool DrawNode3D::init() {
    if (!Node::init()) return false;
    capacity_ = kInitialCapacity;
    vertices_.reserve(capacity_);
    return true;
}

DrawNode3D::~DrawNode3D() {
    if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
}

// Grows at least twofold, so a run of drawLine() calls reallocates rarely: with 512 vertices held,
// 2 more raise capacity_ from 512 to 1024. uploadIfNeeded() sizes the GL buffer by the same
// number.
void DrawNode3D::ensureCapacity(size_t more) {
    if (vertices_.size() + more <= capacity_) return;
    capacity_ += std::max(more, capacity_);
    vertices_.reserve(capacity_);
}

void DrawNode3D::drawLine(const Vec3& from, const Vec3& to, const Color4F& color) {
    // Clamped before the conversion so that no channel wraps: 0.5 becomes 127.5 and rounds to 128,
    // 1.7 becomes 255.
    auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    const Color4B c(byte(color.r), byte(color.g), byte(color.b), byte(color.a));
    ensureCapacity(2);
    vertices_.push_back({from, c});
    vertices_.push_back({to, c});
    dirty_ = true;
}

void DrawNode3D::drawCube(const Vec3 corners[8], const Color4F& color) {
    // Two loops of four edges, 0 to 3 and 4 to 7, then the four edges joining them. Corner 0 pairs
    // with 7, not 4, so corners given in another order produce crossed lines.
    static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                          {6, 7}, {7, 4}, {0, 7}, {1, 6}, {2, 5}, {3, 4}};
    for (const auto& edge : kEdges) drawLine(corners[edge[0]], corners[edge[1]], color);
}

void DrawNode3D::clear() {
    vertices_.clear();
    dirty_ = true;
}

void DrawNode3D::uploadIfNeeded() {
    // A buffer GL no longer knows went with a lost context: make it again.
    const bool lost = vertexBuffer_ && !glIsBuffer(vertexBuffer_);
    if (!vertexBuffer_ || lost) {
        glGenBuffers(1, &vertexBuffer_);
        bufferCapacity_ = 0;
        dirty_ = true;
    }
    // Bound even when nothing changed, because the attribute pointers set after this call refer to
    // the bound buffer.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    if (!dirty_) return;
    // Storage is remade when capacity_ has grown or the buffer is new; otherwise the old storage
    // is overwritten from its start.
    if (bufferCapacity_ < capacity_) {
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity_ * sizeof(Vertex)), nullptr, GL_DYNAMIC_DRAW);
        bufferCapacity_ = capacity_;
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data());
    dirty_ = false;
}

void DrawNode3D::draw(Renderer& renderer, const Mat4& transform, uint32_t /*flags*/) {
    if (vertices_.empty()) return;
    GLProgram* program = ProgramCache::getInstance()->getProgram(GLProgram::kPositionColor);
    if (!program) return;
    Camera* camera = camera_.get();
    if (!camera) {
        Scene* scene = getScene();
        camera = scene ? scene->getDefaultCamera() : nullptr;
    }
    const bool hasCamera = camera != nullptr;
    const Mat4 viewProjection = hasCamera ? camera->getViewProjectionMatrix() : Mat4();
    // The command runs later, so it holds a reference that keeps this node alive until then.
    RefPtr<DrawNode3D> self(this);
    renderer.addCustom(globalZOrder_, [self, program, hasCamera, viewProjection, transform, &renderer] {
        DrawNode3D* s = self.get();
        s->uploadIfNeeded();
        beginDepthTestedDraw(s->blend_, program, hasCamera ? viewProjection : renderer.getProjection(), transform);
        glEnableVertexAttribArray(GLProgram::kPosition);
        glEnableVertexAttribArray(GLProgram::kColor);
        glDisableVertexAttribArray(GLProgram::kTexCoord);  // no texture coordinates in this buffer
        glVertexAttribPointer(GLProgram::kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, position)));
        glVertexAttribPointer(GLProgram::kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, color)));
        glDrawArrays(GL_LINES, 0, GLsizei(s->vertices_.size()));
        renderer.addDrawCalls(1);
        endDepthTestedDraw();
    });
}

}  // namespace eng
