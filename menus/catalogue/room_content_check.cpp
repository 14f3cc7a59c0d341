/*
 * Reads each room bundle in a folder and gathers everything wrong with it as lines of text, going
 * on after a problem so that one run shows as many as possible. For each bundle it goes through
 * Info.plist, the level files with their order list, the logo and the English texts. Maps that
 * live across the loop catch ids, leaderboards and level names used by two bundles. Rules that
 * wait for other rooms are judged last, since they need the full list of rooms.
 */
#include "menus/catalogue/room_content_check.h"

#include "menus/catalogue/catalogue_strings.h"
#include "menus/catalogue/data_folder_listing.h"
#include "menus/catalogue/room_unlock_condition_registry.h"
#include "platform/private_file.h"
#include "platform/plist/serialization.h"
#include "platform/png_codec.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

namespace fs = std::filesystem;
using platform::plist::Dictionary;
using platform::plist::Value;

namespace {

// What the checks across rooms need from one Info.plist. A field keeps its default when its entry
// was missing or wrong, so that a mistake already reported does not cause a second report later.
struct Room {
    std::string bundle;
    std::string id;
    bool tutorial = false;
    std::string rule;      ///< the unlock rule's class name, "" for none
    int requiredRooms = 0; ///< OtherRoomsUnlocked's count
};

// Holds the growing list of problems and the checks for one bundle. The checks report through
// problem() and return what they could read, so the caller can carry on with the rest.
class Checker {
public:
    std::vector<std::string> problems;
    fs::path m_dataRoot; ///< the folder that holds the rooms folder

    void problem(const std::string& bundle, const std::string& what) {
        problems.push_back(bundle + ": " + what);
    }

    // Gives the file's top-level dictionary, or none after reporting why. A caller that gets none
    // needs no report of its own. The dictionary is returned as a copy because the parsed value
    // ends with this call.
    std::optional<Dictionary> readDictionary(const std::string& bundle, const fs::path& path) {
        std::vector<unsigned char> bytes;
        if (platform::readFileContents(path.string(), bytes) != platform::ReadStatus::Ok) {
            problem(bundle, "missing " + path.filename().string());
            return std::nullopt;
        }
        Value value;
        std::string error;
        // A file may parse well and still hold an array or a text at its top, so the kind is
        // tested along with the parse.
        if (!platform::plist::parse(bytes.data(), bytes.size(), value, &error) || !value.dictionaryValue()) {
            problem(bundle, path.filename().string() + " is not a property-list dictionary " + error);
            return std::nullopt;
        }
        return *value.dictionaryValue();
    }

    static const Value* find(const Dictionary& dictionary, const char* key) {
        auto it = dictionary.find(key);
        return it == dictionary.end() ? nullptr : &it->second;
    }

    // Takes an integer property or a text that is a number to its last character: "12" gives 12,
    // "12x" none. Empty text needs its own test, because strtoll stops at once on the terminating
    // zero and would pass for a 0.
    static std::optional<long long> integer(const Value& value) {
        if (value.isInteger())
            return value.int64Value();
        if (value.isString()) {
            const std::string& text = *value.stringValue();
            char* end = nullptr;
            const long long number = std::strtoll(text.c_str(), &end, 10);
            if (!text.empty() && *end == '\0')
                return number;
        }
        return std::nullopt;
    }

