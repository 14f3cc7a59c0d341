/*
 * Carries the login state and the checks that stand between the game and a back-end. A request is
 * checked here first, then handed to a virtual method, and its answer comes back through
 * `weakCall` and `deliver`, so callers hear it on a later pass of the run loop. `becomeLoggedIn`
 * and `endSession` are the two places that change the current user, and both finish their records
 * before posting a notice. Unlocks follow that state: they go to the current player, else to the
 * departed one, else to the pending set that the next login takes over.
 */
#include "online/plus/kit.h"

#include "online/plus/notifications.h"
#include "platform/log.h"
#include "platform/ui/notification_center.h"
#include "platform/ui/run_loop.h"
#include "platform/utf8.h"
#include "shell/kit/weak_action.h"

#include <exception>

namespace plus {

const char* const kUserLoggedInNotification = "PlusUserLoggedInNotification";
const char* const kUserLoggedOutNotification = "PlusUserLoggedOutNotification";
// The logout notice carries the `LogoutReason` value itself under this key, not the text from
// `logoutReasonName`.
const char* const kLogoutReasonKey = "reason";
const char* const kOverlayWillOpenNotification = "PlusPlatformWillOpenNotification";
const char* const kOverlayDidOpenNotification = "PlusPlatformDidOpenNotification";
const char* const kOverlayWillCloseNotification = "PlusPlatformWillCloseNotification";
const char* const kOverlayDidCloseNotification = "PlusPlatformDidCloseNotification";

const char* logoutReasonName(LogoutReason reason) {
    return reason == LogoutReason::Player ? "player" : "connection";
}

// The switch has no default, so a compiler that checks enum switches can point out an error added
// without a name; the last return serves values outside the enum.
const char* kitErrorName(KitError error) {
    switch (error) {
    case KitError::None: return "none";
    case KitError::NotLoggedIn: return "not logged in";
    case KitError::NotConfigured: return "not configured";
    case KitError::Invalid: return "invalid";
    case KitError::Network: return "network";
    case KitError::Refused: return "refused";
    case KitError::Conflict: return "conflict";
    case KitError::Server: return "server";
    case KitError::Malformed: return "malformed";
    case KitError::Storage: return "storage";
    }
    return "unknown";
}

Kit::Kit() = default;
Kit::~Kit() = default;

// An empty function is skipped, since calling one would throw `std::bad_function_call`. The second
// handler takes thrown values that are not `std::exception` and so have no text to log.
void callSafely(const char* what, const std::function<void()>& fn) {
    try {
        if (fn)
            fn();
    } catch (const std::exception& e) {
        platform::log(platform::LogLevel::Error, "online: %s failed: %s", what, e.what());
    } catch (...) {
        platform::log(platform::LogLevel::Error, "online: %s failed", what);
    }
}

// Only the space character is trimmed, so "  Ann " gives begin 2, end 5 and the name "Ann". A name
// of nothing but spaces becomes empty and is refused. The limit counts bytes after trimming: 13
// two-byte letters are 26 bytes and too long. `trimmed` is written only on success.
bool isValidGamerName(const std::string& name, std::string* trimmed) {
    std::size_t begin = 0, end = name.size();
    while (begin < end && name[begin] == ' ')
        ++begin;
    while (end > begin && name[end - 1] == ' ')
        --end;
    const std::string text = name.substr(begin, end - begin);
    if (text.empty() || text.size() > kMaxGamerNameLength || !platform::isUtf8WithoutControls(text))
        return false;
    if (trimmed != nullptr)
        *trimmed = text;
    return true;
}

bool isValidUserId(const std::string& id) {
    if (id.empty() || id.size() > 64)
        return false;
    // The ranges are spelled out so that neither the locale nor the sign of `char` matters; a byte
    // of a multi-byte UTF-8 letter fits none of them and fails the id.
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

bool isValidDataKey(const std::string& key) {
    if (key.empty() || key.size() > kMaxKeyLength)
        return false;
    for (char c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == '.'))
            return false;
    return true;
}

// A delay of 0 still queues the call, which keeps an answer from arriving inside the request that
// caused it. The kit must be owned by a `shared_ptr`, or `weak_from_this` has nothing to lock.
void Kit::deliver(std::function<void()> fn) {
    platform::ui::RunLoop::main().performAfter(
        0, weakCall(weak_from_this().lock(),
                    [fn = std::move(fn)](Kit&) { callSafely("an answer of the network kit", fn); }));
}

void Kit::launch() {
    if (m_launched)
        return;
    // Set before the restore, because an observer of the login notice may call `launch` again and
    // must find it done.
    m_launched = true;
    if (std::optional<User> user = restoreSession())
        becomeLoggedIn(*user);
}

std::set<unsigned> Kit::unlockedAchievementsOf(const std::string&) const {
    return {};
}

bool Kit::recordUnlocksFor(const std::string&, const std::set<unsigned>&) {
    return false;
}

// The user is set first because `recordUnlocks` works for the current player.
void Kit::becomeLoggedIn(const User& user) {
    m_user = user;
    // Unlocks made while nobody was logged in go to this player before anyone hears of the login; those
    // of a player the network logged out are already that player's and stay theirs.
    const std::set<unsigned> pending = pendingUnlocks();
    // The pending set is emptied only after the unlocks were recorded; if that fails they stay for
    // a later login.
    if (!pending.empty() && recordUnlocks(pending))
        setPendingUnlocks({});
    if (!departedPlayer().empty())
        setDepartedPlayer({}); // the store now shows this player's progress
    platform::ui::NotificationCenter::defaultCenter().post(kUserLoggedInNotification, this);
    // An observer of the notice may have logged the player out or switched to another, and then
    // this session must not be started.
    if (m_user && m_user->id == user.id)
        sessionStarted();
}

void Kit::endSession(LogoutReason reason) {
    if (!m_user)
        return;
    // Copied now, as the id is gone once `m_user` is reset. The back-end forgets the session while
    // the user is still set, and a failure there is only logged: the logout goes on.
    const std::string departing = m_user->id;
    if (!forgetSession(reason))
        platform::log(platform::LogLevel::Warning, "online: the network session could not be forgotten on disk");
    m_user.reset();
    // After the player's own logout the game shows the progress of nobody; after the network's, it
    // keeps showing this player's, so what is earned from it stays theirs.
    setDepartedPlayer(reason == LogoutReason::Connection ? departing : std::string());
    // Posted last, so observers already see nobody logged in and the departed player settled.
    platform::ui::NotificationCenter::defaultCenter().post(kUserLoggedOutNotification, this,
                                                           {{kLogoutReasonKey, reason}});
}

void Kit::login(const LoginRequest& request, ResultFn done) {
    auto fail = [&](KitError error, std::string message) {
        // `done` and the result are captured by value, since this runs after `login` has returned.
        deliver([done, r = KitResult::failure(error, std::move(message))] { done(r); });
    };
    LoginRequest cleaned = request;
    if (!isValidGamerName(request.gamerName, &cleaned.gamerName))
        return fail(KitError::Invalid, "A gamer name has 1 to 24 letters, digits or signs.");
    if (requiresPassword() && request.password.empty())
        return fail(KitError::Invalid, "Please enter your password.");
    if (m_user)
        logout();
    grantLogin(
        cleaned,
        weakCall(weak_from_this().lock(), [done](Kit& kit, KitResult result, std::optional<User> user) {
            // The user is set and the login notice posted right here, while `done` waits for a
            // later pass, so the notice comes first. A success that names no user is turned into
            // `Malformed` before the caller sees it.
            if (result.ok() && user)
                kit.becomeLoggedIn(*user);
            else if (result.ok())
                result = KitResult::failure(KitError::Malformed, "The network did not say who logged in.");
            kit.deliver([done, result] { done(result); });
        }));
}

void Kit::logout() {
    endSession(LogoutReason::Player);
}

void Kit::fetchData(const User& user, const std::string& key, DataFn done) {
    DataAnswer refused;
    refused.user = user;
    if (!m_user || m_user->id != user.id)
        refused.result = KitResult::failure(KitError::NotLoggedIn, "Only the logged-in player's data can be read.");
    else if (!isValidDataKey(key))
        refused.result = KitResult::failure(KitError::Invalid, "The data key is not a plain name.");
    if (!refused.result.ok())
        return deliver([done, refused] { done(refused); });
    readData(user, key, weakCall(weak_from_this().lock(), [done, user](Kit& kit, const DataAnswer& answer) {
                 DataAnswer copy = answer;
                 // The answer is labelled with the player who was asked about, whatever the
                 // back-end filled in; that player may have left by now.
                 copy.user = user;
                 kit.deliver([done, copy] { done(copy); });
             }));
}

// Refusals are delivered like real answers, never called directly. Exactly 524288 bytes still
// pass, and so does empty data.
void Kit::storeData(const User& user, const std::string& key, std::vector<unsigned char> bytes, int permissions,
                    ResultFn done) {
    KitResult refused;
    if (!m_user || m_user->id != user.id)
        refused = KitResult::failure(KitError::NotLoggedIn, "Only the logged-in player's data can be stored.");
    else if (!isValidDataKey(key))
        refused = KitResult::failure(KitError::Invalid, "The data key is not a plain name.");
    else if (bytes.size() > kMaxDataBytes)
        refused = KitResult::failure(KitError::Invalid, "The data is larger than the network keeps.");
    if (!refused.ok())
        return deliver([done, refused] { done(refused); });
    writeData(user, key, std::move(bytes), permissions,
              weakCall(weak_from_this().lock(), [done](Kit& kit, const KitResult& result) {
                  kit.deliver([done, result] { done(result); });
              }));
}

// A score for anyone but the current player is dropped without a message.
void Kit::submitScore(const User& user, unsigned leaderboard, std::uint64_t score) {
    if (m_user && m_user->id == user.id)
        sendScore(user, leaderboard, score);
}

void Kit::fetchTopScores(unsigned leaderboard, unsigned limit, unsigned offset, ScoresFn done) {
    readTopScores(leaderboard, limit, offset,
                  weakCall(weak_from_this().lock(), [done](Kit& kit, const ScoresAnswer& answer) {
                      kit.deliver([done, answer] { done(answer); });
                  }));
}

bool Kit::isAchievementUnlocked(unsigned number) const {
    if (m_user)
        return unlockedAchievements().count(number) > 0;
    if (const std::string departed = departedPlayer(); !departed.empty())
        return unlockedAchievementsOf(departed).count(number) > 0;
    return pendingUnlocks().count(number) > 0;
}

// An unlock already held returns early, which spares the store a write. The pending set is
// replaced as a whole, so it is read first: with 3 pending, unlocking 7 stores 3 and 7.
void Kit::unlockAchievement(unsigned number) {
    if (isAchievementUnlocked(number))
        return;
    if (m_user) {
        recordUnlocks({number});
    } else if (const std::string departed = departedPlayer(); !departed.empty()) {
        recordUnlocksFor(departed, {number});
    } else {
        std::set<unsigned> pending = pendingUnlocks();
        pending.insert(number);
        setPendingUnlocks(pending);
    }
}

} // namespace plus
