#include "framework/platform/YRUtilsTimer.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "framework/platform/YRUtils.h"

namespace {
int g_timerCounter = 0;
const char* const kOnTimerKey = "_utilsTimerDeliver";
}  // namespace

YRUtilsTimer* YRUtilsTimer::create() { return eng::createWith<YRUtilsTimer>(); }

YRUtilsTimer* YRUtilsTimer::shared() {
    // Lives until the process ends: never autoreleased.
    static YRUtilsTimer* timer = [] {
        auto* t = new YRUtilsTimer();
        return t;
    }();
    return timer;
}

std::string YRUtilsTimer::execute(float delay, const Callback& callback) {
    ++g_timerCounter;
    const std::string key = "_utilsTimer" + std::to_string(g_timerCounter);
    eng::Director::getInstance()->getScheduler()->schedule(callback, this, 0.0f, 0, delay, false,
                                                           key);
    return key;
}

std::string YRUtilsTimer::delayExecute(float delay, const Callback& callback) {
    return shared()->execute(delay, callback);
}

void YRUtilsTimer::start() {
    // One key: a second answer before the tick re-arms the same call, so only
    // one delivery follows.
    eng::Director::getInstance()->getScheduler()->schedule(
        [this](float dt) { onTimer(dt); }, this, 0.0f, 0, 0.0f, false, kOnTimerKey);
}

void YRUtilsTimer::onTimer(float /*dt*/) { YRUtils::deliverPendingAnswer(); }
