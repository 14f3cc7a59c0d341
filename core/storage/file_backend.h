#pragma once

#include "core/storage/storage_backend.h"
#include "platform/plist/value.h"

#include <memory>
#include <string>
#include <vector>

namespace storage {

/// The content of a file store: its root dictionary, whose dictionary values are the groups.
class FileBackendData {
public:
    FileBackendData() = default;
    explicit FileBackendData(platform::plist::Dictionary root) : m_root(std::move(root)) {}

    /// The group's dictionary: the root for a null or empty name; created empty when missing (without
    /// making the store dirty). Null, with a logged message, when the name holds a value that is not a
    /// dictionary. The pointer is valid until the root changes.
    platform::plist::Dictionary* getGroup(const char* group);

    platform::plist::Dictionary m_root;
};

/// A store kept in one XML property-list file. Nothing is saved until `flush`; destruction does not save.
class FileBackend : public StorageBackend {
public:
    /// Loads the store from `fileName`, taken as it is when `absolute`, else inside the writable folder.
    /// A missing, unreadable or damaged file gives an empty store; one that exists is first moved aside
    /// (`setAsideUnusableFile`), so that the next save does not destroy it.
    FileBackend(const std::string& fileName, bool absolute);
    ~FileBackend() override;

    void write(bool value, const char* key, const char* group) override;
    void write(int value, const char* key, const char* group) override;
    void write(double value, const char* key, const char* group) override;
    void write(const char* value, const char* key, const char* group) override;
    void write(const std::vector<unsigned char>& value, const char* key, const char* group) override;

    bool read(bool defaultValue, const char* key, const char* group) override;
    int read(int defaultValue, const char* key, const char* group) override;
    double read(double defaultValue, const char* key, const char* group) override;
    std::string read(const char* defaultValue, const char* key, const char* group) override;
    void read(std::vector<unsigned char>& out, const char* key, const char* group) override;

    void deleteKey(const char* key, const char* group) override;
    bool groupExists(const char* group) override;
    bool keyExists(const char* key, const char* group) override;
    std::vector<Key> allKeys(const char* group) override;
    /// Writes the store when it has unsaved changes, replacing the file atomically; on failure the
    /// changes stay pending for the next flush. A symbolic link at the path is followed only to a file
    /// inside the writable folder (the store's own folder for a store kept elsewhere); any other link
    /// is replaced by a regular file.
    void flush() override;

    /// The writable folder + "/" + fileName.
    static std::string absolutePathForFilename(const std::string& fileName);

    // Open to a store that owns this one (it merges into the root and marks the result dirty).
    bool m_dirty = false;                    ///< unsaved changes; cleared only by a successful save
    std::string m_path;                      ///< absolute path of the file
    std::unique_ptr<FileBackendData> m_data; ///< never null

protected:
    /// Moves the file at m_path aside (platform::moveAside) and logs why, naming both paths.
    void setAsideUnusableFile(const std::string& why) const;
    /// Replaces the file at m_path with `root` as an XML property list; false (logged) on failure.
    bool save(const platform::plist::Value& root);
    /// Replaces the file at m_path with `bytes`; false (logged) on failure.
    bool saveBytes(const std::vector<unsigned char>& bytes);
    /// Logs a failed save and why.
    void reportSaveFailure(const std::string& why) const;

    /// A file was read and parsed into the root dictionary when the store was made.
    bool m_file_loaded = false;

private:
    const platform::plist::Value* find(const char* key, const char* group);
    void store(platform::plist::Value value, const char* key, const char* group);

    /// The folder symbolic links at m_path may lead into ("" for m_path's own folder).
    std::string m_link_root;
};

/// Appends an entry {key, name} for every value of `dictionary`, walking dictionary values recursively
/// with their own key as the name; a null name lists as "".
void addKeys(const platform::plist::Dictionary& dictionary, std::vector<Key>& out, const char* name);

} // namespace storage
