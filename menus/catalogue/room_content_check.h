#pragma once
// Checks a folder of room bundles the way the catalogue will read them, so that a mistake in a room
// shows as a failing test rather than as a room that quietly stays locked, sorts wrongly or loses its
// scores. The tests run it over the shipped rooms.

#include <string>
#include <vector>

/// The leaderboard of the total score; no room may use it.
inline constexpr int kTotalScoreLeaderboardIndex = 500;

/// What is wrong with the room bundles in the folder, one line per problem naming the bundle; empty
/// when nothing is. Checked: Info.plist's keys and their kinds ("id" text and unique, "priority"
/// integer, "extraAttributes", "unlockCondition" naming a known rule whose rooms exist,
/// "leaderboardIndex" a number used by no other room and not the total score's), metadata.plist
/// listing exactly the level files with distinct numbers, level names unique across all rooms, a logo
/// that decodes, and an English string table with the room's name and every level's title.
std::vector<std::string> checkRoomBundles(const std::string& roomsFolder);
