#pragma once
// The search-path file manager: read-only resources are named by relative paths and found under a set
// of search directories, searched in ascending byte-wise order of their absolute paths (not in the
// order they were added). Failures show only in results (empty text, false, no entries). Not
// re-entrant: path normalisation works in shared scratch; main thread only.

#include "core/descriptor.h"

#include <climits>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace file {

/// How `FileMgr::scanDir` and `FileMgr::scanDirWithPattern` name the entries they list.
enum class ListAs {
    FullPaths, ///< resolved directory + "/" + name
    Names,     ///< the bare entry name
};

/// The free step of `FileMgr::fixPath`: adds one part to the list, resolving "." and "..", and clears
/// the part. An empty part changes nothing; the first part enters unchanged (even "." or "..").
void pushPath(std::string& part, std::vector<std::string>& parts);

class FileMgr {
public:
    FileMgr() = delete;

    /// Adds "." and then the game's resource directory.
    static void init();
    /// Adds the game's resource directory (the data/ folder).
    static void platformInit();
    /// Adds a search directory; a relative one is taken against the current directory. The links of
    /// every search directory are resolved again (see base_paths).
    static void addPath(const std::string& directory);

    /// Joins parts with '/', treating '\\' as a separator too; drops empty and "." parts, folds "..";
    /// keeps a leading '/'. "", "/" and "a/.." give "". Its scratch is reused between calls but let go
    /// after a path far longer than any the game names, so that a huge path does not keep its memory.
    static std::string fixPath(const std::string& path);
    /// True when the path is empty or does not begin with '/'.
    static bool isRelativePath(const std::string& path);
    /// The process's current directory, or "" when it cannot be read.
    static std::string getCurrentDir();
    /// The directory the game may write to ($XDG_DATA_HOME/zandoro2), asked of the platform once.
    static std::string getWritableDir();

    /// The first search directory + path that exists (files and directories alike), normalised; an
    /// existing absolute path normalised; "" when nothing is found or the path is empty.
    static std::string getAbsolutePath(const std::string& path);
    /// Empties out, then appends every existing match in search order.
    static void getAbsolutePaths(const std::string& path, std::vector<std::string>& out);
    /// The file of the game's data that a path from outside the game's own code names (a level's sound,
    /// say): a relative path searched as `getAbsolutePath` does, or an absolute one inside a search
    /// directory (as given or with its links resolved), answered with every link resolved (realpath), so
    /// that it can be opened without following any link (`openFoundResource`). "" when it leads out of
    /// every search directory (an absolute path elsewhere, ".." past the top, a link to a file
    /// elsewhere), when what it names first is not a regular file (a folder, a FIFO or a device is
    /// refused on its status alone, never opened) or when it is longer than max_resource_path (refused
    /// before any work on it).
    static std::string getResourcePath(const std::string& path);
    /// The file `getResourcePath` answers for the path, opened for reading (`openFoundResource`): the
    /// way every path from outside the game's code is opened. Empty when refused.
    static Descriptor openResource(const std::string& path);
    /// Opens an answer of `getResourcePath` given earlier and checks the file opened, not its name
    /// again: what is there now is opened without following a last link and without waiting on it
    /// (`openRegularFile`), and kept only when it is a regular file that the system places inside a
    /// search directory (/proc/self/fd; without /proc nothing is kept). A link put in its place since
    /// the check is refused unopened, a FIFO without being waited on, and a folder on the way swapped
    /// for a link elsewhere once opened. Empty when refused.
    static Descriptor openFoundResource(const std::string& found);
    /// A file of the game's own (a screen's sound, say) opened for reading: found as `getAbsolutePath`
    /// finds it, with the links of the installed data followed wherever they lead, and a regular file
    /// only, never waited on (`openRegularFile`). Empty when not found or refused.
    static Descriptor openGameFile(const std::string& path);
    static bool fileExists(const std::string& path);
    /// stat() on the path exactly as given: no search, no normalisation.
    static bool fileExistsAbsolutePath(const std::string& path);

    /// Appends the entries of the resolved directory whose names end in "." + extension (every entry
    /// when the extension is empty), "." and ".." excepted. False when the directory is not found or
    /// cannot be opened.
    static bool scanDir(std::vector<std::string>& out, const std::string& directory,
                        const std::string& extension, ListAs as);
    /// As `scanDir`, with a shell pattern (fnmatch without flags: '*' also matches a leading '.').
    /// Entries come in the order the directory gives them, unsorted.
    static bool scanDirWithPattern(std::vector<std::string>& out, const std::string& directory,
                                   const std::string& pattern, ListAs as);
    /// Reads the whole file byte for byte into out; false (out untouched) when it is not found or cannot
    /// be opened, false after a short read.
    static bool readFile(std::string& out, const std::string& path);

    /// The search directories, absolute and normalised, in search order. Their links are resolved when
    /// they are set (by `addPath` at once, also for a directory already there; changed directly, at the
    /// next lookup): a link to a search directory pointed elsewhere afterwards leads outside the data for
    /// `getResourcePath` and `openFoundResource` until the directories are set again.
    static std::set<std::string> base_paths;
    static constexpr char path_separator = '/';
    /// The longest path `getResourcePath` takes: one more character and it would not fit the system's
    /// path buffers (PATH_MAX, with the terminating NUL).
    static constexpr std::size_t max_resource_path = PATH_MAX - 1;
};

} // namespace file
