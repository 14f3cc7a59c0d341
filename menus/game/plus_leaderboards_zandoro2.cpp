#include "menus/game/plus_leaderboards_zandoro2.h"

#include "menus/catalogue/level_data_source.h"
#include "online/plus_leaderboards.h"

void updateTotalScoreLeaderboard(PlusLeaderboards& leaderboards, const LevelDataSource& levelData) {
    if (levelData.gameIsComplete())
        leaderboards.setScore(unsigned(levelData.totalScore()), PlusLeaderboards::kTotalScoreLeaderboardIndex);
}
