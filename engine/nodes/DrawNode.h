#pragma once
#include <vector>

#include "engine/render/GLTypes.h"
#include "engine/scene/Node.h"

namespace eng {

// Lines, dots and shapes in plain colours, kept until clear() and drawn
// together in one batched, untextured draw. Colours are straight (not
// premultiplied) floats; node opacity multiplies them. Filled polygons
// are drawn as fans, so they must be convex.
class DrawNode : public Node {
public:
    static DrawNode* create();

    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);  // 1 unit wide
    void drawSegment(const Vec2& from, const Vec2& to, float width, const Color4F& color);
    void drawDot(const Vec2& centre, float radius, const Color4F& color);
    void drawRect(const Vec2& origin, const Vec2& corner, const Color4F& color);  // outline
    void drawSolidRect(const Vec2& origin, const Vec2& corner, const Color4F& color);
    void drawPoly(const Vec2* points, size_t count, bool closed, const Color4F& color, float width = 1.0f);
    void drawPolygon(const Vec2* points, size_t count, const Color4F& fill, float borderWidth,
                     const Color4F& border);
    void drawSolidPoly(const Vec2* points, size_t count, const Color4F& color);
    void drawCircle(const Vec2& centre, float radius, unsigned segments, const Color4F& color,
                    float width = 1.0f);
    void drawSolidCircle(const Vec2& centre, float radius, unsigned segments, const Color4F& color);
    void clear();

    size_t getTriangleCount() const { return triangles_.size(); }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;

protected:
    DrawNode() = default;
    friend struct Creator;

private:
    struct Triangle {
        Vec2 a, b, c;
        Color4F color;
    };
    void addTriangle(Vec2 a, Vec2 b, Vec2 c, const Color4F& color) { triangles_.push_back({a, b, c, color}); }

    std::vector<Triangle> triangles_;
    std::vector<Quad> quads_;  // reused between draws
    BlendFunc blend_ = BlendFunc::AlphaPremultiplied;
};

}  // namespace eng
