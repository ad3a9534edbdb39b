/*
 * Draws a sprite's picture in part, as a bar or a pie, and animates how much of it shows. Two pure
 * functions work out the visible shape in a unit square from a fraction, and draw maps those
 * points through the sprite's quad, so positions and texture coordinates are cut alike. The sprite
 * only supplies size, quad, texture and blending; colour and opacity come from the timer. The
 * actions at the end drive the timer through setPercentage, which clamps what they pass.
 */
#include "engine/nodes/ProgressTimer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/GLProgram.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace eng {

namespace {

constexpr float kTwoPi = 6.28318530718f;

// Where a ray from `c` at `theta` (clockwise from straight up) leaves the unit square.
Vec2 edgeHit(Vec2 c, float theta) {
    const Vec2 d(std::sin(theta), std::cos(theta));
    constexpr float kEps = 1e-6f;
    // The nearest of the sides the ray heads for wins: from (0.5, 0.5) at a quarter turn d is (1,
    // 0), t is 0.5 and the hit is (1, 0.5). Components within kEps of zero are passed over, as the
    // ray runs along that side and the division would blow up.
    float t = std::numeric_limits<float>::max();
    if (d.x > kEps) t = std::min(t, (1.0f - c.x) / d.x);
    if (d.x < -kEps) t = std::min(t, -c.x / d.x);
    if (d.y > kEps) t = std::min(t, (1.0f - c.y) / d.y);
    if (d.y < -kEps) t = std::min(t, -c.y / d.y);
    if (t == std::numeric_limits<float>::max()) t = 0.0f;
    return c + d * t;
}

// Passing x before y to atan2 puts zero at straight up and makes angles grow clockwise; the lower
// right corner seen from the middle is at 135 degrees.
float clockwiseAngle(Vec2 c, Vec2 p) {
    float a = std::atan2(p.x - c.x, p.y - c.y);
    if (a < 0.0f) a += kTwoPi;
    return a;
}

}  // namespace

Rect progressBarArea(float fraction, Vec2 midpoint, Vec2 barChangeRate) {
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    // A rate of 0 keeps the axis at full length. Fraction 0.25 with rate (1, 0) and midpoint 0.5
    // gives fx = 0.25, fy = 1 and x0 = 0.375, a strip from 0.375 to 0.625.
    const float fx = 1.0f - std::clamp(barChangeRate.x, 0.0f, 1.0f) * (1.0f - fraction);
    const float fy = 1.0f - std::clamp(barChangeRate.y, 0.0f, 1.0f) * (1.0f - fraction);
    const float x0 = std::clamp(midpoint.x, 0.0f, 1.0f) * (1.0f - fx);
    const float y0 = std::clamp(midpoint.y, 0.0f, 1.0f) * (1.0f - fy);
    return Rect(x0, y0, fx, fy);
}

std::vector<Vec2> progressRadialFan(float fraction, Vec2 centre, bool reverse) {
    std::vector<Vec2> fan;
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    if (fraction <= 0.0f) return fan;
    Vec2 c(std::clamp(centre.x, 0.0f, 1.0f), std::clamp(centre.y, 0.0f, 1.0f));
    if (reverse) c.x = 1.0f - c.x;  // solved mirrored, mirrored back below
    const float sweep = fraction * kTwoPi;

    fan.push_back(c);
    fan.push_back(edgeHit(c, 0.0f));
    std::vector<std::pair<float, Vec2>> corners;
    for (Vec2 corner : {Vec2(1, 1), Vec2(1, 0), Vec2(0, 0), Vec2(0, 1)}) {
        // A centre lying on a corner has no direction to it.
        if (corner == c) continue;
        const float a = clockwiseAngle(c, corner);
        // Takes corners strictly inside the sweep: one at angle 0 is already the first edge point.
        // A quarter from the middle gives the centre, (0.5, 1), (1, 1) and (1, 0.5).
        if (a > 0.0f && a < sweep) corners.emplace_back(a, corner);
    }
    std::sort(corners.begin(), corners.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : corners) fan.push_back(entry.second);
    fan.push_back(edgeHit(c, sweep));
    if (reverse) {
        for (Vec2& p : fan) p.x = 1.0f - p.x;
    }
    return fan;
}

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = new ProgressTimer();
    if (!timer->initWithSprite(sprite)) {
        delete timer;
        return nullptr;
    }
    timer->autorelease();
    return timer;
}

ProgressTimer::~ProgressTimer() = default;

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::AnchorMiddle);
    setSprite(sprite);
    return true;
}

// Copies the sprite's size at this moment; a later change of that size needs another call. Null
// leaves the timer with zero size and nothing to draw.
void ProgressTimer::setSprite(Sprite* sprite) {
    sprite_ = sprite;
    setContentSize(sprite ? sprite->getContentSize() : Size::Zero);
}

void ProgressTimer::setPercentage(float percentage) { percentage_ = std::clamp(percentage, 0.0f, 100.0f); }

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    midpoint_ = Vec2(std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f));
}

