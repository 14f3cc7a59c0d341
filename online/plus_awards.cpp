/*
 * Loads two property lists at construction, the awards in one language and the record of unlocked
 * numbers, and answers later questions from memory. A list position is turned into the award's
 * "index" by plusIndexForAward before the unlocked set or the conditions are consulted. The
 * unlocking methods meet in unlockAward, which has recordUnlock write the file before the event
 * goes out. The checkpoint class keeps a snapshot of locked positions and compares it with the
 * live state when asked.
 */
#include "online/plus_awards.h"

#include "platform/localization.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/plist/file_contents.h"
#include "platform/plist/serialization.h"

#include <filesystem>

namespace plus {
evt::Event<int> onAwardAwarded("plus_awardawarded",
                               "Fires when a award is awarded, value is an index that can be "
                               "supplied to PlusAwards for more information");
} // namespace plus

namespace {

using platform::plist::Value;

const char* const kUnlockedKey = "unlocked";

// Returns a value only when the file was both read and parsed. The caller tells the other cases
// apart by `status`: a parse error is turned into Failed, while a read that ended in neither Ok
// nor Failed is passed on without a log line.
std::optional<Value> readPlist(const std::string& path, platform::plist::ReadStatus& status) {
    std::vector<unsigned char> bytes;
    std::string error;
    status = platform::plist::readFileContents(path, bytes, &error);
    if (status != platform::plist::ReadStatus::Ok) {
        if (status == platform::plist::ReadStatus::Failed)
            platform::log(platform::LogLevel::Warning, "Awards: %s", error.c_str());
        return std::nullopt;
    }
    Value value;
    if (!platform::plist::parse(bytes.data(), bytes.size(), value, &error)) {
        // The read itself succeeded, so status still says Ok here; the constructor relies on
        // Failed to move a damaged record aside.
        status = platform::plist::ReadStatus::Failed;
        platform::log(platform::LogLevel::Warning, "Awards: %s: %s", path.c_str(), error.c_str());
        return std::nullopt;
    }
    return value;
}

} // namespace

PlusAwards::PlusAwards(const std::string& plistPath, PlusAwardsConditions* conditions,
                       std::string unlockFolder)
    : m_conditions(conditions) {
    platform::plist::ReadStatus status;
    const std::optional<Value> list = readPlist(plistPath, status);
    const platform::plist::Dictionary* languages = list ? list->dictionaryValue() : nullptr;
    if (languages) {
        // The player's languages are tried in order of preference and English last, so English is
        // used only when none of the others has an array in the file. With "fr", "de" preferred
        // and a file holding "de" and "en", "de" is taken.
        std::vector<std::string> wanted = platform::preferredLanguages();
        wanted.push_back("en");
        for (const std::string& language : wanted) {
            auto it = languages->find(language);
            if (it != languages->end() && it->second.arrayValue()) {
                m_language = language;
                // An entry that is not a dictionary becomes an empty one instead of being skipped,
                // so the positions of the awards after it stay the same as in the file.
                for (const Value& award : *it->second.arrayValue())
                    m_awards.push_back(award.dictionaryValue() ? *award.dictionaryValue()
                                                               : platform::plist::Dictionary());
                break;
            }
        }
    }
    if (m_language.empty())
        platform::log(platform::LogLevel::Warning, "Awards: no award list in %s", plistPath.c_str());

    if (unlockFolder.empty())
        unlockFolder = platform::writableDir() + "/awards";
    m_unlockFile = unlockFolder + "/unlocked.plist";
    // `status` is reused here, so from this point it describes the unlock record and no longer the
    // award list.
    const std::optional<Value> kept = readPlist(m_unlockFile, status);
    const platform::plist::Dictionary* record = kept ? kept->dictionaryValue() : nullptr;
    if (record) {
        // Entries that are not integers or do not fit an unsigned 32-bit number are passed over
        // one by one; the rest of the record still counts. From 4, -1 and "x" only 4 is kept.
        auto it = record->find(kUnlockedKey);
        if (it != record->end() && it->second.arrayValue())
            for (const Value& number : *it->second.arrayValue())
                if (number.isInteger() && number.int64Value() >= 0 && number.int64Value() <= UINT32_MAX)
                    m_unlocked.insert(static_cast<unsigned>(number.int64Value()));
    } else if (status == platform::plist::ReadStatus::Failed) {
        // Keep the damaged record for a look; the next unlock writes a fresh one.
        platform::plist::moveAside(m_unlockFile);
    }
}

PlusAwards::~PlusAwards() = default;

unsigned PlusAwards::count() const {
    return static_cast<unsigned>(m_awards.size());
}

// Compares with the name in the loaded language, so the caller must use the spelling of that list.
// A linear search; of several awards with one name the lowest position wins.
std::optional<unsigned> PlusAwards::findAwardIndexByName(const std::string& name) const {
    for (unsigned position = 0; position < m_awards.size(); ++position)
        if (localizedNameForAward(position) == name)
            return position;
    return std::nullopt;
}

