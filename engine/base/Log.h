#pragma once
#include <cstdarg>
#include <functional>
#include <string>

namespace eng {

enum class LogLevel { Debug, Info, Warn, Error };

// One tagged line per call, printf-style, to stderr unless a sink is set.
// The game's own lines use the tag "YRUtils" and the format "%s: %s".
void log(LogLevel level, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void logv(LogLevel level, const char* tag, const char* format, va_list args);

#define ENG_LOG_HELPER(name, level)                                               \
    inline void name(const char* tag, const char* format, ...)                    \
        __attribute__((format(printf, 2, 3)));                                     \
    inline void name(const char* tag, const char* format, ...) {                  \
        va_list args;                                                              \
        va_start(args, format);                                                    \
        logv(level, tag, format, args);                                            \
        va_end(args);                                                              \
    }
ENG_LOG_HELPER(logDebug, LogLevel::Debug)
ENG_LOG_HELPER(logInfo, LogLevel::Info)
ENG_LOG_HELPER(logWarn, LogLevel::Warn)
ENG_LOG_HELPER(logError, LogLevel::Error)
#undef ENG_LOG_HELPER

// Receives every formatted line; tests install one to keep the log quiet
// unless they fail. Pass an empty function to go back to stderr.
using LogSink = std::function<void(LogLevel level, const std::string& tag, const std::string& line)>;
void setLogSink(LogSink sink);
void setLogLevel(LogLevel lowest);  // lines below it are dropped (default Debug)

const char* logLevelName(LogLevel level);

}  // namespace eng
