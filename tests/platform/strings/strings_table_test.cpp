/*
 * Checks the parser of key and value tables: the syntax it accepts, the escapes and encodings it
 * decodes to UTF-8, and the errors it gives. Well-formed sources go through a helper that turns a
 * refusal into a test failure, while malformed ones call the parser directly and compare its
 * message. A refused source gives no table at all. The last tests load real files, where the
 * message also has to name the path.
 */
#include "platform/strings_table.h"
#include "platform/text_limit.h"
#include "support/temp_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using platform::StringsTable;

// ASSERT can't be used in a function that returns a value, so a refusal is recorded here and an
// empty table returned; the caller's lookups then give back their keys.
StringsTable parsed(std::string_view text) {
    std::string error;
    auto table = StringsTable::parse(text, &error);
    EXPECT_TRUE(table.has_value()) << error;
    return table ? *table : StringsTable();
}

TEST(StringsTable, ReadsEntriesBetweenCommentsOfBothKinds) {
    auto table = parsed(R"(/* Main menu
   (two lines) */
"MM_CONTINUE" = "Continue"; // the button
// a whole-line comment with "quotes" = "inside";
MM_NEW_GAME = "New Game"  ;
"Room Name"="Tutorial";/* packed */"Only Key";
)");
    // The count is what proves "Only Key" was read, as a missing key would look up to the same
    // text. It also shows that the commented-out pair added nothing.
    EXPECT_EQ(table.size(), 4u);
    EXPECT_EQ(table.lookup("MM_CONTINUE"), "Continue");
    EXPECT_EQ(table.lookup("MM_NEW_GAME"), "New Game");
    EXPECT_EQ(table.lookup("Room Name"), "Tutorial");
    EXPECT_EQ(table.lookup("Only Key"), "Only Key");
}

TEST(StringsTable, MissingKeyGivesTheKeyItself) {
    auto table = parsed(R"("a" = "b";)");
    EXPECT_EQ(table.lookup("LS Header Button"), "LS Header Button");
    // find tells a missing key from one whose value equals it, which lookup can't.
    EXPECT_EQ(table.find("LS Header Button"), nullptr);
    EXPECT_EQ(StringsTable().lookup(""), "");
}

// \U gives one UTF-16 unit in four hex digits, so D83D and DE00 join to U+1F600, four bytes in
// UTF-8. Three digits are octal: \101 is 65, "A". Percent signs pass through untouched, as
// formatting comes later.
TEST(StringsTable, DecodesEscapes) {
    struct Case {
        // Raw literals hand the backslashes to the parser; the last two rows are ordinary ones, so
        // that real bytes and a real line break reach it.
        const char* source;
        std::string value;
    } cases[] = {
        {R"("k" = "say \"hi\"";)", "say \"hi\""},
        {R"("k" = "back\\slash";)", "back\\slash"},
        {R"("k" = "two\nlines\tand tab\r";)", "two\nlines\tand tab\r"},
        {R"("k" = "it\'s";)", "it's"},
        {R"("k" = "\U00e9t\u00E9";)", "\xC3\xA9t\xC3\xA9"},
        {R"("k" = "\U20AC";)", "\xE2\x82\xAC"},
        {R"("k" = "\UD83D\UDE00";)", "\xF0\x9F\x98\x80"}, // a surrogate pair is one character
        {R"("k" = "\101\102";)", "AB"},
        {R"("k" = "%d%% done";)", "%d%% done"},
        {"\"k\" = \"raw UTF-8 \xC3\xBC\";", "raw UTF-8 \xC3\xBC"},
        {"\"k\" = \"line\none\";", "line\none"},
    };
    for (const auto& c : cases) {
        auto table = parsed(c.source);
        EXPECT_EQ(table.lookup("k"), c.value) << c.source;
    }
}

TEST(StringsTable, LaterEntryOfAKeyWins) {
    auto table = parsed(R"("k" = "one"; "k" = "two";)");
    EXPECT_EQ(table.lookup("k"), "two");
    EXPECT_EQ(table.size(), 1u);
}

TEST(StringsTable, ReadsUtf16WithByteOrderMarkAndSkipsUtf8Mark) {
    std::string text = "\"\xC3\xA9\" = \"x\";";
    std::u16string wide = u"\"\u00e9\" = \"x\";";
    std::string le = "\xFF\xFE", be = "\xFE\xFF";
    // Writes each unit in both byte orders by hand: U+00E9 becomes E9 00 in le and 00 E9 in be.
    for (char16_t c : wide) {
        le += char(c & 0xFF), le += char(c >> 8);
        be += char(c >> 8), be += char(c & 0xFF);
    }
    EXPECT_EQ(parsed(le).lookup("\xC3\xA9"), "x");
    EXPECT_EQ(parsed(be).lookup("\xC3\xA9"), "x");
    EXPECT_EQ(parsed("\xEF\xBB\xBF" + text).lookup("\xC3\xA9"), "x");
}

