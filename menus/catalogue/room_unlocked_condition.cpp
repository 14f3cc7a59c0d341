/*
 * Supplies the base rule's refusal and the texts that tell the player, in the level list's header,
 * what a locked room waits for. Texts are looked up by key in catalogue_strings.
 */
#include "menus/catalogue/room_unlocked_condition.h"

#include "menus/catalogue/catalogue_strings.h"

bool RoomUnlockedCondition::levelPackMeetsCondition(const LevelPack&, const RoomUnlockMetadata&) const {
    return false;
}

std::string RoomUnlockedCondition::labelForLevelSelectHeader(const LevelPack&) const {
    return "";
}

std::string RoomAlwaysLockedCondition::labelForLevelSelectHeader(const LevelPack&) const {
    return catalogue_strings::localized("LS Room Always Locked");
}

std::string TutorialCompleteUnlockCondition::labelForLevelSelectHeader(const LevelPack&) const {
    return catalogue_strings::localized("LS Complete Tutorial");
}

void OtherRoomsUnlockedCondition::setArguments(platform::plist::Dictionary arguments) {
    // This must come first: the count is read from m_arguments, and the parameter has been moved
    // from afterwards.
    RoomUnlockedCondition::setArguments(std::move(arguments));
    auto it = m_arguments.find("completedRooms");
    m_required_completed_rooms = it == m_arguments.end() ? 0 : it->second.intValue();
}

std::string OtherRoomsUnlockedCondition::labelForLevelSelectHeader(const LevelPack&) const {
    // Only 1 takes the singular text; 0 and 3 take the plural. The number is itself looked up as a
    // key, such as "3".
    const char* key =
        m_required_completed_rooms == 1 ? "LS Unlock Other Room" : "LS Unlock Other Rooms Plural";
    return catalogue_strings::localizedFormat(
        key, catalogue_strings::localized(std::to_string(m_required_completed_rooms)));
}
