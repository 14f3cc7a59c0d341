/*
 * Makes unlock conditions from the class names written in room files, by looking them up in a
 * fixed table of factories. forRoom reads the rule, picks the kind through make, and hands over
 * the arguments. It chooses a fallback wherever make or the rule gives nothing, so its callers get
 * a condition in every case.
 */
#include "menus/catalogue/room_unlock_condition_registry.h"

#include "platform/log.h"

#include <string_view>

namespace {

struct Kind {
    std::string_view name;
    std::unique_ptr<RoomUnlockedCondition> (*make)();
};

// One instance per kind gives all factories the same signature, so that their addresses fit in one
// table.
template <class Condition> std::unique_ptr<RoomUnlockedCondition> makeKind() {
    return std::make_unique<Condition>();
}

// Names are compared whole and with case, including the ending "Condition". A new kind can be
// named by a room only once it has a row here.
const Kind g_kinds[] = {
    {"RoomUnlockedCondition", &makeKind<RoomUnlockedCondition>},
    {"RoomAlwaysUnlockedCondition", &makeKind<RoomAlwaysUnlockedCondition>},
    {"RoomAlwaysLockedCondition", &makeKind<RoomAlwaysLockedCondition>},
    {"TutorialCompleteUnlockCondition", &makeKind<TutorialCompleteUnlockCondition>},
    {"OtherRoomsUnlockedCondition", &makeKind<OtherRoomsUnlockedCondition>},
};

} // namespace

std::unique_ptr<RoomUnlockedCondition> RoomUnlockConditionRegistry::make(const std::string& className) {
    for (const Kind& kind : g_kinds)
        if (kind.name == className)
            return kind.make();
    return nullptr;
}

std::unique_ptr<RoomUnlockedCondition>
RoomUnlockConditionRegistry::forRoom(const platform::plist::Value* unlockCondition,
                                     const std::string& roomName) {
    const platform::plist::Dictionary* rule = unlockCondition ? unlockCondition->dictionaryValue() : nullptr;
    const platform::plist::Value* prefix = nullptr;
    if (rule) {
        auto it = rule->find("classPrefix");
        prefix = it == rule->end() ? nullptr : &it->second;
    }
    std::unique_ptr<RoomUnlockedCondition> condition;
    if (!prefix) {
        condition = std::make_unique<RoomAlwaysUnlockedCondition>();
    } else {
        // A prefix that is no text leaves the bare name "Condition", which is not in the table, so
        // the room ends up locked and not open.
        const std::string className =
            (prefix->isString() ? *prefix->stringValue() : std::string()) + "Condition";
        condition = make(className);
        if (!condition) {
            // A misspelt rule must not open a room meant to stay shut.
            platform::log(platform::LogLevel::Warning,
                          "Room %s names the unknown unlock condition \"%s\"; it stays locked",
                          roomName.c_str(), className.c_str());
            condition = std::make_unique<RoomUnlockedCondition>();
        }
    }
    platform::plist::Dictionary arguments;
    if (rule) {
        auto it = rule->find("arguments");
        if (it != rule->end() && it->second.dictionaryValue())
            arguments = *it->second.dictionaryValue();
    }
    // Called even when there are no arguments, so that a kind which reads values from them sets
    // its fields from an empty dictionary.
    condition->setArguments(std::move(arguments));
    return condition;
}
