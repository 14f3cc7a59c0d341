#pragma once
// The game's award list and the unlocking of awards. The list is a property list of award dictionaries
// per language ("name", "description", "fbShare", "index"); an award is addressed by its position in
// that list everywhere except on the network and in the conditions, which use its "index".
//
// Offline edition: unlocks are kept on this computer, in "awards/unlocked.plist" of the writable
// folder, as the set of unlocked "index" numbers, and remembered across runs. "plus_awardawarded" is
// published only once an unlock is recorded there. Main thread only.

#include "core/event.h"
#include "platform/plist/value.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace plus {
/// "plus_awardawarded": an award was unlocked; payload: its list position (valid during the publication).
extern evt::Event<int> onAwardAwarded;
} // namespace plus

/// Answers whether the conditions of an award, by its network number ("index"), are met now.
class PlusAwardsConditions {
public:
    virtual ~PlusAwardsConditions() = default;
    virtual bool conditionsMetForAwardAtPlusIndex(unsigned index) = 0;
};

class PlusAwards {
public:
    /// Reads the list at `plistPath` in the player's language (English when the file lacks it; an empty
    /// list when it has neither or cannot be read). `conditions` is not owned. Unlocks are kept in
    /// `unlockFolder` (empty: "awards" in the writable folder).
    PlusAwards(const std::string& plistPath, PlusAwardsConditions* conditions, std::string unlockFolder = "");
    virtual ~PlusAwards();
    PlusAwards(const PlusAwards&) = delete;
    PlusAwards& operator=(const PlusAwards&) = delete;

    /// Awards in the list.
    unsigned count() const;
    /// The list position of the first award with this "name".
    std::optional<unsigned> findAwardIndexByName(const std::string& name) const;
    /// Whether the award at the list position is unlocked (from the unlocks kept on this computer).
    bool awardIsUnlocked(unsigned position) const;
    /// The award's "index" (network number); none when the award has no usable one.
    std::optional<unsigned> plusIndexForAward(unsigned position) const;
    /// Any value of the award's dictionary; null when the award or the key is missing.
    const platform::plist::Value* localizedKey(const std::string& key, unsigned position) const;
    std::string localizedNameForAward(unsigned position) const;
    std::string localizedDescriptionForAward(unsigned position) const;
    virtual std::string localizedFacebookShareForAward(unsigned position) const;

    /// Unlocks the award, then publishes "plus_awardawarded" with its list position. Nothing is published
    /// when the unlock could not be recorded, or when the award was already unlocked.
    void unlockAward(unsigned position);
    /// Unlocks the first award with this name when it is locked and its conditions are met; true when
    /// it was unlocked now.
    bool unlockPendingAwardByName(const std::string& name);
    /// Unlocks, in list order, every locked award whose conditions are met.
    void unlockAnyPendingAwards();
    /// Opens the network's page of the game's awards (offline: not available, nothing opens).
    static void showChrome();

    /// The list's language ("en").
    const std::string& language() const { return m_language; }

private:
    bool recordUnlock(unsigned index);

    std::vector<platform::plist::Dictionary> m_awards; ///< the chosen language's award dictionaries
    PlusAwardsConditions* m_conditions;                ///< not owned; may be null
    std::string m_language;
    std::string m_unlockFile;
    std::set<unsigned> m_unlocked; ///< unlocked "index" numbers, as recorded
};

/// Remembers which awards were locked at one moment, to list those unlocked since.
class PlusAwardsCheckpoint {
public:
    /// Takes a first checkpoint. `awards` must outlive the checkpoint.
    explicit PlusAwardsCheckpoint(PlusAwards& awards);

    /// Remembers the positions locked now.
    void checkpoint();
    /// Positions locked at the last checkpoint and unlocked now, in list order.
    std::vector<unsigned> awardsSinceCheckpoint() const;
    /// Positions 0 .. count - 1 whose award is locked now.
    std::set<unsigned> getCurrentLockedAwards() const;

private:
    PlusAwards& m_awards;
    std::set<unsigned> m_locked_awards;
};
