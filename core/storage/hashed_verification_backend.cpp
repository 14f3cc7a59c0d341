#include "core/storage/hashed_verification_backend.h"

#include "core/storage/digest.h"
#include "platform/log.h"
#include "platform/plist/serialization.h"

#include <cstring>
#include <ctime>
#include <optional>

namespace storage {
namespace {

using platform::LogLevel;
using platform::plist::Dictionary;
using platform::plist::Value;

std::function<std::int64_t()>& timeHook() {
    static std::function<std::int64_t()> hook;
    return hook;
}

std::int64_t now() {
    if (timeHook())
        return timeHook()();
    return static_cast<std::int64_t>(std::time(nullptr));
}

// The verified content of a hashed file's outer dictionary, or nothing when it does not verify.
std::optional<Dictionary> verify(Dictionary& outer, const salt::SaltDescriptor& salt) {
    auto data = outer.find("data");
    auto ts = outer.find("ts");
    auto checksum = outer.find("checksum");
    if (data == outer.end() || !data->second.isDictionary() || ts == outer.end() || !ts->second.isNumber() ||
        checksum == outer.end() || !checksum->second.isData())
        return std::nullopt;
    const std::optional<md5::Hash> digest =
        computeChecksum(*data->second.dictionaryValue(), ts->second.int64Value(), salt);
    const auto& stored = *checksum->second.dataValue();
    if (!digest || stored.size() != digest->bytes.size() ||
        std::memcmp(stored.data(), digest->bytes.data(), stored.size()) != 0)
        return std::nullopt;
    return std::move(*data->second.dictionaryValue());
}

// What a dictionary becomes after a trip through the file: the XML form cannot keep everything (-0.0
// comes back as 0.0), and the checksum must cover what the next load will see.
std::optional<Dictionary> asReadBack(const Dictionary& data, std::string& error) {
    std::vector<unsigned char> bytes;
    Value back;
    if (!platform::plist::serialize(Value::dictionary(data), platform::plist::Format::Xml, bytes, &error) ||
        !platform::plist::parse(bytes.data(), bytes.size(), back, &error) || !back.isDictionary())
        return std::nullopt;
    return std::move(*back.dictionaryValue());
}

} // namespace

HashedVerificationBackend::HashedVerificationBackend(const std::string& fileName, int saltVersion,
                                                     bool absolute)
    : FileBackend(fileName, absolute), m_salt(salt::getSalt(saltVersion)) {
    Dictionary outer = std::move(m_data->m_root);
    m_data->m_root = Dictionary();
    if (!m_salt.table) {
        platform::log(LogLevel::Error, "Unknown salt version %d: %s stays unread and will not be saved.",
                      saltVersion, m_path.c_str());
        return;
    }
    if (std::optional<Dictionary> data = verify(outer, m_salt))
        m_data->m_root = std::move(*data);
    else if (m_file_loaded)
        setAsideUnusableFile(m_path + ": does not pass its check");
}

HashedVerificationBackend::~HashedVerificationBackend() = default;

void HashedVerificationBackend::setTimeHook(std::function<std::int64_t()> hook) {
    timeHook() = std::move(hook);
}

void HashedVerificationBackend::flush() {
    if (!m_dirty)
        return;
    std::string error;
    const std::int64_t ts = now();
    std::optional<Dictionary> data = asReadBack(m_data->m_root, error);
    if (!data) {
        reportSaveFailure(error);
        return;
    }
    const std::optional<md5::Hash> checksum = computeChecksum(*data, ts, m_salt);
    if (!checksum) {
        reportSaveFailure("no checksum can be made with this salt version and save time");
        return;
    }
    Dictionary outer;
    outer.emplace("checksum", Value::data({checksum->bytes.begin(), checksum->bytes.end()}));
    outer.emplace("data", Value::dictionary(std::move(*data)));
    // 64-bit: a 32-bit save time would wrap in 2038 and break every later file.
    outer.emplace("ts", Value::int64(ts));

    // Check the exact bytes before they replace the old file: a file that would not verify on the next
    // load would lose the player's progress.
    std::vector<unsigned char> bytes;
    Value reread;
    if (!platform::plist::serialize(Value::dictionary(outer), platform::plist::Format::Xml, bytes, &error) ||
        !platform::plist::parse(bytes.data(), bytes.size(), reread, &error)) {
        reportSaveFailure(error);
        return;
    }
    if (!reread.isDictionary() || !verify(*reread.dictionaryValue(), m_salt)) {
        reportSaveFailure("the file would not pass its own check");
        return;
    }
    if (saveBytes(bytes))
        m_dirty = false;
}

} // namespace storage
