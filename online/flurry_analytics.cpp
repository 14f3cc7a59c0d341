/*
 * An analytics string published on the event reaches sendAnalyticsEvent through the subscription
 * made in the constructor. There parse cuts it at its separators and undoes the percent escapes,
 * in that order. The parsed form serves only the debug line, while the queue of recent events
 * keeps the raw text.
 */
#include "online/flurry_analytics.h"

#include "core/debug.h"

#include <vector>

namespace {

// Empty pieces are kept and the result has at least one element, so parse may read index 0
// unchecked: "" gives {""} and "a&&b" gives {"a", "", "b"}.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(separator, start);
        pieces.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return pieces;
        start = at + 1;
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/// Percent escapes undone; a malformed escape is kept as it stands.
std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both hex digits must lie inside the text: "%41" becomes "A", while "%4" at the end and
        // "%zz" are copied as they are.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

FlurryAnalytics::FlurryAnalytics()
    : m_subscription(g_onSendAnalyticsEvent.getEvt(),
                     evt::memberCallback(this, &FlurryAnalytics::sendAnalyticsEvent)) {}

FlurryAnalytics::~FlurryAnalytics() = default;

FlurryAnalytics::LoggedEvent FlurryAnalytics::parse(const std::string& text) {
    std::vector<std::string> pieces = split(text, '?');
    LoggedEvent event;
    event.name = unescape(pieces[0]);
    if (pieces.size() < 2)
        return event;
    // Cutting comes before unescaping, so an escaped separator stays inside its value: "N?A=x%26y"
    // gives A = "x&y", not two parts.
    std::vector<std::string> parts = split(pieces[1], '&');
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::vector<std::string> fields = split(parts[i], '=');
        if (fields.size() == 1)
            event.parameters["DATA" + std::to_string(i)] = unescape(fields[0]);
        else
            event.parameters[unescape(fields[0])] = unescape(fields[1]);
    }
    return event;
}

void FlurryAnalytics::sendAnalyticsEvent(const char* text) {
    if (!text)
        return;
    LoggedEvent event = parse(text);
    dbg::print("analytics (not sent): %s, %zu parameters\n", event.name.c_str(), event.parameters.size());
    m_recent.emplace_back(text);
    if (m_recent.size() > kRecentLimit)
        m_recent.pop_front();
}
