/*
 * Renders a Box2D world's debug picture by converting metres to points and collecting the shapes
 * in one draw node. draw() registers this object with the world, whose DebugDraw then calls the
 * Draw* overrides before the node itself is drawn. The node is shared state: it keeps its contents
 * until the next draw() clears it.
 */
#include "framework/physics/GLESDebugDraw.h"

#include <vector>

#include "engine/nodes/DrawNode.h"

namespace {

constexpr unsigned kCircleSegments = 16;
constexpr float kAxisLength = 0.4f;  // metres, for a transform's axes

// The alpha factor multiplies the colour's own alpha, so a fill asked at 0.5 for a colour of alpha
// 0.5 comes out at 0.25.
eng::Color4F colour(const b2Color& c, float alpha = 1.0f) { return eng::Color4F(c.r, c.g, c.b, c.a * alpha); }

}  // namespace

GLESDebugDraw::GLESDebugDraw(float ratio) : ratio_(ratio), node_(eng::DrawNode::create()) {}

GLESDebugDraw::~GLESDebugDraw() = default;

// The world calls back into the Draw* operations, which collect into the draw
// node; the node then draws as any node would, at the asked z-order.
void GLESDebugDraw::draw(b2World* world, float globalZOrder, eng::Renderer& renderer, const eng::Mat4& transform) {
    // Cleared before the null test, so a missing world leaves an empty node instead of the
    // previous picture.
    node_->clear();
    if (!world) return;
    // The world keeps this raw pointer after the call, so it must not run DebugDraw again once
    // this object is gone.
    world->SetDebugDraw(this);
    world->DebugDraw();
    node_->setGlobalZOrder(globalZOrder);
    node_->draw(renderer, transform, 0);
}

void GLESDebugDraw::DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
    std::vector<eng::Vec2> points;
    for (int32 i = 0; i < vertexCount; ++i) points.emplace_back(vertices[i].x * ratio_, vertices[i].y * ratio_);
    node_->drawPoly(points.data(), points.size(), true, colour(color));
}

void GLESDebugDraw::DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
    std::vector<eng::Vec2> points;
    for (int32 i = 0; i < vertexCount; ++i) points.emplace_back(vertices[i].x * ratio_, vertices[i].y * ratio_);
    node_->drawSolidPoly(points.data(), points.size(), colour(color, 0.5f));  // a fan, as Box2D's are convex
    node_->drawPoly(points.data(), points.size(), true, colour(color));
}

void GLESDebugDraw::DrawCircle(const b2Vec2& center, float radius, const b2Color& color) {
    node_->drawCircle(eng::Vec2(center.x * ratio_, center.y * ratio_), radius * ratio_, kCircleSegments, colour(color));
}

void GLESDebugDraw::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) {
    const eng::Vec2 c(center.x * ratio_, center.y * ratio_);
    // The fill goes in before the outline and the radius line, so both are added over it.
    node_->drawSolidCircle(c, radius * ratio_, kCircleSegments, colour(color, 0.5f));
    node_->drawCircle(c, radius * ratio_, kCircleSegments, colour(color));
    node_->drawLine(c, eng::Vec2(c.x + axis.x * radius * ratio_, c.y + axis.y * radius * ratio_), colour(color));
}

void GLESDebugDraw::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) {
    node_->drawLine(eng::Vec2(p1.x * ratio_, p1.y * ratio_), eng::Vec2(p2.x * ratio_, p2.y * ratio_), colour(color));
}

void GLESDebugDraw::DrawTransform(const b2Transform& xf) {
    // The end points stay in metres because DrawSegment applies the ratio; scaling here as well
    // would apply it twice.
    const b2Vec2 x = xf.p + kAxisLength * xf.q.GetXAxis();
    const b2Vec2 y = xf.p + kAxisLength * xf.q.GetYAxis();
    DrawSegment(xf.p, x, b2Color(1, 0, 0));
    DrawSegment(xf.p, y, b2Color(0, 1, 0));
}

void GLESDebugDraw::DrawPoint(const b2Vec2& p, float size, const b2Color& color) {
    // Only the position is scaled: the size is not a length in the physics world.
    node_->drawDot(eng::Vec2(p.x * ratio_, p.y * ratio_), size * 0.5f, colour(color));
}
