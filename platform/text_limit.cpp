#include "platform/text_limit.h"

#include "platform/utf8.h"

#include <algorithm>

namespace platform {

std::string capText(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes && isUtf8(text))
        return std::string(text);
    constexpr std::size_t kReplacementBytes = 3; // U+FFFD
    std::string kept;
    kept.reserve(std::min(text.size(), maxBytes));
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Char c = readUtf8Char(text, at);
        if (kept.size() + (c.valid ? c.length : kReplacementBytes) > maxBytes)
            break;
        if (c.valid)
            kept.append(text.substr(at, c.length));
        else
            appendUtf8(kept, 0xFFFD);
        at += c.length;
    }
    return kept;
}

} // namespace platform
