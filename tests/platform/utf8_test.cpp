#include "platform/utf8.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr std::size_t kValid = std::string_view::npos;

// One table for every reader of UTF-8: property lists, strings tables and analytics ask whether text is
// well-formed; gamer names also refuse control characters. The overlong forms, surrogates and values
// past U+10FFFF are the cases older copies of the check let through.
TEST(Utf8, WellFormedTextAndTextWithoutControlCharacters) {
    const struct {
        std::string text;
        std::size_t invalidAt;
        bool withoutControls;
    } cases[] = {
        {"", kValid, true},
        {"plain text", kValid, true},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", kValid, true},
        // The edges of the ranges.
        {"\xC2\xA0", kValid, true},         // U+00A0, the first after the C1 controls
        {"\xED\x9F\xBF", kValid, true},     // U+D7FF, below the surrogates
        {"\xEE\x80\x80", kValid, true},     // U+E000, above them
        {"\xEF\xBF\xBF", kValid, true},     // U+FFFF
        {"\xF4\x8F\xBF\xBF", kValid, true}, // U+10FFFF, the last
        // Control characters are well-formed; names refuse them.
        {std::string("a\0b", 3), kValid, false},
        {"a\nb", kValid, false},
        {"\x1F", kValid, false},
        {"\x7F", kValid, false},
        {"\xC2\x80", kValid, false}, // U+0080, the first C1 control
        {"\xC2\x9F", kValid, false}, // U+009F, the last
        // Overlong forms.
        {"\xC0\xAF", 0, false},
        {"\xC1\xBF", 0, false},
        {"\xE0\x80\xAF", 0, false},
        {"\xE0\x9F\xBF", 0, false},
        {"\xF0\x80\x80\xAF", 0, false},
        {"\xF0\x8F\xBF\xBF", 0, false},
        // Encoded surrogates.
        {"\xED\xA0\x80", 0, false},
        {"ab\xED\xBF\xBF", 2, false},
        // Past U+10FFFF, and bytes that start no character.
        {"\xF4\x90\x80\x80", 0, false},
        {"\xF5\x80\x80\x80", 0, false},
        {"\xF8\x88\x80\x80\x80", 0, false},
        {"ok\xC3\xA9\xFFz", 4, false},
        {"\xFE", 0, false},
        {"a\x80", 1, false},
        // Cut sequences.
        {"\xC3", 0, false},
        {"ab\xE2\x82", 2, false},
        {"\xE2\x82x", 0, false},
        {"\xF0\x9F\x98", 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::invalidUtf8At(c.text), c.invalidAt) << testing::PrintToString(c.text);
        EXPECT_EQ(platform::isUtf8(c.text), c.invalidAt == kValid) << testing::PrintToString(c.text);
        EXPECT_EQ(platform::isUtf8WithoutControls(c.text), c.withoutControls)
            << testing::PrintToString(c.text);
    }
}

// Long text is checked in groups of 8 to 64 ASCII bytes where it can: a malformed character is found at
// whatever offset it stands, before, across or after each group, and well-formed ones of two, three and
// four bytes pass anywhere.
TEST(Utf8, AMalformedCharacterIsFoundAtAnyOffsetOfLongText) {
    const struct {
        std::string odd;
        bool valid;
    } characters[] = {
        {"\xC2\x80", true},
        {"\xDF\xBF", true},
        {"\xE0\xA0\x80", true},
        {"\xED\x9F\xBF", true},
        {"\xEF\xBF\xBF", true},
        {"\xF4\x8F\xBF\xBF", true},
        {"\x80", false},
        {"\xC1\xBF", false},
        {"\xE0\x9F\xBF", false},
        {"\xED\xA0\x80", false},
        {"\xE2\x82", false},
        {"\xF0\x8F\xBF\xBF", false},
        {"\xF4\x90\x80\x80", false},
        {"\xFF", false},
    };
    const std::string ascii = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ9876543210";
    for (const auto& c : characters) {
        for (std::size_t before = 0; before <= 66; ++before) {
            const std::string text = ascii.substr(0, before) + c.odd + ascii.substr(before);
            EXPECT_EQ(platform::invalidUtf8At(text), c.valid ? kValid : before)
                << testing::PrintToString(c.odd) << " after " << before << " bytes";
        }
    }
}

