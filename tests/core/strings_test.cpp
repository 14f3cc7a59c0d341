/*
 * Checks the string helpers, whose results live in one shared string, str::g_result. The tests pin
 * what follows from that sharing: an earlier reference changes with the next call, a failed format
 * leaves the last text standing, and a result can serve as an argument of the next call. A table
 * of cases then covers how replace() scans.
 */
#include "core/strings.h"

#include <gtest/gtest.h>

namespace {

TEST(Strings, FormatReturnsTheSharedResult) {
    const std::string& a = str::format("%d-%s", 42, "x");
    EXPECT_EQ(a, "42-x");
    EXPECT_EQ(&a, &str::g_result);
    str::format("%s", "other");
    EXPECT_EQ(a, "other"); // the next call changes an earlier reference
    EXPECT_EQ(str::format("%s", ""), "");
}

TEST(Strings, AFormatErrorKeepsThePreviousResult) {
    str::format("kept");
    EXPECT_EQ(str::format(nullptr), "kept");
    // A wide-character conversion that cannot be represented fails with a negative length.
    const wchar_t bad[] = {static_cast<wchar_t>(0xD800), 0};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
    EXPECT_EQ(str::format("%ls", bad), "kept");
#pragma GCC diagnostic pop
}

TEST(Strings, AResultMayBePassedToTheNextCall) {
    const std::string& r = str::format("%s", "Hello World");
    EXPECT_EQ(str::toLower(r), "hello world");
    EXPECT_EQ(str::replace(str::g_result, "o", "0"), "hell0 w0rld");
    EXPECT_EQ(str::format("[%s|%s]", str::g_result.c_str(), str::g_result.c_str()),
              "[hell0 w0rld|hell0 w0rld]");
    // b refers to g_result itself, so the pattern shares storage with the result being written,
    // while b + b is a separate temporary "bb". The single b of "abc" becomes "bb", giving "abbc".
    const std::string& b = str::format("b");
    EXPECT_EQ(str::replace("abc", b, b + b), "abbc");
}

TEST(Strings, ToLowerChangesOnlyAsciiLetters) {
    EXPECT_EQ(str::toLower("MiXeD 123 \xC3\x89"), "mixed 123 \xC3\x89");
}

struct ReplaceCase {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    const char* text;
    const char* pattern;
    const char* replacement;
    const char* expected;
};

class Replace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(Replace, ScansLeftToRightWithoutOverlaps) {
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(str::replace(c.text, c.pattern, c.replacement), c.expected);
}

// In "aaa" the match at 0 uses up two letters, and the one left over cannot match: "Xa". An empty
// pattern leaves the text alone.
INSTANTIATE_TEST_SUITE_P(Strings, Replace,
                         ::testing::Values(ReplaceCase{"start", "abc", "a", "X", "Xbc"},
                                           ReplaceCase{"end", "abc", "c", "X", "abX"},
                                           ReplaceCase{"twice_in_a_row", "abab", "ab", "X", "XX"},
                                           ReplaceCase{"overlapping", "aaa", "aa", "X", "Xa"},
                                           ReplaceCase{"longer_than_text", "abc", "abcd", "X", "abc"},
                                           ReplaceCase{"absent", "abc", "x", "X", "abc"},
                                           ReplaceCase{"empty_replacement", "a.b.c", ".", "", "abc"},
                                           ReplaceCase{"empty_text", "", "a", "X", ""},
                                           ReplaceCase{"empty_pattern", "abc", "", "X", "abc"},
                                           ReplaceCase{"percent_signs", "%d%%d", "%d", "%s", "%s%%s"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
