#pragma once
// Records the publications of several bus events in one ordered list, with notes of the test's own.

#include "core/event.h"

#include <memory>
#include <string>
#include <vector>

namespace test {

/// Entries are "name" for an event without text and "name: text" for the text events; `note` adds
/// entries of the test's own (an add-on's hook, a maker that ran) in the same order.
class EventLog {
public:
    explicit EventLog(std::vector<std::string> names, std::vector<std::string> textEvents = {}) {
        for (const std::string& name : names)
            add(name, false);
        for (const std::string& name : textEvents)
            add(name, true);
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
    struct Source {
        EventLog* log;
        std::string name;
        bool text;
    };
    static void record(void* user, void* payload) {
        auto* s = static_cast<Source*>(user);
        if (s->text)
            s->log->m_entries.push_back(s->name + ": " + (payload ? static_cast<const char*>(payload) : ""));
        else
            s->log->m_entries.push_back(s->name);
    }
    void add(const std::string& name, bool text) {
        m_sources.push_back(std::make_unique<Source>(Source{this, name, text}));
        m_subscriptions.emplace_back(name,
                                     evt::Callback::fromFunction(&EventLog::record, m_sources.back().get()));
    }
    std::vector<std::string> m_entries;
    std::vector<std::unique_ptr<Source>> m_sources;
    std::vector<evt::Subscription> m_subscriptions;
};

} // namespace test
