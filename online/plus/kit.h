#pragma once
// The social network kit: the players, the login state and the network's services (per-player data,
// leaderboards, achievements) behind one interface with two back-ends: `LocalKit`, files in the
// writable folder (the default: everything works on one computer with no server), and `HttpKit`, our
// documented protocol (docs/online.md) spoken to a configured host.
//
// The kit keeps the one login state of the game. A login or a logout is recorded where it lasts (the
// local players file, the session token file) before the kit's current user changes and before the
// notice goes out, so a program stopped at any moment starts the next time logged in or logged out,
// never half of each. Every answer arrives on the main run loop, never during the call that asked;
// an exception thrown by an answer's function is caught and logged there. Main thread only.

#include "online/plus/kit_delegate.h"
#include "online/plus/kit_types.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace online {
class Settings;
}

namespace plus {

class Kit : public std::enable_shared_from_this<Kit> {
public:
    using ResultFn = std::function<void(const KitResult&)>;
    using DataFn = std::function<void(const DataAnswer&)>;
    using ScoresFn = std::function<void(const ScoresAnswer&)>;

    /// The kit of this run: made on first use from the shared settings (`make`).
    static Kit& shared();
    static std::shared_ptr<Kit> sharedPtr();
    /// Replaces the kit of this run (tests; null: the next `shared()` makes one again).
    static void setShared(std::shared_ptr<Kit> kit);
    /// An `HttpKit` when "[plus] base_url" is set, else a `LocalKit` in the writable folder. The choice
    /// and the shared kit live in kit_choice.cpp, above both back-ends.
    static std::shared_ptr<Kit> make(const online::Settings& settings);

    virtual ~Kit();
    Kit(const Kit&) = delete;
    Kit& operator=(const Kit&) = delete;

