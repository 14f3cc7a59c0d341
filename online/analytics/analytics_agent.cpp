/*
 * Turns events and errors into one-line JSON records, stores them in the queue file and posts them
 * in batches. A new record goes through record(), which calls sendBatch() once enough wait; the
 * answer comes back to batchAnswered(), which removes what was taken and may start the next batch.
 * The m_sending flag keeps one request out at a time, and m_waiting is a running estimate that is
 * corrected from the file.
 */
#include "online/analytics/analytics_agent.h"

#include "online/analytics/crash_record.h"
#include "online/net/http.h"
#include "online/net/json_value.h"
#include "online/net/json_writer.h"
#include "online/settings/settings.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/paths.h"

#include <ctime>

namespace online {

namespace {

// Exact, lower-case match: an empty value, or "No", does not count as a no, so analytics stays on.
bool isNo(const std::string& value) {
    return value == "no" || value == "off" || value == "false" || value == "0";
}

} // namespace

AnalyticsConfig AnalyticsConfig::fromSettings(const Settings& settings, const std::string& defaultAppKey) {
    AnalyticsConfig config;
    config.enabled = !isNo(settings.value("analytics", "enabled"));
    config.endpoint = settings.value("analytics", "endpoint");
    config.appKey = settings.value("analytics", "app_key");
    if (config.appKey.empty())
        config.appKey = defaultAppKey;
    config.folder = platform::writableDir() + "/analytics";
    config.installId = platform::deviceIdentifier();
    return config;
}

// The queue's path is built from m_config, not from the moved-from parameter, so m_config must
// stay declared before m_queue.
AnalyticsAgent::AnalyticsAgent(AnalyticsConfig config, net::HttpClient& client)
    : m_config(std::move(config)), m_client(client), m_queue(m_config.folder + "/queue", m_config.maxQueueBytes),
      m_self(std::make_shared<AnalyticsAgent*>(this)) {
    if (!m_config.enabled) {
        // Turned off: whatever an earlier run left goes too.
        m_queue.clear();
        // Called only for its side effect of deleting the file; the text is discarded.
        takeCrashRecord(crashRecordPath());
        return;
    }
    m_waiting = m_queue.records().size();
}

AnalyticsAgent::~AnalyticsAgent() {
    *m_self = nullptr;
}

std::string AnalyticsAgent::crashRecordPath() const {
    return m_config.folder + "/crash";
}

void AnalyticsAgent::startSession() {
    if (!m_config.enabled)
        return;
    // Taking the record deletes its file, so a crash is reported once. It is queued before the
    // send below so that it can join that batch.
    if (std::optional<std::string> crash = takeCrashRecord(crashRecordPath()))
        logError("Uncaught", "Crash!", *crash);
    sendBatch();
}

void AnalyticsAgent::logEvent(const std::string& name, const Parameters& parameters) {
    if (!m_config.enabled)
        return;
    net::JsonWriter json;
    json.beginObject().key("type").string("event").key("time").integer(std::time(nullptr));
    json.key("name").string(name).key("parameters").beginObject();
    for (const auto& [key, value] : parameters)
        json.key(key).string(value);
    json.endObject().endObject();
    if (!json.ok()) {
        platform::log(platform::LogLevel::Warning, "analytics: an event that is not UTF-8 text was dropped");
        return;
    }
    record(json.text());
}

void AnalyticsAgent::logError(const std::string& name, const std::string& message, const std::string& detail) {
    if (!m_config.enabled)
        return;
    net::JsonWriter json;
    json.beginObject().key("type").string("error").key("time").integer(std::time(nullptr));
    json.key("name").string(name).key("message").string(message).key("detail").string(detail).endObject();
    // Tries again without the detail, so the error itself is still reported.
    if (!json.ok()) {
        // The detail comes from an exception's text, which may be anything.
        net::JsonWriter plain;
        plain.beginObject().key("type").string("error").key("time").integer(std::time(nullptr));
        plain.key("name").string(name).key("message").string(message).endObject();
        record(plain.text());
        return;
    }
    record(json.text());
}

void AnalyticsAgent::record(const std::string& json) {
    // Zero means the queue did not keep the record, so it must not be counted.
    if (m_queue.append(json) == 0)
        return;
    ++m_waiting;
    if (m_waiting >= m_config.batchSize)
        sendBatch();
}

bool AnalyticsAgent::sendBatch() {
    if (!m_config.enabled || m_config.endpoint.empty() || m_sending)
        return false;
    std::vector<AnalyticsQueue::Record> batch = m_queue.oldest(m_config.batchSize);
    // Recounted because the queue may have dropped old records to make room, which the running
    // count does not see.
    m_waiting = m_queue.records().size();
    if (batch.empty())
        return false;
    // Each record is read back as JSON and written again inside the body, so no record, whatever its
    // text, can close the list and set the batch's own fields.
    net::JsonWriter json;
    json.beginObject().key("app_key").string(m_config.appKey).key("install_id").string(m_config.installId);
    json.key("records").beginArray();
    for (const auto& record : batch)
        if (auto parsed = net::JsonValue::parse(record.json); parsed && parsed->isObject())
            json.value(*parsed);
    json.endArray().endObject();
    std::string body = json.text();
    if (body.empty())
        return false;

    net::HttpRequest request;
    request.method = "POST";
    request.url = m_config.endpoint;
    request.body = std::move(body);
    request.timeout = m_config.timeout;
    request.connectTimeout = std::min(m_config.timeout, request.connectTimeout);
    request.setHeader("Content-Type", "application/json");
    // Set before send(): if the answer came during that call, setting it afterwards would leave
    // the flag stuck and block later batches.
    m_sending = true;
    // Records added while the request is out have higher numbers. With 1 to 50 sent and 51 to 53
    // added meanwhile, success removes up to 50 and keeps three.
    const std::uint64_t last = batch.back().sequence;
    std::weak_ptr<AnalyticsAgent*> self = m_self;
    m_client.send(std::move(request), [self, last](const net::HttpResponse& response) {
        auto agent = self.lock();
        if (!agent || !*agent)
            return;
        if (!response.ok())
            platform::log(platform::LogLevel::Info, "analytics: not sent (%s); kept for later", response.message.c_str());
        (*agent)->batchAnswered(response.ok(), last);
    });
    return true;
}

// A failure keeps the records and does not retry at once; the next record tries again if enough
// wait. After a success, a backlog drains batch by batch: with a batch size of 50, 120 waiting
// become 70, then 20, which stay until more arrive.
void AnalyticsAgent::batchAnswered(bool ok, std::uint64_t lastSequence) {
    m_sending = false;
    if (!ok)
        return;
    m_queue.removeThrough(lastSequence);
    m_waiting = m_queue.records().size();
    if (m_waiting >= m_config.batchSize)
        sendBatch();
}

} // namespace online
