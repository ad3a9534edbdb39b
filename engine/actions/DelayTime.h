#pragma once
#include "engine/actions/Action.h"
#include "engine/base/Create.h"

namespace eng {

// Waits. A subclass may pick a new duration each run: override
// startWithTarget(), call setDuration() and then DelayTime::startWithTarget();
// a sequence holding it times its steps with the new duration.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration) { return createWith<DelayTime>(duration); }
    void update(float) override {}
    DelayTime* clone() const override { return create(duration_); }
    DelayTime* reverse() const override { return create(duration_); }

protected:
    friend struct eng::Creator;
    DelayTime() = default;
    bool init(float duration) { return initWithDuration(duration); }
};

}  // namespace eng
