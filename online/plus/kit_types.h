#pragma once
// What the social network kit hands around: players, the outcome of a request and the answers of the
// data and score requests.

#include <cstdint>
#include <string>
#include <vector>

namespace plus {

/// A player of the network.
struct User {
    std::string id;        ///< the network's id: stable and never reused; files are named after it
    std::string gamerName; ///< the name people see; may change, may hold any character
    bool operator==(const User&) const = default;
};

/// Why a session ended: the player logged out, or the kit ended it (the server no longer accepts the
/// session, say). The kit sends it with its logout notice, so nobody has to guess.
enum class LogoutReason { Player, Connection };
/// "player", "connection".
const char* logoutReasonName(LogoutReason reason);

enum class KitError {
    None,
    NotLoggedIn,   ///< the request needs the current player and there is none (or it is another player)
    NotConfigured, ///< the game has no client key or secret for the network
    Invalid,       ///< the request itself is not acceptable (an empty gamer name, data too large)
    Network,       ///< the server could not be reached or did not answer in time
    Refused,       ///< the server refused the credentials or the session
    Conflict,      ///< the gamer name is taken
    Server,        ///< the server answered with a failure
    Malformed,     ///< the answer is not what the protocol says
    Storage,       ///< the local files could not be written
};
/// "none", "not logged in", ...
const char* kitErrorName(KitError error);

/// The outcome of a request: success, or what failed and a message for the player.
struct KitResult {
    KitError error = KitError::None;
    std::string message;
    bool ok() const { return error == KitError::None; }
    static KitResult success() { return {}; }
    static KitResult failure(KitError error, std::string message) { return {error, std::move(message)}; }
};

/// The answer to a data fetch. Only `stored == false` on a successful answer means "nothing is stored
/// under this key"; a failed fetch says nothing about what is stored.
struct DataAnswer {
    KitResult result;
    User user; ///< whose data was asked for (an answer may arrive after that player has left)
    bool stored = false;
    std::vector<unsigned char> bytes;
    /// What the kit kept under the key failed the kit's own check (it was changed outside the game): it
    /// is kept aside, never handed out, and `stored` is false. Only the local kit checks its copies.
    bool altered = false;
};

struct ScoreItem {
    std::uint64_t rank = 0; ///< 1 for the best
    std::string userId;
    std::string gamerName;
    std::uint64_t points = 0;
};

/// The answer to a top-scores fetch: how many scores the leaderboard holds and the items asked for.
/// Fewer points rank higher (a score counts the ragdolls fired).
struct ScoresAnswer {
    KitResult result;
    std::uint64_t total = 0;
    std::vector<ScoreItem> items;
};

/// What the login page sends.
struct LoginRequest {
    std::string gamerName;
    std::string password; ///< empty for the local kit
    bool create = false;  ///< make a new player with this name
};

/// Limits the kit checks before anything is stored or sent.
inline constexpr std::size_t kMaxGamerNameLength = 24;     ///< bytes of UTF-8
inline constexpr std::size_t kMaxDataBytes = 512 * 1024;   ///< per key
inline constexpr std::size_t kMaxKeyLength = 64;           ///< letters, digits, "_", "-", "."
/// The longest player name read from a file or an answer (the network's names are at most this);
/// a longer one is cut, so that no name can keep a screen laying out one line for minutes.
inline constexpr std::size_t kMaxReadNameBytes = 64;       ///< bytes of UTF-8

} // namespace plus
