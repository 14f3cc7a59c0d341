#include "core/file_mgr.h"

#include "core/file.h"
#include "platform/paths.h"

#include <algorithm>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace file {

std::set<std::string> FileMgr::base_paths;

namespace {

bool statOk(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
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
    if (parts.empty()) {
        return "";
    }
    std::string result;
    if (!isRelativePath(path)) {
        result.push_back('/');
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            result.push_back(path_separator);
        }
        result += parts[i];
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

std::string FileMgr::getResourcePath(const std::string& path) {
    const std::string fixed = fixPath(path);
    if (fixed.empty()) {
        return "";
    }
    std::vector<std::string> candidates;
    if (isRelativePath(fixed)) {
        // Normalised, a relative path that climbs out of where it starts begins with "..".
        if (fixed == ".." || fixed.starts_with("../")) {
            return "";
        }
        for (const std::string& base : base_paths) {
            candidates.push_back(fixPath(base + path_separator + fixed));
        }
    } else if (std::any_of(base_paths.begin(), base_paths.end(), [&](const std::string& base) {
                   return fixed.size() > base.size() && fixed.starts_with(base) &&
                          fixed[base.size()] == path_separator;
               })) {
        candidates.push_back(fixed);
    }
    for (const std::string& candidate : candidates) {
        struct stat st;
        if (::stat(candidate.c_str(), &st) == 0) {
            // The first match is the one a search finds: when it is no regular file, nothing is.
            return S_ISREG(st.st_mode) ? candidate : std::string();
        }
    }
    return "";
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