    // Checks one Info.plist and returns what it learned even when there were problems. The boards
    // map belongs to the caller and is shared by all bundles, which is how a leaderboard used
    // twice is found.
    Room checkInfo(const std::string& bundle, const Dictionary& info,
                   std::map<long long, std::string>& boards) {
        Room room;
        room.bundle = bundle;
        const Value* id = find(info, "id");
        // After a bad id room.id stays empty, and the caller then leaves this room out of the
        // search for duplicate ids.
        if (!id || !id->isString() || id->stringValue()->empty())
            problem(bundle, "\"id\" must be a text");
        else
            room.id = *id->stringValue();
        const Value* priority = find(info, "priority");
        // Stricter than LevelPack, which also accepts a priority written as text.
        if (!priority || !priority->isInteger())
            problem(bundle, "\"priority\" must be an integer");

        if (const Value* board = find(info, "leaderboardIndex")) {
            // The order of the tests matters: only a number in range and other than the total
            // score's enters the map. emplace keeps the first owner, so if three bundles use 7,
            // the second and the third are both reported against the first.
            const std::optional<long long> index = integer(*board);
            if (!index || *index < 0 || *index > INT_MAX)
                problem(bundle, "\"leaderboardIndex\" must be a whole number");
            else if (*index == kTotalScoreLeaderboardIndex)
                problem(bundle, "\"leaderboardIndex\" 500 is the total score's leaderboard");
            else if (auto [it, added] = boards.emplace(*index, bundle); !added)
                problem(bundle,
                        "\"leaderboardIndex\" " + std::to_string(*index) + " is also " + it->second + "'s");
        }

        const Value* extraValue = find(info, "extraAttributes");
        const Dictionary* extra = extraValue ? extraValue->dictionaryValue() : nullptr;
        if (!extra) {
            problem(bundle, "\"extraAttributes\" must be a dictionary");
        } else {
            if (const Value* type = find(*extra, "type")) {
                // LevelPack treats an unknown type as ordinary without a word, so a misspelt
                // "tutorial" shows up only here. Leaving the type out is allowed.
                static const std::set<std::string> types = {"tutorial", "bonus", "ordinary"};
                if (!type->isString() || !types.count(*type->stringValue()))
                    problem(bundle, "\"type\" must be \"tutorial\", \"bonus\" or \"ordinary\"");
                else
                    room.tutorial = *type->stringValue() == "tutorial";
            }
            if (const Value* prefix = find(*extra, "levelNumberPrefix"); prefix && !prefix->isString())
                problem(bundle, "\"levelNumberPrefix\" must be a text");
            if (const Value* par = find(*extra, "parScore")) {
                const std::optional<long long> value = integer(*par);
                if (!value || *value < 0 || *value > INT_MAX)
                    problem(bundle, "\"parScore\" must be a whole number from 0");
            }
        }

        const Value* ruleValue = find(info, "unlockCondition");
        const Dictionary* rule = ruleValue ? ruleValue->dictionaryValue() : nullptr;
        // In the game a room without a rule is always unlocked; here the rule has to be written
        // out, so that an open room is a stated choice.
        if (!rule) {
            problem(bundle, "\"unlockCondition\" must be a dictionary");
        } else {
            const Value* prefix = find(*rule, "classPrefix");
            if (!prefix || !prefix->isString()) {
                problem(bundle, "\"unlockCondition\" needs a \"classPrefix\" text");
            } else {
                // Joined the same way as in RoomUnlockConditionRegistry::forRoom:
                // "OtherRoomsUnlocked" becomes "OtherRoomsUnlockedCondition".
                room.rule = *prefix->stringValue() + "Condition";
                // The condition is made only to learn whether the name is known and is then
                // dropped. Asking the registry avoids a second list of names that could fall out
                // of step.
                auto condition = RoomUnlockConditionRegistry::make(room.rule);
                if (!condition)
                    problem(bundle, "unknown unlock condition " + room.rule);
            }
            const Value* arguments = find(*rule, "arguments");
            if (arguments && !arguments->dictionaryValue())
                problem(bundle, "\"arguments\" must be a dictionary");
            // A missing or bad count leaves requiredRooms at 0, which the comparison with the
            // number of rooms lets pass, so the mistake is reported once.
            if (room.rule == "OtherRoomsUnlockedCondition") {
                const Value* count = arguments && arguments->dictionaryValue()
                                         ? find(*arguments->dictionaryValue(), "completedRooms")
                                         : nullptr;
                if (!count || !count->isInteger() || count->int64Value() < 1)
                    problem(bundle, "OtherRoomsUnlocked needs \"completedRooms\" of at least 1");
                else
                    room.requiredRooms = count->intValue();
            }
        }
        return room;
    }

    /// The level names of the bundle, in no order.
    std::vector<std::string> checkLevels(const std::string& bundle, const fs::path& folder) {
        // Levels go by file name without extension: "cave.lvl" is "cave" in metadata.plist and in
        // the string table.
        std::set<std::string> files;
        for (const fs::path& file :
             catalogue::listDataEntries(folder, ".lvl", catalogue::EntryKind::File, m_dataRoot))
            files.insert(file.stem().string());
        if (files.empty())
            problem(bundle, "no level files");
        if (std::optional<Dictionary> order = readDictionary(bundle, folder / "metadata.plist")) {
            // insert() reports false for a number already taken, so of two levels with the number
            // 4 the one met second is named.
            std::set<long long> numbers;
            for (const auto& [name, number] : *order) {
                if (!number.isInteger())
                    problem(bundle, "the order number of \"" + name + "\" must be an integer");
                else if (!numbers.insert(number.int64Value()).second)
                    problem(bundle, "\"" + name + "\" shares its order number");
                if (!files.count(name))
                    problem(bundle, "\"" + name + "\" is ordered but has no level file (case matters)");
            }
            // The other direction of the comparison: the loop above finds ordered names without a
            // file, this one files without an order number.
            for (const std::string& name : files)
                if (!order->count(name))
                    problem(bundle, "\"" + name + ".lvl\" is missing from metadata.plist");
        }
        // The names come from the files and not from metadata.plist, so a level missing from the
        // order list still has its title and its uniqueness checked.
        return {files.begin(), files.end()};
    }

