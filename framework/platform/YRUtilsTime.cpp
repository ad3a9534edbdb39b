// Time, randomness and click throttling.
#include <cstdlib>
#include <ctime>

#include "engine/base/Clock.h"
#include "framework/platform/YRUtils.h"

// Time of the last accepted click for each key, in milliseconds of the engine clock.
std::map<std::string, int64_t> YRUtils::s_canClickLastTimeMap;

int64_t YRUtils::millisecond() {
    // Through the engine clock, so headless runs and tests control it. The
    // game only ever compares these times with each other.
    return eng::Clock::nowMilliseconds();
}

namespace {
std::string formatLocalNow(const char* format) {
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    // The longer format in use gives 14 characters plus the terminator; a format whose result
    // needs more than 32 bytes would leave the buffer without a usable string.
    char buffer[32];
    strftime(buffer, sizeof buffer, format, &local);
    return buffer;
}
}  // namespace

std::string YRUtils::getSystemYMD() { return formatLocalNow("%Y%m%d"); }

std::string YRUtils::getSystemYMDHMS() { return formatLocalNow("%Y%m%d%H%M%S"); }

namespace {
bool s_hasFixedSeed = false;
}

void YRUtils::randomize() {
    // A fixed seed wins over later calls, so a reproducible sequence is not reseeded from the
    // clock.
    if (s_hasFixedSeed) return;
    srand48(static_cast<long>(time(nullptr)));
}

void YRUtils::setFixedRandomSeed(long seed) {
    srand48(seed);
    s_hasFixedSeed = true;
}

bool YRUtils::hasFixedRandomSeed() { return s_hasFixedSeed; }

int YRUtils::randomInt(int n) {
    // A zero n would divide by zero below. Since lrand48 is never negative, n = 6 gives 0 to 5.
    if (n == 0) return 0;
    return static_cast<int>(lrand48() % n);
}

bool YRUtils::canClick(const std::string& key, int64_t intervalMs) {
    const int64_t now = millisecond();
    auto found = s_canClickLastTimeMap.find(key);
    if (found == s_canClickLastTimeMap.end()) {
        s_canClickLastTimeMap[key] = now;
        return true;
    }
    // Strictly longer: with an interval of 500 and a click accepted at 1000, 1500 is refused and
    // 1501 accepted. A refused click leaves the stored time alone, so rapid tapping does not
    // prolong the wait.
    if (now - found->second > intervalMs) {
        found->second = now;
        return true;
    }
    return false;
}

void YRUtils::resetClickThrottle() { s_canClickLastTimeMap.clear(); }
