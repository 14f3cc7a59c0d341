#include "platform/utf8.h"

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

std::size_t invalidUtf8At(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Char c = readUtf8Char(text, i);
        if (!c.valid)
            return i;
        i += c.length;
    }
    return std::string_view::npos;
}

bool isUtf8(std::string_view text) {
    return invalidUtf8At(text) == std::string_view::npos;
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