// Stored as given; progressBarArea clamps each axis when drawing.
void ProgressTimer::setBarChangeRate(const Vec2& rate) { barChangeRate_ = rate; }

void ProgressTimer::draw(Renderer& renderer, const Mat4& transform, uint32_t /*flags*/) {
    if (!sprite_ || !sprite_->getTexture() || percentage_ <= 0.0f) return;
    GLProgram* program = ProgramCache::getInstance()->getProgram(GLProgram::kPositionTextureColor);
    if (!program) return;
    const Quad& corners = sprite_->getQuad();
    Texture2D* texture = sprite_->getTexture();
    const float a = displayedOpacity_ / 255.0f;
    // Premultiplied pictures need the tint scaled by alpha as well: red 200 at opacity 128 becomes
    // 100, while otherwise it stays 200.
    const float k = texture->hasPremultipliedAlpha() ? a : 1.0f;
    const Color4B color(static_cast<uint8_t>(displayedColor_.r * k), static_cast<uint8_t>(displayedColor_.g * k),
                        static_cast<uint8_t>(displayedColor_.b * k), displayedOpacity_);

    // A point of the unit square, mapped through the sprite's four corners.
    auto at = [&](Vec2 st) {
        auto mix = [](const QuadVertex& p, const QuadVertex& q, float t) {
            QuadVertex v;
            v.x = p.x + (q.x - p.x) * t;
            v.y = p.y + (q.y - p.y) * t;
            v.u = p.u + (q.u - p.u) * t;
            v.v = p.v + (q.v - p.v) * t;
            return v;
        };
        QuadVertex v = mix(mix(corners.bl, corners.br, st.x), mix(corners.tl, corners.tr, st.x), st.y);
        v.color = color;
        return v;
    };

    std::vector<Quad> quads;
    if (type_ == Type::Bar) {
        const Vec2 mid = reverse_ ? Vec2(1.0f - midpoint_.x, 1.0f - midpoint_.y) : midpoint_;
        const Rect area = progressBarArea(percentage_ / 100.0f, mid, barChangeRate_);
        // Rounding can leave no length at a tiny percentage.
        if (area.size.width <= 0.0f || area.size.height <= 0.0f) return;
        Quad q;
        q.bl = at(Vec2(area.getMinX(), area.getMinY()));
        q.br = at(Vec2(area.getMaxX(), area.getMinY()));
        q.tl = at(Vec2(area.getMinX(), area.getMaxY()));
        q.tr = at(Vec2(area.getMaxX(), area.getMaxY()));
        quads.push_back(q);
    } else {
        // Four fan points make two triangles, both sharing fan[0].
        const std::vector<Vec2> fan = progressRadialFan(percentage_ / 100.0f, midpoint_, reverse_);
        // Each triangle rides in a quad whose last two corners coincide.
        for (size_t i = 1; i + 1 < fan.size(); ++i) {
            Quad q;
            q.bl = at(fan[0]);
            q.br = at(fan[i]);
            q.tl = at(fan[i + 1]);
            q.tr = q.tl;
            quads.push_back(q);
        }
    }
    if (quads.empty()) return;
    renderer.addQuads(globalZOrder_, texture, program, sprite_->getBlendFunc(), quads.data(), quads.size(),
                      transform);
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage) {
    return createWith<ProgressFromTo>(duration, fromPercentage, toPercentage);
}

bool ProgressFromTo::init(float duration, float from, float to) {
    from_ = from;
    to_ = to;
    return initWithDuration(duration);
}

ProgressFromTo* ProgressFromTo::clone() const { return create(duration_, from_, to_); }

ProgressFromTo* ProgressFromTo::reverse() const { return create(duration_, to_, from_); }

// From 20 to 80 at progress 0.5 sets 50. A target of another type is left alone.
void ProgressFromTo::update(float progress) {
    if (auto* timer = dynamic_cast<ProgressTimer*>(target_)) timer->setPercentage(from_ + (to_ - from_) * progress);
}

ProgressTo* ProgressTo::create(float duration, float toPercentage) {
    return createWith<ProgressTo>(duration, toPercentage);
}

// The 0 only fills the start until startWithTarget reads the real one.
bool ProgressTo::init(float duration, float to) { return ProgressFromTo::init(duration, 0.0f, to); }

ProgressTo* ProgressTo::clone() const { return create(duration_, to_); }

ProgressTo* ProgressTo::reverse() const {
    logWarn("Actions", "ProgressTo has no reverse: use ProgressFromTo");
    return nullptr;
}

// The percentage is read anew at each start, so a repeated run goes on from where the timer
// stands.
void ProgressTo::startWithTarget(Node* target) {
    ProgressFromTo::startWithTarget(target);
    if (auto* timer = dynamic_cast<ProgressTimer*>(target)) from_ = timer->getPercentage();
}

}  // namespace eng
