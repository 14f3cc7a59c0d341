/*
 * Puts the shipped images and sounds where the loaders look for them.
 */
#include "support/media/game_data.h"

#include "core/file_mgr.h"
#include "media/image/image.h"
#include "media/sound/sound_mgr.h"
#include "platform/paths.h"

namespace test {

std::string gameDataDir() {
    return platform::resourceDir();
}

void useGameData() {
    file::FileMgr::addPath(gameDataDir());
    image::Image::registerPathForImages("img", true);
}

void useGameSounds() {
    // A local static is initialised once, so later calls skip the start and only add the path.
    static const bool started = [] {
        sound::SoundMgr::init();
        return true;
    }();
    (void)started;
    file::FileMgr::addPath(gameDataDir() + "/sound_to_preload");
}

} // namespace test
