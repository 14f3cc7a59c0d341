#include "platform/device.h"
#include "platform/private_file.h"
#include "support/temp_dir.h"

#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

bool isHex32(const std::string& id) {
    return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(DeviceIdentifier, MadeOnceAndKeptInTheFolderAFreshOneReplacesAnUnusableFile) {
    test::TempDir dir;
    const std::string first = platform::deviceIdentifier(dir.path());
    EXPECT_TRUE(isHex32(first)) << first;
    EXPECT_EQ(platform::deviceIdentifier(dir.path()), first) << "kept across runs";

    test::TempDir other;
    EXPECT_NE(platform::deviceIdentifier(other.path()), first) << "random per installation";

    dir.write("device-id", "not an identifier\n");
    const std::string replaced = platform::deviceIdentifier(dir.path());
    EXPECT_TRUE(isHex32(replaced));
    EXPECT_EQ(platform::deviceIdentifier(dir.path()), replaced);

    // A folder that cannot be written still gets an identifier, just not a kept one.
    EXPECT_TRUE(isHex32(platform::deviceIdentifier(dir.path() + "/missing/folder")));
    // The identifier is kept by the file writer's worker: on disk before its folder goes, not after.
    platform::finishPendingWrites();
}

// Hostile files in place of the identifier or its old temporary name: nothing blocks, nothing grows
// without bound, and nothing outside the folder is written.
TEST(DeviceIdentifier, HostileFilesNeitherBlockNorReachOutsideTheFolder) {
    test::TempDir outside;
    const std::string victim = outside.write("victim", "precious\n");
    const std::string large(300 * 1024, '0');
    struct Case {
        const char* name;
        std::function<void(const test::TempDir&)> make;
    };
    const Case cases[] = {
        {"temporary name linked out", [&](const test::TempDir& d) {
             ASSERT_EQ(::symlink(victim.c_str(), d.file("device-id.tmp").c_str()), 0);
         }},
        {"identifier linked out", [&](const test::TempDir& d) {
             ASSERT_EQ(::symlink(victim.c_str(), d.file("device-id").c_str()), 0);
         }},
        {"FIFO", [](const test::TempDir& d) { ASSERT_EQ(::mkfifo(d.file("device-id").c_str(), 0600), 0); }},
        {"endless device", [](const test::TempDir& d) {
             ASSERT_EQ(::symlink("/dev/zero", d.file("device-id").c_str()), 0);
         }},
        {"large file", [&](const test::TempDir& d) { d.write("device-id", large); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        c.make(dir);
        const std::string id = platform::deviceIdentifier(dir.path());
        EXPECT_TRUE(isHex32(id)) << id;
        EXPECT_EQ(platform::deviceIdentifier(dir.path()), id) << "kept as a regular file of the folder";
        std::ifstream in(victim);
        std::string text;
        std::getline(in, text);
        EXPECT_EQ(text, "precious") << "the file outside the folder is untouched";
        platform::finishPendingWrites();
    }
}

TEST(DeviceIdentifier, TheMachineAnswersItsNameAndProcessors) {
    EXPECT_FALSE(platform::machineName().empty());
    EXPECT_GE(platform::processorCount(), 1);
}

} // namespace
