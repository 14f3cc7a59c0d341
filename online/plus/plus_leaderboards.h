#pragma once
// The network's leaderboards: one per room that has one, and one of the total score. A score is the
// number of ragdolls fired (fewer is better; the kit ranks the fewest first). Submissions never hold up
// the caller: they go to the kit on a later pass of the main run loop, and only for a player logged in
// on a machine with a connection when the score is set. Best-score answers always arrive on a later pass, through a weak
// reference to the delegate: a delegate that has gone hears nothing. Main thread only.

#include "online/plus/kit_types.h"

#include <functional>
#include <memory>
#include <string>

/// Hears about best-score requests. Both methods are optional.
class PlusLeaderboardsDelegate {
public:
    virtual ~PlusLeaderboardsDelegate() = default;
    /// The best score of the leaderboard arrived.
    virtual void plusLeaderboardRetrievedTopScore(unsigned /*score*/, unsigned /*leaderboardIndex*/) {}
    /// There is no answer, or the leaderboard holds no score.
    virtual void plusLeaderboardFailedToRetrieveTopScoreForLeaderboardIndex(unsigned /*leaderboardIndex*/) {}
};

class PlusRequestContext;

class PlusLeaderboards {
public:
    /// The leaderboard of the total score.
    static constexpr unsigned kTotalScoreLeaderboardIndex = 500;

    /// Logs in before opening a leaderboard page; no delegate.
    PlusLeaderboards() = default;

    void setDelegate(std::weak_ptr<PlusLeaderboardsDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<PlusLeaderboardsDelegate> delegate() const { return m_delegate.lock(); }
    bool requiresLoginToViewLeaderboards() const { return m_login_required; }
    void setRequiresLoginToViewLeaderboards(bool required) { m_login_required = required; }

    /// When a player is logged in and the machine has a connection, submits the score for that player
    /// on a later pass (nothing when another player has logged in by then); nothing otherwise. Its
    /// outcome is not looked at.
    void setScore(unsigned score, unsigned leaderboardIndex);
    /// Asks the kit for the leaderboard's best score (one score from the top); the delegate hears on a
    /// later pass. The request carries a copy of this object, so this one may go meanwhile.
    void retrieveTopScoreForLeaderboardIndex(unsigned leaderboardIndex);
    /// The kit's answer to a best-score request: the best score when the answer holds a total and at
    /// least one score, a failure otherwise (no answer, an empty leaderboard, a total without items).
    void getTopScoresComplete(const plus::ScoresAnswer& answer, PlusRequestContext& request);

    /// Opens the overlay at one leaderboard; logs the player in first when nobody is logged in and a
    /// login is required (a cancelled login opens nothing).
    void showChromeForLeaderboardWithIndex(unsigned leaderboardIndex);
    /// The same for the page of all the game's leaderboards.
    void showChromeForLeaderboards();
    /// Opens the overlay at `path` at once.
    static void showChromeWithPath(const std::string& path);

    /// Replaces the question "does the machine have a connection" (tests; empty: the device's answer).
    static void setConnectivityForTesting(std::function<bool()> connected);

private:
    void showChromeWithLogin(const std::string& path);

    std::weak_ptr<PlusLeaderboardsDelegate> m_delegate; ///< not held
    bool m_login_required = true;
};

/// Carries one best-score request to its answer: it holds the object that gets the answer and the
/// function to call on it, and keeps itself alive until the answer has been handed on.
class PlusRequestContext : public std::enable_shared_from_this<PlusRequestContext> {
public:
    using Action = std::function<void(const plus::ScoresAnswer& answer, PlusRequestContext& request)>;

    /// `target` is held until the answer has been delivered (it may be null when the action holds
    /// what it needs).
    static std::shared_ptr<PlusRequestContext> create(std::shared_ptr<void> target, Action action);
    PlusRequestContext(std::shared_ptr<void> target, Action action);

    /// Performs the action with the answer and this context, then lets the target go at the end of
    /// the current pass. Only the first answer counts.
    void requestComplete(const plus::ScoresAnswer& answer);

    unsigned leaderboardIndex() const { return m_leaderboard_index; }
    void setLeaderboardIndex(unsigned index) { m_leaderboard_index = index; }

private:
    unsigned m_leaderboard_index = 0;
    std::shared_ptr<void> m_target;
    Action m_action;
};
