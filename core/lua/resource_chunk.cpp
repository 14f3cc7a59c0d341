/*
 * Resolves the file and the resource directory to canonical paths and compares them as strings; if
 * either cannot be resolved, the answer is TextOnly.
 */
#include "core/lua/resource_chunk.h"

#include "platform/paths.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace lbl {

namespace {

/// The canonical absolute path, or "" when it does not exist.
std::string canonical(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return {};
    std::string result(resolved);
    std::free(resolved);
    return result;
}

} // namespace

ChunkMode ChunkModeForFile(const std::string& path) {
    std::string file = canonical(path);
    std::string root = canonical(platform::resourceDir());
    if (file.empty() || root.empty())
        return ChunkMode::TextOnly;
    // Without the closing slash, a root of /g/data would also match /g/database/x.lua; the root
    // "/" already ends in one.
    if (root != "/")
        root += '/';
    bool inside = file.size() > root.size() && file.compare(0, root.size(), root) == 0;
    return inside ? ChunkMode::TextOrBinary : ChunkMode::TextOnly;
}

} // namespace lbl
