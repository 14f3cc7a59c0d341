#pragma once
// A room's unlock rule, named in its Info.plist ("unlockCondition": "classPrefix" + "Condition", with
// "arguments") and evaluated against the unlock metadata the catalogue computes from the player's
// progress. The five kinds are found through RoomUnlockConditionRegistry.

#include "platform/plist/value.h"

#include <string>

class LevelPack;

/// What unlock rules look at, computed by AdvancedBundleLevelDataSource and cached until the player's
/// data changes (the record's keys are "completedRooms" and "tutorialComplete").
struct RoomUnlockMetadata {
    int completedRooms = 0;       ///< complete rooms of every type, tutorial and bonus rooms included
    bool tutorialComplete = true; ///< every tutorial room is complete (true when there is none)
};

/// The base kind: never unlocked, no label. Also what a room naming an unknown kind gets.
class RoomUnlockedCondition {
public:
    virtual ~RoomUnlockedCondition() = default;

    /// Keeps the room's "unlockCondition"."arguments" (empty when missing).
    virtual void setArguments(platform::plist::Dictionary arguments) { m_arguments = std::move(arguments); }
    const platform::plist::Dictionary& arguments() const { return m_arguments; }

    virtual bool levelPackMeetsCondition(const LevelPack& pack, const RoomUnlockMetadata& metadata) const;
    /// The text on a locked room's header, saying what unlocks it.
    virtual std::string labelForLevelSelectHeader(const LevelPack& pack) const;

protected:
    platform::plist::Dictionary m_arguments;
};

/// Always open, no label. Also what a room without a rule gets.
class RoomAlwaysUnlockedCondition : public RoomUnlockedCondition {
public:
    bool levelPackMeetsCondition(const LevelPack&, const RoomUnlockMetadata&) const override { return true; }
    std::string labelForLevelSelectHeader(const LevelPack&) const override { return ""; }
};

/// Never open; labelled "LS Room Always Locked".
class RoomAlwaysLockedCondition : public RoomUnlockedCondition {
public:
    bool levelPackMeetsCondition(const LevelPack&, const RoomUnlockMetadata&) const override { return false; }
    std::string labelForLevelSelectHeader(const LevelPack&) const override;
};

/// Open once every tutorial room is complete; labelled "LS Complete Tutorial".
class TutorialCompleteUnlockCondition : public RoomUnlockedCondition {
public:
    bool levelPackMeetsCondition(const LevelPack&, const RoomUnlockMetadata& metadata) const override {
        return metadata.tutorialComplete;
    }
    std::string labelForLevelSelectHeader(const LevelPack&) const override;
};

/// Open once "completedRooms" (an argument) rooms of any kind are complete; 0 or missing: always open.
class OtherRoomsUnlockedCondition : public RoomUnlockedCondition {
public:
    void setArguments(platform::plist::Dictionary arguments) override;
    bool levelPackMeetsCondition(const LevelPack&, const RoomUnlockMetadata& metadata) const override {
        return metadata.completedRooms >= m_required_completed_rooms;
    }
    /// "LS Unlock Other Room" for one room, else "LS Unlock Other Rooms Plural" with the number's text.
    std::string labelForLevelSelectHeader(const LevelPack&) const override;

    int requiredCompletedRooms() const { return m_required_completed_rooms; }

private:
    int m_required_completed_rooms = 0;
};