// The well-formed start of a text within a bound ends before the first malformed character or the
// first that does not fit whole; the character the bound cuts is read whole, never taken for a
// malformed one.
TEST(Utf8, TheWellFormedStartWithinABound) {
    const struct {
        std::string text;
        std::size_t bound, length;
    } cases[] = {
        {"", 4, 0},
        {"abc", 0, 0},
        {"abc", 2, 2},
        {"abc", 99, 3},
        {"ab\xE2\x82\xAC", 4, 2}, // € does not fit whole
        {"ab\xE2\x82\xAC", 5, 5},
        {"\xF0\x9F\x98\x80x", 3, 0},
        {"\xC3\xA9\xC3\xA9", 3, 2},
        {"ab\xE2\x82", 99, 2}, // cut by the end of the text: malformed
        {"ab\x80zz", 99, 2},
        {"ab\xED\xA0\x80", 99, 2},      // a surrogate
        {"abcdefghij\xC0\xAF", 99, 10}, // overlong
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::wellFormedUtf8Prefix(c.text, c.bound), c.length)
            << testing::PrintToString(c.text) << " within " << c.bound;
    }
}

// The text rasterizer shows one U+FFFD for each malformed character: a stray byte alone, a cut sequence
// with the continuation bytes it has, an overlong or out-of-range sequence whole.
TEST(Utf8, AMalformedCharacterCoversTheBytesOneReplacementStandsFor) {
    const struct {
        std::string text;
        char32_t codePoint;
        std::size_t length;
    } cases[] = {
        {"A", U'A', 1},
        {"\xC3\xA9x", U'\u00E9', 2},
        {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
        {"\x80\x80", 0xFFFD, 1},  // a stray continuation byte alone
        {"\xFF\x80", 0xFFFD, 1},  // a byte that starts nothing alone
        {"\xE2", 0xFFFD, 1},      // cut at the end
        {"\xE2x", 0xFFFD, 1},     // cut by an ASCII character, which stays
        {"\xE2\x82x", 0xFFFD, 2}, // the lead with the continuation it has
        {"\xF0\x9F\x98", 0xFFFD, 3},
        {"\xC0\xAF", 0xFFFD, 2},         // overlong: whole
        {"\xED\xA0\x80", 0xFFFD, 3},     // a surrogate: whole
        {"\xF5\x80\x80\x80", 0xFFFD, 4}, // past U+10FFFF: whole
    };
    for (const auto& c : cases) {
        const platform::Utf8Char read = platform::readUtf8Char(c.text, 0);
        EXPECT_EQ(read.codePoint, c.codePoint) << testing::PrintToString(c.text);
        EXPECT_EQ(read.length, c.length) << testing::PrintToString(c.text);
        EXPECT_EQ(read.valid, c.codePoint != 0xFFFD) << testing::PrintToString(c.text);
    }
}

// Property lists, strings tables, web pages, formats and the rasterizer write code points through one
// encoder: each length's edges, and what has no UTF-8 form written as U+FFFD, so nothing written is
// ever refused when read back.
TEST(Utf8, CodePointsAreWrittenAsTheReaderReadsThem) {
    const struct {
        char32_t codePoint;
        std::string bytes;
    } cases[] = {
        {U'\0', std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xD7FF, "\xED\x9F\xBF"},
        {0xD800, "\xEF\xBF\xBD"}, // a surrogate: U+FFFD
        {0xDFFF, "\xEF\xBF\xBD"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x110000, "\xEF\xBF\xBD"}, // past the last: U+FFFD
        {0xFFFFFFFF, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        std::string out = "x";
        platform::appendUtf8(out, c.codePoint);
        EXPECT_EQ(out, "x" + c.bytes) << std::hex << std::uint32_t(c.codePoint);
        const platform::Utf8Char back = platform::readUtf8Char(c.bytes, 0);
        EXPECT_TRUE(back.valid);
        EXPECT_EQ(back.length, c.bytes.size());
    }
}

} // namespace
