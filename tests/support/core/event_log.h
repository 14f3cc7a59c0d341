#pragma once
// Records the publications of several bus events in one ordered list, with notes of the test's own.

#include "core/event.h"

#include <memory>
#include <string>
#include <vector>

namespace test {

/// Entries are "name" for an event without a payload, "name: text" for the text events and
/// "name=true" / "name=false" for the flag events; `note` adds entries of the test's own (an add-on's
/// hook, a maker that ran) in the same order.
class EventLog {
public:
    explicit EventLog(std::vector<std::string> names, std::vector<std::string> textEvents = {},
                      std::vector<std::string> flagEvents = {}) {
        for (const std::string& name : names)
            add(name, Payload::None);
        for (const std::string& name : textEvents)
            add(name, Payload::Text);
        for (const std::string& name : flagEvents)
            add(name, Payload::Flag);
    }
    void note(std::string entry) { m_entries.push_back(std::move(entry)); }
    const std::vector<std::string>& entries() const { return m_entries; }
    /// The entries beginning with `prefix`, in order.
    std::vector<std::string> starting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& e : m_entries)
            if (e.rfind(prefix, 0) == 0)
                out.push_back(e);
        return out;
    }
    /// Position of the first entry beginning with `prefix`; -1 when none.
    int find(const std::string& prefix) const {
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].rfind(prefix, 0) == 0)
                return int(i);
        return -1;
    }
    void clear() { m_entries.clear(); }

private:
    enum class Payload { None, Text, Flag };
    struct Source {
        EventLog* log;
        std::string name;
        Payload payload;
    };
    static void record(void* user, void* payload) {
        auto* s = static_cast<Source*>(user);
        std::string entry = s->name;
        if (s->payload == Payload::Text)
            entry += std::string(": ") + (payload ? static_cast<const char*>(payload) : "");
        else if (s->payload == Payload::Flag)
            entry += !payload ? "=(null)" : *static_cast<const bool*>(payload) ? "=true" : "=false";
        s->log->m_entries.push_back(std::move(entry));
    }
    void add(const std::string& name, Payload payload) {
        m_sources.push_back(std::make_unique<Source>(Source{this, name, payload}));
        m_subscriptions.emplace_back(name,
                                     evt::Callback::fromFunction(&EventLog::record, m_sources.back().get()));
    }
    std::vector<std::string> m_entries;
    std::vector<std::unique_ptr<Source>> m_sources;
    std::vector<evt::Subscription> m_subscriptions;
};

} // namespace test
