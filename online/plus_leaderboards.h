#pragma once
// The network's leaderboards: one per room that has one, and one of the total score. A score is the
// number of ragdolls fired (fewer is better). Submissions never hold up the caller: they go to the
// kit on a later pass of the main run loop, and only while a player is logged in and the machine has a
// connection. Best-score answers always arrive on a later pass, through a weak reference to the delegate.

#include <memory>

/// Hears about best-score requests. Both methods are optional.
class PlusLeaderboardsDelegate {
public:
    virtual ~PlusLeaderboardsDelegate() = default;
    /// The best score of the leaderboard arrived.
    virtual void plusLeaderboardRetrievedTopScore(unsigned /*score*/, unsigned /*leaderboardIndex*/) {}
    /// There is no answer, or the leaderboard holds no score.
    virtual void plusLeaderboardFailedToRetrieveTopScoreForLeaderboardIndex(unsigned /*leaderboardIndex*/) {}
};

class PlusLeaderboards {
public:
    /// The leaderboard of the total score.
    static constexpr unsigned kTotalScoreLeaderboardIndex = 500;

    /// Logs in before opening a leaderboard page; no delegate.
    PlusLeaderboards() = default;

    void setDelegate(std::weak_ptr<PlusLeaderboardsDelegate> delegate) { m_delegate = std::move(delegate); }
    bool requiresLoginToViewLeaderboards() const { return m_login_required; }
    void setRequiresLoginToViewLeaderboards(bool required) { m_login_required = required; }

    /// Submits the score for the current player on a later pass, when a player is logged in and the
    /// machine has a connection then; nothing otherwise. Its outcome is not looked at.
    void setScore(unsigned score, unsigned leaderboardIndex);
    /// Asks for the leaderboard's best score; the delegate hears on a later pass. This edition keeps
    /// no leaderboards of its own to read, so the answer is a failure.
    void retrieveTopScoreForLeaderboardIndex(unsigned leaderboardIndex);

private:
    std::weak_ptr<PlusLeaderboardsDelegate> m_delegate; ///< not held
    bool m_login_required = true;
};
