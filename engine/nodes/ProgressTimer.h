#pragma once
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace eng {

class Sprite;

// The part of the unit square (s, t in 0..1, t up) a bar shows at `fraction`
// (0..1). Along each axis the shown length is 1 - rate * (1 - fraction),
// placed so that it grows out of the midpoint: midpoint 0 grows from the
// left (bottom), 1 from the right (top), 0.5 from the middle outwards.
Rect progressBarArea(float fraction, Vec2 midpoint, Vec2 barChangeRate);

// The pie a radial timer shows: a fan around `centre` starting at twelve
// o'clock, clockwise (counter-clockwise when `reverse`). First point is the
// centre, then the outline in order. Empty at 0; the whole square at 1.
std::vector<Vec2> progressRadialFan(float fraction, Vec2 centre, bool reverse);

// Shows a part of a sprite: a pie (radial) or a bar growing with the percentage.
class ProgressTimer : public Node {
public:
    enum class Type { Radial, Bar };

    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_.get(); }
    void setType(Type type) { type_ = type; }
    Type getType() const { return type_; }
    void setPercentage(float percentage);  // clamped to 0..100
    float getPercentage() const { return percentage_; }
    void setMidpoint(const Vec2& midpoint);  // each axis clamped to 0..1
    const Vec2& getMidpoint() const { return midpoint_; }
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return barChangeRate_; }
    // Radial: counter-clockwise. Bar: grows from the other side of the midpoint.
    void setReverseDirection(bool reverse) { reverse_ = reverse; }
    bool isReverseDirection() const { return reverse_; }

    void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;

protected:
    ProgressTimer() = default;
    ~ProgressTimer() override;
    friend struct Creator;

private:
    RefPtr<Sprite> sprite_;
    Type type_ = Type::Radial;
    float percentage_ = 0.0f;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1.0f, 1.0f};
    bool reverse_ = false;
};

// Moves a progress timer's percentage from its value at start (or `from`) to `to`.
class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    ProgressFromTo* clone() const override;
    ProgressFromTo* reverse() const override;
    void update(float progress) override;

protected:
    ProgressFromTo() = default;
    friend struct Creator;
    bool init(float duration, float from, float to);
    float from_ = 0.0f;
    float to_ = 100.0f;
};

class ProgressTo : public ProgressFromTo {
public:
    static ProgressTo* create(float duration, float toPercentage);
    ProgressTo* clone() const override;
    ProgressTo* reverse() const override;  // null: there is no start to go back to
    void startWithTarget(Node* target) override;

protected:
    ProgressTo() = default;
    friend struct Creator;
    bool init(float duration, float to);
};

}  // namespace eng
