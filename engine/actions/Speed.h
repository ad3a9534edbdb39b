#pragma once
#include "engine/actions/Action.h"
#include "engine/base/Create.h"
#include "engine/base/RefPtr.h"

namespace eng {

// Runs an action faster (speed > 1) or slower; speed 0 holds it still.
// The speed may change while it runs.
class Speed : public Action {
public:
    static Speed* create(Action* action, float speed) { return createWith<Speed>(action, speed); }

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float progress) override;
    bool isDone() const override { return inner_->isDone(); }
    Speed* clone() const override { return create(inner_->clone(), speed_); }
    Speed* reverse() const override;

    float getSpeed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed < 0.0f ? 0.0f : speed; }
    Action* getInnerAction() const { return inner_.get(); }

protected:
    friend struct eng::Creator;
    Speed() = default;
    bool init(Action* action, float speed);

private:
    RefPtr<Action> inner_;
    float speed_ = 1.0f;
};

}  // namespace eng
