/*
 * Turns text into percent escapes and back, and builds and splits name=value lists on top of that.
 * formEncode escapes each part before joining, and parseForm splits before it decodes, so an
 * escaped '&' or '=' inside a value is never taken for a separator. Both decoders work on a local
 * result and hand it over only once the whole input has proved valid.
 */
#include "platform/percent_encoding.h"

#include "platform/hex.h"

namespace platform {

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

} // namespace

std::string percentEncode(std::string_view text) {
    std::string out;
    // Worst case: each byte becomes three characters.
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if (isUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hexDigit(c >> 4, HexLetters::Upper);
            out += hexDigit(c, HexLetters::Upper);
        }
    }
    return out;
}

bool percentDecode(std::string_view text, std::string& out, bool plusIsSpace) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // A missing digit counts as a bad one, so "%4" at the end of the text fails.
            const int hi = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
            const int lo = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
            if (hi < 0 || lo < 0)
                return false;
            // For "%2F" this is 2 * 16 + 15 = 47, the code of '/'.
            result += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            result += ' ';
        } else {
            result += c;
        }
    }
    out = std::move(result);
    return true;
}

std::string formEncode(const Parameters& parameters) {
    std::string out;
    for (const auto& [name, value] : parameters) {
        // After the first pair the output holds at least its '=', so this test works even when a
        // name and value are both empty.
        if (!out.empty())
            out += '&';
        out += percentEncode(name);
        out += '=';
        out += percentEncode(value);
    }
    return out;
}

bool parseForm(std::string_view text, Parameters& out) {
    Parameters result;
    while (!text.empty()) {
        const std::size_t amp = text.find('&');
        const std::string_view part = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        if (part.empty())
            continue;
        const std::size_t eq = part.find('=');
        std::string name, value;
        // Without a '=' eq is npos, and substr(0, npos) takes the whole part as the name.
        if (!percentDecode(part.substr(0, eq), name, true))
            return false;
        if (eq != std::string_view::npos && !percentDecode(part.substr(eq + 1), value, true))
            return false;
        result.emplace_back(std::move(name), std::move(value));
    }
    out = std::move(result);
    return true;
}

} // namespace platform
