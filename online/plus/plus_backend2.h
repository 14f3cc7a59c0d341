#pragma once
// The player's data store while the social network may be in play. It serves a local hashed file (the
// anonymous data, or the file of the player whose progress is active) and mirrors it to the player's
// remote copy on the network, so progress follows a player from one computer to another.
//
// Files, in the cache folder (writable folder + "/" + base directory):
//     default.data.plist    the anonymous data; while a player's data is active, a symbolic link whose
//                           target is that player's file name (a bare name in the same folder)
//     gamer-<id>.plist      one player's data, named after the network's player id
// Both are hashed property-list files. Every file and link is replaced through a temporary file and a
// rename, so a program stopped at any moment leaves files that load.
//
// The remote copy (key "userdata", permissions 0) is a binary property list of the root plus
// "___plus+_timestamp". Nothing is uploaded until the network has answered a fetch of the player's
// copy: a failed fetch leaves the store "not received". A copy that arrives but cannot be read (not a
// property list, over the size cap) or that the kit found altered (the local kit signs its copies) is
// not merged; the player is told once in the run, and the next save replaces it with the local
// progress. An upload stays pending until the network confirms it.
//
// On login the active data is merged into (or copied to) the player's file, which becomes active
// behind the link; another player's file is never merged in nor removed. On logout the link goes and
// an empty anonymous store opens. Main thread only.

#include "core/event.h"
#include "core/storage/conflict_resolution.h"
#include "core/storage/file_backend.h"
#include "core/storage/storage_backend.h"
#include "online/plus/kit_types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <optional>
#include <string>
#include <vector>

class PlusBackend2Bridge;

namespace storage {

class PlusBackend2 : public StorageBackend, public ConflictResolutionSupportMixin {
public:
    /// Opens the active file of `baseDir` in the writable folder (`writableDir` when given, for
    /// tests). When a player is logged in already (the session the last run left), the login steps
    /// run on the next pass of the main run loop, after the owner has set the merge rules.
    PlusBackend2(const std::string& userdataKey, const std::string& baseDir, int saltVersion,
                 const std::string& writableDir = "");
    /// Unsubscribes, drops pending answers, and deletes the local store without flushing it.
    ~PlusBackend2() override;
    PlusBackend2(const PlusBackend2&) = delete;
    PlusBackend2& operator=(const PlusBackend2&) = delete;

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

    /// Saves the local file; then, while the player's copy has been received, uploads when the data
    /// changed since the last confirmed upload (or an upload failed). While it has not been received,
    /// asks for it again instead.
    void flush() override;

    /// `g_onPlusLogin` and `g_onPlusLogout` (plus_events.h); the payload is ignored.
    void _onPlusUserLogin(void*);
    void _onPlusUserLogout(void*);
    /// The kit's answer to a fetch (a `PlusReceivedUserData`).
    void _onPlusReceivedUserData(void* answer);
    /// The kit's answer to an upload (a `PlusFlushFinished`).
    void _onPlusFlushFinished(void* answer);

    PlusBackend2Bridge& bridge() { return *m_bridge; }
    /// The local file being served.
    const std::string& activePath() const { return m_local->m_path; }
    bool received() const { return m_received; }
    bool anonymous() const { return m_anonymous; }
    /// Changes of the logged-in player's data not yet confirmed by the network.
    bool uploadPending() const { return m_sessionUser && m_changes != m_confirmedChanges; }
    /// A fetch or an upload awaits its answer.
    bool requestsUnderway() const { return m_fetchInFlight || m_uploadInFlight; }

    /// Replaces how the player is told that the copy on the network could not be read (an alert on
    /// the key window by default). For tests.
    void setPlayerNotice(std::function<void(const std::string& title, const std::string& message)> notice) {
        m_playerNotice = std::move(notice);
    }

    /// The largest remote copy taken in (bytes).
    static constexpr std::size_t kMaxRemoteBytes = plus::kMaxDataBytes;

private:
    /// A hashed store over the file at the absolute `path`.
    std::unique_ptr<FileBackend> openLocal(const std::string& path) const;
    /// The path "default.data.plist" leads to: the link's target in the cache folder, or the file
    /// itself (`linked` false). A link that leads anywhere else is moved aside.
    std::string resolveDefault(bool& linked) const;
    /// Points "default.data.plist" at `fileName` through a temporary link renamed over it.
    bool relinkDefault(const std::string& fileName) const;
    void login(const plus::User& user);
    void fetch();
    void upload();
    void startUpIfLoggedIn();
    std::string defaultAbsolutePath() const;

    std::string m_base_dir;
    std::string m_default_path; ///< base directory + "/default.data.plist", relative to the writable folder
    std::unique_ptr<FileBackend> m_local;
    int m_salt_version;
    std::shared_ptr<PlusBackend2Bridge> m_bridge;
    bool m_received = false;
    bool m_anonymous = true;

    /// The player whose data is active and mirrored; none while logged out (or after a failed switch).
    std::optional<plus::User> m_sessionUser;
    /// Tags requests; a new login or logout makes the answers of older requests stale.
    std::uint64_t m_session = 1;
    bool m_fetchInFlight = false;
    bool m_uploadInFlight = false;
    std::uint64_t m_changes = 0;           ///< counts changes of the data since the session began
    std::uint64_t m_confirmedChanges = 0; ///< changes the network has confirmed
    std::uint64_t m_sentChanges = 0;      ///< changes the upload in flight carries

    std::function<void(const std::string&, const std::string&)> m_playerNotice;
    std::set<std::string> m_toldUnreadable; ///< players told in this run that their copy was unreadable

    evt::Subscription m_loginSubscription;
    evt::Subscription m_logoutSubscription;
};

} // namespace storage
