#pragma once
// Conversions between Lua values and native types: one pair of hooks per native type, filled at run
// time (built-in types by Initialize, exported classes by their set-up, the game's vectors, colours and
// std::string by its Lua start-up). The call adapters of caller.h go through them.
//
// Numbers keep the conversion rules of the original single-precision build although Debian's Lua
// number is a double: integers truncate toward zero, saturate to 32 bits, then are cut to the type's
// width (70000 read as unsigned short gives 4464); unsigned types clamp negative values to 0.

#include <cstddef>
#include <lua.hpp>

namespace lbl {

/// Names of one form (T, T* or T const*) of an exported class; set by the class's Lua set-up.
template <class T> struct Metatable {
    /// Name in type errors and __tostring: "Body" for T and T*, "const Body" for T const*.
    static inline const char* szName = nullptr;
    /// Registry metatable: "Body_MT", "Body_MTP", "Body_MTC". The address held for T is the class's
    /// type tag, compared by address.
    static inline const char* szMeta = nullptr;
};

/// The two hooks of a native type. A reader raises a Lua type error for a value of the wrong kind; a
/// writer pushes exactly one value. Null until someone installs them; the call adapters raise a Lua
/// error rather than call a null hook.
template <class T> struct Marshal {
    using InFn = T (*)(lua_State* state, int index);
    using OutFn = void (*)(lua_State* state, T value);
    static inline InFn pfnIn = nullptr;
    static inline OutFn pfnOut = nullptr;
};

/// A byte string for Lua; may hold zeros. Read from Lua, it points into the state's own string, valid
/// while that value stays on the stack.
struct Data {
    const char* data = nullptr;
    size_t size = 0;
};

/// The value must be a boolean ("boolean" type error); numbers and nil are refused.
bool MarshalInBool(lua_State* state, int index);
void MarshalOutBool(lua_State* state, bool value);
/// As MarshalInBool; the result lives in one of 16 shared slots chosen by the stack index.
bool const& MarshalInConstBoolRef(lua_State* state, int index);

/// A number or numeric string ("number" type error), converted by the rules above. Instantiated for
/// char, unsigned char, short, unsigned short, int, unsigned int, long, unsigned long, float, double.
template <class T> T MarshalInNum(lua_State* state, int index);
/// Pushes the value as a Lua number (char as signed, unsigned char as 0 .. 255).
template <class T> void MarshalOutNum(lua_State* state, T value);
/// As MarshalInNum; the result lives in one of 16 shared slots per type, chosen by the stack index, so
/// the arguments of one call never share a slot (a nested call may reuse them: copy before calling Lua).
template <class T> T const& MarshalInConstNumRef(lua_State* state, int index);

/// A string or number ("string" type error); the state's own text (a number is converted in place).
const char* MarshalInString(lua_State* state, int index);
/// Pushes the text; null pushes nil.
void MarshalOutString(lua_State* state, const char* text);

/// nil gives an empty Data; otherwise a string or number ("string" type error).
Data MarshalInData(lua_State* state, int index);
/// Pushes the bytes with their length; an empty Data pushes "".
void MarshalOutData(lua_State* state, Data value);

/// Installs the hooks of every type above and of lbl::Table.
void InstallBuiltinHooks();

/// Raises the Lua error for a type that has no hook installed.
[[noreturn]] void NoHook(lua_State* state, const char* typeName);

} // namespace lbl
