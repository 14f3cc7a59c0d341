/*
 * Loads a list of awards, answers questions about them by list position and hands unlocks to a
 * kit, which holds the unlocked state. A question about an award goes from its position to its
 * "index" and from there to the kit, so an award without a usable index can be listed but not
 * unlocked. The constructors read the list, then pass on unlocks found in an older file; that step
 * writes through kit(), so m_kit has to be settled before it. Unlocking asks the kit again
 * afterwards and publishes the event only when the kit confirms. The checkpoint class keeps a set
 * of locked positions and later asks which of them have opened.
 */
#include "online/plus/plus_awards.h"

#include "online/plus/kit.h"
#include "online/plus/kit_ui.h"
#include "online/plus/local_kit.h"

#include "platform/localization.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/private_file.h"
#include "platform/plist/serialization.h"
#include "platform/text_limit.h"

#include <filesystem>

namespace plus {
evt::Event<int> onAwardAwarded("plus_awardawarded",
                               "Fires when a award is awarded, value is an index that can be "
                               "supplied to PlusAwards for more information");
} // namespace plus

namespace {

using platform::plist::Value;

const char* const kUnlockedKey = "unlocked";

// A parse failure is reported as Failed, just like a failed read, so the caller can treat both as
// a damaged file. A status that is neither Ok nor Failed returns without a log line.
std::optional<Value> readPlist(const std::string& path, platform::ReadStatus& status) {
    std::vector<unsigned char> bytes;
    std::string error;
    status = platform::readFileContents(path, bytes, &error);
    if (status != platform::ReadStatus::Ok) {
        if (status == platform::ReadStatus::Failed)
            platform::log(platform::LogLevel::Warning, "Awards: %s", error.c_str());
        return std::nullopt;
    }
    Value value;
    if (!platform::plist::parse(bytes.data(), bytes.size(), value, &error)) {
        status = platform::ReadStatus::Failed;
        platform::log(platform::LogLevel::Warning, "Awards: %s: %s", path.c_str(), error.c_str());
        return std::nullopt;
    }
    return value;
}

/// An award's record with each of its texts cut to the text limit: a name of megabytes would keep the
/// screens laying out one line for minutes.
platform::plist::Dictionary withCappedTexts(platform::plist::Dictionary award) {
    // Only strings directly in the dictionary are cut; arrays and dictionaries nested in it stay
    // as they are.
    for (auto& [key, value] : award)
        if (const std::string* text = value.stringValue(); text && text->size() > platform::kMaxTextBytes)
            value = Value::string(platform::capText(*text));
    return award;
}

} // namespace

PlusAwards::PlusAwards(const std::string& plistPath, Conditions conditions,
                       std::string unlockFolder)
    : m_conditions(std::move(conditions)) {
    readList(plistPath);
    // An empty folder leaves m_kit null, which makes kit() fall back to the shared kit. With a
    // folder, the kit is created before the carry-over, because that step unlocks through kit().
    if (unlockFolder.empty()) {
        carryOverEarlierUnlocks(platform::writableDir() + "/awards");
    } else {
        m_kit = std::make_shared<plus::LocalKit>(unlockFolder);
        carryOverEarlierUnlocks(unlockFolder);
    }
}

PlusAwards::PlusAwards(const std::string& plistPath, Conditions conditions,
                       std::shared_ptr<plus::Kit> kit)
    : m_conditions(std::move(conditions)), m_kit(std::move(kit)) {
    readList(plistPath);
    // A kit passed in by the caller receives nothing from the writable folder.
    if (!m_kit)
        carryOverEarlierUnlocks(platform::writableDir() + "/awards");
}

