#pragma once
// Strict reading of the tools' option values: a typo is refused and named,
// never read as 0 and drawn anyway.
#include <cerrno>
#include <cmath>
#include <cstdio>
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

// Walks a command line; an option's value is taken with value(), so a
// missing one is an error naming the option.
class ArgList {
public:
    ArgList(int argc, char** argv) : argc_(argc), argv_(argv) {}
    bool next() {
        if (i_ + 1 >= argc_) return false;
        arg_ = argv_[++i_];
        return true;
    }
    const std::string& arg() const { return arg_; }
    bool isHelp() const { return arg_ == "--help" || arg_ == "-h"; }

    bool value(std::string* out, std::string* error) {
        if (i_ + 1 >= argc_) {
            *error = arg_ + " needs a value";
            return false;
        }
        *out = argv_[++i_];
        return true;
    }
    // A time in seconds, 0 or more.
    bool seconds(float* out, std::string* error) {
        std::string text;
        if (!value(&text, error)) return false;
        if (!readNumber(text, out) || *out < 0.0f) {
            *error = arg_ + " wants seconds (0 or more), got \"" + text + "\"";
            return false;
        }
        return true;
    }

private:
    int argc_;
    char** argv_;
    int i_ = 0;
    std::string arg_;
};

// What main does with the parsed command line: -1 to go on, else the exit
// code (0 after printing the help, 2 after naming the mistake).
inline int helpOrMistake(const char* tool, bool parsed, bool help, const std::string& error, const char* usage) {
    if (!parsed) {
        std::fprintf(stderr, "%s: %s\n%s", tool, error.c_str(), usage);
        return 2;
    }
    if (help) {
        std::fputs(usage, stdout);
        return 0;
    }
    return -1;
}

}  // namespace tools
