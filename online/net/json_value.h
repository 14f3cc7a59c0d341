#pragma once
// A parsed JSON answer as a small tree, read through yajl. Parsing never throws; the tree is built
// without recursion and its builder refuses nesting deeper than `kMaxDepth` (and comments, which JSON
// does not have), so a hostile answer cannot exhaust the stack. Look-ups on the wrong kind answer "absent" instead of failing.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

class JsonValue {
public:
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    static constexpr int kMaxDepth = 32;

    /// Parses one JSON text. Null (and `error`, when given, says why) when it is not well-formed JSON,
    /// is nested too deeply, or a string in it is not valid UTF-8.
    static std::optional<JsonValue> parse(std::string_view text, std::string* error = nullptr);

    JsonValue() = default;
    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool isObject() const { return m_kind == Kind::Object; }
    bool isArray() const { return m_kind == Kind::Array; }

    /// The member of an object, or null when absent or this is not an object.
    const JsonValue* find(std::string_view key) const;
    /// The elements of an array (empty for anything else).
    const std::vector<JsonValue>& elements() const { return m_elements; }
    /// The members of an object by name (empty for anything else).
    const std::map<std::string, JsonValue, std::less<>>& members() const { return m_members; }

    /// The value as a string / integer / number / boolean; nothing when it is of another kind (a
    /// number with a fraction or out of the 64-bit range is not an integer).
    std::optional<std::string> asString() const;
    std::optional<std::int64_t> asInteger() const;
    std::optional<double> asNumber() const;
    std::optional<bool> asBoolean() const;

    /// find(key) then the conversion: the common "member of this kind or nothing".
    std::optional<std::string> stringAt(std::string_view key) const;
    std::optional<std::int64_t> integerAt(std::string_view key) const;

private:
    friend struct JsonBuilder;
    Kind m_kind = Kind::Null;
    bool m_bool = false;
    bool m_isInteger = false;
    std::int64_t m_integer = 0;
    double m_number = 0;
    std::string m_string;
    std::vector<JsonValue> m_elements;
    std::map<std::string, JsonValue, std::less<>> m_members;
};

} // namespace net
