#pragma once
#include "engine/actions/Action.h"
#include "engine/actions/Easing.h"
#include "engine/base/Create.h"
#include "engine/base/RefPtr.h"

namespace eng {

// Runs an action along an easing curve:
//   EaseAction::create(ScaleTo::create(0.4f, 1.0f), EasingType::BackOut)
//   EaseAction::create(MoveBy::create(0.3f, {0, 100}), EasingType::RateOut, 1.0f)
// The parameter is the period (elastic) or rate (rate curves); without one a
// curve takes its usual value.
class EaseAction : public ActionInterval {
public:
    static EaseAction* create(ActionInterval* action, EasingType type) {
        return createWith<EaseAction>(action, type, easing::defaultParameter(type));
    }
    static EaseAction* create(ActionInterval* action, EasingType type, float parameter) {
        return createWith<EaseAction>(action, type, parameter);
    }

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float progress) override;
    EaseAction* clone() const override { return create(inner_->clone(), type_, parameter_); }
    EaseAction* reverse() const override;  // the action reversed along the mirrored curve

    EasingType getEasingType() const { return type_; }
    float getParameter() const { return parameter_; }
    ActionInterval* getInnerAction() const { return inner_.get(); }

protected:
    friend struct eng::Creator;
    EaseAction() = default;
    bool init(ActionInterval* action, EasingType type, float parameter);

private:
    RefPtr<ActionInterval> inner_;
    EasingType type_ = EasingType::Linear;
    float parameter_ = 0.0f;
};

}  // namespace eng
