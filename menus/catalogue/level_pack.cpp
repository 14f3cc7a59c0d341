/*
 * Turns a room bundle's property list into plain fields once, at construction, which the header's
 * getters then return. A missing or unusable entry leaves the field at its default from the
 * header; a leaderboard number or par that is present but unreadable also leaves a warning in the
 * log. Whole numbers may be written as properties or as text. The unlock rule is built by
 * RoomUnlockConditionRegistry from the same property list.
 */
#include "menus/catalogue/level_pack.h"

#include "menus/catalogue/room_unlock_condition_registry.h"
#include "platform/log.h"

#include <cerrno>
#include <cstdlib>

namespace {

const platform::plist::Value* find(const platform::plist::Dictionary& dictionary, const char* key) {
    auto it = dictionary.find(key);
    return it == dictionary.end() ? nullptr : &it->second;
}

/// A whole number written as text ("3", " -12"), or none for anything else ("3a", "", "9999999999").
std::optional<long long> parseInteger(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would make a good
    // number look out of range.
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    // With no digits end stays at begin; with "3a" it stops on the 'a'. Both give none, so a
    // result of 0 always means a written zero.
    if (end == begin || *end != '\0' || errno == ERANGE)
        return std::nullopt;
    return value;
}

/// An integer property or text holding one, within the 32-bit range; none for anything else.
std::optional<int> integerOf(const platform::plist::Value* value) {
    if (!value)
        return std::nullopt;
    std::optional<long long> number;
    if (value->isInteger())
        number = value->int64Value();
    else if (value->isString())
        number = parseInteger(*value->stringValue());
    // The range is tested before the cast: 9999999999 fits a long long and passes parseInteger,
    // but is above INT_MAX and becomes none here.
    if (!number || *number < INT_MIN || *number > INT_MAX)
        return std::nullopt;
    return static_cast<int>(*number);
}

} // namespace

LevelPack::LevelPack(const std::string& bundlePath) : BasicBundleLevelDataSource(bundlePath) {
    const platform::plist::Dictionary& info = infoDictionary();
    const std::string name = bundleName();

    if (const std::optional<int> priority = integerOf(find(info, "priority")))
        m_priority = *priority;

    if (const platform::plist::Value* index = find(info, "leaderboardIndex")) {
        m_leaderboardIndex = integerOf(index);
        if (!m_leaderboardIndex)
            platform::log(platform::LogLevel::Warning,
                          "Room %s: \"leaderboardIndex\" is not a number; no leaderboard", name.c_str());
    }

    const platform::plist::Value* extraValue = find(info, "extraAttributes");
    const platform::plist::Dictionary* extra = extraValue ? extraValue->dictionaryValue() : nullptr;
    if (extra) {
        if (const platform::plist::Value* type = find(*extra, "type"); type && type->isString()) {
            if (*type->stringValue() == "tutorial")
                m_type = kTutorial;
            else if (*type->stringValue() == "bonus")
                m_type = kBonus;
        }
        if (const platform::plist::Value* prefix = find(*extra, "levelNumberPrefix");
            prefix && prefix->isString())
            m_levelNumberPrefix = *prefix->stringValue();
        // A par below 0 or one that is no number means no par, never a huge unsigned one.
        if (const platform::plist::Value* par = find(*extra, "parScore")) {
            std::optional<long long> value;
            if (par->isNumber())
                value = par->int64Value();
            else if (par->isString())
                value = parseInteger(*par->stringValue());
            // A par of 0 meets neither branch: the field already holds 0 and nothing is logged,
            // while -5 or "abc" brings the warning.
            if (value && *value > 0 && *value <= INT_MAX)
                m_parScore = static_cast<unsigned>(*value);
            else if (!value || *value < 0)
                platform::log(platform::LogLevel::Warning,
                              "Room %s: \"parScore\" is not a whole number from 0; no par", name.c_str());
        }
    }

    // forRoom returns a condition even when the entry is missing, which keeps the pointer that
    // unlockCondition() dereferences from being null.
    m_unlockCondition = RoomUnlockConditionRegistry::forRoom(find(info, "unlockCondition"), name);
}

std::shared_ptr<LevelPack> LevelPack::withBundleName(const std::string& name) {
    return std::make_shared<LevelPack>(bundlePathForName(name));
}
