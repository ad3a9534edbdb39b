#pragma once
#include "engine/actions/Action.h"
#include "engine/base/Create.h"
#include "engine/math/Vec2.h"

namespace eng {

// Moves by a delta. Several move-bys (and bezier-bys) on one node add up:
// each step applies only its own change since the last step, so a node
// bobbing while it walks ends where both motions take it.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta) { return createWith<MoveBy>(duration, delta); }
    void startWithTarget(Node* target) override;
    void update(float progress) override;
    MoveBy* clone() const override { return create(duration_, delta_); }
    MoveBy* reverse() const override { return create(duration_, -delta_); }

protected:
    friend struct eng::Creator;
    MoveBy() = default;
    bool init(float duration, const Vec2& delta);

    Vec2 delta_;
    Vec2 start_;
    Vec2 previous_;
};

// Moves to a position, ending exactly on it whatever else moved the node.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position) { return createWith<MoveTo>(duration, position); }
    void startWithTarget(Node* target) override;
    void update(float progress) override;
    MoveTo* clone() const override { return create(duration_, end_); }
    MoveTo* reverse() const override;  // none: the start is only known when run

protected:
    friend struct eng::Creator;
    MoveTo() = default;
    bool init(float duration, const Vec2& position);

private:
    Vec2 end_;
    Vec2 start_;
};

// A cubic curve from the start through two control points to the end.
struct BezierConfig {
    Vec2 controlPoint1;
    Vec2 controlPoint2;
    Vec2 endPosition;
};

// The curve's points are relative to where the node starts; stacks like MoveBy.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& curve) { return createWith<BezierBy>(duration, curve); }
    void startWithTarget(Node* target) override;
    void update(float progress) override;
    BezierBy* clone() const override { return create(duration_, curve_); }
    BezierBy* reverse() const override;  // the same curve walked back to the start

protected:
    friend struct eng::Creator;
    BezierBy() = default;
    bool init(float duration, const BezierConfig& curve);

private:
    BezierConfig curve_;
    Vec2 start_;
    Vec2 previous_;
};

// The curve's points are positions in the parent; ends exactly on endPosition.
class BezierTo : public ActionInterval {
public:
    static BezierTo* create(float duration, const BezierConfig& curve) { return createWith<BezierTo>(duration, curve); }
    void startWithTarget(Node* target) override;
    void update(float progress) override;
    BezierTo* clone() const override { return create(duration_, curve_); }
    BezierTo* reverse() const override;  // none

protected:
    friend struct eng::Creator;
    BezierTo() = default;
    bool init(float duration, const BezierConfig& curve);

private:
    BezierConfig curve_;
    Vec2 start_;
};

}  // namespace eng
