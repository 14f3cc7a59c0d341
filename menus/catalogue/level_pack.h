#pragma once
// A room of the shipped catalogue: a room bundle with the attributes of its Info.plist.
//
//   "priority"          integer: the room's place in the catalogue, ascending; missing: last
//   "leaderboardIndex"  integer, or text holding one: the room's leaderboard; anything else: none
//   "extraAttributes"   "type" ("tutorial", "bonus", other: ordinary), "levelNumberPrefix" (text
//                       before the level numbers in lists), "parScore" (a whole number from 0; else 0)
//   "unlockCondition"   "classPrefix" and "arguments" (RoomUnlockConditionRegistry)

#include "menus/catalogue/basic_bundle_level_data_source.h"
#include "menus/catalogue/room_unlocked_condition.h"

#include <climits>
#include <memory>
#include <optional>

class LevelPack : public BasicBundleLevelDataSource {
public:
    enum PackType { kTutorial = 0, kOrdinary = 1, kBonus = 2 };

    explicit LevelPack(const std::string& bundlePath);
    /// The bundle "<name>.bundle" in the resource folder "rooms".
    static std::shared_ptr<LevelPack> withBundleName(const std::string& name);

    std::optional<int> leaderboardIndexForRoom(unsigned) const override { return m_leaderboardIndex; }
    /// Only a readable leaderboard number gives the room a leaderboard.
    bool roomHasLeaderboard(unsigned) const override { return m_leaderboardIndex.has_value(); }

    int priority() const { return m_priority; }
    int packType() const { return m_type; }
    const RoomUnlockedCondition& unlockCondition() const { return *m_unlockCondition; }
    const std::string& levelNumberPrefix() const { return m_levelNumberPrefix; }
    unsigned parScore() const { return m_parScore; }

private:
    int m_priority = INT_MAX;
    int m_type = kOrdinary;
    std::unique_ptr<RoomUnlockedCondition> m_unlockCondition; ///< owned, never null
    std::optional<int> m_leaderboardIndex;
    std::string m_levelNumberPrefix;
    unsigned m_parScore = 0;
};
