/*
 * Turns analytics strings into an event name with parameters and hands them to the agent. Both
 * constructors build the agent and then run the same start-up: crash handler, session,
 * subscription. A string published through g_onSendAnalyticsEvent therefore arrives only after the
 * session has been started. Each non-null string is also kept, unparsed, in a bounded list of
 * recent ones.
 */
#include "online/analytics/flurry_analytics.h"

#include "core/debug.h"
#include "online/analytics/crash_record.h"
#include "online/net/http.h"
#include "online/settings/settings.h"
#include "platform/percent_encoding.h"
#include "platform/private_file.h"
#include "platform/utf8.h"

#include <vector>

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(separator, start);
        // An empty text gives one empty piece, so the result has at least one element and parse
        // may read pieces[0] unchecked.
        pieces.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return pieces;
        start = at + 1;
    }
}

/// Percent escapes undone; text with a malformed escape, or that would not be UTF-8, stays as it is.
std::string unescape(const std::string& text) {
    std::string out;
    if (!platform::percentDecode(text, out) || !platform::isUtf8(out))
        return text;
    return out;
}

} // namespace

FlurryAnalytics::FlurryAnalytics()
    : m_agent(std::make_unique<online::AnalyticsAgent>(
          online::AnalyticsConfig::fromSettings(online::Settings::shared(), kDefaultFlurryId),
          net::HttpClient::shared("analytics"))) {
    init();
}

FlurryAnalytics::FlurryAnalytics(online::AnalyticsConfig config, net::HttpClient& client)
    : m_agent(std::make_unique<online::AnalyticsAgent>(std::move(config), client)) {
    init();
}

void FlurryAnalytics::init() {
    // With analytics disabled, or when the private folder cannot be made, no handler is installed;
    // the session start and the subscription go ahead either way.
    if (m_agent->config().enabled && platform::makePrivateFolder(m_agent->config().folder))
        online::installCrashHandler(m_agent->crashRecordPath());
    m_agent->startSession();
    m_subscription = evt::Subscription(g_onSendAnalyticsEvent.getEvt(),
                                       evt::memberCallback(this, &FlurryAnalytics::sendAnalyticsEvent));
}

FlurryAnalytics::~FlurryAnalytics() = default;

std::string FlurryAnalytics::flurryId() {
    std::string key = online::Settings::shared().value("analytics", "app_key");
    return key.empty() ? kDefaultFlurryId : key;
}

FlurryAnalytics::LoggedEvent FlurryAnalytics::parse(const std::string& text) {
    std::vector<std::string> pieces = split(text, '?');
    LoggedEvent event;
    event.name = unescape(pieces[0]);
    if (pieces.size() < 2)
        return event;
    std::vector<std::string> parts = split(pieces[1], '&');
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Splitting comes before unescaping, so an escaped separator such as %3D stays inside its
        // key or value. "NAME?" has one empty part and gives DATA0 with an empty value.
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
    m_agent->logEvent(event.name, event.parameters);
    m_recent.emplace_back(text);
    // One string is added per call, so dropping one is enough to keep the limit.
    if (m_recent.size() > kRecentLimit)
        m_recent.pop_front();
}
