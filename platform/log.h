#pragma once
// The platform log. Messages go to a sink: by default stderr (debug-level messages only when ZD_DEBUG_LOG
// is set to something other than "0"); tests install a capturing sink. Thread-safe.

#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Debug, Info, Warning, Error };
/// "debug", "info", "warning", "error".
const char* logLevelName(LogLevel level);

/// printf-style message at Info level.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logVa(LogLevel level, const char* format, va_list args);

using LogSink = std::function<void(LogLevel level, std::string_view message)>;
/// Installs a sink (null restores the default) and returns the previous one (null for the default).
LogSink setLogSink(LogSink sink);

/// Captures every message, debug level included, while it lives; restores the previous sink after.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// The messages so far, oldest first.
    std::vector<std::string> messages() const;
    /// How many messages contain the text.
    int count(std::string_view text) const;
    bool contains(std::string_view text) const { return count(text) > 0; }
    void clear();

private:
    struct State;
    State* m_state;
    LogSink m_previous;
};

} // namespace platform
