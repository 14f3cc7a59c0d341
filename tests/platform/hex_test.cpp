/*
 * Checks hex conversion both ways: byte arrays to digit strings in either letter case, and single
 * characters back to their values, with -1 for whatever is not a hex digit.
 */
#include "platform/hex.h"

#include <gtest/gtest.h>

namespace {

TEST(Hex, WritesTwoDigitsAByteHighHalfFirstInEitherCase) {
    const unsigned char bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
    EXPECT_EQ(platform::hexString(bytes, sizeof bytes), "000fa5ff") << "digests and identifiers";
    EXPECT_EQ(platform::hexString(bytes, sizeof bytes, platform::HexLetters::Upper), "000FA5FF")
        << "percent escapes";
    EXPECT_EQ(platform::hexString(bytes, 0), "");
    EXPECT_EQ(platform::hexDigit(0x1A), 'a') << "only the low four bits count";
}

TEST(Hex, ReadsDigitsOfEitherCaseAndNothingElse) {
    const struct {
        char c;
        int value;
    } cases[] = {
        {'0', 0},
        {'9', 9},
        {'a', 10},
        {'f', 15},
        {'A', 10},
        {'F', 15},
        // The neighbours of each range.
        {'/', -1},
        {':', -1},
        {'`', -1},
        {'g', -1},
        {'@', -1},
        {'G', -1},
        {' ', -1},
        {'x', -1},
        {'\0', -1},
        {'\xff', -1},
    };
    // The message prints the character as an unsigned code, so that unprintable cases such as '\0'
    // and '\xff' show as 0 and 255.
    for (const auto& c : cases)
        EXPECT_EQ(platform::hexValue(c.c), c.value) << int(static_cast<unsigned char>(c.c));
}

} // namespace
