#include "platform/text_limit.h"

#include "platform/utf8.h"

#include <algorithm>

namespace platform {

std::string capText(std::string_view text, std::size_t maxBytes) {
    // Well-formed runs are found in one pass and copied whole: a text read each frame costs about one
    // reading and one copy of what is kept.
    std::size_t run = wellFormedUtf8Prefix(text, maxBytes);
    if (run == text.size())
        return std::string(text);
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD
    std::string kept;
    kept.reserve(std::min(text.size(), maxBytes));
    for (std::size_t at = 0;;) {
        kept.append(text.substr(at, run));
        at += run;
        if (at == text.size())
            break;
        // The run ended at a character that does not fit, or at a malformed one, kept as U+FFFD if it fits.
        const Utf8Char c = readUtf8Char(text, at);
        if (c.valid || kept.size() + kReplacement.size() > maxBytes)
            break;
        kept.append(kReplacement);
        at += c.length;
        run = wellFormedUtf8Prefix(text.substr(at), maxBytes - kept.size());
    }
    return kept;
}

} // namespace platform
