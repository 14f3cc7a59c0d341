#include "core/strings.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace str {

std::string g_result;

namespace {
// Every result is built here and then swapped into g_result: an argument that points into the previous
// result stays valid while the new one is built, and both buffers keep their capacity between calls.
std::string g_scratch;

const std::string& publish() {
    g_result.swap(g_scratch);
    return g_result;
}
} // namespace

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
    g_scratch.resize(static_cast<size_t>(n));
    if (n > 0) {
        std::vsnprintf(g_scratch.data(), g_scratch.size() + 1, format, args);
    }
    return publish();
}

const std::string& format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string& r = formatVa(format, args);
    va_end(args);
    return r;
}

const std::string& toLower(const std::string& text) {
    g_scratch.assign(text);
    for (char& c : g_scratch) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return publish();
}

const std::string& replace(const std::string& text, const std::string& pattern,
                           const std::string& replacement) {
    if (pattern.empty()) {
        g_scratch.assign(text);
        return publish();
    }
    // The pattern is compared as a C string: the comparison stops at a zero byte in it.
    const size_t k = std::strlen(pattern.c_str());
    g_scratch.clear();
    size_t start = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        if (k > 0 && text.compare(pos, k, pattern.c_str(), k) == 0) {
            g_scratch.append(text, start, pos - start);
            g_scratch.append(replacement);
            pos += k;
            start = pos;
        } else {
            ++pos;
        }
    }
    g_scratch.append(text, start, std::string::npos);
    return publish();
}

} // namespace str
