#pragma once
#include <cstdint>
#include <functional>

namespace eng {

// The one source of "now" in milliseconds. Real time by default; headless runs
// and tests install a manual clock so that time moves only when they say so.
class Clock {
public:
    using Source = std::function<int64_t()>;

    static int64_t nowMilliseconds();
    static int64_t nowMicroseconds();   // for frame timing; follows the same source
    static void setSource(Source source);  // empty: back to the real clock
    static bool isManual();

    static int64_t realMilliseconds();  // monotonic, never the injected source
};

// A clock that moves only when told: install() makes it the source.
class ManualClock {
public:
    explicit ManualClock(int64_t startMilliseconds = 0) : nowUs_(startMilliseconds * 1000) {}
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void install();
    void advanceSeconds(double seconds) { nowUs_ += static_cast<int64_t>(seconds * 1e6 + 0.5); }
    void advanceMilliseconds(int64_t ms) { nowUs_ += ms * 1000; }
    void setMilliseconds(int64_t ms) { nowUs_ = ms * 1000; }
    int64_t milliseconds() const { return nowUs_ / 1000; }
    int64_t microseconds() const { return nowUs_; }

private:
    int64_t nowUs_;
    bool installed_ = false;
};

}  // namespace eng
