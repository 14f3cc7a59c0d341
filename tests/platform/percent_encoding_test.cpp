/*
 * Checks percent escaping for single strings and for whole form bodies. Each encoded string is
 * decoded again, so the two directions are held to each other as well as to fixed text. A failed
 * decode must leave the caller's output as it was, which is why outputs are filled before the
 * malformed inputs are tried.
 */
#include "platform/percent_encoding.h"

#include <gtest/gtest.h>

namespace {

using platform::Parameters;

TEST(PercentEncoding, EncodesEverythingOutsideTheUnreservedSet) {
    const struct {
        std::string text, encoded;
    } cases[] = {
        {"", ""},
        {"abcXYZ019-._~", "abcXYZ019-._~"},
        {"a b", "a%20b"},
        {"a+b", "a%2Bb"},
        {"=%3D", "%3D%253D"},
        {"c@", "c%40"},
        {"&?/#:", "%26%3F%2F%23%3A"},
        // Reserved in RFC 3986 though some encoders keep them: an OAuth signature needs them escaped.
        {"!*'()", "%21%2A%27%28%29"},
        {"\xc3\xa9", "%C3%A9"},
        {std::string("\0\xff", 2), "%00%FF"},
    };
    for (const auto& c : cases) {
        // A percent sign is itself escaped, so text that looks encoded is encoded once more:
        // "=%3D" becomes "%3D%253D", and one decode gives back "=%3D", not "==".
        EXPECT_EQ(platform::percentEncode(c.text), c.encoded) << c.text;
        std::string back;
        ASSERT_TRUE(platform::percentDecode(c.encoded, back)) << c.encoded;
        EXPECT_EQ(back, c.text);
    }
}

TEST(PercentEncoding, DecodingRefusesMalformedEscapesAndLeavesTheOutputAlone) {
    // In "%%41" the second percent is no hex digit, so the whole text is refused instead of
    // letting the first percent through and reading "A".
    for (const char* bad : {"%", "%4", "%G0", "a%2", "%%41"}) {
        std::string out = "kept";
        EXPECT_FALSE(platform::percentDecode(bad, out)) << bad;
        EXPECT_EQ(out, "kept");
    }
    std::string out;
    ASSERT_TRUE(platform::percentDecode("a+b%2b", out));
    EXPECT_EQ(out, "a+b+") << "a plus is a plus outside form bodies";
    // With the form flag set, a literal plus turns into a space, while the escaped %2b still
    // yields a plus.
    ASSERT_TRUE(platform::percentDecode("a+b%2b", out, true));
    EXPECT_EQ(out, "a b+");
}

TEST(PercentEncoding, FormsRoundTripAndKeepOrderAndRepeats) {
    const Parameters parameters{
        {"name", "Ann & Bob"}, {"a3", "2 q"}, {"a3", "a"}, {"empty", ""}, {"c@", "=%3D"}};
    const std::string form = platform::formEncode(parameters);
    EXPECT_EQ(form, "name=Ann%20%26%20Bob&a3=2%20q&a3=a&empty=&c%40=%3D%253D");
    Parameters back;
    ASSERT_TRUE(platform::parseForm(form, back));
    EXPECT_EQ(back, parameters);

    // A name without "=" gets an empty value, and the empty piece between the two ampersands is
    // dropped. The five parameters from the first parse are replaced, not appended to.
    ASSERT_TRUE(platform::parseForm("c2&a3=2+q&&x=", back));
    EXPECT_EQ(back, (Parameters{{"c2", ""}, {"a3", "2 q"}, {"x", ""}}));
    EXPECT_FALSE(platform::parseForm("a=%zz", back));
    EXPECT_EQ(back.size(), 3u) << "a malformed form leaves the output unchanged";
}

} // namespace
