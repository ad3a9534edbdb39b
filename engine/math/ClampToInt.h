#pragma once
#include <cmath>

namespace eng {

// A float from a file turned into an int inside [low, high]. Casting a float
// beyond int's range is undefined, so every outside number passes through here;
// NaN gives `low`.
inline int clampToInt(double value, int low, int high) {
    if (!(value >= low)) return low;
    if (value >= high) return high;
    return static_cast<int>(value);
}

}  // namespace eng
