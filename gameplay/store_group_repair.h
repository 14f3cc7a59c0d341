#pragma once
// A group of a player's store (the options, the statistics, the scores) is a dictionary. A saved file
// may hold a plain value under a group's name instead (a damaged or edited file); every read of the
// group then answers its default and every write is dropped, so the group would never be saved again.
// Such a value is removed, so the group starts over from its defaults, and the store is saved.

namespace storage {
class StorageBackend;
}

namespace zd2 {

/// Removes a plain value stored under the name of `group` (the rest of the store is kept) and saves the
/// store, with one log line; true when it did. A missing group or a real one is left alone.
bool resetMistypedGroup(storage::StorageBackend& store, const char* group);

} // namespace zd2
