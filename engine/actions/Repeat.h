#pragma once
#include "engine/actions/Action.h"
#include "engine/base/Create.h"
#include "engine/base/RefPtr.h"

namespace eng {

// Runs an action a number of times, restarting it for each round, so a
// MoveBy repeated three times moves three times as far.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times) { return createWith<Repeat>(action, times); }

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float progress) override;
    Repeat* clone() const override { return create(inner_->clone(), times_); }
    Repeat* reverse() const override;

    FiniteTimeAction* getInnerAction() const { return inner_.get(); }
    unsigned getTimes() const { return times_; }

protected:
    friend struct eng::Creator;
    Repeat() = default;
    bool init(FiniteTimeAction* action, unsigned times);

private:
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_ = 1;
    unsigned completed_ = 0;
    bool innerRunning_ = false;
};

// Runs an action again and again until it is stopped. Time left over at the
// end of a round is carried into the next.
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action) { return createWith<RepeatForever>(action); }

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float) override {}
    bool isDone() const override { return false; }
    RepeatForever* clone() const override { return create(inner_->clone()); }
    RepeatForever* reverse() const override;

    ActionInterval* getInnerAction() const { return inner_.get(); }

protected:
    friend struct eng::Creator;
    RepeatForever() = default;
    bool init(ActionInterval* action);

private:
    RefPtr<ActionInterval> inner_;
};

}  // namespace eng
