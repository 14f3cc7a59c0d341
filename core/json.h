#pragma once
// A streaming JSON reader: the text goes through a callback-driven tokenizer (comments allowed,
// strings not validated, nesting at most 127 deep) and every token reaches an `evt::Callback` as a
// `json::ParseEvent`, while the text is read. No tree is built.

#include "core/event.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace json {

enum EventType {
    ARRAY_BEGIN = 1,
    ARRAY_END = 2,
    OBJECT_BEGIN = 3,
    OBJECT_END = 4,
    INTEGER = 5,
    FLOAT = 6,
    NULL_VALUE = 7,
    TRUE_VALUE = 8,
    FALSE_VALUE = 9,
    STRING = 10,
    OBJECT_KEY = 11,
};
/// "array begins", "array ends", ..., "object key".
const char* eventTypeName(int type);

/// The value of one token; valid only during the callback.
struct Value {
    enum class Kind { None, Integer, Double, Text } kind = Kind::None;
    std::int64_t integer = 0;
    double number = 0.0;
    const char* text = nullptr; ///< zero-terminated
    std::size_t length = 0;     ///< bytes of text, without the terminator
};

/// What the callback receives (as its payload pointer) for each token.
struct ParseEvent {
    const Value* value; ///< null for tokens without a value
    int type;           ///< a json::EventType
};

/// Feeds the text through the tokenizer, calling the callback for each token. Returns true when the
/// whole text was well-formed JSON; false when it was malformed or truncated (after the callback has
/// seen every token before the error) or no tokenizer could be made. Errors are reported through
/// dbg::print ("Failed to parse JSON data!").
bool parse(const std::string& text, evt::Callback callback);

} // namespace json
