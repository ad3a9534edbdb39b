#pragma once
#include <cstdio>
#include <string>

namespace bot {

// DIR/trace.txt: one line per event, game seconds with three decimals first.
// Each line is flushed as it is written, so a crash leaves the trace so far.
class Trace {
public:
    Trace() = default;
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    bool open(const std::string& path);
    void write(double seconds, const std::string& event);

    double lastLineSeconds() const { return lastLineSeconds_; }

private:
    std::FILE* file_ = nullptr;
    double lastLineSeconds_ = 0.0;
};

}  // namespace bot
