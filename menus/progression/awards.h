#pragma once
// The game's awards: the award list "awards.plist" over PlusAwards, with the game's own conditions
// (award_conditions.h). Conditions are evaluated only inside an unlock call, to which the caller lends
// the level catalogue; outside one they have no catalogue and every condition that needs it is false.
// Each unlock is reported to analytics ("AWARD_UNLOCKED?NAME=...&PLUS_INDEX=...").

#include "online/plus/plus_awards.h"

#include <optional>
#include <string>

class LevelDataSource;

class Awards : public PlusAwards {
public:
    /// The one award list of the run, made on first use from the resource "awards.plist".
    static Awards& sharedAwards();

    /// An award list from another file, its unlocks kept in `unlockFolder` (empty: the writable folder's).
    explicit Awards(const std::string& plistPath, std::string unlockFolder = "");
    ~Awards() override;

    /// Unlocks every locked award whose condition now holds, judged with the lent catalogue.
    void unlockAnyPendingAwards(const LevelDataSource& levelData);
    /// Unlocks the named award when it is locked and its condition holds; true when it was unlocked now.
    bool unlockPendingAwardByName(const std::string& name, const LevelDataSource& levelData);
    /// The same for the award whose network number is `index`: names are translated texts, numbers
    /// are not.
    bool unlockPendingAwardAtPlusIndex(unsigned index, const LevelDataSource& levelData);
    /// The list position of the first award whose network number is `index`; none when no award has it.
    std::optional<unsigned> findAwardIndexByPlusIndex(unsigned index) const;

    /// The condition of the table row `index`; false for an index outside the table.
    bool conditionsMetForAwardAtPlusIndex(unsigned index);
    /// The icon's file name (in "img/awards") of the award at the list position; "" when it has none.
    std::string iconNameForAward(unsigned position) const;
    std::string localizedFacebookShareForAward(unsigned position) const override;

    /// Sends the analytics text of an unlocked award (its list position).
    void onAwardAwarded(const int& position);

private:
    using PlusAwards::unlockAnyPendingAwards;
    using PlusAwards::unlockPendingAwardByName;

    const LevelDataSource* m_temporary_data_source = nullptr; ///< lent for one unlock call, not owned
    evt::Subscription m_awardSubscription;
};
