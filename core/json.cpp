/*
 * Adapts the push-style yajl parser to a single event callback. `parse` hands yajl a `Context` and
 * the hook table; yajl calls a hook for each token as it reads, and the hook packs the token into
 * a `ParseEvent` on the stack and passes it on through `emit`. The `Context` carries the nesting
 * depth and the text buffer from hook to hook and lives for one `parse` call.
 */
#include "core/json.h"

#include "core/debug.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <yajl/yajl_parse.h>

namespace json {

namespace {

constexpr int kMaxDepth = 127;

struct Context {
    const evt::Callback* callback = nullptr;
    int depth = 0;
    // Overwritten by the next string or key, so a receiver that wants to keep the text must copy
    // it.
    std::string text; ///< zero-terminated copy of the current string or key
};

// The callback cannot stop the parse: every hook answers "go on", except when nesting gets too deep.
int emit(Context* c, int type, const Value* value) {
    ParseEvent event{value, type};
    c->callback->call(&event);
    return 1;
}

int emitText(void* ctx, int type, const unsigned char* s, size_t length) {
    auto* c = static_cast<Context*>(ctx);
    // yajl passes a pointer and a length with no terminator; the copy supplies the zero that
    // `Value::text` promises.
    c->text.assign(reinterpret_cast<const char*>(s), length);
    Value v;
    v.kind = Value::Kind::Text;
    v.text = c->text.c_str();
    v.length = length;
    return emit(c, type, &v);
}

int onNull(void* ctx) {
    return emit(static_cast<Context*>(ctx), NULL_VALUE, nullptr);
}
int onBoolean(void* ctx, int b) {
    return emit(static_cast<Context*>(ctx), b ? TRUE_VALUE : FALSE_VALUE, nullptr);
}

int onNumber(void* ctx, const char* s, size_t length) {
    auto* c = static_cast<Context*>(ctx);
    std::string number(s, length);
    Value v;
    // The spelling decides the type, not the value: "1000" is an INTEGER, while "1e3" and "1000.0"
    // are FLOAT.
    const bool integral = number.find_first_of(".eE") == std::string::npos;
    if (integral) {
        // strtoll sets errno on overflow but never clears it, so a stale error would turn a good
        // integer into a double. "9223372036854775808", one past the 64-bit maximum, sets it and
        // goes out as a FLOAT.
        errno = 0;
        char* end = nullptr;
        long long i = std::strtoll(number.c_str(), &end, 10);
        if (errno == 0 && end != nullptr && *end == '\0') {
            v.kind = Value::Kind::Integer;
            v.integer = i;
            return emit(c, INTEGER, &v);
        }
        // Too large for 64 bits: keep the value as a double rather than clamping it.
    }
    v.kind = Value::Kind::Double;
    v.number = std::strtod(number.c_str(), nullptr);
    return emit(c, FLOAT, &v);
}

int onString(void* ctx, const unsigned char* s, size_t length) {
    return emitText(ctx, STRING, s, length);
}
int onKey(void* ctx, const unsigned char* s, size_t length) {
    return emitText(ctx, OBJECT_KEY, s, length);
}

int onBegin(void* ctx, int type) {
    auto* c = static_cast<Context*>(ctx);
    // The 128th open container returns 0 before its event is emitted; yajl then cancels and
    // `parse` returns false.
    if (++c->depth > kMaxDepth) {
        return 0;
    }
    return emit(c, type, nullptr);
}

int onEnd(void* ctx, int type) {
    auto* c = static_cast<Context*>(ctx);
    --c->depth;
    return emit(c, type, nullptr);
}

int onStartMap(void* ctx) {
    return onBegin(ctx, OBJECT_BEGIN);
}
int onEndMap(void* ctx) {
    return onEnd(ctx, OBJECT_END);
}
int onStartArray(void* ctx) {
    return onBegin(ctx, ARRAY_BEGIN);
}
int onEndArray(void* ctx) {
    return onEnd(ctx, ARRAY_END);
}

// Filled by position. With a number hook set, yajl ignores the integer and double hooks, left null
// here, and passes each number as raw text to `onNumber`.
const yajl_callbacks kCallbacks = {
    onNull,     onBoolean, nullptr,  nullptr,      onNumber,   onString,
    onStartMap, onKey,     onEndMap, onStartArray, onEndArray,
};

} // namespace

const char* eventTypeName(int type) {
    static constexpr const char* names[] = {"none",
                                            "array begins",
                                            "array ends",
                                            "object begins",
                                            "object ends",
                                            "integer",
                                            "floating-point number",
                                            "null",
                                            "true",
                                            "false",
                                            "string",
                                            "object key"};
    // The names are indexed by `EventType` value, so both orders must match; 0 gives "unknown",
    // not "none".
    return type >= 1 && type <= OBJECT_KEY ? names[type] : "unknown";
}

bool parse(const std::string& text, evt::Callback callback) {
    Context context;
    context.callback = &callback;
    yajl_handle handle = yajl_alloc(&kCallbacks, nullptr, &context);
    if (handle == nullptr) {
        dbg::print("Failed to create JSON parser!?");
        return false;
    }
    yajl_config(handle, yajl_allow_comments, 1);
    yajl_config(handle, yajl_dont_validate_strings, 1);

    bool ok = yajl_parse(handle, reinterpret_cast<const unsigned char*>(text.data()), text.size()) ==
              yajl_status_ok;
    if (ok) {
        // Input that merely stops early, such as "[1", passes `yajl_parse`; only this call detects
        // it. It also ends a bare number such as "12", whose event is emitted here.
        ok = yajl_complete_parse(handle) == yajl_status_ok;
    }
    if (!ok) {
        dbg::print("Failed to parse JSON data!");
    }
    yajl_free(handle);
    return ok;
}

} // namespace json
