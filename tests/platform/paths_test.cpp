/*
 * Checks where the program looks for its data, where it may write and where it runs from. The
 * folders depend on environment variables, so each test sets the ones it needs through ScopedEnv
 * objects and asks for the path while they are alive.
 */
#include "platform/paths.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(Paths, ResourceDirIsTheSourceDataFolderInTheBuildTree) {
    test::ScopedEnv env("ZD_DATA_DIR", nullptr);
    const char* source = std::getenv("ZD_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(platform::resourceDir(), std::string(source) + "/data");
}

TEST(Paths, ResourceDirCanBeOverridden) {
    test::TempDir dir;
    // The trailing slash is given on purpose: the result must come back without it, since callers
    // append "/name" themselves.
    test::ScopedEnv env("ZD_DATA_DIR", (dir.path() + "/").c_str());
    EXPECT_EQ(platform::resourceDir(), dir.path());
}

TEST(Paths, WritableDirFollowsXdgAndIsCreated) {
    test::TempDir dir;
    {
        test::ScopedEnv env("XDG_DATA_HOME", (dir.path() + "/deep/data").c_str());
        const std::string w = platform::writableDir();
        EXPECT_EQ(w, dir.path() + "/deep/data/zandoro2");
        EXPECT_TRUE(isDirectory(w));
        // A second call finds the folder in place and must return the same path, not fail.
        EXPECT_EQ(platform::writableDir(), w); // existing: fine
    }
    {
        // Unset or relative XDG_DATA_HOME: the home directory's default.
        test::ScopedEnv home("HOME", dir.path().c_str());
        // Null leaves the variable unset; the relative and empty values must be passed over in the
        // same way.
        for (const char* xdg : {static_cast<const char*>(nullptr), "relative/path", ""}) {
            test::ScopedEnv env("XDG_DATA_HOME", xdg);
            EXPECT_EQ(platform::writableDir(), dir.path() + "/.local/share/zandoro2");
        }
        EXPECT_TRUE(isDirectory(dir.path() + "/.local/share/zandoro2"));
    }
}

TEST(Paths, ExecutableDirHoldsTheTestProgram) {
    const std::string exe = platform::executableDir();
    ASSERT_FALSE(exe.empty());
    EXPECT_TRUE(isDirectory(exe));
}

} // namespace