    void checkLogo(const std::string& bundle, const fs::path& logo) {
        std::vector<unsigned char> bytes;
        // Only the success of decoding counts; the pixels are thrown away.
        platform::RasterImage image;
        if (platform::readFileContents(logo.string(), bytes) != platform::ReadStatus::Ok)
            problem(bundle, "missing logo.png");
        else if (!platform::decodePNGToRGBA(bytes.data(), bytes.size(), image))
            problem(bundle, "logo.png does not decode");
    }

    void checkStrings(const std::string& bundle, const fs::path& resources,
                      const std::vector<std::string>& levels) {
        // With an error code exists() does not throw; a failed lookup counts as a missing file.
        // Testing for the file before the table is loaded keeps "missing" and "does not read"
        // apart.
        std::error_code ec;
        if (!fs::exists(resources / "en.lproj/Localizable.strings", ec)) {
            problem(bundle, "missing en.lproj/Localizable.strings");
            return;
        }
        catalogue_strings::RoomStrings strings(resources.string());
        if (!strings.readable()) {
            problem(bundle, "en.lproj/Localizable.strings does not read");
            return;
        }
        if (!strings.find("Room Name"))
            problem(bundle, "no \"Room Name\" text");
        for (const std::string& level : levels)
            if (!strings.find(level))
                problem(bundle, "no title for \"" + level + "\"");
    }
};

} // namespace

std::vector<std::string> checkRoomBundles(const std::string& roomsFolder) {
    Checker check;
    // Normalising keeps a trailing slash, and "data/rooms/" then has an empty file name. Taking
    // the parent gives "data/rooms", whose own parent "data" is the data root. Without this step
    // the rooms folder itself would be taken for the root.
    const fs::path given = fs::path(roomsFolder).lexically_normal();
    const fs::path folder = given.filename().empty() ? given.parent_path() : given;
    check.m_dataRoot = folder.parent_path();
    const std::vector<fs::path> bundles =
        catalogue::listDataEntries(folder, ".bundle", catalogue::EntryKind::Folder, check.m_dataRoot);
    if (bundles.empty())
        check.problem(roomsFolder, "no room bundles");

    std::vector<Room> rooms;
    // Each map goes from a value to the first bundle that used it, so a later bundle's report can
    // name the earlier one.
    std::map<std::string, std::string> ids;
    std::map<std::string, std::string> levelRooms;
    std::map<long long, std::string> boards;
    for (const fs::path& path : bundles) {
        const std::string bundle = path.filename().string();
        const fs::path contents = path / "Contents";
        // A bundle whose Info.plist does not read is left out of rooms and so is not counted in
        // the final checks, but its levels, logo and texts are still looked at.
        if (std::optional<Dictionary> info = check.readDictionary(bundle, contents / "Info.plist")) {
            Room room = check.checkInfo(bundle, *info, boards);
            if (!room.id.empty())
                if (auto [it, added] = ids.emplace(room.id, bundle); !added)
                    check.problem(bundle, "room id \"" + room.id + "\" is also " + it->second + "'s");
            rooms.push_back(room);
        }
        const std::vector<std::string> levels = check.checkLevels(bundle, contents / "Resources/levels");
        // checkLevels returns each name once per bundle, so a clash here is with another bundle.
        for (const std::string& level : levels)
            if (auto [it, added] = levelRooms.emplace(level, bundle); !added)
                check.problem(bundle, "level name \"" + level + "\" is also in " + it->second);
        check.checkLogo(bundle, contents / "Resources/logo.png");
        check.checkStrings(bundle, contents / "Resources", levels);
    }

    // The rooms each rule waits for must exist, or the room never opens.
    const bool haveTutorial =
        std::any_of(rooms.begin(), rooms.end(), [](const Room& r) { return r.tutorial; });
    for (const Room& room : rooms) {
        // A tutorial room with this rule is reported too, since it would be waiting for its own
        // completion.
        if (room.rule == "TutorialCompleteUnlockCondition" && (!haveTutorial || room.tutorial))
            check.problem(room.bundle, "waits for the tutorial, but no other room is a tutorial");
        // A room cannot count itself: with 4 rooms a count of 3 passes and 4 is reported. The size
        // is cast to int so that the comparison is signed. The loop runs only when there is at
        // least one room, so size() - 1 cannot wrap.
        if (room.requiredRooms > int(rooms.size()) - 1)
            check.problem(room.bundle, "waits for " + std::to_string(room.requiredRooms) +
                                           " complete rooms, but there are only " +
                                           std::to_string(rooms.size() - 1) + " others");
    }
    return check.problems;
}
