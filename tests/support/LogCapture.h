#pragma once
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace testing_support {

// Collects the log lines written while it lives, so a test can assert on them
// ("one clear line") without printing anything.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();

    const std::vector<std::string>& lines() const { return lines_; }
    // Lines containing `text`.
    size_t count(const std::string& text) const;
    bool contains(const std::string& text) const { return count(text) > 0; }
    void clear() { lines_.clear(); }
    void lines_push(const std::string& line) { lines_.push_back(line); }  // called by the sink

private:
    std::vector<std::string> lines_;
};

}  // namespace testing_support
