#pragma once
// The checksum of a hashed store: MD5 over the stored values (not the keys) in sorted key order,
// followed by a window of a salt table chosen by the save time.

#include "core/md5.h"
#include "core/storage/salt.h"
#include "platform/plist/value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace storage {

/// The bytes fed into one MD5 digest, hashed when `finish` is called.
class Md5State {
public:
    void update(const void* bytes, std::size_t size);
    md5::Hash finish() const { return md5::makeHash(m_bytes); }

private:
    std::vector<unsigned char> m_bytes;
};

/// Feeds the dictionary's values in ascending key order: dictionaries recursively, floating numbers as
/// 8-byte little-endian doubles, integers as their low 32 bits little-endian, booleans as one byte 0 or
/// 1, strings as UTF-8, data as is; arrays and dates feed nothing. Numbers are fed by kind, not width,
/// so a store hashes the same before saving and after loading.
void updateHash(const platform::plist::Dictionary& dictionary, Md5State& state);

/// The checksum of `data` saved at `ts` (seconds since 1970), or nothing when the salt has no table or
/// ts is negative.
std::optional<md5::Hash> computeChecksum(const platform::plist::Dictionary& data, std::int64_t ts,
                                         const salt::SaltDescriptor& salt);

} // namespace storage
