#pragma once
// The userdata of every exported object, whatever its class: a header naming the class by its type tag
// and telling how the object is held, followed by the payload.

#include <cstddef>
#include <cstdint>
#include <lua.hpp>

namespace lbl {

/// How an object userdata holds its object.
enum ObjectKind : int32_t {
    kValue = 0,        ///< the object lives inside the userdata and belongs to Lua
    kPointer = 1,      ///< a pointer to an object native code owns
    kConstPointer = 2, ///< the same, read-only for scripts
    kDestroyed = 3,    ///< a by-value object after its destructor ran
};

struct ObjectHeader {
    const char* tag; ///< lbl::Metatable<T>::szMeta of the class; null while the payload is unbuilt
    int32_t kind;    ///< an ObjectKind
};

/// Where the payload starts: the object itself (kValue) or one pointer (the other kinds).
inline constexpr size_t kPayloadOffset = sizeof(ObjectHeader);
/// Lua aligns userdata blocks for double, pointer and long only.
inline constexpr size_t kMaxPayloadAlign = alignof(double);

inline ObjectHeader* HeaderOf(void* block) {
    return static_cast<ObjectHeader*>(block);
}
inline void* PayloadOf(void* block) {
    return static_cast<char*>(block) + kPayloadOffset;
}

/// Pushes a new userdata of `size` bytes with the registry metatable `metaName` and returns its memory.
/// The header starts as (null, kDestroyed); the caller builds the payload and then sets the header.
void* MarshalOut(lua_State* state, size_t size, const char* metaName);

/// The object of an exported-object userdata whose tag is `tag`: kPointer gives the stored pointer,
/// kConstPointer the same when const is allowed (else "Cannon pass const %s as %s."), kValue the
/// payload's address, any other kind null. Anything else raises the type error naming `typeName`.
void* MarshalIn(lua_State* state, int index, const char* typeName, const char* tag, bool allowConst);

/// The raw userdata block at the index, unchecked (null for anything but a userdata).
void* GetObjectPtr(lua_State* state, int index);

/// Pushes the text as the result of a __tostring; returns 1.
int ToString(lua_State* state, const char* text);

/// Raises the Lua error for a null or destroyed object where an object is needed.
[[noreturn]] void NullObject(lua_State* state, int index, const char* typeName);

} // namespace lbl
