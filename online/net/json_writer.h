#pragma once
// Builds the JSON text of a request payload through yajl's generator, so that every string is escaped
// by the generator and never glued in by hand. Strings must be valid UTF-8; a call out of order (a
// value where a key is due, an unbalanced end) or an invalid string makes the writer fail, and a failed
// writer gives no text.

#include <cstdint>
#include <string>
#include <string_view>

namespace net {

class JsonValue;

class JsonWriter {
public:
    JsonWriter();
    ~JsonWriter();
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    /// A key of the object being written (the next call writes its value).
    JsonWriter& key(std::string_view name);
    JsonWriter& string(std::string_view value);
    JsonWriter& integer(std::int64_t value);
    /// A finite number; NaN and infinities fail the writer (JSON has no form for them).
    JsonWriter& number(double value);
    JsonWriter& boolean(bool value);
    JsonWriter& null();
    /// A parsed value written again, member by member (nesting is bounded by the parser's depth).
    JsonWriter& value(const JsonValue& value);

    bool ok() const { return m_ok; }
    /// The text when every call succeeded and every object and array is closed; "" otherwise.
    std::string text() const;

private:
    JsonWriter& check(int status);

    void* m_gen; ///< the yajl generator, owned
    bool m_ok = true;
    int m_depth = 0;
};

} // namespace net
