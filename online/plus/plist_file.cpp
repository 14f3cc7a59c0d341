/*
 * Reads and writes whole property-list files as dictionaries and picks typed values out of them. A
 * read sorts the outcome into good, missing or damaged, and a register shared by the whole process
 * keeps repeated reads of one bad file from filling the log. The helpers for numbers and strings
 * skip what has the wrong type instead of failing.
 */
#include "online/plus/plist_file.h"

#include "platform/log.h"
#include "platform/private_file.h"
#include "platform/plist/serialization.h"

#include <filesystem>
#include <mutex>
#include <set>

namespace plus {

using platform::plist::Array;
using platform::plist::Dictionary;
using platform::plist::Value;

namespace {

/// Files are read again at every turn of the game (a pending award at every check): a damaged one is
/// reported once, until it reads well again.
class DamageReports {
public:
    template <class... Args> void report(const std::string& path, const char* format, Args... args) {
        std::lock_guard lock(m_mutex);
        // insert tells whether the path is new to the set, so further reports for it stay silent
        // until readWell removes it.
        if (m_reported.insert(path).second)
            platform::log(platform::LogLevel::Warning, format, args...);
    }
    void readWell(const std::string& path) {
        std::lock_guard lock(m_mutex);
        m_reported.erase(path);
    }

private:
    std::mutex m_mutex;
    std::set<std::string> m_reported;
};

DamageReports& damageReports() {
    static DamageReports reports;
    return reports;
}

} // namespace

PlistRead readPlistFile(const std::string& path, Dictionary& out) {
    std::vector<unsigned char> bytes;
    std::string error;
    switch (platform::readFileContents(path, bytes, &error)) {
    case platform::ReadStatus::Missing:
        // A missing file counts as well, so if it comes back damaged that is logged anew.
        damageReports().readWell(path);
        out.clear();
        return PlistRead::Missing;
    case platform::ReadStatus::Failed:
        damageReports().report(path, "online: %s cannot be read: %s", path.c_str(), error.c_str());
        return PlistRead::Damaged;
    case platform::ReadStatus::Ok:
        break;
    }
    // Parsed into a local value first, so that out changes only after both checks have passed.
    Value root;
    if (!platform::plist::parse(bytes.data(), bytes.size(), root, &error) || !root.isDictionary()) {
        damageReports().report(path, "online: %s is damaged; it is left as it is", path.c_str());
        return PlistRead::Damaged;
    }
    damageReports().readWell(path);
    out = *root.dictionaryValue();
    return PlistRead::Ok;
}

bool writePlistFile(const std::string& path, const Dictionary& root) {
    std::error_code ec;
    // The error code keeps a failure here from throwing; without the folder, the write below fails
    // and is logged.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::vector<unsigned char> bytes;
    std::string error;
    // Serializing comes first, so a dictionary that cannot be encoded never reaches the file.
    if (!platform::plist::serialize(Value::dictionary(root), platform::plist::Format::Xml, bytes, &error) ||
        !platform::writeFileAtomically(path, bytes, &error)) {
        platform::log(platform::LogLevel::Warning, "online: %s cannot be written: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

std::set<unsigned> numbersIn(const Dictionary& root, const char* key) {
    std::set<unsigned> out;
    auto it = root.find(key);
    // Entries out of range are dropped, not wrapped: 4294967295 is kept, while 4294967296 would
    // become 0 in the cast.
    if (it != root.end() && it->second.arrayValue() != nullptr)
        for (const Value& v : *it->second.arrayValue())
            if (v.isInteger() && v.int64Value() >= 0 && v.int64Value() <= 0xffffffffll)
                out.insert(static_cast<unsigned>(v.int64Value()));
    return out;
}

// The set makes the array ascending and free of duplicates, and int64 holds every 32-bit unsigned
// value, so numbersIn reads back the same set.
Value numbersValue(const std::set<unsigned>& numbers) {
    Array array;
    for (unsigned n : numbers)
        array.push_back(Value::int64(n));
    return Value::array(std::move(array));
}

// Callers cannot tell an absent key from a stored empty string.
std::string stringIn(const Dictionary& root, const char* key) {
    auto it = root.find(key);
    return it != root.end() && it->second.stringValue() ? *it->second.stringValue() : std::string();
}

} // namespace plus
