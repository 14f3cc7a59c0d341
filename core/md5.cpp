/*
 * Computes MD5 digests through OpenSSL's EVP interface, from memory in one update or from a file
 * piece by piece. Both paths start from a zeroed Hash and fill it only after every step has
 * succeeded, so a failure shows as isZero() and not as an exception or a partial digest.
 */
#include "core/md5.h"

#include "core/file.h"
#include "platform/hex.h"

#include <algorithm>
#include <openssl/evp.h>
#include <vector>

namespace md5 {

std::string Hash::toHex() const {
    return platform::hexString(bytes.data(), bytes.size());
}

bool Hash::isZero() const {
    for (std::uint8_t b : bytes) {
        if (b != 0) {
            return false;
        }
    }
    return true;
}

Hash makeHash(const void* data, std::size_t size) {
    Hash hash;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (ctx == nullptr) {
        return hash;
    }
    unsigned int length = 0;
    unsigned char digest[EVP_MAX_MD_SIZE];
    // The && chain stops at the first failing step; the length test keeps the copy within the 16
    // bytes of the hash.
    if (EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) == 1 && EVP_DigestUpdate(ctx, data, size) == 1 &&
        EVP_DigestFinal_ex(ctx, digest, &length) == 1 && length == hash.bytes.size()) {
        std::copy(digest, digest + length, hash.bytes.begin());
    }
    EVP_MD_CTX_free(ctx);
    return hash;
}

Hash makeHash(const std::vector<unsigned char>& bytes) {
    return makeHash(bytes.data(), bytes.size());
}

Hash makeHash(const std::string& path) {
    file::File f;
    f.setPath(path);
    if (!f.openReadOnly()) {
        return Hash{};
    }
    // Streamed in small pieces: a huge (or sparse) file costs time to hash, never its size in memory.
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (ctx == nullptr || EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) != 1) {
        // Also reached with a null context, which EVP_MD_CTX_free accepts.
        EVP_MD_CTX_free(ctx);
        return Hash{};
    }
    std::vector<unsigned char> buffer(1u << 16);
    bool ok = true;
    // The size is read once. For 150000 bytes the pieces are 65536, 65536 and 18928; an empty file
    // skips the loop and gets the digest of no input, not zeros.
    for (std::uint64_t left = f.getSize(); ok && left > 0;) {
        const int chunk = static_cast<int>(std::min<std::uint64_t>(left, buffer.size()));
        ok = f.read(buffer.data(), chunk) && EVP_DigestUpdate(ctx, buffer.data(), std::size_t(chunk)) == 1;
        left -= std::uint64_t(chunk);
    }
    Hash hash;
    unsigned int length = 0;
    unsigned char digest[EVP_MAX_MD_SIZE];
    if (ok && EVP_DigestFinal_ex(ctx, digest, &length) == 1 && length == hash.bytes.size()) {
        std::copy(digest, digest + length, hash.bytes.begin());
    }
    EVP_MD_CTX_free(ctx);
    return hash;
}

} // namespace md5
