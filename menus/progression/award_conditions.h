#pragma once
// What earns each award: the condition table `g_awards_info`, one row per network award number (an
// award's "index" in awards.plist is its row). Conditions read the player's data and the level
// catalogue; a condition that needs the catalogue is false without one, and one that names a level or
// a room that the catalogue does not hold (missing, or left out by the integrity check) is false.

#include <cstddef>

class LevelDataSource;

namespace zd2 {
class UserData;
}

/// The two optional arguments of a row: a room id and a level name (null when unused).
struct AwardArguments {
    const char* roomId;
    const char* levelName;
};

/// One row of the table.
struct AwardInfo {
    bool (*condition)(const zd2::UserData& data, const LevelDataSource* levelData,
                      const AwardArguments& args);
    const char* icon; ///< file name in "img/awards"
    AwardArguments args;
};

/// Rows 0 to 35; every award's "index" must be one of them.
inline constexpr std::size_t kAwardCount = 36;
extern const AwardInfo g_awards_info[kAwardCount];

// The nine conditions. Templates over N: each instance is its own function.

/// At least N levels beaten with one ragdoll.
template <unsigned N>
bool levelsBeatenInOneShot(const zd2::UserData&, const LevelDataSource*, const AwardArguments&);
/// The row's level beaten with at most N ragdolls.
template <int N> bool levelBeatenInShots(const zd2::UserData&, const LevelDataSource*, const AwardArguments&);
/// The level last played was reset at least N times and is beaten.
template <int N>
bool levelBeatenInConsecutiveTries(const zd2::UserData&, const LevelDataSource*, const AwardArguments&);
/// At least N ragdolls fired in the level last played, which is beaten.
template <int N>
bool levelBeatenUsingMoreThanXRagdolls(const zd2::UserData&, const LevelDataSource*, const AwardArguments&);
/// The row's room is complete.
bool roomComplete(const zd2::UserData&, const LevelDataSource*, const AwardArguments&);
/// Every room that counts is complete.
bool gameComplete(const zd2::UserData&, const LevelDataSource*, const AwardArguments&);
/// The game is complete with a total score of at most N.
template <int N>
bool gameCompleteUsingMaxRagdolls(const zd2::UserData&, const LevelDataSource*, const AwardArguments&);
/// At least N ragdolls fired in all.
template <int N> bool totalRagdollsFired(const zd2::UserData&, const LevelDataSource*, const AwardArguments&);
/// The main-menu ragdoll poked at least N times since the game started.
template <int N>
bool menuRagdollPokedTooMuch(const zd2::UserData&, const LevelDataSource*, const AwardArguments&);
