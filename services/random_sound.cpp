#include "services/random_sound.h"

#include "core/file_mgr.h"
#include "core/random.h"
#include "media/sound/sound_mgr.h"
#include "media/sound/sound_source.h"

#include <algorithm>

namespace zd2 {

std::map<std::string, std::vector<std::string>> g_pattern_to_fnames;

namespace {

// Every match under every search directory that holds the folder, in search order, as a full path: the
// sound manager then finds the file whether or not it was preloaded. A name found in two search
// directories is listed twice and so weighs twice in the draw.
std::vector<std::string> findMatches(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> matches;
    std::vector<std::string> directories;
    file::FileMgr::getAbsolutePaths(folder, directories);
    for (const std::string& directory : directories) {
        std::vector<std::string> names;
        file::FileMgr::scanDirWithPattern(names, directory, pattern, file::ListAs::Names);
        // The directory's own order is arbitrary; sorted, a seeded game picks the same sounds.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            matches.push_back(directory + file::FileMgr::path_separator + name);
        }
    }
    return matches;
}

} // namespace

sound::SoundSource* playSoundWithProbability(const char* folder, const char* pattern, float probability) {
    if (folder == nullptr || pattern == nullptr) {
        return nullptr;
    }
    if (probability != 1.0f && !(rnd::randomf(0.0f, 1.0f) < probability)) {
        return nullptr;
    }
    const std::string key = std::string(folder) + file::FileMgr::path_separator + pattern;
    auto it = g_pattern_to_fnames.find(key);
    if (it == g_pattern_to_fnames.end()) {
        it = g_pattern_to_fnames.emplace(key, findMatches(folder, pattern)).first;
    }
    const std::vector<std::string>& files = it->second;
    if (files.empty()) {
        return nullptr;
    }
    const int count = int(files.size());
    const int index = std::min(int(rnd::randomf(0.0f, 1.0f) * float(count)), count - 1);
    return sound::SoundMgr::playSound(files[std::size_t(index)], false, true);
}

sound::SoundSource* getIdleOrMostSilentSource(sound::SoundSource** sources, int count, bool& idle) {
    idle = false;
    if (sources == nullptr || count <= 0) {
        return nullptr;
    }
    sound::SoundSource* quietest = nullptr;
    for (int i = 0; i < count; ++i) {
        sound::SoundSource* source = sources[i];
        if (source == nullptr) {
            continue;
        }
        if (!source->isPlaying()) {
            idle = true;
            return source;
        }
        if (quietest == nullptr || source->getVolume() < quietest->getVolume()) {
            quietest = source;
        }
    }
    return quietest;
}

} // namespace zd2
