#pragma once
#include "engine/actions/Action.h"
#include "engine/base/Create.h"

namespace eng {

// Scales to the given factors, ending exactly on them.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale) { return createWith<ScaleTo>(duration, scale, scale); }
    static ScaleTo* create(float duration, float scaleX, float scaleY) {
        return createWith<ScaleTo>(duration, scaleX, scaleY);
    }
    void startWithTarget(Node* target) override;
    void update(float progress) override;
    ScaleTo* clone() const override { return create(duration_, endX_, endY_); }
    ScaleTo* reverse() const override;  // none

protected:
    friend struct eng::Creator;
    ScaleTo() = default;
    bool init(float duration, float scaleX, float scaleY);

    float endX_ = 1.0f, endY_ = 1.0f;
    float startX_ = 1.0f, startY_ = 1.0f;
};

// Multiplies the scale the node has when the action starts.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float factor) { return createWith<ScaleBy>(duration, factor, factor); }
    static ScaleBy* create(float duration, float factorX, float factorY) {
        return createWith<ScaleBy>(duration, factorX, factorY);
    }
    void startWithTarget(Node* target) override;
    ScaleBy* clone() const override { return create(duration_, factorX_, factorY_); }
    ScaleBy* reverse() const override;  // by the inverse factors; none for a zero factor

protected:
    friend struct eng::Creator;
    ScaleBy() = default;
    bool init(float duration, float factorX, float factorY);

private:
    float factorX_ = 1.0f, factorY_ = 1.0f;
};

// Turns to an angle (degrees, clockwise) the short way round, and ends on the
// angle exactly as given.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees) { return createWith<RotateTo>(duration, degrees); }
    void startWithTarget(Node* target) override;
    void update(float progress) override;
    RotateTo* clone() const override { return create(duration_, end_); }
    RotateTo* reverse() const override;  // none

protected:
    friend struct eng::Creator;
    RotateTo() = default;
    bool init(float duration, float degrees);

private:
    float end_ = 0.0f;
    float start_ = 0.0f;
    float turn_ = 0.0f;  // signed, at most half a turn
};

// Turns by an angle (degrees, clockwise). Stacks with other turns like MoveBy.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees) { return createWith<RotateBy>(duration, degrees); }
    void startWithTarget(Node* target) override;
    void update(float progress) override;
    RotateBy* clone() const override { return create(duration_, delta_); }
    RotateBy* reverse() const override { return create(duration_, -delta_); }

protected:
    friend struct eng::Creator;
    RotateBy() = default;
    bool init(float duration, float degrees);

private:
    float delta_ = 0.0f;
    float start_ = 0.0f;
    float previous_ = 0.0f;
};

}  // namespace eng
