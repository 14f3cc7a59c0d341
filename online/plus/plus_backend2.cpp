/*
 * Keeps a player's saved data in a local file, mirrors it to the network and switches files as
 * players log in and out. Reads and writes go to m_local; flush() saves it and then starts a fetch
 * or an upload. After a login the remote copy has to be fetched and dealt with before anything is
 * uploaded, which m_received records. Login and logout raise m_session, which travels with each
 * request as its ticket, so answers for an ended session are dropped. The default path is either a
 * plain file of anonymous data or a link to a player's file, which lets the next start open the
 * same data.
 */
#include "online/plus/plus_backend2.h"

#include "core/file_mgr.h"
#include "core/storage/hashed_verification_backend.h"
#include "core/storage/merge.h"
#include "online/plus/kit.h"
#include "online/plus/plus_backend2_bridge.h"
#include "online/plus/plus_events.h"
#include "platform/log.h"
#include "platform/private_file.h"
#include "platform/ui/alert_view.h"
#include "platform/plist/serialization.h"
#include "platform/ui/run_loop.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storage {
namespace {

using platform::LogLevel;
using platform::plist::Dictionary;
using platform::plist::Value;

constexpr const char* kDefaultFile = "default.data.plist";
constexpr const char* kStartUpPerform = "PlusBackend2.startUp";

/// Modification time of the file a path leads to (links followed), seconds since 1970.
std::optional<double> modificationTime(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    // The nanoseconds become a fraction, so two saves within one second can still be ordered: 100
    // s and 500000000 ns give 100.5.
    return double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) * 1e-9;
}

bool isLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// lstat does not follow links, so a link counts as existing even when its target is gone.
bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

/// A link's target the store may follow: a plain name of a file beside the link.
bool isBareFileName(const std::string& name) {
    // A name with a slash could lead out of the folder, and the default file's own name would make
    // the link point to itself.
    return !name.empty() && name.size() <= 255 && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos && name != "." && name != ".." && name != kDefaultFile;
}

/// The remote copy's dictionary without its timestamp, and the timestamp (0 when absent). False with
/// `why` when the bytes are not a copy this store can merge.
bool decodeRemoteCopy(const std::vector<unsigned char>& bytes, Dictionary& out, double& time, std::string& why) {
    if (bytes.empty()) {
        why = "the copy is empty";
        return false;
    }
    if (bytes.size() > PlusBackend2::kMaxRemoteBytes) {
        why = "the copy is larger than " + std::to_string(PlusBackend2::kMaxRemoteBytes) + " bytes";
        return false;
    }
    Value root;
    std::string error;
    if (!platform::plist::parse(bytes.data(), bytes.size(), root, &error)) {
        why = "not a property list: " + error;
        return false;
    }
    Dictionary* dict = root.dictionaryValue();
    if (!dict) {
        why = std::string("holds a ") + platform::plist::typeName(root.type()) + ", not a dictionary";
        return false;
    }
    time = 0;
    if (auto it = dict->find(kPlusTimestampKey); it != dict->end()) {
        // NaN or infinity would make the later comparison with the local file's time meaningless.
        if (!it->second.isNumber() || it->second.type() == platform::plist::Type::Boolean ||
            !std::isfinite(it->second.doubleValue())) {
            why = std::string("its \"") + kPlusTimestampKey + "\" is not a time";
            return false;
        }
        time = it->second.doubleValue();
        // The timestamp is taken out so that it is neither merged into the player's data nor makes
        // the copy differ from local data when the two are compared.
        dict->erase(it);
    }
    out = std::move(*dict);
    return true;
}

/// `root` as it comes back from the remote copy's form, to compare it with a received copy.
std::optional<Dictionary> asRemoteForm(const Dictionary& root) {
    std::vector<unsigned char> bytes;
    Value back;
    // When either step fails there is no value, and the caller then counts the data as different
    // and uploads it.
    if (!platform::plist::serialize(Value::dictionary(root), platform::plist::Format::Binary, bytes) ||
        !platform::plist::parse(bytes.data(), bytes.size(), back) || !back.isDictionary())
        return std::nullopt;
    return std::move(*back.dictionaryValue());
}

} // namespace

