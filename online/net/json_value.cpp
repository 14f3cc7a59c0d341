/*
 * Turns JSON text into a tree of values and answers typed look-ups on it. The parse function hands
 * the whole text to yajl, whose callbacks reach one builder through the context pointer. Each
 * value is hung under the innermost open container as soon as it is met, so the tree grows from
 * the root down and needs no assembly at the end. A callback that returns 0 stops yajl, and the
 * tree is handed out only if the text was complete. The look-ups only read the tree.
 */
#include "online/net/json_value.h"

#include <cmath>
#include <string>
#include <cerrno>
#include <cstdlib>
#include <vector>
#include <yajl/yajl_parse.h>

namespace net {

// Built from the tokenizer's events with an explicit stack of open containers: the builder itself counts
// nesting, so nothing in the text (a comment, a string) can hide a level from the limit.
struct JsonBuilder {
    // These pointers stay valid because only the innermost container grows: its parents' vectors
    // cannot reallocate until it is closed.
    std::vector<JsonValue*> open; ///< the containers being filled, innermost last
    std::optional<JsonValue> root;
    std::string key; ///< of the next member of the innermost object
    bool tooDeep = false;

    // Returns where the value now lives, so that begin can open it in place. The pointer into an
    // array holds only until the next element is added to that array.
    JsonValue* add(JsonValue value) {
        if (open.empty()) {
            root = std::move(value);
            return &*root;
        }
        JsonValue& parent = *open.back();
        if (parent.m_kind == JsonValue::Kind::Array) {
            parent.m_elements.push_back(std::move(value));
            return &parent.m_elements.back();
        }
        // A repeated name replaces the earlier value: {"a":1,"a":2} keeps 2. Moving from the key
        // is fine, as yajl reports a new key before each member.
        return &parent.m_members.insert_or_assign(std::move(key), std::move(value)).first->second;
    }

    static JsonBuilder& of(void* context) { return *static_cast<JsonBuilder*>(context); }
    static int scalar(void* context, JsonValue value) {
        of(context).add(std::move(value));
        return 1;
    }
    static int begin(void* context, JsonValue::Kind kind) {
        JsonBuilder& b = of(context);
        // Checked before the container is added: with 32 open, a 33rd is refused and the 0 cancels
        // the parse. The flag lets parse tell this from a syntax error.
        if (b.open.size() >= std::size_t(JsonValue::kMaxDepth)) {
            b.tooDeep = true;
            return 0;
        }
        JsonValue value;
        value.m_kind = kind;
        b.open.push_back(b.add(std::move(value)));
        return 1;
    }
    // The finished container already sits in its parent, so closing it only drops the pointer.
    static int end(void* context) {
        of(context).open.pop_back();
        return 1;
    }

    static int onNull(void* context) { return scalar(context, JsonValue()); }
    static int onBoolean(void* context, int b) {
        JsonValue value;
        value.m_kind = JsonValue::Kind::Boolean;
        value.m_bool = b != 0;
        return scalar(context, std::move(value));
    }
    // Both forms are kept where possible: 12 is stored as integer 12 and double 12.0, while 2.0
    // and 1e3 are stored as doubles only.
    static int onNumber(void* context, const char* text, size_t length) {
        // yajl's text is not zero-terminated, and strtoll and strtod need it to be.
        const std::string number(text, length);
        JsonValue value;
        value.m_kind = JsonValue::Kind::Number;
        if (number.find_first_of(".eE") == std::string::npos) {
            // strtoll sets errno on overflow but never clears it, so an old value would look like
            // a failure. 9223372036854775808 is one too large and falls through to the double.
            errno = 0;
            char* stop = nullptr;
            const long long integer = std::strtoll(number.c_str(), &stop, 10);
            if (errno == 0 && stop != nullptr && *stop == '\0') {
                value.m_isInteger = true;
                value.m_integer = integer;
                value.m_number = static_cast<double>(integer);
                return scalar(context, std::move(value));
            }
        }
        // A number beyond the range of a double, such as 1e999, becomes infinity here.
        value.m_number = std::strtod(number.c_str(), nullptr);
        return scalar(context, std::move(value));
    }
    static int onString(void* context, const unsigned char* text, size_t length) {
        JsonValue value;
        value.m_kind = JsonValue::Kind::String;
        value.m_string.assign(reinterpret_cast<const char*>(text), length);
        return scalar(context, std::move(value));
    }
    static int onKey(void* context, const unsigned char* text, size_t length) {
        of(context).key.assign(reinterpret_cast<const char*>(text), length);
        return 1;
    }
    static int onStartMap(void* context) { return begin(context, JsonValue::Kind::Object); }
    static int onStartArray(void* context) { return begin(context, JsonValue::Kind::Array); }
    static int onEnd(void* context) { return end(context); }
};

namespace {

// The order is fixed by yajl's struct. The two null entries are the integer and double callbacks;
// with a number callback set, yajl passes it the raw text of each number instead.
const yajl_callbacks kCallbacks = {
    JsonBuilder::onNull,     JsonBuilder::onBoolean, nullptr,           nullptr,
    JsonBuilder::onNumber,   JsonBuilder::onString,  JsonBuilder::onStartMap, JsonBuilder::onKey,
    JsonBuilder::onEnd,      JsonBuilder::onStartArray, JsonBuilder::onEnd,
};

} // namespace

std::optional<JsonValue> JsonValue::parse(std::string_view text, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<JsonValue> {
        if (error != nullptr)
            *error = std::move(why);
        return std::nullopt;
    };
    if (text.find('\0') != std::string_view::npos)
        return fail("contains a zero byte");
    JsonBuilder builder;
    yajl_handle handle = yajl_alloc(&kCallbacks, nullptr, &builder);
    if (handle == nullptr)
        return fail("out of memory");
    // JSON has no comments; an answer that holds some is not JSON.
    yajl_config(handle, yajl_allow_comments, 0);
    bool ok = yajl_parse(handle, reinterpret_cast<const unsigned char*>(text.data()), text.size()) == yajl_status_ok;
    // yajl_parse accepts a text that merely stops early, such as "[1,". This call reports the end
    // of input, which also finishes a bare number like 12.
    ok = ok && yajl_complete_parse(handle) == yajl_status_ok;
    // yajl's own message quotes the text around the error; it stays out of ours (an answer may echo
    // anything back).
    yajl_free(handle);
    // Tested first, because a cancelled parse also leaves ok false and would get the vaguer
    // message.
    if (builder.tooDeep)
        return fail("nested more than " + std::to_string(kMaxDepth) + " levels deep");
    if (!ok || !builder.root || !builder.open.empty())
        return fail("not well-formed JSON");
    return std::move(builder.root);
}

// The pointer leads into this tree, so it must not outlive it.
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

// Goes by how the number was written: 2.0 gives nothing here, though asNumber gives 2.
std::optional<std::int64_t> JsonValue::asInteger() const {
    if (m_kind != Kind::Number || !m_isInteger)
        return std::nullopt;
    return m_integer;
}

// Works for integers too, but beyond 2^53 the double may be rounded.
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

// An absent member, one of another kind and a value that is not an object all give the same empty
// result.
std::optional<std::string> JsonValue::stringAt(std::string_view key) const {
    const JsonValue* v = find(key);
    return v != nullptr ? v->asString() : std::nullopt;
}

std::optional<std::int64_t> JsonValue::integerAt(std::string_view key) const {
    const JsonValue* v = find(key);
    return v != nullptr ? v->asInteger() : std::nullopt;
}

} // namespace net
