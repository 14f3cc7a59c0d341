#pragma once
// THE ONE TABLE OF LEVELS STILL TO MEND: a level listed here for a check is known to fail it, and that
// check reports the level as skipped instead of failing. A listed level that passes fails the check, so
// that its line is taken out the moment the level is mended. Level fixes empty this table.

#include <string>
#include <vector>

namespace content_test {

enum class LevelCheck {
    Tolerance, ///< near misses of the recorded aim and timing still win often enough
    Shortcut,  ///< no single shot of the grid skips the level's idea
    Replay,    ///< a recorded solution wins in the development runner as in the test harness
    Idle,      ///< left alone, nothing in the level wins, opens, tips or falls
};

struct LevelStillToMend {
    std::string room;
    std::string level;
    LevelCheck check;
};

inline const std::vector<LevelStillToMend>& levelsStillToMend() {
    static const std::vector<LevelStillToMend> table = {
    };
    return table;
}

inline bool stillToMend(const std::string& room, const std::string& level, LevelCheck check) {
    for (const LevelStillToMend& entry : levelsStillToMend())
        if (entry.room == room && entry.level == level && entry.check == check)
            return true;
    return false;
}

} // namespace content_test
