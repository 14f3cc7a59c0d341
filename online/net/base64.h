#pragma once
// Base64 (RFC 4648, with padding) for binary values inside JSON payloads and for signatures.

#include <string>
#include <string_view>
#include <vector>

namespace net {

std::string base64Encode(const unsigned char* bytes, std::size_t length);
std::string base64Encode(const std::vector<unsigned char>& bytes);
/// Strict decoding: a length that is a multiple of 4, only the 64 characters and at most two "=" at the
/// end. False (and `out` unchanged) otherwise.
bool base64Decode(std::string_view text, std::vector<unsigned char>& out);

} // namespace net
