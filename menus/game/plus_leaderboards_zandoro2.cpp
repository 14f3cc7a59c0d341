/*
 * Reads completion and scores from the level catalogue and hands them to the leaderboards as
 * unsigned values. Neither function records what it has submitted, so a repeated call submits
 * again whatever qualifies.
 */
#include "menus/game/plus_leaderboards_zandoro2.h"

#include "menus/catalogue/level_data_source.h"
#include "online/plus/plus_leaderboards.h"
#include "platform/log.h"

void updateTotalScoreLeaderboard(PlusLeaderboards& leaderboards, const LevelDataSource& levelData) {
    if (levelData.gameIsComplete())
        leaderboards.setScore(unsigned(levelData.totalScore()), PlusLeaderboards::kTotalScoreLeaderboardIndex);
}

void setScoresForCompletedRooms(PlusLeaderboards& leaderboards, const LevelDataSource& levelData) {
    for (unsigned room = 0; room < levelData.roomCount(); ++room) {
        if (!levelData.roomHasLeaderboard(room) || !levelData.roomIsComplete(room))
            continue;
        // Tested for presence before it is dereferenced, and for a negative value before the cast,
        // which would turn -1 into a huge index.
        const std::optional<int> index = levelData.leaderboardIndexForRoom(room);
        // The content check refuses these; a room score must never land on the total's board.
        if (!index || *index < 0 || unsigned(*index) == PlusLeaderboards::kTotalScoreLeaderboardIndex) {
            platform::log(platform::LogLevel::Warning, "Leaderboards: room %u has no usable leaderboard number",
                          room);
            // Drops this room only; the later ones are still submitted.
            continue;
        }
        leaderboards.setScore(unsigned(levelData.scoreForRoom(room)), unsigned(*index));
    }
}
