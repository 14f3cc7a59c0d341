#include "gameplay/level_sounds.h"

#include "core/event.h"
#include "core/file_mgr.h"
#include "media/sound/sound_effect.h"

#include <cstring>
#include <set>
#include <string>
#include <utility>

namespace zd2 {

namespace {

/// The effects made by level requests, by resolved path and looping mode.
std::set<std::pair<std::string, bool>> g_level_sounds;

bool isLoopRequest(const char* name) {
    const std::size_t length = std::strlen(name);
    return length > 4 && std::strcmp(name + length - 4, "Loop") == 0;
}

} // namespace

bool isLevelSoundRequest(const char* name) {
    for (const char* request :
         {"playSound", "prepareSound", "releaseSound", "playSoundLoop", "prepareSoundLoop", "releaseSoundLoop"}) {
        if (std::strcmp(name, request) == 0) {
            return true;
        }
    }
    return false;
}

bool publishLevelSoundRequest(const char* name, const char* path) {
    // A path longer than any the system takes is refused before it is copied or looked at.
    constexpr std::size_t longest = file::FileMgr::max_resource_path;
    if (path == nullptr || ::strnlen(path, longest + 1) > longest) {
        return false;
    }
    const std::string resolved = file::FileMgr::getResourcePath(path);
    if (resolved.empty()) {
        return false;
    }
    const bool loops = isLoopRequest(name);
    const bool release = std::strncmp(name, "release", 7) == 0;
    const bool existed = sound::findSoundEffect(resolved, loops) != nullptr;
    if (release) {
        g_level_sounds.erase({resolved, loops});
    } else if (!existed && g_level_sounds.size() >= kMaxLevelSounds) {
        return false;
    }
    // The resolved path: the sound manager opens it without following a link and keeps what it opened
    // only inside the data (file::FileMgr::openResource), whatever was put in its place since.
    evt::doPublish(name, const_cast<char*>(resolved.c_str()));
    if (!release && !existed && sound::findSoundEffect(resolved, loops) != nullptr) {
        g_level_sounds.insert({resolved, loops});
    }
    return true;
}

void releaseLevelSounds() {
    // Through the events: the sound manager forgets the music's effect when it is among them.
    const auto sounds = std::exchange(g_level_sounds, {});
    for (const auto& [path, loops] : sounds) {
        evt::doPublish(loops ? "releaseSoundLoop" : "releaseSound", const_cast<char*>(path.c_str()));
    }
}

std::size_t levelSoundCount() {
    return g_level_sounds.size();
}

} // namespace zd2
