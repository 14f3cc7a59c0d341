#pragma once
// The shipped catalogue: every room bundle in the resource folder "rooms" that passes the integrity
// check, as LevelPacks sorted by priority (equal priorities by bundle name, so level addresses are the
// same on every run), with their unlock rules. Bonus rooms count neither towards the total score nor
// towards completing the game.
//
// A bundle that fails the check is left out: "USER_MODIFIED_ROOM?NAME=<bundle>" goes to analytics and
// the player data's count of modified files goes up. A bundle without an "id" is left out with a log
// line. Level names used by more than one room are logged: scores are kept by level name.

#include "core/event.h"
#include "menus/catalogue/level_data_source.h"
#include "menus/catalogue/level_pack.h"
#include "menus/catalogue/room_unlocked_condition.h"

#include <optional>
#include <string>
#include <vector>

class AdvancedBundleLevelDataSource : public LevelDataSource {
public:
    /// The rooms of the resource folder "rooms".
    AdvancedBundleLevelDataSource();
    /// The rooms of another folder of room bundles (tests, tools).
    explicit AdvancedBundleLevelDataSource(const std::string& roomsFolder);
    ~AdvancedBundleLevelDataSource() override;

    /// The unlock metadata, computed when needed and kept until the player's data changes.
    const RoomUnlockMetadata& getMetadata() const;
    /// Forgets the unlock metadata (subscribed to "userDataReloaded" and "userDataBestScoreChanged").
    void clearMetadata();

    /// The bundle holds the recorded level count, Info.plist and metadata.plist of the shipped content.
    static bool roomBundleAtPathIsUnmodified(const std::string& path);

    unsigned roomCount() const override;
    unsigned levelCountForRoom(unsigned room) const override;
    std::string levelName(unsigned level, unsigned room) const override;
    std::string levelPath(unsigned level, unsigned room) const override;
    std::string localizedLevelName(unsigned level, unsigned room) const override;
    std::string roomId(unsigned room) const override;
    std::string localizedRoomName(unsigned room) const override;
    std::shared_ptr<platform::ui::Image> roomLogo(unsigned room) const override;
    bool roomHasLeaderboard(unsigned room) const override;
    std::optional<int> leaderboardIndexForRoom(unsigned room) const override;
    unsigned parScoreForRoom(unsigned room) const override;
    bool roomCountsTowardsTotalScore(unsigned room) const override;
    bool roomCountsTowardsGameComplete(unsigned room) const override;
    /// The room's prefix, a dot and the level's number: "2.5" for prefix "2" and level index 4.
    std::string levelNumberDescription(unsigned level, unsigned room) const override;
    bool roomIsUnlocked(unsigned room) const override;
    std::string labelForLockedRoom(unsigned room) const override;
    /// Complete rooms of every type.
    unsigned numberOfCompletedRooms() const override;

    /// The room's pack, or null for an index outside the catalogue.
    const LevelPack* pack(unsigned room) const;

private:
    void populateLevelPacks(const std::string& roomsFolder);
    void subscribe();

    std::vector<std::shared_ptr<LevelPack>> m_levelPacks; ///< catalogue order
    mutable std::optional<RoomUnlockMetadata> m_metadataCache;
    evt::Subscription m_reloadSubscription;
    evt::Subscription m_bestScoreSubscription;
};
