/*
 * Answers the "now" calls from one process-wide source behind a mutex: an installed function if
 * there is one, else the steady clock. The source is kept in microseconds, so the millisecond call
 * divides and setSource() multiplies.
 */
#include "engine/base/Clock.h"

#include <chrono>
#include <mutex>

namespace eng {
namespace {

struct ClockState {
    std::mutex mutex;
    std::function<int64_t()> micros;  // empty means real time
};

ClockState& state() {
    static ClockState s;
    return s;
}

int64_t realMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int64_t Clock::realMilliseconds() { return realMicros() / 1000; }

int64_t Clock::nowMicroseconds() {
    ClockState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.micros ? s.micros() : realMicros();
}

int64_t Clock::nowMilliseconds() { return nowMicroseconds() / 1000; }

void Clock::setSource(Source source) {
    ClockState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Caught here because the wrapper below would be non-empty even around an empty function, and
    // isManual() would report true.
    if (!source) {
        s.micros = nullptr;
        return;
    }
    s.micros = [source]() { return source() * 1000; };
}

bool Clock::isManual() {
    ClockState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return static_cast<bool>(s.micros);
}

void ManualClock::install() {
    ClockState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The function reads `nowUs_` through `this`, so the destructor must take it out before the
    // object goes.
    s.micros = [this]() { return nowUs_; };
    installed_ = true;
}

ManualClock::~ManualClock() {
    if (!installed_) return;
    ClockState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.micros = nullptr;
}

}  // namespace eng
