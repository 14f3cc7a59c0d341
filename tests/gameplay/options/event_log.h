#pragma once
// Records the events of a few names in the order they are published, as text: "name" for events
// without a payload, "name=true"/"name=false" for bool payloads, "name:text" for C-string payloads.

#include "core/event.h"

#include <memory>
#include <string>
#include <vector>

namespace options_test {

enum class Payload { None, Bool, Text };

class EventLog {
public:
    struct Watched {
        const char* name;
        Payload payload;
    };

    explicit EventLog(std::initializer_list<Watched> watched) {
        for (const Watched& w : watched) {
            m_sources.push_back(std::make_unique<Source>(Source{this, w.name, w.payload}));
            m_subscriptions.emplace_back(w.name, evt::Callback::fromFunction(record, m_sources.back().get()));
        }
    }

    std::vector<std::string> entries;

private:
    struct Source {
        EventLog* log;
        std::string name;
        Payload payload;
    };

    static void record(void* user, void* payload) {
        const auto* source = static_cast<const Source*>(user);
        std::string entry = source->name;
        if (source->payload == Payload::Bool) {
            entry += payload == nullptr ? "=(null)" : *static_cast<const bool*>(payload) ? "=true" : "=false";
        } else if (source->payload == Payload::Text) {
            entry += ":" + std::string(payload == nullptr ? "(null)" : static_cast<const char*>(payload));
        }
        source->log->entries.push_back(entry);
    }

    std::vector<std::unique_ptr<Source>> m_sources;
    std::vector<evt::Subscription> m_subscriptions;
};

} // namespace options_test
