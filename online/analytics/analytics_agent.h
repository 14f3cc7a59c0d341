#pragma once
// The analytics agent: takes the game's events and error reports, keeps them in a size-capped queue
// file in the writable folder and sends them in batches to the analytics endpoint of the settings
// ("[analytics] endpoint"). Records leave the queue only when the endpoint answers 2xx; with no endpoint
// nothing leaves the machine, and "[analytics] enabled = no" turns the whole agent off (nothing is
// recorded and the queue is removed). A batch says which installation it comes from with the random
// per-install identifier (never anything about the machine or the player). Main thread only.

#include "online/analytics/analytics_queue.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace net {
class HttpClient;
}

namespace online {

class Settings;

struct AnalyticsConfig {
    bool enabled = true;
    std::string endpoint;   ///< https address the batches are posted to; empty: nothing is sent
    std::string appKey;     ///< the edition's application key
    std::string installId;  ///< the random identifier of this installation
    std::string folder;     ///< where the queue and the crash record live
    std::size_t maxQueueBytes = AnalyticsQueue::kDefaultMaxBytes;
    std::size_t batchSize = 50;  ///< records per request; a batch is sent once this many wait
    double timeout = 20;         ///< seconds per request

    /// The "[analytics]" section of `settings` ("enabled", "endpoint", "app_key"), the writable
    /// folder's "analytics" folder and the installation's identifier; `defaultAppKey` when the
    /// settings name no key.
    static AnalyticsConfig fromSettings(const Settings& settings, const std::string& defaultAppKey);
};

class AnalyticsAgent {
public:
    using Parameters = std::map<std::string, std::string>;

    /// Requests go through `client`, which must outlive the agent.
    AnalyticsAgent(AnalyticsConfig config, net::HttpClient& client);
    ~AnalyticsAgent();
    AnalyticsAgent(const AnalyticsAgent&) = delete;
    AnalyticsAgent& operator=(const AnalyticsAgent&) = delete;

    /// Starts the session: queues the crash record a previous run left, then sends what waits.
    void startSession();
    /// Queues one event; sends a batch when enough wait.
    void logEvent(const std::string& name, const Parameters& parameters);
    /// Queues an error report.
    void logError(const std::string& name, const std::string& message, const std::string& detail);
    /// Posts the oldest batch when there is an endpoint, something waits and no batch is on its way.
    /// Returns whether a request went out.
    bool sendBatch();

    bool isSending() const { return m_sending; }
    const AnalyticsConfig& config() const { return m_config; }
    AnalyticsQueue& queue() { return m_queue; }
    /// The crash record's file.
    std::string crashRecordPath() const;

private:
    void record(const std::string& json);
    void batchAnswered(bool ok, std::uint64_t lastSequence);

    AnalyticsConfig m_config;
    net::HttpClient& m_client;
    AnalyticsQueue m_queue;
    bool m_sending = false;
    std::size_t m_waiting = 0; ///< records known to wait, to avoid reading the file for every event
    std::shared_ptr<AnalyticsAgent*> m_self; ///< answers reach the agent only while it lives
};

} // namespace online
