#include "online/net/json_value.h"

#include <cmath>
#include <string>
#include <yajl/yajl_tree.h>

namespace net {

namespace {

/// The deepest nesting of arrays and objects, counted outside strings; -1 when brackets do not match.
int nestingDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            if (--depth < 0)
                return -1;
        }
    }
    return deepest;
}

} // namespace

struct JsonBuilder {
    static JsonValue build(yajl_val v) {
        JsonValue out;
        if (v == nullptr || YAJL_IS_NULL(v)) {
            out.m_kind = JsonValue::Kind::Null;
        } else if (YAJL_IS_TRUE(v) || YAJL_IS_FALSE(v)) {
            out.m_kind = JsonValue::Kind::Boolean;
            out.m_bool = YAJL_IS_TRUE(v);
        } else if (YAJL_IS_NUMBER(v)) {
            out.m_kind = JsonValue::Kind::Number;
            out.m_isInteger = YAJL_IS_INTEGER(v);
            out.m_integer = out.m_isInteger ? static_cast<std::int64_t>(YAJL_GET_INTEGER(v)) : 0;
            out.m_number = YAJL_IS_DOUBLE(v) ? YAJL_GET_DOUBLE(v) : static_cast<double>(out.m_integer);
        } else if (YAJL_IS_STRING(v)) {
            out.m_kind = JsonValue::Kind::String;
            out.m_string = YAJL_GET_STRING(v);
        } else if (YAJL_IS_ARRAY(v)) {
            out.m_kind = JsonValue::Kind::Array;
            const auto* array = YAJL_GET_ARRAY(v);
            for (size_t i = 0; i < array->len; ++i)
                out.m_elements.push_back(build(array->values[i]));
        } else if (YAJL_IS_OBJECT(v)) {
            out.m_kind = JsonValue::Kind::Object;
            const auto* object = YAJL_GET_OBJECT(v);
            for (size_t i = 0; i < object->len; ++i)
                out.m_members.insert_or_assign(std::string(object->keys[i]), build(object->values[i]));
        }
        return out;
    }
};

std::optional<JsonValue> JsonValue::parse(std::string_view text, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<JsonValue> {
        if (error != nullptr)
            *error = std::move(why);
        return std::nullopt;
    };
    const int depth = nestingDepth(text);
    if (depth < 0)
        return fail("brackets do not match");
    if (depth > kMaxDepth)
        return fail("nested more than " + std::to_string(kMaxDepth) + " levels deep");
    if (text.find('\0') != std::string_view::npos)
        return fail("contains a zero byte");
    const std::string copy(text); // yajl_tree wants a terminated string
    // yajl's own message quotes the text around the error; it stays out of ours (an answer may echo
    // anything back).
    yajl_val root = yajl_tree_parse(copy.c_str(), nullptr, 0);
    if (root == nullptr)
        return fail("not well-formed JSON");
    JsonValue value = JsonBuilder::build(root);
    yajl_tree_free(root);
    return value;
}

const JsonValue* JsonValue::find(std::string_view key) const {
    if (m_kind != Kind::Object)
        return nullptr;
    auto it = m_members.find(key);
    return it == m_members.end() ? nullptr : &it->second;
}

std::optional<std::string> JsonValue::asString() const {
    if (m_kind != Kind::String)
        return std::nullopt;
    return m_string;
}

std::optional<std::int64_t> JsonValue::asInteger() const {
    if (m_kind != Kind::Number || !m_isInteger)
        return std::nullopt;
    return m_integer;
}

std::optional<double> JsonValue::asNumber() const {
    if (m_kind != Kind::Number)
        return std::nullopt;
    return m_number;
}

std::optional<bool> JsonValue::asBoolean() const {
    if (m_kind != Kind::Boolean)
        return std::nullopt;
    return m_bool;
}

std::optional<std::string> JsonValue::stringAt(std::string_view key) const {
    const JsonValue* v = find(key);
    return v != nullptr ? v->asString() : std::nullopt;
}

std::optional<std::int64_t> JsonValue::integerAt(std::string_view key) const {
    const JsonValue* v = find(key);
    return v != nullptr ? v->asInteger() : std::nullopt;
}

} // namespace net
