/*
 * Reads a property-list value as another number type, compares numbers and gives access to the
 * containers inside. type() is the index of the variant's active alternative, so the numeric
 * indices given to std::get and std::get_if, the Type enumeration and kTypeNames must keep one
 * order. int64Value() is the common base: intValue(), doubleValue() and compareNumbers() go
 * through it for integers and booleans.
 */
#include "platform/plist/value.h"

#include <cmath>
#include <limits>

namespace platform::plist {
namespace {

// The text of each type, in the order of the enumeration.
constexpr const char* kTypeNames[] = {"boolean", "int32", "int64", "float", "double",
                                      "string",  "data",  "date",  "array", "dictionary"};

// Casting an out-of-range floating value to an integer is undefined behaviour, so clamp first.
template <class Int> Int truncateSaturating(double value) {
    // NaN fails both comparisons below and would otherwise reach the cast.
    if (std::isnan(value))
        return 0;
    // For 32 bits the bounds are -2147483648 and 2147483648: 2147483647.5 lies below the upper one
    // and truncates to 2147483647, while 3e9 saturates.
    constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
    // 2^(bits-1) is exactly representable; the largest Int is not, so compare against the power of two.
    constexpr double hi = -lo;
    if (value <= lo)
        return std::numeric_limits<Int>::min();
    if (value >= hi)
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}

} // namespace

const char* typeName(Type type) {
    const auto index = static_cast<std::size_t>(type);
    return index < std::size(kTypeNames) ? kTypeNames[index] : "unknown";
}

// Tests the stored number itself rather than int64Value(), so 0.5 is true although it truncates to
// 0. NaN is true as well.
bool Value::boolValue() const {
    switch (type()) {
    case Type::Boolean:
        return std::get<0>(m_v);
    case Type::Int32:
        return std::get<1>(m_v) != 0;
    case Type::Int64:
        return std::get<2>(m_v) != 0;
    case Type::Float:
        return std::get<3>(m_v) != 0.0f;
    case Type::Double:
        return std::get<4>(m_v) != 0.0;
    default:
        return false;
    }
}

std::int64_t Value::int64Value() const {
    switch (type()) {
    case Type::Boolean:
        return std::get<0>(m_v) ? 1 : 0;
    case Type::Int32:
        return std::get<1>(m_v);
    case Type::Int64:
        return std::get<2>(m_v);
    case Type::Float:
        return truncateSaturating<std::int64_t>(std::get<3>(m_v));
    case Type::Double:
        return truncateSaturating<std::int64_t>(std::get<4>(m_v));
    default:
        return 0;
    }
}

// Floating and integer sources differ when out of range: the double 4294967301 saturates to
// 2147483647, while the 64-bit integer 4294967301 keeps its low bits and gives 5.
std::int32_t Value::intValue() const {
    switch (type()) {
    case Type::Float:
        return truncateSaturating<std::int32_t>(std::get<3>(m_v));
    case Type::Double:
        return truncateSaturating<std::int32_t>(std::get<4>(m_v));
    default:
        // Wider integers keep their low 32 bits (two's complement).
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(int64Value()));
    }
}

// A 64-bit integer beyond 2^53 may round: 9007199254740993 becomes 9007199254740992.
double Value::doubleValue() const {
    switch (type()) {
    case Type::Float:
        return std::get<3>(m_v);
    case Type::Double:
        return std::get<4>(m_v);
    default:
        return isNumber() ? static_cast<double>(int64Value()) : 0.0;
    }
}

char Value::typeCode() const {
    switch (type()) {
    case Type::Boolean:
        return 'c';
    case Type::Int32:
        return 'i';
    case Type::Int64:
        return 'q';
    case Type::Float:
        return 'f';
    case Type::Double:
        return 'd';
    default:
        return 0;
    }
}

// Both arguments should be numbers; a value of another type counts as 0 here. With a NaN both
// final tests are false, which gives 0, so this is no valid sort order where NaN can occur.
int Value::compareNumbers(const Value& a, const Value& b) {
    if (!a.isFloating() && !b.isFloating()) {
        const std::int64_t x = a.int64Value(), y = b.int64Value();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // long double holds every 64-bit integer exactly on this platform, so mixed comparisons stay exact.
    const long double x = a.isFloating() ? a.doubleValue() : static_cast<long double>(a.int64Value());
    const long double y = b.isFloating() ? b.doubleValue() : static_cast<long double>(b.int64Value());
    return x < y ? -1 : (x > y ? 1 : 0);
}

// The pointer leads into this value's own box and stays valid until the value is destroyed or
// takes another type.
const Array* Value::arrayValue() const {
    const auto* box = std::get_if<8>(&m_v);
    return box ? &box->get() : nullptr;
}

Array* Value::arrayValue() {
    auto* box = std::get_if<8>(&m_v);
    return box ? &box->get() : nullptr;
}

const Dictionary* Value::dictionaryValue() const {
    const auto* box = std::get_if<9>(&m_v);
    return box ? &box->get() : nullptr;
}

Dictionary* Value::dictionaryValue() {
    auto* box = std::get_if<9>(&m_v);
    return box ? &box->get() : nullptr;
}

} // namespace platform::plist