PlusBackend2::PlusBackend2(const std::string& userdataKey, const std::string& baseDir, int saltVersion,
                           const std::string& writableDir)
    : m_base_dir(baseDir), m_default_path(baseDir + "/" + kDefaultFile), m_salt_version(saltVersion),
      m_bridge(std::make_shared<PlusBackend2Bridge>(
          writableDir.empty() ? file::FileMgr::getWritableDir() : writableDir, baseDir)) {
    m_bridge->m_userdataKey = userdataKey;
    // Both callbacks hold a bare pointer to this store, so the destructor has to clear them: the
    // bridge is shared and can outlive the store.
    m_bridge->m_onReceivedUserData = [this](PlusReceivedUserData& answer) { _onPlusReceivedUserData(&answer); };
    m_bridge->m_onFlushFinished = [this](PlusFlushFinished& answer) { _onPlusFlushFinished(&answer); };
    m_playerNotice = [](const std::string& title, const std::string& message) {
        auto alert = std::make_shared<platform::ui::AlertView>(title, message,
                                                               std::weak_ptr<platform::ui::AlertViewDelegate>(), "OK");
        alert->show();
    };

    bool linked = false;
    // The local data is opened before the login and logout events are subscribed to, as their
    // handlers use m_local. Data reached through a link belongs to a player, so it is not
    // anonymous.
    m_local = openLocal(resolveDefault(linked));
    m_anonymous = !linked;

    m_loginSubscription = evt::Subscription(g_onPlusLogin.getEvt(), evt::memberCallback(this, &PlusBackend2::_onPlusUserLogin));
    m_logoutSubscription =
        evt::Subscription(g_onPlusLogout.getEvt(), evt::memberCallback(this, &PlusBackend2::_onPlusUserLogout));
    // The network restores the last run's session before the store exists; its login steps wait for
    // the owner to set the merge rules.
    platform::ui::RunLoop::main().performAfter(0, [this] { startUpIfLoggedIn(); }, this, kStartUpPerform);
}

PlusBackend2::~PlusBackend2() {
    // The queued start-up call also holds a bare pointer to this store and must not run after it
    // is gone.
    platform::ui::RunLoop::main().cancelPerforms(this);
    m_bridge->m_onReceivedUserData = nullptr;
    m_bridge->m_onFlushFinished = nullptr;
}

std::string PlusBackend2::defaultAbsolutePath() const {
    return m_bridge->absolutePathForFile(kDefaultFile);
}

std::unique_ptr<FileBackend> PlusBackend2::openLocal(const std::string& path) const {
    return std::make_unique<HashedVerificationBackend>(path, m_salt_version, true);
}

std::string PlusBackend2::resolveDefault(bool& linked) const {
    const std::string path = defaultAbsolutePath();
    linked = false;
    if (!isLink(path))
        return path;
    std::vector<char> buffer(4096);
    // readlink adds no terminating zero and cuts a long target without an error. A result that
    // fills all 4096 bytes may therefore be incomplete and is refused below.
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    const std::string target = length > 0 ? std::string(buffer.data(), std::size_t(length)) : std::string();
    if (length > 0 && std::size_t(length) < buffer.size() && isBareFileName(target)) {
        linked = true;
        return m_bridge->absolutePathForFile(target);
    }
    // The refused link is moved away to free the path for a plain anonymous file.
    std::string error;
    const std::string aside = platform::moveAside(path, &error);
    platform::log(LogLevel::Error, "%s: a link to '%s', not to a player's file beside it; %s", path.c_str(),
                  target.c_str(), aside.empty() ? error.c_str() : ("kept as " + aside).c_str());
    return path;
}

