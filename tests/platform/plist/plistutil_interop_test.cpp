// Files we write must be readable by other property-list tools, and theirs by us. plistutil (Debian's
// libplist-utils, installed by scripts/setup) stands for the other tools.
#include "platform/private_file.h"
#include "platform/plist/serialization.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using namespace platform::plist;
using platform::readFileContents;
using platform::ReadStatus;
using platform::writeFileAtomically;

// Runs the tool through the shell and reports whether it exited with 0. The paths stand in single
// quotes, so they may hold spaces but no single quote. The tool's own messages are discarded, so
// callers learn only that it failed.
bool plistutil(const std::string& in, const std::string& out, const char* format) {
    const std::string command = "plistutil -i '" + in + "' -o '" + out + "' -f " + format + " 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// The value starts as a string that neither test expects, so a failed parse cannot pass for a
// match in the caller's comparison.
Value readBack(const std::string& path) {
    std::vector<unsigned char> bytes;
    EXPECT_EQ(readFileContents(path, bytes), ReadStatus::Ok) << path;
    Value value = Value::string("unread");
    std::string error;
    EXPECT_TRUE(parse(bytes.data(), bytes.size(), value, &error)) << path << ": " << error;
    return value;
}

class PlistutilInterop : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a missing tool is
        // reported once with its remedy and not as a series of failed conversions.
        if (std::system("command -v plistutil >/dev/null 2>&1") != 0)
            FAIL() << "plistutil is missing: run scripts/setup (package libplist-utils)";
    }
    // GoogleTest builds a new fixture for each test, so the two tests do not see each other's
    // files.
    test::TempDir dir;
};

TEST_F(PlistutilInterop, PlistutilReadsTheFilesWeWrite) {
    // What the file gives back: integers as 64-bit, reals as doubles.
    const Value written = Value::dictionary({
        {"options", Value::dictionary({{"sound", Value::boolean(true)}, {"music", Value::boolean(false)}})},
        {"scores", Value::dictionary({{"Level ünö", Value::int32(-3)}, {"big", Value::int64(1LL << 40)}})},
        {"ratio", Value::real64(-2.5e-7)},
        {"name", Value::string("Zoë & <friends> 😀")},
        {"blob", Value::data({0, 255, 10, 13})},
        {"list", Value::array({Value::date(Date{3600.0}), Value::string("")})},
    });
    // Equality also compares the number's type, so the one 32-bit integer must be expected as
    // 64-bit. The other numbers already have the types a file gives back.
    Value expected = written;
    (*expected.dictionaryValue()->at("scores").dictionaryValue())["Level ünö"] = Value::int64(-3);

    std::vector<unsigned char> bytes;
    ASSERT_TRUE(serialize(written, Format::Xml, bytes));
    const std::string ours = dir.file("ours.plist");
    ASSERT_TRUE(writeFileAtomically(ours, bytes));
    // Our side writes XML in both rounds. Converting it to "bin" also shows that we can read a
    // binary list laid out by the tool.
    for (const char* format : {"bin", "xml"}) {
        SCOPED_TRACE(format);
        const std::string theirs = dir.file(std::string("theirs.") + format);
        ASSERT_TRUE(plistutil(ours, theirs, format)) << "plistutil could not read our file";
        EXPECT_EQ(readBack(theirs), expected);
    }
}

// The source text goes to the tool and not to our parser; what we read is the tool's own rewriting
// of it in each format.
TEST_F(PlistutilInterop, WeReadTheFilesPlistutilWrites) {
    // Written the way other tools lay a property list out: DOCTYPE, indentation, wrapped base64.
    const std::string source = dir.write("source.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>checksum</key>
	<data>
	AAECAwQFBgcICQoLDA0ODw==
	</data>
	<key>data</key>
	<dict>
		<key>scores</key>
		<dict>
			<key>l1</key>
			<integer>-42</integer>
		</dict>
		<key>lasersight</key>
		<true/>
		<key>speed</key>
		<real>-1.5</real>
		<key>title</key>
		<string>Ça marche &amp; ✓</string>
	</dict>
	<key>ts</key>
	<integer>4102444800</integer>
</dict>
</plist>
)");
    // The base64 text holds 16 bytes: its first group, AAEC, gives 0, 1, 2, and the rest counts on
    // to 15. The number under "ts" is above 2147483647, so it would not survive a 32-bit integer.
    const Value expected = Value::dictionary({
        {"checksum", Value::data({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})},
        {"data", Value::dictionary({
                     {"scores", Value::dictionary({{"l1", Value::int64(-42)}})},
                     {"lasersight", Value::boolean(true)},
                     {"speed", Value::real64(-1.5)},
                     {"title", Value::string("Ça marche & ✓")},
                 })},
        {"ts", Value::int64(4102444800LL)},
    });
    for (const char* format : {"bin", "xml"}) {
        SCOPED_TRACE(format);
        const std::string theirs = dir.file(std::string("written.") + format);
        ASSERT_TRUE(plistutil(source, theirs, format));
        EXPECT_EQ(readBack(theirs), expected);
    }
}

} // namespace
