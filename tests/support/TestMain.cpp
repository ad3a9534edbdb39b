// Test entry point: keeps the engine log quiet and prints a test's lines only
// when that test fails.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "engine/base/Log.h"

namespace testing_support {
namespace {

// Held by the sink, the listener and LogCapture's constructor and destructor while they touch the
// two variables below.
std::mutex g_mutex;
std::vector<std::string> g_buffered;
LogCapture* g_capture = nullptr;

void installSink() {
    eng::setLogSink([](eng::LogLevel level, const std::string& tag, const std::string& line) {
        std::string text = std::string("[") + eng::logLevelName(level) + "] " + tag + ": " + line;
        std::lock_guard<std::mutex> lock(g_mutex);
        // The capture gets its copy first, because the next line moves the text away.
        if (g_capture) g_capture->lines_push(text);
        g_buffered.push_back(std::move(text));
    });
}

class QuietLogListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Drops lines logged outside a test, so they are not blamed on this one.
        g_buffered.clear();
    }
    void OnTestEnd(const ::testing::TestInfo& info) override {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (info.result() && info.result()->Failed()) {
            for (const std::string& line : g_buffered) std::fprintf(stderr, "  log> %s\n", line.c_str());
        }
        g_buffered.clear();
    }
};

}  // namespace

LogCapture::LogCapture() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_capture = this;
}

// Lets go only if it is still the current capture: one made later has taken the sink over, and an
// older one dying must not cut it off.
LogCapture::~LogCapture() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_capture == this) g_capture = nullptr;
}

// Counts lines, not occurrences, and matches the whole "[level] tag: line" text, so a tag can
// match too.
size_t LogCapture::count(const std::string& text) const {
    size_t n = 0;
    for (const std::string& line : lines_)
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace testing_support

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testing_support::installSink();
    ::testing::UnitTest::GetInstance()->listeners().Append(new testing_support::QuietLogListener);
    return RUN_ALL_TESTS();
}