bool PlusBackend2::relinkDefault(const std::string& fileName) const {
    const std::string path = defaultAbsolutePath();
    // symlink cannot replace an existing entry, so the link is made under a temporary name and
    // renamed over the default path in one step. If either call fails, the old entry is still in
    // place. The process id keeps two running programs from using the same temporary name.
    const std::string temporary =
        m_bridge->absolutePathForFile(std::string(".") + kDefaultFile + ".link-" + std::to_string(::getpid()));
    ::unlink(temporary.c_str());
    if (::symlink(fileName.c_str(), temporary.c_str()) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        // The error is saved first because the unlink that follows can overwrite errno.
        const int error = errno;
        ::unlink(temporary.c_str());
        platform::log(LogLevel::Error, "%s: cannot link it to %s: %s", path.c_str(), fileName.c_str(),
                      std::strerror(error));
        return false;
    }
    // Syncing the folder makes the rename itself last through a power cut. If the folder cannot be
    // opened, the link is in place all the same, so the result stays true.
    const int folder = ::open(m_bridge->cacheDir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

// This call and the ones below work on the local data alone; network requests are left to flush().
void PlusBackend2::write(bool value, const char* key, const char* group) {
    m_local->write(value, key, group);
}
void PlusBackend2::write(int value, const char* key, const char* group) {
    m_local->write(value, key, group);
}
void PlusBackend2::write(double value, const char* key, const char* group) {
    m_local->write(value, key, group);
}
void PlusBackend2::write(const char* value, const char* key, const char* group) {
    m_local->write(value, key, group);
}
void PlusBackend2::write(const std::vector<unsigned char>& value, const char* key, const char* group) {
    m_local->write(value, key, group);
}
bool PlusBackend2::read(bool defaultValue, const char* key, const char* group) {
    return m_local->read(defaultValue, key, group);
}
int PlusBackend2::read(int defaultValue, const char* key, const char* group) {
    return m_local->read(defaultValue, key, group);
}
double PlusBackend2::read(double defaultValue, const char* key, const char* group) {
    return m_local->read(defaultValue, key, group);
}
std::string PlusBackend2::read(const char* defaultValue, const char* key, const char* group) {
    return m_local->read(defaultValue, key, group);
}
void PlusBackend2::read(std::vector<unsigned char>& out, const char* key, const char* group) {
    m_local->read(out, key, group);
}
void PlusBackend2::deleteKey(const char* key, const char* group) {
    m_local->deleteKey(key, group);
}
bool PlusBackend2::groupExists(const char* group) {
    return m_local->groupExists(group);
}
bool PlusBackend2::keyExists(const char* key, const char* group) {
    return m_local->keyExists(key, group);
}
std::vector<Key> PlusBackend2::allKeys(const char* group) {
    return m_local->allKeys(group);
}

void PlusBackend2::flush() {
    // Read before the local flush, which clears the flag when it succeeds. m_changes counts the
    // flushes that had something to save.
    const bool wasDirty = m_local->m_dirty;
    m_local->flush();
    if (wasDirty)
        ++m_changes;
    // m_sessionUser is empty while nobody is logged in and after a login that could not set up the
    // player's file; such data is saved locally only. The comparison also stops a save when the
    // network already names a different player.
    if (!m_sessionUser || m_bridge->currentUser() != m_sessionUser)
        return;
    if (!m_received)
        fetch(); // the last fetch failed or brought an unreadable copy: ask again, upload nothing
    else
        upload();
}

void PlusBackend2::fetch() {
    if (!m_sessionUser || m_fetchInFlight)
        return;
    // The flag is set only when the request was started, so after a refusal the next flush() can
    // try again.
    if (m_bridge->retrieveUserData(*m_sessionUser, m_session))
        m_fetchInFlight = true;
}

void PlusBackend2::upload() {
    // Without m_received an upload could replace remote progress that has not been merged yet.
    if (!m_sessionUser || !m_received || m_uploadInFlight || !uploadPending())
        return;
    // The count is taken before sending so that only what this upload carries is confirmed later.
    // If change 3 is being sent and a save raises m_changes to 4, the answer confirms 3 and the
    // fourth change still counts as unsent.
    const std::uint64_t sending = m_changes;
    if (m_bridge->sendToPlus(m_local->m_data->m_root, *m_sessionUser, m_session)) {
        m_uploadInFlight = true;
        m_sentChanges = sending;
    }
}

void PlusBackend2::startUpIfLoggedIn() {
    if (auto user = m_bridge->currentUser(); user && user != m_sessionUser)
        login(*user);
}

void PlusBackend2::_onPlusUserLogin(void*) {
    // The login is handled here, so the queued start-up call must not handle it a second time.
    platform::ui::RunLoop::main().cancelPerforms(this, kStartUpPerform);
    if (auto user = m_bridge->currentUser())
        login(*user);
    else
        platform::log(LogLevel::Warning, "A login was announced but the network has no current player.");
}

// The session state is cleared first and m_sessionUser is set again only once the player's file is
// active. An early return therefore leaves a store that saves locally and sends nothing.
void PlusBackend2::login(const plus::User& user) {
    ++m_session;
    m_received = false;
    m_sessionUser.reset();
    m_fetchInFlight = m_uploadInFlight = false;
    m_changes = m_confirmedChanges = m_sentChanges = 0;
    // The old data is saved to its own file before the switch, and its modification time is
    // compared further down.
    m_local->flush();

    const std::string gamerFile = PlusBackend2Bridge::cacheFileFromPlayerId(user.id);
    if (gamerFile.empty()) {
        platform::log(LogLevel::Error, "The network's player id is not usable for a file name; the player's data "
                                       "stays on the data already active and is not mirrored.");
        return;
    }
    const std::string current = m_local->m_path;
    const std::string gamerPath = m_bridge->absolutePathForFile(gamerFile);
    // This is the usual case after a restart, when the link has already led to this player's file:
    // there is nothing to copy, merge or announce.
    if (current == gamerPath) {
        m_anonymous = false;
        m_sessionUser = user;
        fetch();
        return;
    }

    // Only anonymous data is carried over; another player's file stays that player's, untouched.
    const bool currentIsAnonymousFile = current == defaultAbsolutePath();
    std::unique_ptr<FileBackend> next = openLocal(gamerPath);
    bool anonymous = false;
    // Tested after openLocal(), because opening can set aside a file that fails its check. Such a
    // player is then treated like one without a file.
    if (!exists(gamerPath)) {
        if (currentIsAnonymousFile) {
            next->m_data->m_root = m_local->m_data->m_root;
            anonymous = m_anonymous; // a copy: the remote copy is merged as with the anonymous data
        }
    } else if (currentIsAnonymousFile) {
        const auto currentTime = modificationTime(current);
        const auto gamerTime = modificationTime(gamerPath);
        // Equal times favour the current data, and so does a player's file whose time cannot be
        // read. With the current file at 200 and the player's at 150, the current data counts as
        // newer.
        const bool currentIsNewer = currentTime && (!gamerTime || *currentTime >= *gamerTime);
        if (_mergeDataSources(m_local->m_data->m_root, next->m_data->m_root, nullptr, currentIsNewer, m_anonymous,
                              this, m_delegate))
            next->m_dirty = true;
    }
    if (!exists(gamerPath))
        next->m_dirty = true; // also when the file failed its check and was set aside: never a dangling link
    next->flush();
    // A flag still set after the flush means the save failed. m_local has not been replaced yet,
    // so the old data simply stays active.
    if (next->m_dirty) {
        platform::log(LogLevel::Error, "%s cannot be saved; the data already active stays and is not mirrored.",
                      gamerPath.c_str());
        return;
    }
    // The link is made only after the player's file is saved: the rename replaces a plain
    // anonymous file, whose data has to be in the player's file by then.
    relinkDefault(gamerFile);

    // Compared before the move, which leaves next empty.
    const bool reloaded = !(m_local->m_data->m_root == next->m_data->m_root);
    m_local = std::move(next);
    m_anonymous = anonymous;
    m_sessionUser = user;
    // Announced once m_local and the session are both in place, so listeners that read the store
    // get the new player's data.
    if (reloaded)
        StorageBackend::onStorageReloaded.publish(*static_cast<StorageBackend*>(this));
    fetch();
}

void PlusBackend2::_onPlusUserLogout(void*) {
    platform::ui::RunLoop::main().cancelPerforms(this, kStartUpPerform);
    // Raising the number makes answers still underway fail the ticket check.
    ++m_session;
    m_received = false;
    m_anonymous = true;
    m_sessionUser.reset();
    m_fetchInFlight = m_uploadInFlight = false;
    m_changes = m_confirmedChanges = m_sentChanges = 0;
    // This save has to come before openLocal() below, while m_local still stands for the player's
    // file.
    m_local->flush();

    const std::string defaultPath = defaultAbsolutePath();
    // Only the link goes; a plain anonymous file (a link that could not be made) is data and stays.
    if (m_local->m_path != defaultPath && isLink(defaultPath) && ::unlink(defaultPath.c_str()) != 0)
        platform::log(LogLevel::Error, "%s: cannot remove the link: %s", defaultPath.c_str(), std::strerror(errno));
    m_local = openLocal(defaultPath);
    StorageBackend::onStorageReloaded.publish(*static_cast<StorageBackend*>(this));
}

void PlusBackend2::_onPlusReceivedUserData(void* payload) {
    const auto& received = *static_cast<const PlusReceivedUserData*>(payload);
    // A stale answer leaves m_fetchInFlight alone, as the flag may belong to a fetch of the
    // present session.
    if (received.ticket != m_session || !m_sessionUser || received.answer.user != *m_sessionUser)
        return; // asked for a session that has ended
    m_fetchInFlight = false;
    const plus::DataAnswer& answer = received.answer;
    // m_received stays false after a failure, so the next flush() fetches again instead of
    // uploading.
    if (!answer.result.ok()) {
        platform::log(LogLevel::Warning, "The player's remote data could not be fetched (%s); nothing is uploaded "
                                         "until it is.", answer.result.message.c_str());
        return;
    }
    if (!answer.stored && !answer.altered) {
        m_received = true;
        m_anonymous = false;
        // The login set the counters to zero, so without this step the local data would not count
        // as unsent and the first remote copy would wait for a later change.
        ++m_changes;
        upload();
        return;
    }
    Dictionary remote;
    double remoteTime = 0;
    std::string why;
    if (answer.altered)
        why = "the copy was changed outside the game (it fails its check); it is kept aside";
    // An altered copy is not decoded at all, and the reason set above is kept for the log.
    if (answer.altered || !decodeRemoteCopy(answer.bytes, remote, remoteTime, why)) {
        // The network answered, and what it keeps cannot be read or trusted: asking again brings the same
        // bytes, so waiting for a good copy would stop the mirror for good. The local progress is the one
        // the player sees; it stays, and the next save replaces the broken copy with it.
        platform::log(LogLevel::Error, "Error during PlusBackend2::_onPlusReceivedUserData: '%s'; the next save "
                                       "replaces the copy on the network", why.c_str());
        m_received = true;
        m_anonymous = false;
        // Counted as a change but not uploaded here, so the replacement goes out with the next
        // flush().
        ++m_changes;
        // insert reports true only for a new id, so each player is told at most once during the
        // life of this store.
        if (m_toldUnreadable.insert(m_sessionUser->id).second && m_playerNotice)
            plus::callSafely("the notice of an unreadable copy", [&] {
                m_playerNotice("Saved Progress",
                                "Your progress saved on the network could not be read. The progress on this "
                                "computer is kept, and your next save replaces the copy on the network.");
            });
        return;
    }
    m_received = true;
    const auto localTime = modificationTime(m_local->m_path);
    // Equal times favour the remote copy, the reverse of the rule in login(). A copy without a
    // timestamp has time 0 and so counts as older than a local file saved at 100.
    const bool remoteIsNewer = !localTime || remoteTime >= *localTime;
    const bool changed =
        _mergeDataSources(remote, m_local->m_data->m_root, nullptr, remoteIsNewer, m_anonymous, this, m_delegate);
    // Cleared only after the merge, which still needs to know whether the local data was
    // anonymous.
    m_anonymous = false;
    if (changed) {
        m_local->m_dirty = true;
        m_local->flush();
    }
    // Upload whenever the remote copy lacks something of ours, not only after a change: progress whose
    // upload was cut short (a failed upload, a program stopped) reaches the network this way.
    const std::optional<Dictionary> mine = asRemoteForm(m_local->m_data->m_root);
    if (!mine || !(*mine == remote))
        ++m_changes;
    else
        m_confirmedChanges = m_changes;
    upload();
    if (changed)
        StorageBackend::onStorageReloaded.publish(*static_cast<StorageBackend*>(this));
}

void PlusBackend2::_onPlusFlushFinished(void* payload) {
    const auto& finished = *static_cast<const PlusFlushFinished*>(payload);
    // The upload flag is left alone for an old ticket, since it may stand for an upload of the
    // present session.
    if (finished.ticket != m_session)
        return;
    m_uploadInFlight = false;
    if (!finished.result.ok()) {
        platform::log(LogLevel::Warning, "The player's data could not be uploaded (%s); it is sent again at the "
                                         "next save.", finished.result.message.c_str());
        return;
    }
    // Taking the larger value keeps the confirmed count from going back.
    m_confirmedChanges = std::max(m_confirmedChanges, m_sentChanges);
    upload(); // changes made while this upload was underway
}

} // namespace storage
