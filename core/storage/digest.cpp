/*
 * Turns a dictionary, a save time and a salt into a checksum. updateHash and feedValue call each
 * other to walk nested dictionaries, and both append to the one Md5State that computeChecksum
 * passes down. Hashing happens only at the end, so the order and width of the appended bytes
 * decide whether existing files still verify.
 */
#include "core/storage/digest.h"

#include <bit>
#include <cstring>

namespace storage {
namespace {

using platform::plist::Type;
using platform::plist::Value;

// Shifting takes the low byte first on any host: the 32-bit value 258 feeds 02 01 00 00.
template <class UInt> void feedLittleEndian(Md5State& state, UInt value) {
    unsigned char bytes[sizeof(UInt)];
    for (std::size_t i = 0; i < sizeof(UInt); ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    state.update(bytes, sizeof bytes);
}

void feedValue(const Value& value, Md5State& state) {
    switch (value.type()) {
    case Type::Dictionary:
        updateHash(*value.dictionaryValue(), state);
        break;
    case Type::Float:
    case Type::Double:
        feedLittleEndian(state, std::bit_cast<std::uint64_t>(value.doubleValue()));
        break;
    case Type::Int32:
    case Type::Int64:
        // The cast keeps the value modulo 2^32, so -1 feeds four FF bytes.
        feedLittleEndian(state, static_cast<std::uint32_t>(value.int64Value()));
        break;
    case Type::Boolean: {
        const unsigned char b = value.boolValue() ? 1 : 0;
        state.update(&b, 1);
        break;
    }
    case Type::String:
        state.update(value.stringValue()->data(), value.stringValue()->size());
        break;
    case Type::Data:
        state.update(value.dataValue()->data(), value.dataValue()->size());
        break;
    case Type::Array:
    case Type::Date:
        break;
    }
}

} // namespace

void Md5State::update(const void* bytes, std::size_t size) {
    const auto* first = static_cast<const unsigned char*>(bytes);
    m_bytes.insert(m_bytes.end(), first, first + size);
}

void updateHash(const platform::plist::Dictionary& dictionary, Md5State& state) {
    // The dictionary keeps its keys in ascending byte order, which is the order the digest needs.
    for (const auto& [key, value] : dictionary)
        feedValue(value, state);
}

std::optional<md5::Hash> computeChecksum(const platform::plist::Dictionary& data, std::int64_t ts,
                                         const salt::SaltDescriptor& salt) {
    // A zero modulus would divide by zero below, and a negative ts would give a negative offset.
    if (!salt.table || salt.offset_modulus <= 0 || salt.window_length <= 0 || ts < 0)
        return std::nullopt;
    // ts is 64-bit so that saves after 2038 keep working; the offset is never negative and every window
    // lies inside the table.
    const std::int64_t offset = ts % salt.offset_modulus;
    // With modulus 10 and window length 4, ts 25 gives offset 5, so the table needs at least 9
    // bytes.
    if (offset + salt.window_length > salt.table_length)
        return std::nullopt;
    Md5State state;
    updateHash(data, state);
    state.update(salt.table + offset, static_cast<std::size_t>(salt.window_length));
    return state.finish();
}

} // namespace storage
