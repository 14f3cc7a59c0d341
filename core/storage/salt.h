#pragma once
// Salt tables mixed into the checksums of hashed stores, by version.

namespace salt {

/// One salt table and how windows are cut from it.
struct SaltDescriptor {
    const unsigned char* table = nullptr; ///< static storage; null for an unknown version
    int table_length = 0;                 ///< bytes
    int window_length = 0;                ///< bytes fed into each checksum
    int offset_modulus = 0;               ///< a window starts at the save time modulo this
};

/// The salt of `version`; only version 1 exists, any other gives a null table and zeros.
SaltDescriptor getSalt(int version);

} // namespace salt
