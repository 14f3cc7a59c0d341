/*
 * Formats an analytics string of arbitrary length and publishes it synchronously.
 */
#include "shell/analytics_event.h"

#include <cstdarg>
#include <string>
#include <vector>

evt::Event<char> g_onSendAnalyticsEvent{"sendAnalyticsEvent", "Send analytics data to server."};

void sendAnalyticsEvent(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Measuring consumes a va_list, so it works on a copy and the original remains for the writing
    // pass.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        // One extra byte holds the terminator: "A=1" has length 3 and needs 4.
        std::vector<char> buffer(std::size_t(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), std::size_t(length));
    }
    va_end(args);
    g_onSendAnalyticsEvent.publish(text.c_str());
}
