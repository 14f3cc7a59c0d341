#pragma once
// Text formatting and rewriting into one shared result string. Every call overwrites `str::g_result`
// and returns it: copy a result you want to keep. A previous result may be passed as an argument to the
// next call (the new text is built aside and then assigned). Main thread only.

#include <cstdarg>
#include <string>

namespace str {

/// The shared result; valid until the next `str` call.
extern std::string g_result;

/// printf-style; a format error leaves the previous result in place.
const std::string& format(const char* format, ...) __attribute__((format(printf, 1, 2)));
const std::string& formatVa(const char* format, va_list args);
/// Every byte through the C library's tolower.
const std::string& toLower(const std::string& text);
/// Every non-overlapping occurrence of pattern, scanned left to right, replaced. An empty pattern
/// replaces nothing.
const std::string& replace(const std::string& text, const std::string& pattern,
                           const std::string& replacement);

} // namespace str
