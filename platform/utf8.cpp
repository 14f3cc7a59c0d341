#include "platform/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace platform {

void appendUtf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

Utf8Char readUtf8Char(std::string_view text, std::size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80)
        return {c, 1, true};
    std::size_t extra = 0;
    char32_t code = 0, minimum = 0;
    if ((c & 0xE0) == 0xC0)
        extra = 1, code = c & 0x1F, minimum = 0x80;
    else if ((c & 0xF0) == 0xE0)
        extra = 2, code = c & 0x0F, minimum = 0x800;
    else if ((c & 0xF8) == 0xF0)
        extra = 3, code = c & 0x07, minimum = 0x10000;
    else
        return {0xFFFD, 1, false};
    std::size_t length = 1;
    for (; length <= extra && at + length < text.size(); ++length) {
        const auto next = static_cast<unsigned char>(text[at + length]);
        if ((next & 0xC0) != 0x80)
            break;
        code = (code << 6) | (next & 0x3F);
    }
    if (length <= extra)
        return {0xFFFD, length, false};
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {0xFFFD, length, false};
    return {code, length, true};
}

namespace {

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

/// The length of the well-formed two- or three-byte character at `at` that ends by `end`, or 0 when
/// there is none: readUtf8Char's rules, written out for the characters most non-ASCII text is made of.
std::size_t shortCharacterAt(std::string_view text, std::size_t at, std::size_t end) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead >= 0xC2 && lead <= 0xDF) // 0xC0 and 0xC1 start only overlong forms
        return end - at >= 2 && isContinuation(static_cast<unsigned char>(text[at + 1])) ? 2 : 0;
    if ((lead & 0xF0) != 0xE0 || end - at < 3)
        return 0;
    const auto second = static_cast<unsigned char>(text[at + 1]);
    const auto third = static_cast<unsigned char>(text[at + 2]);
    if (!isContinuation(second) || !isContinuation(third))
        return 0;
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F)) // overlong; surrogate
        return 0;
    return 3;
}

} // namespace

std::size_t wellFormedUtf8Prefix(std::string_view text, std::size_t maxBytes) {
    const std::size_t end = std::min(maxBytes, text.size());
    std::size_t at = 0;
    while (at < end) {
        // Most text is ASCII: eight bytes are checked at once while no byte has its high bit set.
        constexpr std::uint64_t kHighBits = 0x8080808080808080u;
        for (std::uint64_t block; end - at >= 8; at += 8) {
            std::memcpy(&block, text.data() + at, 8);
            if (block & kHighBits)
                break;
        }
        while (at < end && static_cast<unsigned char>(text[at]) < 0x80)
            ++at;
        if (at == end)
            break;
        if (const std::size_t length = shortCharacterAt(text, at, end)) {
            at += length;
            continue;
        }
        // Anything else as readUtf8Char reads it, from the whole text, so that a character the bound
        // cuts is not taken for a malformed one.
        const Utf8Char c = readUtf8Char(text, at);
        if (!c.valid || c.length > end - at)
            break;
        at += c.length;
    }
    return at;
}

std::size_t invalidUtf8At(std::string_view text) {
    const std::size_t valid = wellFormedUtf8Prefix(text, text.size());
    return valid == text.size() ? std::string_view::npos : valid;
}

bool isUtf8(std::string_view text) {
    return wellFormedUtf8Prefix(text, text.size()) == text.size();
}

bool isControlCharacter(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
}

bool isUtf8WithoutControls(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Char c = readUtf8Char(text, i);
        if (!c.valid || isControlCharacter(c.codePoint))
            return false;
        i += c.length;
    }
    return true;
}

} // namespace platform
