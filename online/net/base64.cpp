/*
 * Converts bytes to and from padded Base64 with OpenSSL's block functions; decoding checks the
 * text itself first, because EVP_DecodeBlock skips surrounding white space and counts padding as
 * data.
 */
#include "online/net/base64.h"

#include <openssl/evp.h>

namespace net {

std::string base64Encode(const unsigned char* bytes, std::size_t length) {
    // EVP_EncodeBlock also writes a terminating NUL, hence the extra byte: 5 input bytes need 4 *
    // 2 + 1 = 9, and the resize cuts the text back to 8.
    std::string out(4 * ((length + 2) / 3) + 1, '\0');
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes, static_cast<int>(length));
    out.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return out;
}

std::string base64Encode(const std::vector<unsigned char>& bytes) {
    return base64Encode(bytes.data(), bytes.size());
}

bool base64Decode(std::string_view text, std::vector<unsigned char>& out) {
    if (text.size() % 4 != 0)
        return false;
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    for (std::size_t i = 0; i + padding < text.size(); ++i) {
        const char c = text[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'))
            return false;
    }
    std::vector<unsigned char> bytes(text.size() / 4 * 3);
    if (!text.empty()) {
        const int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                      static_cast<int>(text.size()));
        if (n < 0)
            return false;
        // OpenSSL returns whole groups of three, with zero bytes where the padding stood: "TQ=="
        // gives 3, less 2 for the padding, which leaves 1 byte.
        bytes.resize(static_cast<std::size_t>(n) - padding);
    }
    out = std::move(bytes);
    return true;
}

} // namespace net
