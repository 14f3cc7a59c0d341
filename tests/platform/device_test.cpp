#include "platform/device.h"
#include "support/temp_dir.h"

#include <fstream>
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
}

TEST(DeviceIdentifier, TheMachineAnswersItsNameAndProcessors) {
    EXPECT_FALSE(platform::machineName().empty());
    EXPECT_GE(platform::processorCount(), 1);
}

} // namespace
