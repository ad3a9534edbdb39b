/*
 * Declares timed actions that change a node's opacity or colour. A factory call builds each
 * through its protected constructor and init; the inherited step() then turns time into progress
 * for update(). The fixed fades only supply an end value and leave the running to their base,
 * while the relative tint works out its end from the colour found at start. A clone is built from
 * settings alone, so it carries no progress or start value.
 */
#pragma once
#include <cstdint>

#include "engine/actions/Action.h"
#include "engine/base/Create.h"
#include "engine/math/Color.h"

namespace eng {

// Fades the node's own opacity to a value. Overshooting easings are clamped
// to 0..255.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity) { return createWith<FadeTo>(duration, opacity); }
    void startWithTarget(Node* target) override;
    void update(float progress) override;
    FadeTo* clone() const override { return create(duration_, end_); }
    FadeTo* reverse() const override;  // none

protected:
    friend struct eng::Creator;
    FadeTo() = default;
    bool init(float duration, uint8_t opacity);

    uint8_t end_ = 255;
    // Overwritten by startWithTarget() on a non-null node; the initial value is only a placeholder
    // until then.
    uint8_t start_ = 255;
};

class FadeIn : public FadeTo {  // to 255
public:
    static FadeIn* create(float duration) { return createWith<FadeIn>(duration); }
    // Overridden so that a copy stays a FadeIn and keeps a reverse; FadeTo's own clone() would
    // give a plain FadeTo, which has none.
    FadeIn* clone() const override { return create(duration_); }
    // Typed as the shared base because FadeOut is a sibling, not a subclass, of FadeIn.
    FadeTo* reverse() const override;  // FadeOut

protected:
    friend struct eng::Creator;
    FadeIn() = default;
    bool init(float duration) { return FadeTo::init(duration, 255); }
};

class FadeOut : public FadeTo {  // to 0
public:
    static FadeOut* create(float duration) { return createWith<FadeOut>(duration); }
    FadeOut* clone() const override { return create(duration_); }
    FadeTo* reverse() const override;  // FadeIn

protected:
    friend struct eng::Creator;
    FadeOut() = default;
    bool init(float duration) { return FadeTo::init(duration, 0); }
};

// Tints the node's own colour to a value.
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, const Color3B& color) { return createWith<TintTo>(duration, color); }
    void startWithTarget(Node* target) override;
    void update(float progress) override;
    TintTo* clone() const override { return create(duration_, end_); }
    TintTo* reverse() const override;  // none

protected:
    friend struct eng::Creator;
    TintTo() = default;
    bool init(float duration, const Color3B& color);

private:
    Color3B end_;
    Color3B start_;
};

// Changes each channel by a signed amount, clamped to 0..255.
class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
        return createWith<TintBy>(duration, deltaRed, deltaGreen, deltaBlue);
    }
    void startWithTarget(Node* target) override;
    void update(float progress) override;
    TintBy* clone() const override { return create(duration_, delta_[0], delta_[1], delta_[2]); }
    TintBy* reverse() const override;

protected:
    friend struct eng::Creator;
    TintBy() = default;
    bool init(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);

private:
    // Red, green, blue. Sixteen bits signed, because a change from 255 down to 0 needs -255, which
    // no 8-bit type holds.
    int16_t delta_[3] = {0, 0, 0};
    Color3B start_;
};

}  // namespace eng
