#include "core/strings.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace str {

std::string g_result;

const std::string& formatVa(const char* format, va_list args) {
    if (format == nullptr) {
        return g_result;
    }
    va_list measure;
    va_copy(measure, args);
    int n = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (n < 0) {
        return g_result;
    }
    // Built aside: an argument may be g_result itself (a previous result passed back in).
    std::string built(static_cast<size_t>(n), '\0');
    if (n > 0) {
        std::vsnprintf(built.data(), built.size() + 1, format, args);
    }
    g_result = std::move(built);
    return g_result;
}

const std::string& format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string& r = formatVa(format, args);
    va_end(args);
    return r;
}

const std::string& toLower(const std::string& text) {
    std::string built(text);
    for (char& c : built) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    g_result = std::move(built);
    return g_result;
}

const std::string& replace(const std::string& text, const std::string& pattern,
                           const std::string& replacement) {
    if (pattern.empty()) {
        g_result = text;
        return g_result;
    }
    // The pattern is compared as a C string: the comparison stops at a zero byte in it.
    const size_t k = std::strlen(pattern.c_str());
    std::string built;
    size_t start = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        if (k > 0 && text.compare(pos, k, pattern.c_str(), k) == 0) {
            built.append(text, start, pos - start);
            built.append(replacement);
            pos += k;
            start = pos;
        } else {
            ++pos;
        }
    }
    built.append(text, start, std::string::npos);
    g_result = std::move(built);
    return g_result;
}

} // namespace str