// A table without entries is valid, not an error: the helper would report a refusal.
TEST(StringsTable, EmptyAndCommentOnlyFilesAreEmptyTables) {
    EXPECT_EQ(parsed("").size(), 0u);
    EXPECT_EQ(parsed("  /* nothing */ \n // here\n").size(), 0u);
}

TEST(StringsTable, RejectsMalformedFilesWholeWithTheLine) {
    struct Case {
        const char* source;
        // Only a part of the message, so some rows leave out the line number.
        const char* error;
    } cases[] = {
        {"\"a\" = \"b\";\n\"c\" = \"d\" \"e\";\n", "line 2: expected ';'"},
        {"\"a\" \"b\";", "line 1: expected '=' or ';'"},
        {"\"a\" = ;", "line 1: unexpected character ';'"},
        {"\"a\" = ", "line 1: expected a value"},
        {"\n\"a\" = \"never closed;\n", "line 2: unterminated string"},
        {"/* never closed\n\"a\" = \"b\";", "line 1: unterminated comment"},
        {"\"a\" = \"\\q\";", "unknown escape"},
        {"\"a\" = \"\\U12\";", "four hex digits"},
        {"\"a\" = \"\\UD83D\";", "high surrogate"},
        {"\"a\" = \"\\UDE00\";", "low surrogate"},
        {"\"a\" = \"\\777\";", "octal"},
        {"\"a\" = \"\\", "unterminated string"},
        {"\"a\" = \"b\xFF\";", "line 1: invalid UTF-8"},
        {"\"a\" = \"\xC0\xAF\";", "invalid UTF-8"}, // overlong '/'
        {"\"a\" = \"\xED\xA0\x80\";", "invalid UTF-8"}, // an encoded surrogate
        {"\"a\" = \"\xE2\x82", "invalid UTF-8"},     // cut in the middle of a character
        {"\xFF\xFE\x22", "broken UTF-16"},
        {"= \"b\";", "unexpected character '='"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto table = StringsTable::parse(c.source, &error);
        EXPECT_FALSE(table.has_value()) << c.source;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.source << " gave: " << error;
    }
}

TEST(StringsTable, LoadsFilesAndReportsMissingOnes) {
    test::TempDir dir;
    auto path = dir.write("en.lproj/Localizable.strings", "\"GR Loading\" = \"Loading...\";\n");
    std::string error;
    auto table = StringsTable::load(path, &error);
    ASSERT_TRUE(table) << error;
    EXPECT_EQ(table->lookup("GR Loading"), "Loading...");
    EXPECT_FALSE(StringsTable::load(dir.file("none.strings"), &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
    auto bad = dir.write("bad.strings", "\"a\" = \"b\"");
    EXPECT_FALSE(StringsTable::load(bad, &error));
    // load puts the file's name before the parser's own message.
    EXPECT_NE(error.find("bad.strings: line 1"), std::string::npos) << error;
}

// A table in place of which lies a FIFO once blocked start-up for good, and one linked to /dev/zero grew
// memory without bound; a single huge entry kept text layout busy for minutes.
TEST(StringsTable, HostileFilesAreRefusedAtOnceAndLongTextsAreCut) {
    test::TempDir dir;
    const std::string fifo = dir.file("fifo.strings");
    // A plain open for reading waits until a FIFO has a writer, and none comes here, so a load
    // that did so would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = dir.file("zero.strings");
    // This device never reaches an end of file, so reading until the end can't finish.
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    // Well-formed, but its quotes, key and semicolon take it nine bytes over the limit, so only
    // its size can get it refused.
    const std::string huge = dir.write("huge.strings", "\"a\" = \"" + std::string(StringsTable::kMaxFileBytes, 'x') + "\";");
    for (const std::string& path : {fifo, zero, huge}) {
        std::string error;
        EXPECT_FALSE(StringsTable::load(path, &error)) << path;
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }

    // "\u00e9" is two bytes in UTF-8: after the leading "a" the limit falls inside one, which is left out.
    std::string text = "\"Room Name\" = \"a";
    // One escape per byte of the limit decodes to twice the limit, so the cut is sure to come.
    for (std::size_t i = 0; i < platform::kMaxTextBytes; ++i)
        text += "\\u00e9";
    const StringsTable table = parsed(text + "\";");
    const std::string name = table.lookup("Room Name");
    // Holds for an even limit: with 8, the "a" and three characters make 7 bytes, and a fourth
    // would make 9.
    EXPECT_EQ(name.size(), platform::kMaxTextBytes - 1);
    EXPECT_EQ(name.substr(name.size() - 2), "\xc3\xa9");
}

} // namespace
