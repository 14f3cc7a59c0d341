#pragma once
// The game's own leaderboard submissions, over the level catalogue: the score of every completed room
// that has a leaderboard, and the total score once the game is complete.

class LevelDataSource;
class PlusLeaderboards;

/// When the game is complete, submits the catalogue's total score to the total-score leaderboard.
void updateTotalScoreLeaderboard(PlusLeaderboards& leaderboards, const LevelDataSource& levelData);
/// Submits, room by room in order, the score of each complete room that has a leaderboard. A room
/// whose leaderboard number is not a usable one (negative, or the total score's) is left out.
void setScoresForCompletedRooms(PlusLeaderboards& leaderboards, const LevelDataSource& levelData);
