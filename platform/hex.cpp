/*
 * Writes and reads hexadecimal digits with fixed ASCII tables and comparisons, and builds the text
 * of whole byte runs from single digits.
 */
#include "platform/hex.h"

namespace platform {

char hexDigit(unsigned value, HexLetters letters) {
    static const char kLower[] = "0123456789abcdef";
    static const char kUpper[] = "0123456789ABCDEF";
    return (letters == HexLetters::Upper ? kUpper : kLower)[value & 15];
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string hexString(const unsigned char* bytes, std::size_t count, HexLetters letters) {
    std::string out;
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        out += hexDigit(bytes[i] >> 4, letters);
        // hexDigit keeps only the low four bits, so the byte goes in whole: 0xA7 gave "a" above
        // and gives "7" here.
        out += hexDigit(bytes[i], letters);
    }
    return out;
}

} // namespace platform
