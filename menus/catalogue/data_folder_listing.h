#pragma once
// Lists the room bundles of a data folder and the level files of a bundle. The data folder may hold
// anything a player or a broken copy left there: links that loop, dangle or lead out of the folder,
// folders that cannot be read. Listing never throws; each such entry is skipped with one log line.

#include <filesystem>
#include <string>
#include <vector>

namespace catalogue {

enum class EntryKind { Folder, File };

/// The entries of `folder` whose names end in `extension` and that are of `kind` (a link counts as what
/// it leads to), sorted by name. A link is followed only when what it leads to lies inside `dataRoot`;
/// an entry that cannot be inspected, a loop, a dangling link, a link out of `dataRoot`, a folder that
/// cannot be read or an entry of another kind is skipped (logged, unless it is merely of another kind).
/// An unreadable `folder` lists nothing, logged once.
std::vector<std::filesystem::path> listDataEntries(const std::filesystem::path& folder, const std::string& extension,
                                                   EntryKind kind, const std::filesystem::path& dataRoot);

} // namespace catalogue
