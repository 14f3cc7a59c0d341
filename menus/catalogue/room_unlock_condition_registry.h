#pragma once
// The unlock rules a room may name, by class name. A room's file never makes arbitrary objects: only the
// five kinds listed here exist.

#include "menus/catalogue/room_unlocked_condition.h"

#include <memory>
#include <string>

class RoomUnlockConditionRegistry {
public:
    /// A new condition of the named kind ("OtherRoomsUnlockedCondition"), or null for an unknown name.
    static std::unique_ptr<RoomUnlockedCondition> make(const std::string& className);

    /// The condition for a room's "unlockCondition" entry (null when the room has none): the kind named
    /// by "classPrefix" + "Condition" with "arguments". No rule, or no "classPrefix": always unlocked.
    /// An unknown kind: locked (the base kind), with a log line naming the room.
    static std::unique_ptr<RoomUnlockedCondition> forRoom(const platform::plist::Value* unlockCondition,
                                                          const std::string& roomName);
};
