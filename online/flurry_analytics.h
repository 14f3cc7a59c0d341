#pragma once
// The analytics wrapper: the one subscriber of "sendAnalyticsEvent". Offline edition: each string is
// parsed into its name and parameters, kept among the recent ones and dropped; nothing is sent.

#include "shell/analytics_event.h"

#include <deque>
#include <map>
#include <string>

class FlurryAnalytics {
public:
    /// A parsed analytics string.
    struct LoggedEvent {
        std::string name;
        std::map<std::string, std::string> parameters;
    };
    /// How many recent strings are kept.
    static constexpr std::size_t kRecentLimit = 64;

    /// Subscribes to "sendAnalyticsEvent" for the object's life.
    FlurryAnalytics();
    ~FlurryAnalytics();
    FlurryAnalytics(const FlurryAnalytics&) = delete;
    FlurryAnalytics& operator=(const FlurryAnalytics&) = delete;

    /// Parses and logs one analytics string.
    void sendAnalyticsEvent(const char* text);
    /// The most recent strings, oldest first.
    const std::deque<std::string>& recentEvents() const { return m_recent; }
    /// "NAME?A=1&b" -> name "NAME", parameters A = 1 and DATA1 = b (the number counts every part); only
    /// the part after the first "?" is read; a later key replaces an earlier one.
    static LoggedEvent parse(const std::string& text);

private:
    std::deque<std::string> m_recent;
    evt::Subscription m_subscription;
};
