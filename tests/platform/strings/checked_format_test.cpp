#include "platform/checked_format.h"

#include <gtest/gtest.h>

namespace {

using platform::FormatArg;
using platform::formatChecked;
using Kind = FormatArg::Kind;

TEST(CheckedFormat, FormatsMatchingPlaceholders) {
    struct Case {
        const char* format;
        std::vector<FormatArg> args;
        const char* out;
    } cases[] = {
        {"no placeholders", {}, "no placeholders"},
        {"100%% sure", {}, "100% sure"},
        {"Level %d of %u", {3, 12u}, "Level 3 of 12"},
        {"%03d|%-4d|%+d|%x|%X|%o", {7, 5, 2, 255, 255, 8}, "007|5   |+2|ff|FF|10"},
        {"%ld %lld %hhd %zu %qd", {1L, 2LL, 3, std::size_t(4), 5}, "1 2 3 4 5"},
        {"%.2f %e %g", {1.005, 1500.0, 0.5}, "1.00 1.500000e+03 0.5"},
        {"Unlock %s first", {"Tutorial"}, "Unlock Tutorial first"},
        {"Unlock %@ first", {std::string("Tutorial")}, "Unlock Tutorial first"},
        {"[%5s|%-5s|%.2s]", {"ab", "ab", "abc"}, "[   ab|ab   |ab]"},
        {"%2$s before %1$s", {"one", "two"}, "two before one"},
        {"%1$d and again %1$d", {9}, "9 and again 9"},
        {"%c%c", {72, 0xE9}, "H\xC3\xA9"},
        {"%d", {-2147483649LL}, "-2147483649"},
    };
    for (const auto& c : cases) {
        auto out = formatChecked(c.format, c.args);
        ASSERT_TRUE(out.has_value()) << c.format;
        EXPECT_EQ(*out, c.out) << c.format;
    }
}

TEST(CheckedFormat, RefusesPlaceholdersThatDoNotMatchTheArguments) {
    struct Case {
        const char* format;
        std::vector<FormatArg> args;
    } cases[] = {
        {"%s", {3}},                  // a text placeholder for a number
        {"%d", {"three"}},            // a number placeholder for a text
        {"%f", {3}},                  // an integer is not a real
        {"%d", {3.0}},
        {"%d %d", {1}},               // too few arguments
        {"%d", {1, 2}},               // an argument left over
        {"", {1}},
        {"%2$s", {"a", "b"}},         // the first argument unused
        {"%1$s %d", {"a", 1}},        // numbered and unnumbered mixed
        {"%1$s %1$d", {"a"}},         // one argument as two kinds
        {"%n", {1}},                  // writes memory
        {"%p", {1}},
        {"%*d", {1, 2}},              // widths come from the format, never from arguments
        {"%.*d", {1, 2}},
        {"%99999d", {1}},             // a width that would allocate megabytes
        {"%.99999f", {1.0}},
        {"%0$d", {1}},
        {"%65$d", {1}},
        {"%", {}},                    // a lone percent at the end
        {"%l", {1}},
        {"%k", {1}},
        {"%'d", {1}},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(formatChecked(c.format, c.args).has_value()) << c.format;
}

TEST(CheckedFormat, MatchesByKindsAlone) {
    EXPECT_TRUE(platform::formatMatches("%d levels in %s", {Kind::Integer, Kind::Text}));
    EXPECT_FALSE(platform::formatMatches("%d levels in %s", {Kind::Text, Kind::Integer}));
    EXPECT_TRUE(platform::formatMatches("Credits %d", {Kind::Integer}));
    EXPECT_FALSE(platform::formatMatches("Credits", {Kind::Integer}));
}

} // namespace
