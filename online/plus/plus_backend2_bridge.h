#pragma once
// The remote player data store's contact with the outside: its cache folder and the paths in it, the
// file names of players, and the fetch and upload of the player's remote copy through the network kit.
// Answers are handed back to the owning store, tagged with the ticket they were asked with, so the
// store can drop an answer that belongs to a session that has ended. Main thread only.

#include "online/plus/kit_types.h"
#include "platform/plist/value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace plus {
class Kit;
}

/// The kit's answer to a fetch, as the store receives it.
struct PlusReceivedUserData {
    plus::DataAnswer answer;
    std::uint64_t ticket = 0;
};

/// The kit's answer to an upload, as the store receives it.
struct PlusFlushFinished {
    plus::KitResult result;
    std::uint64_t ticket = 0;
};

class PlusBackend2Bridge : public std::enable_shared_from_this<PlusBackend2Bridge> {
public:
    using KitSource = std::function<std::shared_ptr<plus::Kit>()>;

    /// The cache folder is `writableDir` + "/" + `baseDirectory`; it is created (with its parents) when
    /// missing, and a failure to create it is only logged: the store's saves report their own.
    PlusBackend2Bridge(const std::string& writableDir, const std::string& baseDirectory);
    ~PlusBackend2Bridge();
    PlusBackend2Bridge(const PlusBackend2Bridge&) = delete;
    PlusBackend2Bridge& operator=(const PlusBackend2Bridge&) = delete;

    const std::string& cacheDir() const { return m_cache_dir; }
    /// The cache folder + "/" + name.
    std::string absolutePathForFile(const std::string& name) const;
    /// The file of the player with this network id: "gamer-" + the id with every byte that is not an
    /// ASCII letter or digit written as "_" and two hex digits, + ".plist". Distinct ids give distinct
    /// names ("a_b" and "ab", ids of punctuation only). "" for an id the kit would not accept.
    static std::string cacheFileFromPlayerId(const std::string& id);

    /// The kit the bridge talks to: the shared kit unless a test gives another.
    void setKitSource(KitSource source) { m_kit = std::move(source); }
    std::shared_ptr<plus::Kit> kit() const;
    /// The kit's current player, if any.
    std::optional<plus::User> currentUser() const;

    /// Asks the kit for `user`'s data under the key; the answer reaches the owner's received-data
    /// function with `ticket`. Nothing when `user` is not the kit's current player.
    bool retrieveUserData(const plus::User& user, std::uint64_t ticket);
    /// Uploads `root` plus "___plus+_timestamp" (now, seconds since 1970) as a binary property list for
    /// `user`; the answer reaches the owner's flush-finished function with `ticket`. False (logged) when
    /// nothing was sent.
    bool sendToPlus(const platform::plist::Dictionary& root, const plus::User& user, std::uint64_t ticket);

    /// The bytes an upload of `root` at `time` sends; false with `error` when they cannot be made.
    static bool encodeRemoteCopy(const platform::plist::Dictionary& root, double time, std::vector<unsigned char>& out,
                                 std::string& error);
    /// Replaces the clock uploads read (seconds since 1970); null restores the real one. For tests.
    static void setTimeHook(std::function<double()> hook);

    std::string m_userdataKey;
    /// Where the kit's answers go: set by the owning store, which clears them when it goes.
    std::function<void(PlusReceivedUserData&)> m_onReceivedUserData;
    std::function<void(PlusFlushFinished&)> m_onFlushFinished;

private:
    void receivedUserData(PlusReceivedUserData answer);
    void onPlusFlushFinished(PlusFlushFinished answer);

    std::string m_cache_dir;
    KitSource m_kit;
};

/// The root entry that carries the upload time in the remote copy, never kept locally.
inline constexpr const char* kPlusTimestampKey = "___plus+_timestamp";
