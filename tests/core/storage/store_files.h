#pragma once
// Reading and rewriting store files by hand, to inspect what a store saved and to tamper with it.

#include "platform/private_file.h"
#include "platform/plist/serialization.h"

#include <gtest/gtest.h>
#include <string>

namespace storage_test {

using platform::plist::Dictionary;
using platform::plist::Value;

inline Value readPlistFile(const std::string& path) {
    std::vector<unsigned char> bytes;
    EXPECT_EQ(platform::readFileContents(path, bytes), platform::ReadStatus::Ok) << path;
    Value value = Value::string("unreadable");
    EXPECT_TRUE(platform::plist::parse(bytes.data(), bytes.size(), value)) << path;
    return value;
}

inline void writePlistFile(const std::string& path, const Value& value) {
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(platform::plist::serialize(value, platform::plist::Format::Xml, bytes));
    ASSERT_TRUE(platform::writeFileAtomically(path, bytes));
}

inline std::string readText(const std::string& path) {
    std::vector<unsigned char> bytes;
    platform::readFileContents(path, bytes);
    return {bytes.begin(), bytes.end()};
}

} // namespace storage_test
