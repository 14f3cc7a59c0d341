/*
 * Keeps named settings in memory and mirrors them to a property-list file. The constructor loads
 * the whole dictionary, lookups read only memory, and a change rewrites the whole file. Entries of
 * other types are loaded and saved back too, though only booleans can be read or set here.
 */
#include "platform/user_defaults.h"

#include "platform/log.h"
#include "platform/paths.h"
#include "platform/private_file.h"
#include "platform/plist/serialization.h"

#include <memory>

namespace platform {

namespace {

// The slot is built on the first call, so it does not depend on the order in which globals are
// initialised.
std::unique_ptr<UserDefaults>& standardSlot() {
    static std::unique_ptr<UserDefaults> slot;
    return slot;
}

} // namespace

UserDefaults& UserDefaults::standard() {
    auto& slot = standardSlot();
    if (!slot)
        slot = std::make_unique<UserDefaults>(writableDir() + "/user_defaults.plist");
    return *slot;
}

// Destroys the object, so references obtained from standard() before this call must not be used
// again.
void UserDefaults::resetStandard() {
    standardSlot().reset();
}

UserDefaults::UserDefaults(std::string path) : m_path(std::move(path)) {
    std::vector<unsigned char> bytes;
    std::string error;
    const platform::ReadStatus status = platform::readFileContents(m_path, bytes, &error);
    if (status == platform::ReadStatus::Missing)
        return;
    plist::Value root;
    // The checks stop at the first failure. A file that parses but has another root leaves `error`
    // empty, hence the fallback text in the log.
    if (status != platform::ReadStatus::Ok || !plist::parse(bytes.data(), bytes.size(), root, &error) ||
        !root.isDictionary()) {
        log(LogLevel::Warning, "user defaults in %s cannot be read (%s); starting empty", m_path.c_str(),
            error.empty() ? "not a dictionary" : error.c_str());
        return;
    }
    m_values = *root.dictionaryValue();
}

bool UserDefaults::boolForKey(std::string_view key) const {
    auto it = m_values.find(key);
    return it != m_values.end() && it->second.type() == plist::Type::Boolean && it->second.boolValue();
}

bool UserDefaults::hasKey(std::string_view key) const {
    return m_values.find(key) != m_values.end();
}

bool UserDefaults::setBool(std::string_view key, bool value) {
    // Memory changes first and is not rolled back if saving fails.
    m_values.insert_or_assign(std::string(key), plist::Value::boolean(value));
    return save();
}

bool UserDefaults::save() const {
    std::vector<unsigned char> bytes;
    std::string error;
    if (!plist::serialize(plist::Value::dictionary(m_values), plist::Format::Xml, bytes, &error) ||
        !platform::writeFileAtomically(m_path, bytes, &error)) {
        log(LogLevel::Warning, "user defaults cannot be saved in %s: %s", m_path.c_str(), error.c_str());
        return false;
    }
    return true;
}

} // namespace platform
