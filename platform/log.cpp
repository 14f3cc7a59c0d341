/*
 * Formats printf-style messages and hands each to one process-wide sink, or to stderr when none is
 * set. Both log overloads go through logVa, which formats first and then calls the sink with
 * sinkMutex held. Sinks thus run one at a time, and a sink must not log or call setLogSink itself,
 * since the mutex is not recursive. LogCapture swaps its own sink in and the previous one back, so
 * nested captures must end in reverse order.
 */
#include "platform/log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

// The variable is read once, at the first debug message that reaches the default sink; later
// changes have no effect.
bool debugToStderr() {
    static const bool on = [] {
        const char* v = std::getenv("ZD_DEBUG_LOG");
        return v != nullptr && v[0] != '\0' && std::strcmp(v, "0") != 0;
    }();
    return on;
}

void defaultSink(LogLevel level, std::string_view message) {
    // Debug messages are the engine's dbg::print output, which nobody may depend on: silent unless asked.
    if (level == LogLevel::Debug && !debugToStderr()) {
        return;
    }
    // The precision bounds the text because a string_view need not end in a null character.
    std::fprintf(stderr, "[%s] %.*s%s", logLevelName(level), static_cast<int>(message.size()), message.data(),
                 message.empty() || message.back() != '\n' ? "\n" : "");
}

} // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "unknown";
}

void logVa(LogLevel level, const char* format, va_list args) {
    if (format == nullptr) {
        return;
    }
    // Measuring uses up a va_list, so it works on a copy and `args` is left for the real
    // formatting.
    va_list measure;
    va_copy(measure, args);
    int n = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (n < 0) {
        return;
    }
    std::string message(static_cast<size_t>(n), '\0');
    // The length excludes the terminator: "x=%d" with 42 measures 4, and 5 bytes are written, the
    // last over the string's own null.
    std::vsnprintf(message.data(), message.size() + 1, format, args);

    std::lock_guard<std::mutex> lock(sinkMutex());
    if (currentSink()) {
        currentSink()(level, message);
    } else {
        defaultSink(level, message);
    }
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logVa(LogLevel::Info, format, args);
    va_end(args);
}

void log(LogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    logVa(level, format, args);
    va_end(args);
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<std::string> messages;
};

LogCapture::LogCapture() : m_state(new State) {
    State* state = m_state;
    m_previous = setLogSink([state](LogLevel, std::string_view message) {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->messages.emplace_back(message);
    });
}

LogCapture::~LogCapture() {
    // The sink goes before the state it writes to: setLogSink waits for a sink call in progress,
    // so that call still finds the state.
    setLogSink(std::move(m_previous));
    delete m_state;
}

std::vector<std::string> LogCapture::messages() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->messages;
}

int LogCapture::count(std::string_view text) const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    int n = 0;
    for (const std::string& m : m_state->messages) {
        if (m.find(text) != std::string::npos) {
            ++n;
        }
    }
    return n;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->messages.clear();
}

} // namespace platform
