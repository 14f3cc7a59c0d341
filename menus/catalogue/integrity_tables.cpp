/*
 * Decides whether levels and room bundles still match recorded MD5 digests. Both checks compute
 * digests from the files on disk, find the rows for the name by binary search in the current
 * tables, and accept when a row matches completely. A process-wide pointer selects installed
 * tables in place of the shipped ones, so swapping it affects later checks everywhere.
 */
#include "menus/catalogue/integrity_tables.h"

#include "core/md5.h"
#include "menus/catalogue/data_folder_listing.h"
#include "menus/catalogue/level_data_source.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace integrity {

namespace {

// Not owned; null selects the shipped tables.
const Tables* g_installed = nullptr;

bool sameDigest(const std::uint8_t (&recorded)[16], const md5::Hash& computed) {
    return std::memcmp(recorded, computed.bytes.data(), 16) == 0;
}

// Rows ordered by name as strcmp orders them.
template <class Row> bool cmpLevelHash(const Row& a, const Row& b) {
    return std::strcmp(a.name, b.name) < 0;
}

// The binary search needs the table sorted by cmpLevelHash. The key borrows the characters of
// `name` just for the search; the returned span points into the table and is empty for an unknown
// name.
template <class Row> std::span<const Row> rowsNamed(std::span<const Row> table, const std::string& name) {
    Row key{};
    key.name = name.c_str();
    auto [first, last] = std::equal_range(table.begin(), table.end(), key, cmpLevelHash<Row>);
    return {first, last};
}

int countLevelFiles(const std::filesystem::path& folder, const std::filesystem::path& dataRoot) {
    return static_cast<int>(
        catalogue::listDataEntries(folder, ".lvl", catalogue::EntryKind::File, dataRoot).size());
}

} // namespace

const Tables& currentTables() {
    return g_installed ? *g_installed : shippedTables();
}

// Keeps the pointer and copies nothing. Handing the result back later restores the earlier state,
// null included, which is how ScopedTables can nest.
const Tables* installTables(const Tables* tables) {
    const Tables* previous = g_installed;
    g_installed = tables;
    return previous;
}

bool levelFileIsUnmodified(const std::string& levelName, const std::string& path) {
    if (path.empty())
        return false;
    const md5::Hash digest = md5::makeHash(path);
    // Names are unique in a sound table; should one repeat anyway, any of its rows may vouch for the file.
    for (const LevelHash& row : rowsNamed(currentTables().levels, levelName))
        if (sameDigest(row.digest, digest))
            return true;
    return false;
}

bool roomBundleIsUnmodified(const std::string& bundlePath) {
    // Normalising keeps a trailing slash, which leaves the filename empty. Without the next step
    // the stem would be empty too, and no row would be found by the bundle's name.
    std::filesystem::path bundle = std::filesystem::path(bundlePath).lexically_normal();
    if (bundle.filename().empty())
        bundle = bundle.parent_path(); // "rooms/X.bundle/"
    const std::string name = bundle.stem().string();
    // The data root is two levels up: for /d/rooms/X.bundle it is /d, so a linked level file
    // counts as long as its target lies under /d.
    const int levels = countLevelFiles(bundle / "Contents/Resources/levels", bundle.parent_path().parent_path());
    const md5::Hash info = md5::makeHash((bundle / "Contents/Info.plist").string());
    const md5::Hash order = md5::makeHash((bundle / "Contents/Resources/levels/metadata.plist").string());
    // Count and both digests must match in the same row. The count notices added or removed level
    // files, not edited ones; those are left to levelFileIsUnmodified.
    for (const RoomHash& row : rowsNamed(currentTables().rooms, name))
        if (row.levelCount == levels && sameDigest(row.infoDigest, info) &&
            sameDigest(row.orderDigest, order))
            return true;
    return false;
}

} // namespace integrity

// Both look-ups are virtual, so the name and path come from the concrete source. A source that
// gives no path fails the check.
bool LevelDataSource::levelIsUnmodified(unsigned level, unsigned room) const {
    return integrity::levelFileIsUnmodified(levelName(level, room), levelPath(level, room));
}
