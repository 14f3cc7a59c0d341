#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::plist {

class Value;

/// String keys to values, enumerated in ascending byte order of the keys (UTF-8, so code-point order).
using Dictionary = std::map<std::string, Value, std::less<>>;
using Array = std::vector<Value>;
using Data = std::vector<unsigned char>;

/// A point in time as property lists keep it: seconds since 2001-01-01 00:00:00 UTC.
struct Date {
    double seconds = 0.0;
    bool operator==(const Date&) const = default;
};

/// The class of a property-list value. Numbers keep their kind, which decides how they are hashed and
/// merged: a boolean is not the integer 1, and a float is not a double.
enum class Type { Boolean, Int32, Int64, Float, Double, String, Data, Date, Array, Dictionary };

/// Lower-case name of a type, for messages ("boolean", "int32", ... "dictionary").
const char* typeName(Type type);

/// A deep-copying owner of a container, so that a value can hold containers of values.
template <class T> class Box {
public:
    Box() : m_ptr(std::make_unique<T>()) {}
    explicit Box(T value) : m_ptr(std::make_unique<T>(std::move(value))) {}
    Box(const Box& other) : m_ptr(std::make_unique<T>(*other.m_ptr)) {}
    Box(Box&& other) noexcept : m_ptr(std::make_unique<T>(std::move(*other.m_ptr))) {}
    Box& operator=(const Box& other) {
        if (this != &other)
            *m_ptr = *other.m_ptr;
        return *this;
    }
    Box& operator=(Box&& other) noexcept {
        if (this != &other)
            *m_ptr = std::move(*other.m_ptr);
        return *this;
    }
    T& get() { return *m_ptr; }
    const T& get() const { return *m_ptr; }
    bool operator==(const Box& other) const { return *m_ptr == *other.m_ptr; }

private:
    std::unique_ptr<T> m_ptr; ///< never null
};

/// One property-list value: a number of one of five kinds, a UTF-8 string, bytes, a date, an array or a
/// dictionary. Copies are deep.
class Value {
public:
    /// An empty dictionary.
    Value() : m_v(Box<Dictionary>()) {}

    static Value boolean(bool value) { return Value(Storage(std::in_place_index<0>, value)); }
    static Value int32(std::int32_t value) { return Value(Storage(std::in_place_index<1>, value)); }
    static Value int64(std::int64_t value) { return Value(Storage(std::in_place_index<2>, value)); }
    static Value real32(float value) { return Value(Storage(std::in_place_index<3>, value)); }
    static Value real64(double value) { return Value(Storage(std::in_place_index<4>, value)); }
    static Value string(std::string value) {
        return Value(Storage(std::in_place_index<5>, std::move(value)));
    }
    static Value data(Data value) { return Value(Storage(std::in_place_index<6>, std::move(value))); }
    static Value date(Date value) { return Value(Storage(std::in_place_index<7>, value)); }
    static Value array(Array value = {}) {
        return Value(Storage(std::in_place_index<8>, Box<Array>(std::move(value))));
    }
    static Value dictionary(Dictionary value = {}) {
        return Value(Storage(std::in_place_index<9>, Box<Dictionary>(std::move(value))));
    }

    Type type() const { return static_cast<Type>(m_v.index()); }
    bool isNumber() const { return m_v.index() <= 4; }
    bool isFloating() const { return type() == Type::Float || type() == Type::Double; }
    bool isInteger() const { return type() == Type::Int32 || type() == Type::Int64; }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDictionary() const { return type() == Type::Dictionary; }

    /// Number conversions; each gives 0 (false) for a value that is not a number.
    bool boolValue() const;
    /// Floating values truncate toward zero and saturate at the 32-bit range (NaN gives 0); wider
    /// integers keep their low 32 bits.
    std::int32_t intValue() const;
    /// Floating values truncate toward zero and saturate at the 64-bit range (NaN gives 0).
    std::int64_t int64Value() const;
    double doubleValue() const;
    float floatValue() const { return static_cast<float>(doubleValue()); }
    /// One-character kind of a number as the merge rules name it: 'c' boolean, 'i' 32-bit, 'q' 64-bit,
    /// 'f' float, 'd' double; 0 for a value that is not a number.
    char typeCode() const;
    /// Numeric order of two numbers: negative, zero or positive. Integers compare exactly; a NaN
    /// compares equal to everything, so it never wins a comparison.
    static int compareNumbers(const Value& a, const Value& b);

    /// Content of a string, data, date, array or dictionary; null when the value is of another type.
    const std::string* stringValue() const { return std::get_if<5>(&m_v); }
    const Data* dataValue() const { return std::get_if<6>(&m_v); }
    const Date* dateValue() const { return std::get_if<7>(&m_v); }
    const Array* arrayValue() const;
    Array* arrayValue();
    const Dictionary* dictionaryValue() const;
    Dictionary* dictionaryValue();

    /// Same type and equal content (numbers by ==, so -0.0 equals 0.0 and NaN equals nothing).
    bool operator==(const Value& other) const = default;

private:
    using Storage = std::variant<bool, std::int32_t, std::int64_t, float, double, std::string, Data, Date,
                                 Box<Array>, Box<Dictionary>>;
    explicit Value(Storage v) : m_v(std::move(v)) {}

    Storage m_v;
};

} // namespace platform::plist
