/*
 * Turns lines, outlines and filled shapes into a stored list of coloured triangles and submits
 * them as one batch. Outlines go through drawPoly to drawSegment, fills fan out from one point,
 * and both end in addTriangle. Drawing converts the list afresh each time, so an opacity change
 * shows without adding the shapes again.
 */
#include "engine/nodes/DrawNode.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Create.h"
#include "engine/render/GLProgram.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {
constexpr float kTwoPi = 6.28318530718f;
constexpr unsigned kDotSegments = 24;
}  // namespace

DrawNode* DrawNode::create() { return createWith<DrawNode>(); }

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
    drawSegment(from, to, 1.0f, color);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float width, const Color4F& color) {
    const Vec2 along = (to - from).normalized();
    // normalized gives zero for coinciding ends, which have no direction to widen, so nothing is
    // added.
    if (along == Vec2::Zero || width <= 0.0f) return;
    // Half the width to each side: from (0, 0) to (10, 0) at width 2, side is (0, 1) and the strip
    // covers y from -1 to 1.
    const Vec2 side = Vec2(-along.y, along.x) * (width * 0.5f);
    addTriangle(from - side, from + side, to + side, color);
    addTriangle(from - side, to + side, to - side, color);
}

void DrawNode::drawDot(const Vec2& centre, float radius, const Color4F& color) {
    drawSolidCircle(centre, radius, kDotSegments, color);
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& corner, const Color4F& color) {
    const Vec2 points[4] = {origin, Vec2(corner.x, origin.y), corner, Vec2(origin.x, corner.y)};
    drawPoly(points, 4, true, color);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& corner, const Color4F& color) {
    const Vec2 points[4] = {origin, Vec2(corner.x, origin.y), corner, Vec2(origin.x, corner.y)};
    drawSolidPoly(points, 4, color);
}

void DrawNode::drawPoly(const Vec2* points, size_t count, bool closed, const Color4F& color, float width) {
    if (count < 2) return;
    // Each edge is a separate strip with square ends; corners are not joined.
    for (size_t i = 0; i + 1 < count; ++i) drawSegment(points[i], points[i + 1], width, color);
    // With two points the closing edge would repeat the only line and blend it twice.
    if (closed && count > 2) drawSegment(points[count - 1], points[0], width, color);
}

void DrawNode::drawSolidPoly(const Vec2* points, size_t count, const Color4F& color) {
    // Four points give triangles (0, 1, 2) and (0, 2, 3); fewer than three give none.
    for (size_t i = 1; i + 1 < count; ++i) addTriangle(points[0], points[i], points[i + 1], color);
}

void DrawNode::drawPolygon(const Vec2* points, size_t count, const Color4F& fill, float borderWidth,
                           const Color4F& border) {
    drawSolidPoly(points, count, fill);
    // Added after the fill and centred on the outline, so half the border lies over the fill.
    if (borderWidth > 0.0f) drawPoly(points, count, true, border, borderWidth);
}

void DrawNode::drawCircle(const Vec2& centre, float radius, unsigned segments, const Color4F& color, float width) {
    // Fewer than three segments cannot enclose an area.
    segments = std::max(3u, segments);
    std::vector<Vec2> points(segments);
    for (unsigned i = 0; i < segments; ++i) {
        // The float factor comes first, so no integer division occurs: i = 1 of 4 is a quarter
        // turn.
        const float a = kTwoPi * i / segments;
        points[i] = centre + Vec2(std::cos(a), std::sin(a)) * radius;
    }
    drawPoly(points.data(), points.size(), true, color, width);
}

void DrawNode::drawSolidCircle(const Vec2& centre, float radius, unsigned segments, const Color4F& color) {
    segments = std::max(3u, segments);
    Vec2 previous = centre + Vec2(radius, 0.0f);
    // Runs up to and including `segments`, so the last triangle returns to the starting point.
    for (unsigned i = 1; i <= segments; ++i) {
        const float a = kTwoPi * i / segments;
        const Vec2 next = centre + Vec2(std::cos(a), std::sin(a)) * radius;
        addTriangle(centre, previous, next, color);
        previous = next;
    }
}

void DrawNode::clear() { triangles_.clear(); }

void DrawNode::draw(Renderer& renderer, const Mat4& transform, uint32_t /*flags*/) {
    if (triangles_.empty()) return;
    GLProgram* program = ProgramCache::getInstance()->getProgram(GLProgram::kPositionColor);
    if (!program) return;
    const float opacity = displayedOpacity_ / 255.0f;
    // Clamping first keeps colours outside 0..1 from overflowing the byte.
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    // clear keeps the vector's capacity, so later draws can reuse the memory.
    quads_.clear();
    quads_.reserve(triangles_.size());
    for (const Triangle& t : triangles_) {
        // Colours are premultiplied here to suit the default blend: red 1 with alpha 0.5 at
        // opacity 128 gives a of about 0.251, so red and alpha both become 64.
        const float a = t.color.a * opacity;
        const Color4B color(byte(t.color.r * a), byte(t.color.g * a), byte(t.color.b * a), byte(a));
        auto vertex = [&color](Vec2 p) {
            QuadVertex v;
            v.x = p.x;
            v.y = p.y;
            v.color = color;
            return v;
        };
        // One triangle per quad: the last two corners coincide.
        Quad q;
        q.bl = vertex(t.a);
        q.br = vertex(t.b);
        q.tl = vertex(t.c);
        // The quad's other half has no area and draws nothing.
        q.tr = q.tl;
        quads_.push_back(q);
    }
    renderer.addQuads(globalZOrder_, nullptr, program, blend_, quads_.data(), quads_.size(), transform);
}

}  // namespace eng
