#pragma once
#include <functional>
#include <string>

#include "engine/base/Create.h"
#include "engine/base/Ref.h"

// The scheduler target for delayed calls and for delivering device answers.
class YRUtilsTimer : public eng::Ref {
public:
    using Callback = std::function<void(float)>;

    static YRUtilsTimer* create();
    // The process-wide timer, created on first use and never released.
    static YRUtilsTimer* shared();

    // Runs `callback` once after `delay` seconds; returns its key
    // ("_utilsTimer" + a counter starting at 1).
    std::string execute(float delay, const Callback& callback);
    static std::string delayExecute(float delay, const Callback& callback);

    // Calls onTimer once, on the next scheduler tick.
    void start();
    virtual void onTimer(float dt);

    bool init() { return true; }

protected:
    YRUtilsTimer() = default;
    friend struct eng::Creator;
};
