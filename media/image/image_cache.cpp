/*
 * Fills and searches the map from image names to files. Registration walks a folder, turns each
 * entry's name into a key with `parseImageName` and merges the image file and its description into
 * one entry. Lookup parses the requested name the same way, so both sides agree on keys. The walk
 * shares its set of visited folders through `g_visited`, which `registerAbsPathForImages` must set
 * before `registerFolder` runs.
 */
#include "core/file_mgr.h"
#include "core/strings.h"
#include "media/image/image.h"

#include <set>
#include <sys/stat.h>
#include <utility>

namespace image {

std::map<std::string, Image::FileInfo> Image::m_file_info_cache;

// "img\Logo.PNG" gives the base "img/Logo" and the kind PNG: the suffix is matched in lower case,
// but the base keeps its case.
Image::FileFormat parseImageName(const std::string& name, std::string& base) {
    static const std::vector<std::pair<std::string, Image::FileFormat>> suffixes = {
        {".raw", Image::RAW},
        {".pvr", Image::PVR},
        {".jpg", Image::JPG},
        {".png", Image::PNG},
        {".metadata.txt", Image::METADATA},
        {".metadata.json", Image::METADATA},
    };
    for (const auto& [suffix, kind] : suffixes) {
        // A name no longer than the suffix has no base, so ".png" alone is no image; the test also
        // keeps the subtraction below from wrapping.
        if (suffix.size() >= name.size())
            continue;
        if (str::toLower(name.substr(name.size() - suffix.size())) == suffix) {
            base = str::replace(name.substr(0, name.size() - suffix.size()), "\\", "/");
            return kind;
        }
    }
    return Image::NONE;
}

namespace {

std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Folders already walked in the current registration, by device and inode, so that a symbolic link
// back up the tree cannot make the walk endless.
std::set<std::pair<dev_t, ino_t>>* g_visited = nullptr;

void registerFolder(const std::string& folder, const std::string& prefix, bool recurse) {
    if (!file::FileMgr::fileExistsAbsolutePath(folder))
        return;
    // stat follows symbolic links, so a link and its target share one identity and the second
    // visit is turned away.
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        !g_visited->insert({st.st_dev, st.st_ino}).second)
        return;
    std::vector<std::string> entries;
    file::FileMgr::scanDir(entries, folder, "", file::ListAs::FullPaths);
    for (const std::string& p : entries) {
        // The key is built from the prefix and the entry's own name, never by searching the path for the
        // prefix text, which a file or folder name may also contain ("img/img_logo.png").
        const std::string entryName = fileNameOf(p);
        const bool joined = prefix.empty() || prefix.back() == '/' || prefix.back() == '\\';
        const std::string relative = joined ? prefix + entryName : prefix + "/" + entryName;
        std::string base;
        const Image::FileFormat kind = parseImageName(relative, base);
        if (kind == Image::METADATA) {
            // This may create an entry before its image is found, or without one. Its format then
            // stays NONE, which lookups skip. The first description found is kept.
            Image::FileInfo& info = Image::m_file_info_cache[base];
            if (info.m_metadata_path.empty())
                info.m_metadata_path = p;
        } else if (kind != Image::NONE) {
            Image::FileInfo& info = Image::m_file_info_cache[base];
            // A lower rank replaces a higher one: a stored PNG (4) gives way to a RAW (1), and a
            // later JPG (3) changes nothing. On equal rank the earlier file stays, so the search
            // path registered first wins.
            if (!info.m_path.empty() && info.m_file_format <= kind)
                continue;
            std::string name;
            parseImageName(entryName, name);
            info.m_name = name;
            info.m_path = file::FileMgr::fixPath(p);
            info.m_file_format = kind;
        } else if (recurse && !entryName.empty() && entryName[0] != '.') {
            // Plain files of other kinds get here too; the directory test at the start of the call
            // drops them.
            registerFolder(p, relative, true);
        }
    }
}

} // namespace

// The set is new for each registration, so a folder can be registered again under another prefix.
void Image::registerAbsPathForImages(const std::string& folder, const std::string& prefix, bool recurse) {
    std::set<std::pair<dev_t, ino_t>> visited;
    auto* outer = std::exchange(g_visited, &visited);
    registerFolder(folder, prefix, recurse);
    g_visited = outer;
}

void Image::registerPathForImages(const std::string& folder, bool recurse) {
    if (!file::FileMgr::isRelativePath(folder)) {
        registerAbsPathForImages(folder, "", recurse);
        return;
    }
    // Copied: registering may not disturb the set being walked.
    const std::set<std::string> bases = file::FileMgr::base_paths;
    for (const std::string& base : bases)
        registerAbsPathForImages(
            str::format("%s%c%s", base.c_str(), file::FileMgr::path_separator, folder.c_str()), folder,
            recurse);
}

Image::FileInfo* Image::findImageInCache(const std::string& name) {
    std::string base;
    const FileFormat kind = parseImageName(name, base);
    if (base.empty())
        base = name;
    if (auto it = m_file_info_cache.find(base); it != m_file_info_cache.end() &&
                                                it->second.m_file_format != NONE &&
                                                (kind == NONE || kind == it->second.m_file_format))
        return &it->second;
    // The slower second try finds bare names, so "RD_Torso" reaches the key "img/RD_Torso", and
    // full paths. When several entries match, the first in key order is returned.
    for (auto& [key, info] : m_file_info_cache) {
        if (info.m_file_format == NONE || (kind != NONE && kind != info.m_file_format))
            continue;
        if (info.m_name == base || info.m_path == name)
            return &info;
    }
    return nullptr;
}

} // namespace image
