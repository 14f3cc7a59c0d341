/*
 * Passes each call on to a yajl generator, which holds the text so far and knows what may come
 * next. The first failure clears a flag that turns all later calls into no-ops, so a chain of
 * calls needs no check until its end. A count of open containers runs alongside, and the text is
 * released only when it is back at zero.
 */
#include "online/net/json_writer.h"

#include "online/net/json_value.h"

#include <cmath>
#include <yajl/yajl_gen.h>

namespace net {

namespace {
// The header keeps the generator as a void pointer and so does not need yajl's headers.
yajl_gen gen(void* p) {
    return static_cast<yajl_gen>(p);
}
} // namespace

JsonWriter::JsonWriter() : m_gen(yajl_gen_alloc(nullptr)) {
    if (m_gen == nullptr) {
        // With the flag down, no later call reaches the null generator.
        m_ok = false;
        return;
    }
    // Without this option yajl would copy invalid bytes into the text unnoticed.
    yajl_gen_config(gen(m_gen), yajl_gen_validate_utf8, 1);
}

JsonWriter::~JsonWriter() {
    if (m_gen != nullptr)
        yajl_gen_free(gen(m_gen));
}

// The flag is only ever lowered: a later success does not revive the writer.
JsonWriter& JsonWriter::check(int status) {
    if (status != yajl_gen_status_ok)
        m_ok = false;
    return *this;
}

JsonWriter& JsonWriter::beginObject() {
    if (!m_ok)
        return *this;
    // Counted before yajl's verdict is known; if yajl refuses, the failed flag withholds the text
    // whatever the count says.
    ++m_depth;
    return check(yajl_gen_map_open(gen(m_gen)));
}

JsonWriter& JsonWriter::endObject() {
    if (!m_ok)
        return *this;
    --m_depth;
    return check(yajl_gen_map_close(gen(m_gen)));
}

JsonWriter& JsonWriter::beginArray() {
    if (!m_ok)
        return *this;
    ++m_depth;
    return check(yajl_gen_array_open(gen(m_gen)));
}

JsonWriter& JsonWriter::endArray() {
    if (!m_ok)
        return *this;
    --m_depth;
    return check(yajl_gen_array_close(gen(m_gen)));
}

JsonWriter& JsonWriter::key(std::string_view name) {
    return string(name); // yajl tells keys from values by its own state and refuses a key out of turn
}

JsonWriter& JsonWriter::string(std::string_view value) {
    if (!m_ok)
        return *this;
    return check(yajl_gen_string(gen(m_gen), reinterpret_cast<const unsigned char*>(value.data()), value.size()));
}

JsonWriter& JsonWriter::integer(std::int64_t value) {
    if (!m_ok)
        return *this;
    return check(yajl_gen_integer(gen(m_gen), static_cast<long long>(value)));
}

JsonWriter& JsonWriter::number(double value) {
    if (!m_ok)
        return *this;
    // Also catches an infinity that the parser made from a number such as 1e999.
    if (!std::isfinite(value)) {
        m_ok = false;
        return *this;
    }
    return check(yajl_gen_double(gen(m_gen), value));
}

JsonWriter& JsonWriter::boolean(bool value) {
    if (!m_ok)
        return *this;
    return check(yajl_gen_bool(gen(m_gen), value ? 1 : 0));
}

JsonWriter& JsonWriter::null() {
    if (!m_ok)
        return *this;
    return check(yajl_gen_null(gen(m_gen)));
}

// Recurses once per level of nesting. Members come out in the map's sorted order, not that of the
// original text: {"b":1,"a":2} is written with "a" first.
JsonWriter& JsonWriter::value(const JsonValue& v) {
    switch (v.kind()) {
    case JsonValue::Kind::Null:
        return null();
    case JsonValue::Kind::Boolean:
        return boolean(v.asBoolean().value_or(false));
    case JsonValue::Kind::Number:
        // Integers are tried first because a detour through double would change large ones, such
        // as 9007199254740993.
        if (auto whole = v.asInteger())
            return integer(*whole);
        return number(v.asNumber().value_or(0));
    case JsonValue::Kind::String:
        return string(v.asString().value_or(""));
    case JsonValue::Kind::Array:
        beginArray();
        for (const JsonValue& element : v.elements())
            value(element);
        return endArray();
    case JsonValue::Kind::Object:
        beginObject();
        for (const auto& [name, member] : v.members())
            key(name).value(member);
        return endObject();
    }
    return *this;
}

std::string JsonWriter::text() const {
    // yajl hands out its buffer even when the text is unfinished, so the depth is checked here: a
    // lone beginObject leaves it at 1 and gives "".
    if (!m_ok || m_depth != 0 || m_gen == nullptr)
        return {};
    const unsigned char* buffer = nullptr;
    size_t length = 0;
    if (yajl_gen_get_buf(gen(m_gen), &buffer, &length) != yajl_gen_status_ok || length == 0)
        return {};
    // The buffer belongs to the generator, so the caller gets a copy.
    return std::string(reinterpret_cast<const char*>(buffer), length);
}

} // namespace net
