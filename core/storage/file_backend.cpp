/*
 * Keeps a property list in memory as nested dictionaries and moves it between memory and one file.
 * The constructor reads and parses the file; reads and writes then go through find and store,
 * which both pick their dictionary with FileBackendData::getGroup. Changes only set m_dirty, and
 * flush turns the whole root into XML and replaces the file. The steps of saving are separate, so
 * that a derived store can build its own bytes and still share the writing and the failure
 * reports.
 */
#include "core/storage/file_backend.h"

#include "core/file_mgr.h"
#include "platform/log.h"
#include "platform/private_file.h"
#include "platform/plist/serialization.h"

namespace storage {

using platform::LogLevel;
using platform::plist::Dictionary;
using platform::plist::Value;

// Lookups come here as well as writes, so reading from a missing group adds an empty one to the
// root.
Dictionary* FileBackendData::getGroup(const char* group) {
    if (!group || !*group)
        return &m_root;
    auto it = m_root.find(group);
    if (it == m_root.end())
        it = m_root.emplace(group, Value::dictionary()).first;
    if (Dictionary* dict = it->second.dictionaryValue())
        return dict;
    // The name is taken by a single value in the root. It is left in place, and callers must
    // handle the null.
    platform::log(LogLevel::Warning, "Invalid group: '%s'. Value will not be saved.", group);
    return nullptr;
}

namespace {

/// The writable folder when `path` lies in it, else "" (the file's own folder).
std::string linkRootFor(const std::string& path) {
    const std::string writable = file::FileMgr::getWritableDir();
    // The slash is part of the comparison, so with the folder /data/app the path /data/app2/x does
    // not match. The size test also rejects the bare folder with nothing after its slash.
    if (!writable.empty() && path.size() > writable.size() + 1 &&
        path.compare(0, writable.size() + 1, writable + "/") == 0)
        return writable;
    return {};
}

} // namespace

// Members are initialised in the order of their declaration, and m_path is declared before
// m_link_root. Reordering them in the class would hand linkRootFor an unset path.
FileBackend::FileBackend(const std::string& fileName, bool absolute)
    : m_path(absolute ? fileName : absolutePathForFilename(fileName)),
      m_data(std::make_unique<FileBackendData>()), m_link_root(linkRootFor(m_path)) {
    std::vector<unsigned char> bytes;
    std::string error;
    switch (platform::readFileContents(m_path, bytes, &error)) {
    case platform::ReadStatus::Missing:
        // No file yet is the normal first start: nothing is logged or moved, and m_file_loaded
        // stays false.
        return;
    case platform::ReadStatus::Failed:
        setAsideUnusableFile(error);
        return;
    case platform::ReadStatus::Ok:
        break;
    }
    Value root;
    if (!platform::plist::parse(bytes.data(), bytes.size(), root, &error)) {
        setAsideUnusableFile(m_path + ": " + error);
        return;
    }
    // A property list may have any kind of value at its top, so a file that parses can still be
    // unusable here.
    Dictionary* dict = root.dictionaryValue();
    if (!dict) {
        setAsideUnusableFile(m_path + ": holds a " + platform::plist::typeName(root.type()) +
                             ", not a dictionary");
        return;
    }
    m_data->m_root = std::move(*dict);
    // Set only after every check has passed, so a derived store can tell a loaded file from an
    // empty start.
    m_file_loaded = true;
}

void FileBackend::setAsideUnusableFile(const std::string& why) const {
    std::string error;
    const std::string aside = platform::moveAside(m_path, &error);
    // An empty result means the file could not be moved and the log gives that second reason as
    // well. The store starts empty either way.
    if (aside.empty()) {
        platform::log(LogLevel::Error, "%s; starting empty (%s)", why.c_str(), error.c_str());
        return;
    }
    platform::log(LogLevel::Error, "%s; starting empty, the file is kept as %s", why.c_str(), aside.c_str());
}

FileBackend::~FileBackend() = default;

std::string FileBackend::absolutePathForFilename(const std::string& fileName) {
    return file::FileMgr::getWritableDir() + "/" + fileName;
}

// The pointer leads into the stored dictionary, so use it before the next write or delete. A null
// key counts as not found.
const Value* FileBackend::find(const char* key, const char* group) {
    Dictionary* dict = m_data->getGroup(group);
    if (!dict || !key)
        return nullptr;
    auto it = dict->find(key);
    return it == dict->end() ? nullptr : &it->second;
}

void FileBackend::store(Value value, const char* key, const char* group) {
    Dictionary* dict = m_data->getGroup(group);
    // Replaces a value of whatever kind was there: writing to the root under a group's name
    // removes that whole group.
    if (dict && key)
        dict->insert_or_assign(key, std::move(value));
    // Dirty even when the value was dropped: a save then still writes the groups created by lookups.
    m_dirty = true;
}

void FileBackend::write(bool value, const char* key, const char* group) {
    store(Value::boolean(value), key, group);
}

void FileBackend::write(int value, const char* key, const char* group) {
    store(Value::int32(value), key, group);
}

void FileBackend::write(double value, const char* key, const char* group) {
    store(Value::real64(value), key, group);
}

void FileBackend::write(const char* value, const char* key, const char* group) {
    // Returns before store, so a null text leaves the old value and the dirty mark as they were.
    if (!value) {
        platform::log(LogLevel::Warning, "No text given for key '%s'; nothing written.", key ? key : "");
        return;
    }
    store(Value::string(value), key, group);
}

void FileBackend::write(const std::vector<unsigned char>& value, const char* key, const char* group) {
    // Empty data is stored too: keeping the old bytes would silently undo the caller's write.
    store(Value::data(value), key, group);
}

bool FileBackend::read(bool defaultValue, const char* key, const char* group) {
    const Value* v = find(key, group);
    // The stored number need not have the requested type, because the accessor converts it: an int
    // 1 reads as true. A string such as "1" is not a number and gives the default.
    return v && v->isNumber() ? v->boolValue() : defaultValue;
}

int FileBackend::read(int defaultValue, const char* key, const char* group) {
    const Value* v = find(key, group);
    return v && v->isNumber() ? v->intValue() : defaultValue;
}

double FileBackend::read(double defaultValue, const char* key, const char* group) {
    const Value* v = find(key, group);
    return v && v->isNumber() ? v->doubleValue() : defaultValue;
}

std::string FileBackend::read(const char* defaultValue, const char* key, const char* group) {
    const Value* v = find(key, group);
    if (v && v->isString())
        return *v->stringValue();
    return defaultValue ? std::string(defaultValue) : std::string();
}

void FileBackend::read(std::vector<unsigned char>& out, const char* key, const char* group) {
    const Value* v = find(key, group);
    if (v && v->isData())
        out = *v->dataValue();
    else
        out.clear();
}

void FileBackend::deleteKey(const char* key, const char* group) {
    Dictionary* dict = m_data->getGroup(group);
    // A removal is a change like any write: without the dirty mark it would never reach the file.
    if (dict && key && dict->erase(key) > 0)
        m_dirty = true;
}

bool FileBackend::groupExists(const char* group) {
    // Looks in the root directly, because getGroup would create the group and the answer would
    // always be yes.
    return !group || !*group || m_data->m_root.contains(group);
}

bool FileBackend::keyExists(const char* key, const char* group) {
    return find(key, group) != nullptr;
}

std::vector<Key> FileBackend::allKeys(const char* group) {
    std::vector<Key> out;
    if (!group || !*group) {
        addKeys(m_data->m_root, out, nullptr);
        return out;
    }
    // Also avoids getGroup, so listing a missing group returns nothing and does not create it.
    auto it = m_data->m_root.find(group);
    if (it != m_data->m_root.end() && it->second.isDictionary())
        addKeys(*it->second.dictionaryValue(), out, group);
    return out;
}

// Only the nearest dictionary's name is kept, not the path. A root of {a: 1, g: {b: 2, h: {c: 3}}}
// lists {a, ""}, {b, g}, {c, h}; an empty dictionary adds no entry.
void addKeys(const Dictionary& dictionary, std::vector<Key>& out, const char* name) {
    for (const auto& [key, value] : dictionary) {
        if (const Dictionary* inner = value.dictionaryValue())
            addKeys(*inner, out, key.c_str());
        else
            out.push_back(Key{key, name ? name : ""});
    }
}

void FileBackend::reportSaveFailure(const std::string& why) const {
    platform::log(LogLevel::Error, "Failed to save!");
    platform::log(LogLevel::Error, "%s: %s", m_path.c_str(), why.c_str());
    // Besides the log, subscribers learn of the failure here, once for each failed save.
    onSaveFailed.publish(SaveFailure{m_path, why});
}

bool FileBackend::saveBytes(const std::vector<unsigned char>& bytes) {
    std::string error;
    if (platform::writeFileAtomically(m_path, bytes, &error, m_link_root))
        return true;
    // The failure is reported here, so callers of saveBytes only need to leave their changes
    // pending.
    reportSaveFailure(error);
    return false;
}

bool FileBackend::save(const Value& root) {
    std::vector<unsigned char> bytes;
    std::string error;
    // The bytes are complete in memory before the file is touched, so a value that cannot be
    // serialized leaves the old file intact.
    if (!platform::plist::serialize(root, platform::plist::Format::Xml, bytes, &error)) {
        reportSaveFailure(error);
        return false;
    }
    return saveBytes(bytes);
}

void FileBackend::flush() {
    if (!m_dirty)
        return;
    if (save(Value::dictionary(m_data->m_root)))
        m_dirty = false;
}

} // namespace storage
