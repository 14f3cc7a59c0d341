#pragma once
// The analytics wrapper: the one subscriber of "sendAnalyticsEvent". Each string is split into an
// event name and parameters and handed to the analytics agent (online/analytics), which queues it and
// sends it to the configured endpoint. It also starts the agent's session and installs the handler
// that reports an uncaught exception (written as a record, sent by the next run).

#include "online/analytics/analytics_agent.h"
#include "shell/analytics_event.h"

#include <deque>
#include <map>
#include <memory>
#include <string>

namespace net {
class HttpClient;
}

class FlurryAnalytics {
public:
    /// A parsed analytics string.
    struct LoggedEvent {
        std::string name;
        std::map<std::string, std::string> parameters;
    };
    /// How many recent strings are kept.
    static constexpr std::size_t kRecentLimit = 64;
    /// This edition's application key, used when the settings name none.
    static constexpr const char* kDefaultFlurryId = "XK4TQ9WZ2MRB7HNC5JDF";

    /// Configured from the online settings ("[analytics]"), sending through the shared HTTP client.
    FlurryAnalytics();
    /// With the given configuration and client (which must outlive the object).
    FlurryAnalytics(online::AnalyticsConfig config, net::HttpClient& client);
    ~FlurryAnalytics();
    FlurryAnalytics(const FlurryAnalytics&) = delete;
    FlurryAnalytics& operator=(const FlurryAnalytics&) = delete;

    /// Parses one analytics string and hands it to the agent.
    void sendAnalyticsEvent(const char* text);
    /// The application key: "[analytics] app_key" of the settings, else `kDefaultFlurryId`.
    static std::string flurryId();
    /// The most recent strings, oldest first.
    const std::deque<std::string>& recentEvents() const { return m_recent; }
    online::AnalyticsAgent& agent() { return *m_agent; }

    /// "NAME?A=1&b" -> name "NAME", parameters A = 1 and DATA1 = b (the number counts every part); only
    /// the part after the first "?" is read; a later key replaces an earlier one. Percent escapes are
    /// undone in names, keys and values; a piece whose escapes are malformed, or whose bytes are not
    /// UTF-8 once undone, is kept as it stands.
    static LoggedEvent parse(const std::string& text);

private:
    void init();

    std::unique_ptr<online::AnalyticsAgent> m_agent;
    std::deque<std::string> m_recent;
    evt::Subscription m_subscription;
};
