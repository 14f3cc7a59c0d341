#pragma once
// Percent-encoding (RFC 3986) in one place: every byte outside the unreserved set (letters, digits, "-",
// ".", "_", "~") becomes "%" and two upper-case hexadecimal digits. OAuth signs the encoded text, so the
// set and the letters' case must stay exactly these or every signature breaks; the online services'
// requests and the web view's forms are encoded the same way. Payload parameters are always built
// through these functions, never glued together by hand.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

/// One name/value pair of a query, a form body or a signature; the order of a list is kept.
using Parameter = std::pair<std::string, std::string>;
using Parameters = std::vector<Parameter>;

/// RFC 3986 encoding of every byte outside the unreserved set.
std::string percentEncode(std::string_view text);

/// Undoes percent escapes; with `plusIsSpace` (form bodies) a "+" is a space. A "%" that is not
/// followed by two hexadecimal digits makes the text malformed: false, and `out` is left unchanged.
bool percentDecode(std::string_view text, std::string& out, bool plusIsSpace = false);

/// "name=value&name=value", each part percent-encoded; for query strings and form bodies.
std::string formEncode(const Parameters& parameters);

/// Splits "a=1&b&c=%20" into decoded pairs (a part without "=" has an empty value; empty parts are
/// skipped); "+" is a space. False when a part has a malformed escape (`out` is then unchanged).
bool parseForm(std::string_view text, Parameters& out);

} // namespace platform
