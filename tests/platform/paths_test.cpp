#include "platform/paths.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace {

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (m_old) {
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name.c_str());
        }
    }

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

TEST(Paths, ResourceDirIsTheSourceDataFolderInTheBuildTree) {
    ScopedEnv env("ZD_DATA_DIR", nullptr);
    const char* source = std::getenv("ZD_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(platform::resourceDir(), std::string(source) + "/data");
}

TEST(Paths, ResourceDirCanBeOverridden) {
    test::TempDir dir;
    ScopedEnv env("ZD_DATA_DIR", (dir.path() + "/").c_str());
    EXPECT_EQ(platform::resourceDir(), dir.path());
}

TEST(Paths, WritableDirFollowsXdgAndIsCreated) {
    test::TempDir dir;
    {
        ScopedEnv env("XDG_DATA_HOME", (dir.path() + "/deep/data").c_str());
        const std::string w = platform::writableDir();
        EXPECT_EQ(w, dir.path() + "/deep/data/zandoro2");
        EXPECT_TRUE(isDirectory(w));
        EXPECT_EQ(platform::writableDir(), w); // existing: fine
    }
    {
        // Unset or relative XDG_DATA_HOME: the home directory's default.
        ScopedEnv home("HOME", dir.path().c_str());
        for (const char* xdg : {static_cast<const char*>(nullptr), "relative/path", ""}) {
            ScopedEnv env("XDG_DATA_HOME", xdg);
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
