#pragma once
// The game's award list and the unlocking of awards. The list is a property list of award dictionaries
// per language ("name", "description", "fbShare", "index"); an award is addressed by its position in
// that list everywhere except on the network and in the conditions, which use its "index".
//
// Whether an award is unlocked belongs to the network kit (its achievement with the award's "index"):
// the logged-in player's set, or, while nobody is logged in, the unlocks kept on this computer, which
// the kit adds to the set of the next player who logs in. "plus_awardawarded" is published only once
// the kit has recorded the unlock, so an unlock that could not be kept is neither announced nor counted
// (and is tried again after the next level). Unlocks that an earlier version of the game kept in
// "awards/unlocked.plist" of the writable folder are handed to the kit once. Main thread only.

#include "core/event.h"
#include "platform/plist/value.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace plus {
class Kit;
/// "plus_awardawarded": an award was unlocked; payload: its list position (valid during the publication).
extern evt::Event<int> onAwardAwarded;
} // namespace plus

class PlusAwards {
public:
    /// Answers whether the conditions of an award, by its network number ("index"), are met now.
    using Conditions = std::function<bool(unsigned index)>;

    /// Reads the list at `plistPath` in the desktop's language (English when the file lacks it; an empty
    /// list when it has neither or cannot be read). Empty `conditions`: none is ever met. With no
    /// `unlockFolder` the unlocks are the shared network kit's (`plus::Kit::shared()`, asked at each call);
    /// with one, they are kept by a kit of this computer's own in that folder, apart from everything else
    /// (tests, tools). Unlocks of the earlier format ("unlocked.plist" in "awards" of the writable folder, or
    /// in `unlockFolder`) are handed to the kit.
    PlusAwards(const std::string& plistPath, Conditions conditions, std::string unlockFolder = "");
    /// The same over the given kit (null: the shared kit).
    PlusAwards(const std::string& plistPath, Conditions conditions, std::shared_ptr<plus::Kit> kit);
    virtual ~PlusAwards();
    PlusAwards(const PlusAwards&) = delete;
    PlusAwards& operator=(const PlusAwards&) = delete;

    /// Awards in the list.
    unsigned count() const;
    /// The list position of the first award with this "name".
    std::optional<unsigned> findAwardIndexByName(const std::string& name) const;
    /// Whether the award at the list position is unlocked: the kit's answer for its "index".
    bool awardIsUnlocked(unsigned position) const;
    /// The award's "index" (network number); none when the award has no usable one.
    std::optional<unsigned> plusIndexForAward(unsigned position) const;
    /// Any value of the award's dictionary; null when the award or the key is missing.
    const platform::plist::Value* localizedKey(const std::string& key, unsigned position) const;
    std::string localizedNameForAward(unsigned position) const;
    std::string localizedDescriptionForAward(unsigned position) const;
    virtual std::string localizedFacebookShareForAward(unsigned position) const;

    /// Unlocks the award through the kit, then publishes "plus_awardawarded" with its list position.
    /// Nothing is published when the award was already unlocked or the kit could not keep the unlock.
    void unlockAward(unsigned position);
    /// Unlocks the first award with this name when it is locked and its conditions are met; true when
    /// it was unlocked now.
    bool unlockPendingAwardByName(const std::string& name);
    /// Unlocks, in list order, every locked award whose conditions are met.
    void unlockAnyPendingAwards();
    /// Opens the network's overlay at the game's awards page.
    static void showChrome();

    /// The list's language ("en").
    const std::string& language() const { return m_language; }

    /// The kit the unlocks belong to.
    plus::Kit& kit() const;

private:
    void readList(const std::string& plistPath);
    void carryOverEarlierUnlocks(const std::string& folder);

    std::vector<platform::plist::Dictionary> m_awards; ///< the chosen language's award dictionaries
    Conditions m_conditions;                           ///< empty: none is met
    std::string m_language;
    std::shared_ptr<plus::Kit> m_kit; ///< null: the shared kit of the moment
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
