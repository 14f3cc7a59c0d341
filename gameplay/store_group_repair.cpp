#include "gameplay/store_group_repair.h"

#include "core/debug.h"
#include "core/storage/storage_backend.h"

#include <algorithm>
#include <string>

namespace zd2 {

bool resetMistypedGroup(storage::StorageBackend& store, const char* group) {
    if (!store.groupExists(group))
        return false;
    // Plain values of the top level are listed with an empty group; a real group lists its keys under
    // its own name (or nothing when empty).
    const std::vector<storage::Key> top = store.allKeys(nullptr);
    const bool plainValue = std::any_of(top.begin(), top.end(), [&](const storage::Key& key) {
        return key.group.empty() && key.key == group;
    });
    if (!plainValue)
        return false;
    dbg::print("The saved '%s' held a single value, not a group: it starts over from its defaults\n", group);
    store.deleteKey(group, nullptr);
    store.flush();
    return true;
}

} // namespace zd2
