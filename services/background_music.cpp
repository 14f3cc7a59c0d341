#include "services/background_music.h"

#include "core/event.h"

namespace zd2 {

namespace {

std::string g_curr_background_music_name;
bool g_background_music_enabled = false;

} // namespace

void setBackgroundMusicTrack(const std::string& name) {
    g_curr_background_music_name = name;
    if (g_background_music_enabled) {
        evt::doPublish("playBackgroundMusic", const_cast<char*>(g_curr_background_music_name.c_str()));
    } else {
        evt::doPublish("releaseBackgroundMusic", nullptr);
    }
}

void enableBackgroundMusic(bool on) {
    g_background_music_enabled = on;
    // A copy: the name passed in must not be the string the setter overwrites.
    const std::string track = g_curr_background_music_name;
    setBackgroundMusicTrack(track);
}

const std::string& getBackgroundMusicTrack() {
    return g_curr_background_music_name;
}

bool backgroundMusicEnabled() {
    return g_background_music_enabled;
}

} // namespace zd2
