/*
 * Checks that booleans set in one defaults object reach its file and are read back by another on
 * the same path, and that a damaged file starts empty yet still takes changes. Each test has its
 * own temporary directory.
 */
#include "platform/log.h"
#include "platform/user_defaults.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using platform::UserDefaults;

TEST(UserDefaults, ABooleanLastsAcrossRunsAndAbsentMeansFalse) {
    test::TempDir dir;
    const std::string path = dir.file("user_defaults.plist");
    {
        UserDefaults defaults(path);
        EXPECT_FALSE(defaults.boolForKey("PlusApplicationAddon_seen_login"));
        EXPECT_FALSE(defaults.hasKey("PlusApplicationAddon_seen_login"));
        EXPECT_TRUE(defaults.setBool("PlusApplicationAddon_seen_login", true));
        EXPECT_TRUE(defaults.setBool("other", false));
    }
    UserDefaults again(path);
    EXPECT_TRUE(again.boolForKey("PlusApplicationAddon_seen_login"));
    EXPECT_TRUE(again.hasKey("other"));
    EXPECT_FALSE(again.boolForKey("other"));
    // The mask 077 covers the group and other bits: mode 0600 gives 0 and passes, 0644 leaves 044
    // and fails.
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST(UserDefaults, ADamagedFileStartsEmptyAndIsReplacedAtTheFirstChange) {
    test::TempDir dir;
    const std::string path = dir.write("user_defaults.plist", "<plist>broken");
    platform::LogCapture log;
    UserDefaults defaults(path);
    EXPECT_FALSE(defaults.boolForKey("x"));
    EXPECT_TRUE(log.contains("cannot be read"));
    EXPECT_TRUE(defaults.setBool("x", true));
    // A second object reads the file while the first still lives, so the change must be on disk
    // once setBool returns.
    EXPECT_TRUE(UserDefaults(path).boolForKey("x"));

    const std::string notBool = dir.write("b.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                                     "<key>x</key><integer>1</integer></dict></plist>");
    EXPECT_FALSE(UserDefaults(notBool).boolForKey("x")) << "only a boolean is a boolean";
}

} // namespace