// The range is checked before the cast, because a negative or larger 64-bit number would otherwise
// wrap into some other award's number. An index of 12 gives 12; -1, a text or a missing key gives
// nothing.
std::optional<unsigned> PlusAwards::plusIndexForAward(unsigned position) const {
    const Value* index = localizedKey("index", position);
    if (!index || !index->isInteger() || index->int64Value() < 0 || index->int64Value() > UINT32_MAX)
        return std::nullopt;
    return static_cast<unsigned>(index->int64Value());
}

// The set holds "index" numbers, not positions, so two list entries with the same index count as
// unlocked together. An award with no usable index is reported as locked for good.
bool PlusAwards::awardIsUnlocked(unsigned position) const {
    const std::optional<unsigned> index = plusIndexForAward(position);
    return index && m_unlocked.count(*index) != 0;
}

// The pointer leads into m_awards, which is filled only by the constructor, so it stays valid as
// long as this object does.
const platform::plist::Value* PlusAwards::localizedKey(const std::string& key, unsigned position) const {
    if (position >= m_awards.size())
        return nullptr;
    auto it = m_awards[position].find(key);
    return it == m_awards[position].end() ? nullptr : &it->second;
}

namespace {
// Turns a missing award, a missing key and a value of another type alike into an empty string, so
// the text getters need no checks of their own.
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

// Works on a copy of the set and takes it over only after the file is written. On failure memory
// and file still agree, the award stays locked, and a later call can try again.
bool PlusAwards::recordUnlock(unsigned index) {
    std::set<unsigned> unlocked = m_unlocked;
    unlocked.insert(index);
    platform::plist::Array numbers;
    // The whole set is written each time, in ascending order because std::set is sorted: adding 7
    // to 3 and 12 writes 3, 7, 12.
    for (unsigned number : unlocked)
        numbers.push_back(Value::int64(number));
    platform::plist::Dictionary record;
    record[kUnlockedKey] = Value::array(std::move(numbers));
    std::vector<unsigned char> bytes;
    std::string error;
    std::error_code ec;
    // The folder may not exist before the first unlock. Passing `ec` makes the call report file
    // system errors there instead of throwing.
    std::filesystem::create_directories(std::filesystem::path(m_unlockFile).parent_path(), ec);
    if (!platform::plist::serialize(Value::dictionary(std::move(record)), platform::plist::Format::Xml, bytes,
                                    &error) ||
        !platform::plist::writeFileAtomically(m_unlockFile, bytes, &error)) {
        platform::log(platform::LogLevel::Warning, "Awards: award %u not recorded: %s", index, error.c_str());
        return false;
    }
    m_unlocked = std::move(unlocked);
    return true;
}

// The order of the tests matters: recordUnlock has the side effect, so it comes last and runs only
// for a usable index that is still locked.
void PlusAwards::unlockAward(unsigned position) {
    const std::optional<unsigned> index = plusIndexForAward(position);
    if (!index || m_unlocked.count(*index) || !recordUnlock(*index))
        return;
    // Subscribers get the list position, while the record uses the index. At this point the unlock
    // is already in m_unlocked, so a subscriber that calls awardIsUnlocked gets true.
    int payload = static_cast<int>(position);
    plus::onAwardAwarded.publish(payload);
}

bool PlusAwards::unlockPendingAwardByName(const std::string& name) {
    const std::optional<unsigned> position = findAwardIndexByName(name);
    if (!position || awardIsUnlocked(*position))
        return false;
    const std::optional<unsigned> index = plusIndexForAward(*position);
    // Without a conditions object nothing can be pending, so the name never unlocks an award in
    // that case.
    if (!index || !m_conditions || !m_conditions->conditionsMetForAwardAtPlusIndex(*index))
        return false;
    unlockAward(*position);
    // unlockAward returns nothing and may fail to write the record, so the result is read back
    // from the state.
    return awardIsUnlocked(*position);
}

void PlusAwards::unlockAnyPendingAwards() {
    // Each award is asked at its own turn: an unlock earlier in the pass may change a later answer.
    for (unsigned position = 0; position < count(); ++position) {
        if (awardIsUnlocked(position))
            continue;
        // An award without a usable index is passed over before the conditions are asked, since
        // they know awards only by that number. A failed write for one award does not stop the
        // pass.
        const std::optional<unsigned> index = plusIndexForAward(position);
        if (index && m_conditions && m_conditions->conditionsMetForAwardAtPlusIndex(*index))
            unlockAward(position);
    }
}

void PlusAwards::showChrome() {
    platform::log("Awards: the network's award pages are not available offline");
}

// The first snapshot is taken at once, so awards unlocked before construction are never listed as
// new.
PlusAwardsCheckpoint::PlusAwardsCheckpoint(PlusAwards& awards) : m_awards(awards) {
    checkpoint();
}

void PlusAwardsCheckpoint::checkpoint() {
    m_locked_awards = getCurrentLockedAwards();
}

// Leaves the snapshot alone, so repeated calls list the same awards again until checkpoint() is
// called. With 0, 2 and 5 locked at the checkpoint and 2 unlocked since, the answer is 2.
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
