#pragma once
// Strict reading of the tools' option values: a typo is refused and named,
// never read as 0 and drawn anyway.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tools {

// The whole text is one finite number.
inline bool readNumber(const std::string& text, float* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(value)) return false;
    *out = value;
    return true;
}

// "WxH", each from 1 to 16384.
inline bool readSize(const std::string& text, int* w, int* h) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    float fw = 0, fh = 0;
    if (!readNumber(text.substr(0, x), &fw) || !readNumber(text.substr(x + 1), &fh)) return false;
    if (fw != std::floor(fw) || fh != std::floor(fh) || fw < 1 || fh < 1 || fw > 16384 || fh > 16384) return false;
    *w = int(fw);
    *h = int(fh);
    return true;
}

// "RRGGBB": exactly six hexadecimal digits.
inline bool readRgb(const std::string& text, unsigned* rgb) {
    if (text.size() != 6) return false;
    unsigned value = 0;
    for (char c : text) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return false;
        value = value * 16 + unsigned(digit);
    }
    *rgb = value;
    return true;
}

}  // namespace tools
