#pragma once
// Reading and writing UTF-8, and whether bytes are well-formed UTF-8, in one place. Well-formed means what RFC 3629
// allows: no overlong forms, no encoded surrogates, nothing past U+10FFFF and no cut sequence. Property
// lists (XML ones must be UTF-8, and a string that is not could be written back in no form), strings
// tables, analytics parameters, gamer names, text fields and the text rasterizer all read by these
// rules, so a text one accepts is a text the others accept.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

/// One character read from UTF-8 text.
struct Utf8Char {
    char32_t codePoint = 0xFFFD; ///< U+FFFD when the bytes are malformed
    std::size_t length = 0;      ///< bytes it takes, at least 1
    bool valid = false;
};

/// The character that starts at byte `at` (below `text.size()`). A malformed one covers the bytes that
/// one replacement character stands for: a byte that starts no character alone; a lead byte with the
/// continuation bytes that follow it when too few follow; a whole sequence that is overlong, a surrogate
/// or past U+10FFFF.
Utf8Char readUtf8Char(std::string_view text, std::size_t at);

/// Appends `c` as UTF-8; a surrogate or a value past U+10FFFF, which has no UTF-8 form, as U+FFFD.
void appendUtf8(std::string& out, char32_t c);

/// The length of the longest start of `text` that is whole well-formed characters within `maxBytes`
/// bytes: it ends at the end of `text`, before the first malformed character, or before the first
/// character that would not fit whole. What lies past it is not read beyond that one character.
std::size_t wellFormedUtf8Prefix(std::string_view text, std::size_t maxBytes);
/// The offset of the first byte of the first malformed character, or npos when `text` is well-formed.
std::size_t invalidUtf8At(std::string_view text);
/// Whether `text` is well-formed UTF-8. NUL and the other control characters are well-formed.
bool isUtf8(std::string_view text);

/// C0 controls (U+0000 to U+001F), DEL and C1 controls (U+0080 to U+009F): none of them is ever shown
/// or kept in a name.
bool isControlCharacter(char32_t c);
/// Well-formed UTF-8 that holds no control character (gamer names).
bool isUtf8WithoutControls(std::string_view text);

} // namespace platform
