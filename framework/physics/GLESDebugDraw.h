#pragma once
#include <box2d/box2d.h>

#include "engine/base/RefPtr.h"
#include "engine/math/Mat4.h"

namespace eng {
class DrawNode;
class Renderer;
}  // namespace eng

// Draws a physics world for looking at it during development: shapes, joints,
// boxes and centres of mass, as the world's flags ask, through the engine's
// draw node, so nothing here touches the graphics library directly. Physics
// coordinates are scaled by `ratio` to points.
class GLESDebugDraw : public b2Draw {
public:
    explicit GLESDebugDraw(float ratio = 1.0f);
    ~GLESDebugDraw() override;

    // Queues the world's debug picture at `globalZOrder` under `transform`.
    void draw(b2World* world, float globalZOrder, eng::Renderer& renderer, const eng::Mat4& transform);

    void DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
    void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
    void DrawTransform(const b2Transform& xf) override;
    void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override;

    float getRatio() const { return ratio_; }
    eng::DrawNode* getDrawNode() const { return node_.get(); }  // what the last draw() collected

private:
    float ratio_;
    eng::RefPtr<eng::DrawNode> node_;
};
