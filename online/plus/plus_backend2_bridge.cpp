/*
 * Names each player's cache file and carries that player's data to and from the network kit. A
 * request goes out only if the given player is still the kit's current one. The answer returns
 * through a weak call that adds the ticket and passes it to the owner's callback; with no callback
 * set, it is dropped. The bridge must be held by a shared_ptr, because weak_from_this() is empty
 * otherwise.
 */
#include "online/plus/plus_backend2_bridge.h"

#include "online/plus/kit.h"
#include "platform/hex.h"
#include "platform/log.h"
#include "platform/plist/serialization.h"
#include "shell/kit/weak_action.h"

#include <chrono>
#include <filesystem>
#include <system_error>

using platform::LogLevel;
using platform::plist::Dictionary;
using platform::plist::Value;

namespace {

// Returned by reference so that setTimeHook can replace the one function-local static that now()
// reads.
std::function<double()>& timeHook() {
    static std::function<double()> hook;
    return hook;
}

double now() {
    if (timeHook())
        return timeHook()();
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Tests ASCII ranges directly because isalnum depends on the locale; bytes from 0x80 up are always
// refused.
bool isAsciiAlphanumeric(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

PlusBackend2Bridge::PlusBackend2Bridge(const std::string& writableDir, const std::string& baseDirectory)
    : m_cache_dir(writableDir + "/" + baseDirectory), m_kit([] { return plus::Kit::sharedPtr(); }) {
    std::error_code error;
    // This overload reports failure through the error code instead of throwing, and a folder that
    // already exists is no error.
    std::filesystem::create_directories(m_cache_dir, error);
    if (error)
        platform::log(LogLevel::Error, "Cannot create the player data folder %s: %s", m_cache_dir.c_str(),
                      error.message().c_str());
}

PlusBackend2Bridge::~PlusBackend2Bridge() = default;

std::string PlusBackend2Bridge::absolutePathForFile(const std::string& name) const {
    return m_cache_dir + "/" + name;
}

std::string PlusBackend2Bridge::cacheFileFromPlayerId(const std::string& id) {
    // Callers must check for the empty name: joined to the cache folder, it would give the
    // folder's own path.
    if (!plus::isValidUserId(id))
        return {};
    std::string name = "gamer-";
    // Read as unsigned char so that bytes above 127 stay positive and the shift below gives 0 to
    // 15.
    for (unsigned char c : id) {
        if (isAsciiAlphanumeric(c)) {
            name += static_cast<char>(c);
        } else {
            // "_" is escaped too, so no two ids meet in one name.
            name += '_';
            // High digit first: "@" (0x40) becomes "_40". The second call passes the whole byte,
            // so hexDigit must use only its low four bits.
            name += platform::hexDigit(c >> 4);
            name += platform::hexDigit(c);
        }
    }
    return name + ".plist";
}

std::shared_ptr<plus::Kit> PlusBackend2Bridge::kit() const {
    return m_kit ? m_kit() : nullptr;
}

std::optional<plus::User> PlusBackend2Bridge::currentUser() const {
    auto k = kit();
    return k ? k->currentUser() : std::nullopt;
}

bool PlusBackend2Bridge::retrieveUserData(const plus::User& user, std::uint64_t ticket) {
    auto k = kit();
    // An empty optional differs from every user, so this also refuses when nobody is logged in.
    if (!k || k->currentUser() != user)
        return false;
    k->fetchData(
        user, m_userdataKey,
        weakCall(weak_from_this().lock(), [ticket](PlusBackend2Bridge& self, const plus::DataAnswer& answer) {
            self.receivedUserData({answer, ticket});
        }));
    return true;
}

bool PlusBackend2Bridge::encodeRemoteCopy(const Dictionary& root, double time, std::vector<unsigned char>& out,
                                          std::string& error) {
    // Works on a copy so the timestamp stays out of the caller's root; insert_or_assign overwrites
    // one already there.
    Dictionary copy = root;
    copy.insert_or_assign(kPlusTimestampKey, Value::real64(time));
    return platform::plist::serialize(Value::dictionary(std::move(copy)), platform::plist::Format::Binary, out,
                                      &error);
}

bool PlusBackend2Bridge::sendToPlus(const Dictionary& root, const plus::User& user, std::uint64_t ticket) {
    auto k = kit();
    if (!k || k->currentUser() != user)
        return false;
    std::vector<unsigned char> bytes;
    std::string error;
    // Encoding comes before the kit call, so a root that cannot be serialized sends nothing.
    if (!encodeRemoteCopy(root, now(), bytes, error)) {
        platform::log(LogLevel::Error, "Error during PlusImpl::flush: '%s'", error.c_str());
        return false;
    }
    k->storeData(
        user, m_userdataKey, std::move(bytes), 0,
        weakCall(weak_from_this().lock(), [ticket](PlusBackend2Bridge& self, const plus::KitResult& result) {
            self.onPlusFlushFinished({result, ticket});
        }));
    return true;
}

void PlusBackend2Bridge::receivedUserData(PlusReceivedUserData answer) {
    if (m_onReceivedUserData)
        m_onReceivedUserData(answer);
}

void PlusBackend2Bridge::onPlusFlushFinished(PlusFlushFinished answer) {
    if (m_onFlushFinished)
        m_onFlushFinished(answer);
}

void PlusBackend2Bridge::setTimeHook(std::function<double()> hook) {
    timeHook() = std::move(hook);
}
