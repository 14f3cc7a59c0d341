#include "core/file_mgr.h"

#include "core/file.h"
#include "platform/paths.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace file {

std::set<std::string> FileMgr::base_paths;

namespace {

// What the path helper's scratch may keep between calls: enough for any name the game ships. A longer
// path lets its scratch go afterwards, so that one huge path does not hold its memory for good.
constexpr std::size_t kKeptScratchParts = 64;
constexpr std::size_t kKeptScratchChars = 256;

bool statOk(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

/// Whether the path lies strictly inside the folder (both absolute and normalised): "/data2/x" is not
/// inside "/data".
bool isInside(const std::string& path, const std::string& folder) {
    if (folder.empty() || !path.starts_with(folder)) {
        return false;
    }
    if (folder.back() == FileMgr::path_separator) {
        return path.size() > folder.size(); // the root
    }
    return path.size() > folder.size() && path[folder.size()] == FileMgr::path_separator;
}

/// The path with every link resolved (realpath, which opens nothing), "" when it does not exist.
std::string resolved(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        return "";
    }
    std::string result = real;
    std::free(real);
    return result;
}

/// The search directories as given and each with its links resolved as it was when the directories were
/// set: what a file of the game's data resolves to lies inside one of them. Resolved whenever they are
/// set (by addPath at once; base_paths changed directly, at the next lookup), not on every request: the
/// check of an opened file then costs no call into the system. A link to the data pointed elsewhere
/// afterwards does not move the data with it: where it leads now lies outside every folder kept here and
/// is refused, so that changing that link cannot widen what a level may read.
struct SearchFolders {
    std::set<std::string> resolved_for;
    std::vector<std::string> folders;

    void resolve() {
        resolved_for = FileMgr::base_paths;
        folders.clear();
        for (const std::string& base : resolved_for) {
            folders.push_back(base);
            std::string real = resolved(base);
            if (!real.empty() && real != base) {
                folders.push_back(std::move(real));
            }
        }
    }
};

SearchFolders& cachedSearchFolders() {
    static SearchFolders cache;
    return cache;
}

const std::vector<std::string>& searchFolders() {
    SearchFolders& cache = cachedSearchFolders();
    if (cache.resolved_for != FileMgr::base_paths) {
        cache.resolve();
    }
    return cache.folders;
}

} // namespace

void pushPath(std::string& part, std::vector<std::string>& parts) {
    if (part.empty()) {
        return;
    }
    if (parts.empty()) {
        parts.push_back(part);
    } else if (part == "..") {
        if (parts.back() == "..") {
            parts.push_back(part);
        } else {
            parts.pop_back();
        }
    } else if (part != ".") {
        parts.push_back(part);
    }
    part.clear();
}

std::string FileMgr::fixPath(const std::string& path) {
    // Scratch reused between calls so that a lookup does not allocate it anew; per thread, so that a
    // worker thread normalising a path cannot corrupt the main thread's.
    thread_local std::vector<std::string> parts;
    thread_local std::string part;
    parts.clear();
    part.clear();
    for (char c : path) {
        if (c == '/' || c == '\\') {
            pushPath(part, parts);
        } else {
            part.push_back(c);
        }
    }
    pushPath(part, parts);
    std::string result;
    if (!parts.empty() && !isRelativePath(path)) {
        result.push_back('/');
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            result.push_back(path_separator);
        }
        result += parts[i];
    }
    parts.clear();
    if (parts.capacity() > kKeptScratchParts) {
        std::vector<std::string>().swap(parts);
    }
    if (part.capacity() > kKeptScratchChars) {
        std::string().swap(part);
    }
    return result;
}

bool FileMgr::isRelativePath(const std::string& path) {
    return path.empty() || path[0] != '/';
}

std::string FileMgr::getCurrentDir() {
    char buffer[10000];
    if (::getcwd(buffer, sizeof(buffer)) == nullptr) {
        return "";
    }
    return buffer;
}

std::string FileMgr::getWritableDir() {
    static std::string cached;
    if (cached.empty()) {
        cached = platform::writableDir();
    }
    return cached;
}

void FileMgr::init() {
    addPath(".");
    platformInit();
}

void FileMgr::platformInit() {
    addPath(platform::resourceDir());
}

void FileMgr::addPath(const std::string& directory) {
    std::string fixed = fixPath(directory);
    if (isRelativePath(fixed)) {
        fixed = fixPath(getCurrentDir() + path_separator + fixed);
    }
    base_paths.insert(fixed);
    // Resolved now, as the directories are set, even when this one was there already.
    cachedSearchFolders().resolve();
}

std::string FileMgr::getAbsolutePath(const std::string& path) {
    if (path.empty()) {
        return "";
    }
    if (!isRelativePath(path)) {
        return statOk(path) ? fixPath(path) : std::string();
    }
    for (const std::string& base : base_paths) {
        std::string candidate = fixPath(base + path_separator + path);
        if (statOk(candidate)) {
            return candidate;
        }
    }
    return "";
}

