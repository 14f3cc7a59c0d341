#include "platform/text_limit.h"
#include "platform/utf8.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

using platform::capText;

std::string times(const std::string& text, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += text;
    return out;
}

const std::string kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// A kept text is well-formed and ends before the first character that does not fit whole: characters of
// two, three and four bytes after any number of one-byte ones, so that each straddles the bound at every
// offset, with every bound from none to past the text.
TEST(CapText, CutsBeforeTheFirstCharacterThatDoesNotFitWhole) {
    const std::string characters[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}; // é € 😀
    for (const std::string& c : characters) {
        for (std::size_t lead = 0; lead <= 4; ++lead) {
            const std::string text = std::string(lead, 'a') + times(c, 5);
            for (std::size_t bound = 0; bound <= text.size() + 1; ++bound) {
                SCOPED_TRACE(testing::Message()
                             << c.size() << "-byte characters after " << lead << " bytes, bound " << bound);
                const std::size_t whole =
                    bound <= lead ? 0 : std::min<std::size_t>(5, (bound - lead) / c.size());
                const std::string expected = std::string(std::min(lead, bound), 'a') + times(c, whole);
                const std::string kept = capText(text, bound);
                EXPECT_EQ(kept, expected);
                EXPECT_TRUE(platform::isUtf8(kept));
                EXPECT_LE(kept.size(), bound);
            }
        }
    }
}

// Bytes that are no text are each kept as U+FFFD, as far as it fits: a text of stray bytes never
// becomes the empty text, and no lead byte is left at the cut.
TEST(CapText, KeepsMalformedSequencesAsReplacementCharacters) {
    const std::string r = kReplacement;
    const struct {
        std::string text;
        std::size_t bound;
        std::string kept;
    } cases[] = {
        {"", 8, ""},
        {std::string("a\0b", 3), 8, std::string("a\0b", 3)}, // NUL is text
        {"\x80", 8, r},
        {"\x80\xBF\x80", 9, r + r + r},
        {"\x80\xBF\x80", 8, r + r},
        {"\x80\xBF\x80", 2, ""}, // U+FFFD takes three bytes
        {std::string(1500, '\x80'), 1024, times(r, 341)},
        // A stray lead byte, at the end, before ASCII, at the cut.
        {"abc\xE2", 8, "abc" + r},
        {"abc\xE2xyz", 7, "abc" + r + "x"},
        {"abc\xE2xyz", 5, "abc"},
        {"abc\xF0\x9F\x98", 8, "abc" + r}, // a four-byte character without its last byte: one U+FFFD
        {"\xE2\x82Z", 8, r + "Z"},
        {"\xFF\xFE", 8, r + r},
        {"\xF8\x88\x80\x80\x80", 20, times(r, 5)},
        // Overlong forms, surrogates and values past U+10FFFF: one U+FFFD for the whole sequence.
        {"\xC0\xAFx", 8, r + "x"},
        {"\xE0\x80\xAFx", 8, r + "x"},
        {"\xF0\x80\x80\xAFx", 8, r + "x"},
        {"\xED\xA0\x80x", 8, r + "x"},
        {"\xF4\x90\x80\x80x", 8, r + "x"},
        // Well-formed text around them is kept.
        {"caf\xC3\xA9\xC3", 8, "caf\xC3\xA9" + r},
        {"\xC3\xA9\x80\xC3\xA9", 8, "\xC3\xA9" + r + "\xC3\xA9"},
        // Long runs of text between them, each kept whole, and the cut in the last one.
        {"abcdefghijk\x80lmnopqrstuvw\xE2\x82xyz0123456789\xED\xA0\x80!", 64,
         "abcdefghijk" + r + "lmnopqrstuvw" + r + "xyz0123456789" + r + "!"},
        {"abcdefghijk\x80lmnopqrstuvw\xE2\x82xyz0123456789\xED\xA0\x80!", 40,
         "abcdefghijk" + r + "lmnopqrstuvw" + r + "xyz01234567"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text.substr(0, 24)) + " to " + std::to_string(c.bound));
        const std::string kept = capText(c.text, c.bound);
        EXPECT_EQ(kept, c.kept);
        EXPECT_TRUE(platform::isUtf8(kept));
        EXPECT_LE(kept.size(), c.bound);
    }
}

// Text is read a run at a time, its ASCII in groups of 8 to 64 bytes where it can: one odd character in
// a long text is kept, replaced or cut at whatever offset it stands, before, across and after each
// group, with every bound around it.
TEST(CapText, OneOddCharacterInLongTextAtAnyOffset) {
    const struct {
        std::string odd, kept;
    } characters[] = {
        {"\xC3\xA9", "\xC3\xA9"},
        {"\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"\x80", kReplacement},
        {"\xE2\x82", kReplacement},         // cut by the ASCII that follows
        {"\xC0\xAF", kReplacement},         // overlong
        {"\xED\xA0\x80", kReplacement},     // a surrogate
        {"\xF4\x90\x80\x80", kReplacement}, // past U+10FFFF
    };
    const std::string ascii = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ9876543210";
    for (const auto& c : characters) {
        for (std::size_t before = 0; before <= 66; ++before) {
            const std::string head = ascii.substr(0, before), tail = ascii.substr(before);
            const std::string text = head + c.odd + tail;
            for (std::size_t bound = 0; bound <= text.size() + 1; ++bound) {
                SCOPED_TRACE(testing::Message() << testing::PrintToString(c.odd) << " after " << before
                                                << " bytes, bound " << bound);
                std::string expected = head.substr(0, bound);
                if (bound >= before + c.kept.size())
                    expected += c.kept + tail.substr(0, bound - before - c.kept.size());
                EXPECT_EQ(capText(text, bound), expected);
            }
        }
    }
}

} // namespace
