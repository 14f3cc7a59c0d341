#pragma once

#include <any>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform::ui {

/// A posted notice: its name, the object it is about (may be null) and extra values.
struct Notification {
    std::string name;
    const void* object = nullptr;
    std::map<std::string, std::any> userInfo;
};

/// Delivers notices by name to observers, synchronously and in the order they were added. Observers
/// added or removed during a post take effect for the next post. Main thread only.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    /// Observes `name` (every name when empty), only from `sender` when it is not null. `owner`
    /// identifies the observer for removal. Returns an id.
    int addObserver(const void* owner, const std::string& name, Handler handler,
                    const void* sender = nullptr);
    void removeObserver(int id);
    /// Removes the observations of `owner` (of `name` only, when given).
    void removeObserver(const void* owner, const std::string& name = {});
    void post(const Notification& notification);
    void post(const std::string& name, const void* object = nullptr,
              std::map<std::string, std::any> userInfo = {});
    std::size_t observerCount() const { return m_entries.size(); }

private:
    struct Entry {
        int id;
        const void* owner;
        std::string name;
        const void* sender;
        Handler handler;
    };
    std::vector<Entry> m_entries;
    int m_nextId = 1;
};

} // namespace platform::ui
