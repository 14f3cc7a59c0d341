#pragma once
// MD5 digests (RFC 1321) of byte vectors and whole files.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace md5 {

/// A 16-byte digest, compared byte by byte.
struct Hash {
    std::array<std::uint8_t, 16> bytes{};
    bool operator==(const Hash&) const = default;
    /// 32 lower-case hex digits.
    std::string toHex() const;
    bool isZero() const;
};

/// Digest of the bytes.
Hash makeHash(const std::vector<unsigned char>& bytes);
/// Digest of raw bytes.
Hash makeHash(const void* data, std::size_t size);
/// Digest of a whole file found through the file manager; sixteen zero bytes when it cannot be read.
Hash makeHash(const std::string& path);

} // namespace md5
