#pragma once
// Hexadecimal digits, written and read in one place: percent escapes, nonces, MD5 digests, device
// identifiers, crash records, the escaped player ids of file names, the strings tables' escapes and the
// numbers of property lists and web pages.

#include <cstddef>
#include <string>

namespace platform {

enum class HexLetters { Lower, Upper };

/// The digit of `value` (0 to 15; higher bits are ignored).
char hexDigit(unsigned value, HexLetters letters = HexLetters::Lower);
/// The value of a hexadecimal digit of either case; -1 for any other character.
int hexValue(char c);
/// Two digits for each byte, the high half first.
std::string hexString(const unsigned char* bytes, std::size_t count, HexLetters letters = HexLetters::Lower);

} // namespace platform
