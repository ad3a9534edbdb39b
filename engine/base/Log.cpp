/*
 * Turns a printf-style call into one line and hands it to the sink, or to stderr when no sink is
 * set. log() only packs its arguments for logv(), and the sink and lowest level sit behind one
 * mutex.
 */
#include "engine/base/Log.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace eng {
namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
LogSink& sink() {
    static LogSink s;
    return s;
}
LogLevel& lowestLevel() {
    static LogLevel level = LogLevel::Debug;
    return level;
}

}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warn: return "warn";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void setLogSink(LogSink newSink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    sink() = std::move(newSink);
}

void setLogLevel(LogLevel lowest) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    lowestLevel() = lowest;
}

void logv(LogLevel level, const char* tag, const char* format, va_list args) {
    if (!format) return;
    // The first vsnprintf() only measures, but it uses up its argument list, so it gets a copy and
    // `args` stays good for the real write.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        line.assign(buffer.data(), static_cast<size_t>(length));
    }
    const std::string tagText = tag ? tag : "";

    // Formatting is done before the lock is taken; the sink runs under it, so a sink must not log
    // or change these settings itself.
    std::lock_guard<std::mutex> lock(sinkMutex());
    if (level < lowestLevel()) return;
    if (sink()) {
        sink()(level, tagText, line);
        return;
    }
    std::fprintf(stderr, "[%s] %s: %s\n", logLevelName(level), tagText.c_str(), line.c_str());
}

void log(LogLevel level, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    logv(level, tag, format, args);
    va_end(args);
}

}  // namespace eng
