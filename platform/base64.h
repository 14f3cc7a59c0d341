#pragma once
// Base64 (RFC 4648, the standard alphabet) in one place: binary values inside JSON payloads, OAuth
// signatures and the <data> of XML property lists.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// With padding, on one line: what the servers and the OAuth signature expect.
std::string base64Encode(const unsigned char* bytes, std::size_t length);
std::string base64Encode(const std::vector<unsigned char>& bytes);

/// How much a decoder forgives.
enum class Base64Layout {
    /// Payloads and answers: a length that is a multiple of 4, only the 64 characters and at most two
    /// "=" at the end; nothing else.
    Strict,
    /// The <data> of XML property lists, as other tools write it: spaces, tabs and line breaks anywhere,
    /// the padding optional (any number of "=", but nothing after them). A lone character left over
    /// (one that makes no byte) is still refused.
    Wrapped,
};

/// False (and `out` unchanged) when `text` is not base64 laid out as `layout` says.
bool base64Decode(std::string_view text, std::vector<unsigned char>& out,
                  Base64Layout layout = Base64Layout::Strict);

} // namespace platform
