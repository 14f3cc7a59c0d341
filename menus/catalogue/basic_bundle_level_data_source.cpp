/*
 * Reads one room bundle at construction: its Info.plist, its strings and its level files, put in
 * the order that the levels folder's metadata.plist gives. Level names and paths are kept in two
 * parallel vectors, so one level index serves both. The logo is the exception and is loaded on
 * first request. The source holds a single room, so the room arguments have no effect on the
 * answers.
 */
#include "menus/catalogue/basic_bundle_level_data_source.h"

#include "platform/log.h"
#include "platform/paths.h"
#include "menus/catalogue/data_folder_listing.h"
#include "platform/private_file.h"
#include "platform/plist/serialization.h"
#include "platform/ui/image.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <set>
#include <strings.h>

namespace fs = std::filesystem;

namespace {

/// A property-list dictionary file; empty when it is missing, unreadable or not a dictionary.
platform::plist::Dictionary readDictionary(const fs::path& path) {
    std::vector<unsigned char> bytes;
    // A file that cannot be read gives an empty dictionary without a log line; only one that was
    // read but does not parse is reported.
    if (platform::readFileContents(path.string(), bytes) != platform::ReadStatus::Ok)
        return {};
    platform::plist::Value value;
    std::string error;
    if (!platform::plist::parse(bytes.data(), bytes.size(), value, &error)) {
        platform::log(platform::LogLevel::Warning, "Room bundle: %s is unreadable: %s", path.c_str(),
                      error.c_str());
        return {};
    }
    // A valid list whose root is an array or a string yields null here. The dictionary is returned
    // as a copy because the pointer leads into the local value.
    const platform::plist::Dictionary* dictionary = value.dictionaryValue();
    return dictionary ? *dictionary : platform::plist::Dictionary();
}

} // namespace

BasicBundleLevelDataSource::BasicBundleLevelDataSource(const std::string& bundlePath) {
    // A trailing slash leaves an empty last component, which would make bundleName() empty and
    // shift the two parent steps below by one folder.
    fs::path bundle = fs::path(bundlePath).lexically_normal();
    if (bundle.filename().empty())
        bundle = bundle.parent_path();
    m_bundle.path = bundle.string();
    m_bundle.info = readDictionary(bundle / "Contents/Info.plist");
    m_bundle.strings =
        std::make_unique<catalogue_strings::RoomStrings>((bundle / "Contents/Resources").string());

    const fs::path levels = bundle / "Contents/Resources/levels";
    std::vector<std::string> names;
    // The data folder is the one that holds the rooms folder of this bundle.
    for (const fs::path& file : catalogue::listDataEntries(levels, ".lvl", catalogue::EntryKind::File,
                                                           bundle.parent_path().parent_path()))
        names.push_back(file.stem().string());
    m_levelNames = sortLevelNames(std::move(names), readDictionary(levels / "metadata.plist"));
    // Built from the sorted names, not from the listing, so that entry i of both vectors is the
    // same level.
    for (const std::string& name : m_levelNames)
        m_levelPaths.push_back((levels / (name + ".lvl")).string());
}

std::string BasicBundleLevelDataSource::bundlePathForName(const std::string& name) {
    return platform::resourceDir() + "/rooms/" + name + ".bundle";
}

std::shared_ptr<BasicBundleLevelDataSource>
BasicBundleLevelDataSource::withBundleName(const std::string& name) {
    return std::make_shared<BasicBundleLevelDataSource>(bundlePathForName(name));
}

std::vector<std::string>
BasicBundleLevelDataSource::sortLevelNames(std::vector<std::string> names,
                                           const platform::plist::Dictionary& order) {
    // INT_MAX puts unlisted names behind those with a smaller number: b, a, c with the order a =
    // 2, c = 1 become c, a, b.
    auto number = [&](const std::string& name) {
        auto it = order.find(name);
        return it == order.end() ? INT_MAX : it->second.intValue();
    };
    // Unlisted names are usually a case difference between the file and its key in the order.
    std::set<std::string> unlisted;
    // The set limits the warning to one per name, even if the name occurs twice.
    for (const std::string& name : names)
        if (order.find(name) == order.end() && unlisted.insert(name).second)
            platform::log(platform::LogLevel::Warning,
                          "***WARNING*** Level %s has a case-mismatch in it's name!!!", name.c_str());
    // Number first, then name without regard to case, then bytes. "Door" and "door" with equal
    // numbers tie in strcasecmp, and "Door" comes first because 'D' (68) is below 'd' (100).
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        const int na = number(a);
        const int nb = number(b);
        if (na != nb)
            return na < nb;
        // Bytes decide between names equal but for case, so the order never depends on the listing.
        const int folded = strcasecmp(a.c_str(), b.c_str());
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

// Undoes bundlePathForName(): ".../rooms/attic.bundle" gives "attic".
std::string BasicBundleLevelDataSource::bundleName() const {
    return fs::path(m_bundle.path).stem().string();
}

unsigned BasicBundleLevelDataSource::levelCountForRoom(unsigned) const {
    return static_cast<unsigned>(m_levelNames.size());
}

std::string BasicBundleLevelDataSource::levelName(unsigned level, unsigned) const {
    return level < m_levelNames.size() ? m_levelNames[level] : std::string();
}

std::string BasicBundleLevelDataSource::levelPath(unsigned level, unsigned) const {
    return level < m_levelPaths.size() ? m_levelPaths[level] : std::string();
}

// The level's file name doubles as the key of its translation and is shown itself when there is
// none.
std::string BasicBundleLevelDataSource::localizedLevelName(unsigned level, unsigned room) const {
    const std::string name = levelName(level, room);
    return m_bundle.strings->find(name).value_or(name);
}

// An id of another type, such as a number, is treated like a missing one and not converted.
std::string BasicBundleLevelDataSource::roomId(unsigned) const {
    auto it = m_bundle.info.find("id");
    if (it == m_bundle.info.end() || !it->second.isString())
        return "";
    return *it->second.stringValue();
}

std::string BasicBundleLevelDataSource::localizedRoomName(unsigned room) const {
    if (std::optional<std::string> name = m_bundle.strings->find("Room Name"))
        return *name;
    return roomId(room);
}

std::shared_ptr<platform::ui::Image> BasicBundleLevelDataSource::roomLogo(unsigned) const {
    if (!m_bundle.logoLoaded) {
        // Set before the attempt, so a missing logo is looked for once and the null result is
        // kept.
        m_bundle.logoLoaded = true;
        const fs::path logo = fs::path(m_bundle.path) / "Contents/Resources/logo.png";
        std::error_code ec;
        // With the error code, a failing file system query counts as "no logo" instead of
        // throwing.
        if (fs::exists(logo, ec))
            m_bundle.logo = platform::ui::Image::fromFile(logo.string());
    }
    return m_bundle.logo;
}

// The key's presence alone decides; its type and value are not looked at here.
bool BasicBundleLevelDataSource::roomHasLeaderboard(unsigned) const {
    return m_bundle.info.count("leaderboardIndex") != 0;
}
