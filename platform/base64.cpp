/*
 * Converts between bytes and base64 text with OpenSSL's block functions. Both layouts end in one
 * strict decoder: wrapped text is first repacked into strict form and then judged by the same
 * rules. The caller's vector is replaced only after the checks and the decoding have succeeded.
 */
#include "platform/base64.h"

#include <openssl/evp.h>
#include <utility>

namespace platform {

namespace {

bool isBase64Digit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

bool decodeStrict(std::string_view text, std::vector<unsigned char>& out) {
    if (text.size() % 4 != 0)
        return false;
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    // EVP_DecodeBlock itself skips some white space at the ends, so each digit is checked first. A
    // third "=" is not counted as padding and fails here.
    for (std::size_t i = 0; i + padding < text.size(); ++i)
        if (!isBase64Digit(text[i]))
            return false;
    std::vector<unsigned char> bytes(text.size() / 4 * 3);
    if (!text.empty()) {
        const int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                      static_cast<int>(text.size()));
        if (n < 0)
            return false;
        // EVP_DecodeBlock counts padding as zero bytes: "TQ==" gives n = 3, and taking off 2
        // leaves the one real byte.
        bytes.resize(static_cast<std::size_t>(n) - padding);
    }
    out = std::move(bytes);
    return true;
}

/// The text without its white space and with its padding made strict, so one decoder reads both layouts.
std::string strictFromWrapped(std::string_view text) {
    std::string packed;
    packed.reserve(text.size() + 2);
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            packed += c;
    while (!packed.empty() && packed.back() == '=')
        packed.pop_back();
    // A lone character left over makes no byte: left as it is, the strict decoder refuses it.
    if (packed.size() % 4 != 1)
        packed.append((4 - packed.size() % 4) % 4, '=');
    return packed;
}

} // namespace

std::string base64Encode(const unsigned char* bytes, std::size_t length) {
    // The extra byte is for the NUL that EVP_EncodeBlock writes: 4 input bytes need 8 characters
    // plus 1, and the resize below drops it.
    std::string out(4 * ((length + 2) / 3) + 1, '\0');
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes, static_cast<int>(length));
    out.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return out;
}

std::string base64Encode(const std::vector<unsigned char>& bytes) {
    return base64Encode(bytes.data(), bytes.size());
}

bool base64Decode(std::string_view text, std::vector<unsigned char>& out, Base64Layout layout) {
    if (layout == Base64Layout::Strict)
        return decodeStrict(text, out);
    return decodeStrict(strictFromWrapped(text), out);
}

} // namespace platform