void PlusAwards::readList(const std::string& plistPath) {
    platform::ReadStatus status;
    const std::optional<Value> list = readPlist(plistPath, status);
    const platform::plist::Dictionary* languages = list ? list->dictionaryValue() : nullptr;
    if (languages) {
        std::vector<std::string> wanted = platform::preferredLanguages();
        // English goes last, so it is used only when no preferred language has a list. With "de"
        // and "fr" preferred and a file holding "fr" and "en", the search stops at "fr".
        wanted.push_back("en");
        for (const std::string& language : wanted) {
            auto it = languages->find(language);
            // A language whose value is not an array is passed over like a missing one.
            if (it != languages->end() && it->second.arrayValue()) {
                m_language = language;
                // An entry that is not a dictionary becomes an empty one instead of being dropped,
                // so later awards keep their positions. In a list of A, 7, B, award B stays at
                // position 2, and position 1 has neither name nor index.
                for (const Value& award : *it->second.arrayValue())
                    m_awards.push_back(award.dictionaryValue() ? withCappedTexts(*award.dictionaryValue())
                                                               : platform::plist::Dictionary());
                break;
            }
        }
    }
    if (m_language.empty())
        platform::log(platform::LogLevel::Warning, "Awards: no award list in %s", plistPath.c_str());
}

void PlusAwards::carryOverEarlierUnlocks(const std::string& folder) {
    const std::string file = folder + "/unlocked.plist";
    platform::ReadStatus status;
    const std::optional<Value> kept = readPlist(file, status);
    if (!kept) {
        if (status == platform::ReadStatus::Failed)
            platform::moveAside(file); // kept for a look; nothing in it can be trusted
        return;
    }
    const platform::plist::Dictionary* record = kept->dictionaryValue();
    const platform::plist::Array* numbers = nullptr;
    if (record)
        if (auto it = record->find(kUnlockedKey); it != record->end())
            numbers = it->second.arrayValue();
    bool allKept = true;
    if (numbers) {
        plus::Kit& unlocks = kit();
        for (const Value& number : *numbers) {
            // Unusable numbers are skipped without clearing allKept, as trying them again would
            // not help. The range is checked before the cast, which would otherwise turn
            // 4294967296 into 0 and unlock the wrong award.
            if (!number.isInteger() || number.int64Value() < 0 || number.int64Value() > UINT32_MAX)
                continue;
            const auto index = static_cast<unsigned>(number.int64Value());
            unlocks.unlockAchievement(index);
            // The kit's answer after the unlock decides whether it was kept. One refusal keeps the
            // flag false, but the remaining numbers are still handed over.
            allKept = allKept && unlocks.isAchievementUnlocked(index);
        }
    }
    // The file goes only once the kit holds every unlock in it; otherwise the next start tries again.
    std::error_code ec;
    // The error_code form does not throw. A file that could not be removed is simply read again at
    // the next start.
    if (allKept)
        std::filesystem::remove(file, ec);
    else
        platform::log(platform::LogLevel::Warning, "Awards: earlier unlocks not all kept; tried again next time");
}

PlusAwards::~PlusAwards() = default;

unsigned PlusAwards::count() const {
    return static_cast<unsigned>(m_awards.size());
}

// An award without a name reads as an empty text, so searching for an empty name finds the first
// such award.
std::optional<unsigned> PlusAwards::findAwardIndexByName(const std::string& name) const {
    for (unsigned position = 0; position < m_awards.size(); ++position)
        if (localizedNameForAward(position) == name)
            return position;
    return std::nullopt;
}

// No value covers four cases: a position past the end, a missing "index", one that is not an
// integer, and one outside 0 to UINT32_MAX.
std::optional<unsigned> PlusAwards::plusIndexForAward(unsigned position) const {
    const Value* index = localizedKey("index", position);
    if (!index || !index->isInteger() || index->int64Value() < 0 || index->int64Value() > UINT32_MAX)
        return std::nullopt;
    return static_cast<unsigned>(index->int64Value());
}

bool PlusAwards::awardIsUnlocked(unsigned position) const {
    const std::optional<unsigned> index = plusIndexForAward(position);
    return index && kit().isAchievementUnlocked(*index);
}

plus::Kit& PlusAwards::kit() const {
    return m_kit ? *m_kit : plus::Kit::shared();
}

