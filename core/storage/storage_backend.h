#pragma once
// The key-value store interface: typed values under string keys, grouped under group names. A null or
// empty group is the root of the store; any other group is a dictionary stored in the root under that
// name.

#include "core/event.h"

#include <string>
#include <vector>

namespace storage {

/// One entry name as `allKeys` lists it; group is "" for the root.
struct Key {
    std::string key;
    std::string group;
    bool operator==(const Key&) const = default;
};

/// What a store tells when it could not write its file: its changes stay pending for the next save.
struct SaveFailure {
    std::string path; ///< the file that could not be written
    std::string why;  ///< the system's reason, for the log
};

/// Abstract key-value store. Reads never fail: they fall back to the caller's default. Changes reach the
/// disk only through `flush`.
class StorageBackend {
public:
    virtual ~StorageBackend();

    virtual void write(bool value, const char* key, const char* group) = 0;
    virtual void write(int value, const char* key, const char* group) = 0;
    virtual void write(double value, const char* key, const char* group) = 0;
    /// Stores UTF-8 text.
    virtual void write(const char* value, const char* key, const char* group) = 0;
    /// Stores a copy of the bytes (an empty vector stores empty data).
    virtual void write(const std::vector<unsigned char>& value, const char* key, const char* group) = 0;

    virtual bool read(bool defaultValue, const char* key, const char* group) = 0;
    virtual int read(int defaultValue, const char* key, const char* group) = 0;
    virtual double read(double defaultValue, const char* key, const char* group) = 0;
    virtual std::string read(const char* defaultValue, const char* key, const char* group) = 0;
    /// Fills `out` with the stored bytes, or empties it when there are none.
    virtual void read(std::vector<unsigned char>& out, const char* key, const char* group) = 0;

    virtual void deleteKey(const char* key, const char* group) = 0;
    virtual bool groupExists(const char* group) = 0;
    virtual bool keyExists(const char* key, const char* group) = 0;
    /// Null: every value of the store with its group ("" for the root); a group name: that group's keys.
    virtual std::vector<Key> allKeys(const char* group) = 0;
    /// Saves pending changes; the base does nothing.
    virtual void flush() {}

    /// "onStorageBackendReloaded": published with the backend whose content was replaced as a whole.
    static evt::Event<StorageBackend> onStorageReloaded;
    /// "onStorageSaveFailed": published on the main thread for every save that could not be written.
    static evt::Event<SaveFailure> onSaveFailed;
};

} // namespace storage
