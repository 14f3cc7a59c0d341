/*
 * Lists the entries of one folder that have a given extension and kind, dropping whatever cannot
 * be inspected or leads out of the data folder. Each candidate passes through a chain of checks,
 * cheapest first: extension, link target, kind, and for folders a trial opening. File system calls
 * report through error codes, which become log lines.
 */
#include "menus/catalogue/data_folder_listing.h"

#include "platform/log.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace catalogue {
namespace {

// Compares component by component, not as text: with root /data/rooms, /data/rooms/a is inside but
// /data/rooms2/a is not. Both paths must be canonical, or ".." and links would distort the answer.
// The root itself counts as inside.
bool liesInside(const fs::path& path, const fs::path& root) {
    auto [rootEnd, pathAt] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return rootEnd == root.end();
}

void skip(const fs::path& entry, const std::string& why) {
    platform::log(platform::LogLevel::Warning, "Data folder: %s is left out: %s", entry.c_str(), why.c_str());
}

} // namespace

std::vector<fs::path> listDataEntries(const fs::path& folder, const std::string& extension, EntryKind kind,
                                      const fs::path& dataRoot) {
    std::vector<fs::path> found;
    std::error_code ec;
    const fs::path root = fs::canonical(dataRoot, ec);
    if (ec) {
        skip(folder, "its data folder " + dataRoot.string() + " cannot be resolved: " + ec.message());
        return found;
    }
    fs::directory_iterator it(folder, ec);
    if (ec) {
        if (ec != std::errc::no_such_file_or_directory)
            skip(folder, "cannot be listed: " + ec.message());
        return found;
    }
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        const fs::path path = it->path();
        // The extension includes its dot and its case matters. A file named just ".lvl" has no
        // extension for std::filesystem and is passed over. Testing this first keeps unrelated
        // entries out of the log.
        if (path.extension() != extension)
            continue;
        // Kept apart from `ec`, which belongs to the iteration and is read after the loop.
        std::error_code entryError;
        // Looks at the entry itself; fs::status would follow a link and hide that it is one.
        const fs::file_status own = fs::symlink_status(path, entryError);
        if (entryError) {
            skip(path, entryError.message());
            continue;
        }
        if (fs::is_symlink(own)) {
            const fs::path target = fs::canonical(path, entryError); // fails on loops and dangling links
            if (entryError) {
                skip(path, "a link that cannot be followed: " + entryError.message());
                continue;
            }
            if (!liesInside(target, root)) {
                skip(path, "a link out of the data folder, to " + target.string());
                continue;
            }
        }
        // Follows links, so a link that passed the checks above is judged by the kind of its
        // target.
        const fs::file_status status = fs::status(path, entryError);
        if (entryError) {
            skip(path, entryError.message());
            continue;
        }
        if (kind == EntryKind::Folder) {
            if (!fs::is_directory(status))
                continue;
            // Being a directory does not mean it may be read, so it is opened once to find out.
            fs::directory_iterator probe(path, entryError);
            if (entryError) {
                skip(path, "cannot be read: " + entryError.message());
                continue;
            }
        } else if (!fs::is_regular_file(status)) {
            continue;
        }
        // Stores the path as listed, not the link's target, so the entry keeps its name in this
        // folder.
        found.push_back(path);
    }
    // A failed increment turns the iterator into the end iterator, so the loop just stops; `ec`
    // tells this from a normal end. Entries found until then are still returned.
    if (ec)
        skip(folder, "cannot be listed to the end: " + ec.message());
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace catalogue