    void setDelegate(std::weak_ptr<KitDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<KitDelegate> delegate() const { return m_delegate.lock(); }

    /// Starts the kit: the session the last run left is restored, and when there is one the login
    /// notice is posted (before this returns). Later calls do nothing.
    void launch();
    bool isLaunched() const { return m_launched; }

    bool isLoggedIn() const { return m_user.has_value(); }
    const std::optional<User>& currentUser() const { return m_user; }

    /// Whether the login page asks for a password (the local kit has none).
    virtual bool requiresPassword() const = 0;
    /// Players the login page offers to pick (the local kit's players on this computer).
    virtual std::vector<User> knownPlayers() const { return {}; }
    /// A line for the login page saying where the players live.
    virtual std::string description() const = 0;

    /// Logs in (or makes a new player with `create`). On success the session is recorded, the kit's
    /// current user is set and the login notice posted, all before `done`. A login while logged in
    /// ends the first session (as the player's logout) once the new one is granted.
    void login(const LoginRequest& request, ResultFn done);
    /// The player logs out: the session is forgotten, then the logout notice goes out with
    /// `LogoutReason::Player`. Nothing when nobody is logged in.
    void logout();

    /// The data stored for `user` under `key`. Only the current player's data can be read.
    void fetchData(const User& user, const std::string& key, DataFn done);
    /// Stores `bytes` for `user` under `key` with `permissions` (0: private to the player).
    void storeData(const User& user, const std::string& key, std::vector<unsigned char> bytes, int permissions,
                   ResultFn done);
    /// Submits a score for `user` on a leaderboard; its outcome is not reported.
    void submitScore(const User& user, unsigned leaderboard, std::uint64_t score);
    /// The best scores of a leaderboard (fewest points first), `limit` of them from `offset`.
    void fetchTopScores(unsigned leaderboard, unsigned limit, unsigned offset, ScoresFn done);

    /// Whether the achievement is unlocked: for the current player; while nobody is logged in, for the
    /// player the network logged out (whose progress the game still shows), else among the unlocks
    /// made while nobody was logged in.
    bool isAchievementUnlocked(unsigned number) const;
    /// Unlocks the achievement. Awards belong to the player whose progress earned them: while nobody
    /// is logged in after the network ended a player's session, the unlock is that player's (sent at
    /// their next login, never given to another); otherwise it is kept on this computer and given to
    /// the next player who logs in, with the progress of nobody it was earned from.
    void unlockAchievement(unsigned number);

protected:
    Kit();

    // The back-end. Each runs on the main thread; asynchronous ones answer through their function,
    // which the kit then delivers.
    /// The session the last run left, read from where the back-end keeps it; nothing when none.
    virtual std::optional<User> restoreSession() = 0;
    /// Called after a session became current, restored at launch or granted by a login, once the
    /// login notice is out (the HTTP kit fetches the player's achievements here).
    virtual void sessionStarted() {}
    virtual void grantLogin(const LoginRequest& request, std::function<void(KitResult, std::optional<User>)> done) = 0;
    /// Forgets the session where it lasts. True when it is gone.
    virtual bool forgetSession(LogoutReason reason) = 0;
    virtual void readData(const User& user, const std::string& key, DataFn done) = 0;
    virtual void writeData(const User& user, const std::string& key, std::vector<unsigned char> bytes, int permissions,
                           ResultFn done) = 0;
    virtual void sendScore(const User& user, unsigned leaderboard, std::uint64_t score) = 0;
    virtual void readTopScores(unsigned leaderboard, unsigned limit, unsigned offset, ScoresFn done) = 0;
    /// The current player's unlocked achievements as the back-end knows them.
    virtual std::set<unsigned> unlockedAchievements() const = 0;
    /// Records unlocks for the current player; false when they could not be kept.
    virtual bool recordUnlocks(const std::set<unsigned>& numbers) = 0;
    /// Unlocks made while nobody was logged in: read and replaced where they last.
    virtual std::set<unsigned> pendingUnlocks() const = 0;
    virtual void setPendingUnlocks(const std::set<unsigned>& numbers) = 0;
    /// The player the network logged out, whose progress the game keeps showing until the next login;
    /// "" when none. Kept where it lasts by back-ends that can end a session on their own.
    virtual std::string departedPlayer() const { return m_departed; }
    virtual void setDepartedPlayer(const std::string& id) { m_departed = id; }
    /// The unlocks of a player who is not logged in, and recording unlocks for them (sent at their
    /// next login). The defaults keep none.
    virtual std::set<unsigned> unlockedAchievementsOf(const std::string& id) const;
    virtual bool recordUnlocksFor(const std::string& id, const std::set<unsigned>& numbers);

    /// The back-end ends the current session on its own (the server refused it): the session is
    /// forgotten and the logout notice goes out with `reason`.
    void endSession(LogoutReason reason);
    /// Sets the current user after a login was recorded and posts the login notice.
    void becomeLoggedIn(const User& user);

    /// Runs `fn` on the next pass of the main run loop while this kit lives, catching what it throws.
    void deliver(std::function<void()> fn);

private:
    std::weak_ptr<KitDelegate> m_delegate;
    std::optional<User> m_user;
    std::string m_departed;
    bool m_launched = false;
};

/// Whether a gamer name may be used: 1 to `kMaxGamerNameLength` bytes of valid UTF-8 after trimming,
/// no control characters. `trimmed` receives the name without surrounding spaces.
bool isValidGamerName(const std::string& name, std::string* trimmed = nullptr);
/// Whether a player id from a back-end may be used (in file names, in addresses): 1 to 64 of
/// letters, digits, "_" and "-".
bool isValidUserId(const std::string& id);
/// Whether a data key may be used: 1 to `kMaxKeyLength` of letters, digits, "_", "-", ".".
bool isValidDataKey(const std::string& key);
/// Calls `fn`, catching and logging whatever it throws (`what` names it in the log).
void callSafely(const char* what, const std::function<void()>& fn);

} // namespace plus
