#pragma once
// The game's own leaderboard submissions, over the level catalogue.

class LevelDataSource;
class PlusLeaderboards;

/// When the game is complete, submits the catalogue's total score to the total-score leaderboard.
void updateTotalScoreLeaderboard(PlusLeaderboards& leaderboards, const LevelDataSource& levelData);
