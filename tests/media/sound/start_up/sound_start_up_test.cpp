// The sound manager's start-up in a fresh process: it puts the resource directory on the search paths
// and never the current directory, where a sound of the same name must not be found instead of the
// game's own.

#include "core/file_mgr.h"
#include "media/sound/sound_mgr.h"
#include "platform/paths.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(SoundStartUp, SearchesTheResourceDirectoryAndNeverTheCurrentOne) {
    ASSERT_EQ(sound::sound_mgr, nullptr) << "this program starts the sound manager once, here";
    test::TempDir cwd;
    cwd.write("snd/planted.wav", "not a sound");
    const std::string previous = file::FileMgr::getCurrentDir();
    ASSERT_EQ(::chdir(cwd.path().c_str()), 0);
    file::FileMgr::base_paths.clear();

    sound::SoundMgr::init();

    ASSERT_EQ(::chdir(previous.c_str()), 0);
    EXPECT_EQ(file::FileMgr::base_paths.count(cwd.path()), 0u);
    EXPECT_EQ(file::FileMgr::base_paths.count(file::FileMgr::fixPath(platform::resourceDir())), 1u);
    EXPECT_EQ(file::FileMgr::base_paths.size(), 1u);
}

} // namespace
