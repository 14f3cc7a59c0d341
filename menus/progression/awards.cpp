/*
 * Connects a list of awards to the condition table and reports unlocks. Two numberings meet here,
 * the position in the list and the network number that selects a table row, and mixing them up
 * would judge or show the wrong award. An unlock call sets the catalogue pointer, the condition
 * check reads it, and the pointer is cleared again, so one such call must not run inside another.
 */
#include "menus/progression/awards.h"

#include "gameplay/user_data.h"
#include "menus/progression/award_conditions.h"
#include "platform/paths.h"
#include "platform/percent_encoding.h"
#include "shell/analytics_event.h"

Awards& Awards::sharedAwards() {
    static Awards shared(platform::resourceDir() + "/awards.plist");
    return shared;
}

// Both callbacks hold `this`, so an instance must stay at one address. The base receives the
// condition callback before this class's own members are initialised, so it must not call it
// during construction.
Awards::Awards(const std::string& plistPath, std::string unlockFolder)
    : PlusAwards(
          plistPath, [this](unsigned index) { return conditionsMetForAwardAtPlusIndex(index); },
          std::move(unlockFolder)),
      m_awardSubscription(plus::onAwardAwarded.getEvt(),
                          plus::onAwardAwarded.memberCallback(this, &Awards::onAwardAwarded)) {}

Awards::~Awards() = default;

void Awards::unlockAnyPendingAwards(const LevelDataSource& levelData) {
    m_temporary_data_source = &levelData;
    PlusAwards::unlockAnyPendingAwards();
    m_temporary_data_source = nullptr;
}

bool Awards::unlockPendingAwardByName(const std::string& name, const LevelDataSource& levelData) {
    m_temporary_data_source = &levelData;
    // Kept in a local so that the lent pointer is cleared before returning.
    const bool unlocked = PlusAwards::unlockPendingAwardByName(name);
    m_temporary_data_source = nullptr;
    return unlocked;
}

bool Awards::unlockPendingAwardAtPlusIndex(unsigned index, const LevelDataSource& levelData) {
    const std::optional<unsigned> position = findAwardIndexByPlusIndex(index);
    if (!position || awardIsUnlocked(*position))
        return false;
    m_temporary_data_source = &levelData;
    const bool met = conditionsMetForAwardAtPlusIndex(index);
    m_temporary_data_source = nullptr;
    if (!met)
        return false;
    unlockAward(*position);
    // Reads the state back, so an unlock that did not take hold answers false.
    return awardIsUnlocked(*position);
}

// An award without a number never matches, even for index 0, because an empty optional equals no
// number.
std::optional<unsigned> Awards::findAwardIndexByPlusIndex(unsigned index) const {
    for (unsigned position = 0; position < count(); ++position)
        if (plusIndexForAward(position) == index)
            return position;
    return std::nullopt;
}

bool Awards::conditionsMetForAwardAtPlusIndex(unsigned index) {
    // Row 35 is the last one; an index of 36 would read past the table.
    if (index >= kAwardCount)
        return false;
    const AwardInfo& row = g_awards_info[index];
    return row.condition(zd2::UserData(), m_temporary_data_source, row.args);
}

std::string Awards::iconNameForAward(unsigned position) const {
    const std::optional<unsigned> index = plusIndexForAward(position);
    return index && *index < kAwardCount ? g_awards_info[*index].icon : "";
}

std::string Awards::localizedFacebookShareForAward(unsigned position) const {
    const platform::plist::Value* share = localizedKey("fbShare", position);
    return share && share->isString() ? *share->stringValue() : std::string();
}

void Awards::onAwardAwarded(const int& position) {
    const unsigned award = static_cast<unsigned>(position);
    // Names are free text: escaped so that they cannot split the analytics string.
    sendAnalyticsEvent("AWARD_UNLOCKED?NAME=%s&PLUS_INDEX=%i",
                       platform::percentEncode(localizedNameForAward(award)).c_str(),
                       static_cast<int>(plusIndexForAward(award).value_or(0)));
}
