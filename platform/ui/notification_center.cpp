/*
 * Holds a flat list of observations and calls the matching handlers on the poster's own stack.
 * Posting first notes the matching ids and then looks each one up again, so handlers may add or
 * remove observers meanwhile.
 */
#include "platform/ui/notification_center.h"

#include <algorithm>

namespace platform::ui {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

int NotificationCenter::addObserver(const void* owner, const std::string& name, Handler handler,
                                    const void* sender) {
    // Ids count up and are not reused after a removal, so an old id cannot hit a newer observer.
    int id = m_nextId++;
    m_entries.push_back({id, owner, name, sender, std::move(handler)});
    return id;
}

void NotificationCenter::removeObserver(int id) {
    std::erase_if(m_entries, [id](const Entry& e) { return e.id == id; });
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
    std::erase_if(m_entries,
                  [&](const Entry& e) { return e.owner == owner && (name.empty() || e.name == name); });
}

void NotificationCenter::post(const Notification& n) {
    // An observer added by a handler is not in this list and first hears the next post.
    std::vector<int> ids;
    for (auto& e : m_entries)
        if ((e.name.empty() || e.name == n.name) && (!e.sender || e.sender == n.object))
            ids.push_back(e.id);
    for (int id : ids) {
        // Skip observers removed by an earlier handler of this post.
        auto it =
            std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry& e) { return e.id == id; });
        if (it == m_entries.end())
            continue;
        // Called through a copy: the handler may remove its own entry or add one that makes the
        // vector reallocate.
        auto handler = it->handler;
        handler(n);
    }
}

void NotificationCenter::post(const std::string& name, const void* object,
                              std::map<std::string, std::any> userInfo) {
    post(Notification{name, object, std::move(userInfo)});
}

} // namespace platform::ui