namespace {

bool insideAFolder(const std::string& path, const std::vector<std::string>& folders) {
    return std::any_of(folders.begin(), folders.end(),
                       [&](const std::string& folder) { return isInside(path, folder); });
}

/// Where the system has the open file: its path with every link resolved, "" when it cannot tell.
std::string openedPath(int fd) {
    char buffer[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof(buffer));
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof(buffer)) {
        return "";
    }
    return std::string(buffer, static_cast<std::size_t>(length));
}

} // namespace

std::string FileMgr::getResourcePath(const std::string& path) {
    // Longer than any name the system takes: refused before any work on it.
    if (path.size() > max_resource_path) {
        return "";
    }
    const std::string fixed = fixPath(path);
    if (fixed.empty()) {
        return "";
    }
    const std::vector<std::string>& folders = searchFolders();
    std::vector<std::string> candidates;
    if (isRelativePath(fixed)) {
        // Normalised, a relative path that climbs out of where it starts begins with "..".
        if (fixed == ".." || fixed.starts_with("../")) {
            return "";
        }
        for (const std::string& base : base_paths) {
            candidates.push_back(fixPath(base + path_separator + fixed));
        }
    } else if (insideAFolder(fixed, folders)) {
        candidates.push_back(fixed);
    }
    for (const std::string& candidate : candidates) {
        struct stat st;
        if (::stat(candidate.c_str(), &st) == 0) {
            // The first match is the one a search finds: when it is no regular file of the search
            // directories once its links are followed, nothing is. The resolved path is the answer, so
            // that it is opened without following any link (`openFoundResource`).
            const std::string real = S_ISREG(st.st_mode) ? resolved(candidate) : std::string();
            return insideAFolder(real, folders) ? real : std::string();
        }
    }
    return "";
}

Descriptor FileMgr::openResource(const std::string& path) {
    return openFoundResource(getResourcePath(path));
}

Descriptor FileMgr::openFoundResource(const std::string& found) {
    if (isRelativePath(found)) {
        return Descriptor();
    }
    // The name was checked earlier; what counts is the file opened now. The answer has no link left in
    // it, so a last part that is a link now was swapped in since, and is not followed (nor a FIFO waited
    // on); a folder on the way swapped for a link shows in where the system has the open file.
    Descriptor fd = openRegularFile(found, false);
    if (fd && !insideAFolder(openedPath(fd.get()), searchFolders())) {
        return Descriptor();
    }
    return fd;
}

Descriptor FileMgr::openGameFile(const std::string& path) {
    return openRegularFile(getAbsolutePath(path), true);
}

void FileMgr::getAbsolutePaths(const std::string& path, std::vector<std::string>& out) {
    out.clear();
    if (path.empty()) {
        return;
    }
    if (!isRelativePath(path)) {
        if (statOk(path)) {
            out.push_back(fixPath(path));
        }
        return;
    }
    for (const std::string& base : base_paths) {
        std::string candidate = fixPath(base + path_separator + path);
        if (statOk(candidate)) {
            out.push_back(candidate);
        }
    }
}

bool FileMgr::fileExists(const std::string& path) {
    return !getAbsolutePath(path).empty();
}

bool FileMgr::fileExistsAbsolutePath(const std::string& path) {
    return statOk(path);
}

bool FileMgr::scanDir(std::vector<std::string>& out, const std::string& directory,
                      const std::string& extension, ListAs as) {
    return scanDirWithPattern(out, directory, extension.empty() ? std::string("*") : "*." + extension, as);
}

bool FileMgr::scanDirWithPattern(std::vector<std::string>& out, const std::string& directory,
                                 const std::string& pattern, ListAs as) {
    const std::string absolute = getAbsolutePath(directory);
    if (absolute.empty()) {
        return false;
    }
    DIR* dir = ::opendir(absolute.c_str());
    if (dir == nullptr) {
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || ::fnmatch(pattern.c_str(), name.c_str(), 0) != 0) {
            continue;
        }
        out.push_back(as == ListAs::Names ? name : absolute + "/" + name);
    }
    ::closedir(dir);
    return true;
}

bool FileMgr::readFile(std::string& out, const std::string& path) {
    if (!fileExists(path)) {
        return false;
    }
    File f;
    f.setPath(path);
    if (!f.openReadOnly()) {
        return false;
    }
    const std::uint64_t size = f.getSize();
    if (size > static_cast<std::uint64_t>(INT32_MAX)) {
        return false;
    }
    // Read aside: a failed read leaves the caller's text as it was.
    std::string bytes(static_cast<size_t>(size), '\0');
    const bool ok = f.read(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    f.close();
    if (!ok) {
        return false;
    }
    out = std::move(bytes);
    return true;
}

} // namespace file
