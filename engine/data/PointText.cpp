/*
 * Pulls floats out of loosely punctuated text by skipping every character that cannot start a
 * number.
 */
#include "engine/data/PointText.h"

#include <cstdlib>

namespace eng {

bool parseNumberList(const std::string& text, float* out, int count) {
    int found = 0;
    const char* p = text.c_str();
    while (*p && found < count) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            out[found++] = std::strtof(p, &end);
            // A lone sign or dot converts nothing; out may already be partly written when this
            // fails.
            if (end == p) return false;
            p = end;
        } else {
            ++p;
        }
    }
    return found == count;
}

std::optional<Vec2> pointFromString(const std::string& text) {
    float xy[2];
    if (!parseNumberList(text, xy, 2)) return std::nullopt;
    return Vec2(xy[0], xy[1]);
}

}  // namespace eng