// The pointer leads into m_awards, which is filled only during construction, so it stays good for
// as long as this object lives.
const platform::plist::Value* PlusAwards::localizedKey(const std::string& key, unsigned position) const {
    if (position >= m_awards.size())
        return nullptr;
    auto it = m_awards[position].find(key);
    return it == m_awards[position].end() ? nullptr : &it->second;
}

namespace {
std::string textOf(const platform::plist::Value* value) {
    return value && value->isString() ? *value->stringValue() : std::string();
}
} // namespace

std::string PlusAwards::localizedNameForAward(unsigned position) const {
    return textOf(localizedKey("name", position));
}

std::string PlusAwards::localizedDescriptionForAward(unsigned position) const {
    return textOf(localizedKey("description", position));
}

std::string PlusAwards::localizedFacebookShareForAward(unsigned position) const {
    return textOf(localizedKey("fbShare", position));
}

void PlusAwards::unlockAward(unsigned position) {
    const std::optional<unsigned> index = plusIndexForAward(position);
    if (!index)
        return;
    plus::Kit& unlocks = kit();
    // Returning here keeps a repeated call from publishing the event a second time.
    if (unlocks.isAchievementUnlocked(*index))
        return;
    unlocks.unlockAchievement(*index);
    if (!unlocks.isAchievementUnlocked(*index)) {
        platform::log(platform::LogLevel::Warning, "Awards: award %u could not be kept", *index);
        return;
    }
    // Listeners get the list position, not the index: an award at position 3 with index 40
    // publishes 3.
    int payload = static_cast<int>(position);
    plus::onAwardAwarded.publish(payload);
}

bool PlusAwards::unlockPendingAwardByName(const std::string& name) {
    const std::optional<unsigned> position = findAwardIndexByName(name);
    // Refusing an award that is already unlocked lets a true result mean that this call unlocked
    // it.
    if (!position || awardIsUnlocked(*position))
        return false;
    const std::optional<unsigned> index = plusIndexForAward(*position);
    if (!index || !m_conditions || !m_conditions(*index))
        return false;
    unlockAward(*position);
    // unlockAward() returns nothing, so the kit is asked once more whether the unlock was kept.
    return awardIsUnlocked(*position);
}

void PlusAwards::unlockAnyPendingAwards() {
    // Each award is asked at its own turn: an unlock earlier in the pass may change a later answer.
    for (unsigned position = 0; position < count(); ++position) {
        if (awardIsUnlocked(position))
            continue;
        const std::optional<unsigned> index = plusIndexForAward(position);
        // Calling an empty std::function would throw, so m_conditions is tested before it is
        // called.
        if (index && m_conditions && m_conditions(*index))
            unlockAward(position);
    }
}

void PlusAwards::showChrome() {
    plus::KitUI::shared().openOverlay(plus::achievementsPath());
}

PlusAwardsCheckpoint::PlusAwardsCheckpoint(PlusAwards& awards) : m_awards(awards) {
    checkpoint();
}

void PlusAwardsCheckpoint::checkpoint() {
    m_locked_awards = getCurrentLockedAwards();
}

// The kept set is not changed here, so a second call lists the same awards again until
// checkpoint() is called. If positions 1, 2 and 4 were locked and 2 and 4 have opened since, the
// result is 2, 4.
std::vector<unsigned> PlusAwardsCheckpoint::awardsSinceCheckpoint() const {
    std::vector<unsigned> unlocked;
    for (unsigned position : m_locked_awards)
        if (m_awards.awardIsUnlocked(position))
            unlocked.push_back(position);
    return unlocked;
}

std::set<unsigned> PlusAwardsCheckpoint::getCurrentLockedAwards() const {
    std::set<unsigned> locked;
    for (unsigned position = 0; position < m_awards.count(); ++position)
        if (!m_awards.awardIsUnlocked(position))
            locked.insert(position);
    return locked;
}
