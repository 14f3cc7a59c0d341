#include "platform/utf8.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

/// The high bit of each of eight bytes: a word of ASCII has none of them set.
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

/// Which of eight bytes comes first in memory, of those whose high bit `high` has set (not 0).
std::size_t firstMarkedByte(std::uint64_t high) {
    if constexpr (std::endian::native == std::endian::little)
        return std::size_t(std::countr_zero(high)) / 8;
    else
        return std::size_t(std::countl_zero(high)) / 8;
}

/// The offset of the first byte of [at, end) that is no ASCII character, or `end`. Most text is
/// ASCII: it is checked 64 bytes at a time where SSE2 is there (every x86-64), then 32 and 8.
std::size_t skipAscii(std::string_view text, std::size_t at, std::size_t end) {
    const char* bytes = text.data();
#if defined(__SSE2__)
    for (; end - at >= 64; at += 64) {
        const auto* p = reinterpret_cast<const __m128i*>(bytes + at);
        const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(p), _mm_loadu_si128(p + 1)),
                                         _mm_or_si128(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3)));
        if (_mm_movemask_epi8(any) != 0)
            break;
    }
#endif
    for (; end - at >= 32; at += 32) {
        std::uint64_t words[4];
        std::memcpy(words, bytes + at, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) & kHighBits)
            break;
    }
    for (; end - at >= 8; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + at, sizeof word);
        if (const std::uint64_t high = word & kHighBits)
            return at + firstMarkedByte(high);
    }
    while (at < end && static_cast<unsigned char>(bytes[at]) < 0x80)
        ++at;
    return at;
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
    std::size_t at = skipAscii(text, 0, end);
    // Among other characters ASCII ones come a few at a time: one by one, until a run of them.
    std::size_t asciiRun = 0;
    while (at < end) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            if (++asciiRun == 16) {
                at = skipAscii(text, at, end);
                asciiRun = 0;
            }
            continue;
        }
        asciiRun = 0;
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
