/*
 * Converts values between the Lua stack and native types, and fills the Marshal hooks that point
 * at these conversions. Readers check the Lua type first and leave through a Lua error on a
 * mismatch, so callers see only converted values. Number readers go through toNative, and the
 * const-reference readers add a static slot to hold the result. InstallBuiltinHooks must run
 * before an adapter needs one of these hooks, since the pointers start null.
 */
#include "core/lua/marshal.h"

#include "core/lua/table.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace lbl {

namespace {

/// Slot of the shared constant-reference results for a stack index (relative indices made absolute).
int slotOf(lua_State* state, int index) {
    // Only relative indices are converted: with three values on the stack, -1 becomes 3.
    // Pseudo-indices, at or below LUA_REGISTRYINDEX, name no stack position and keep their value.
    if (index < 0 && index > LUA_REGISTRYINDEX)
        index = lua_gettop(state) + index + 1;
    // A C++ remainder keeps the sign of the dividend, so a pseudo-index needs the second step:
    // -10003 gives -3, then 13. Indices 16 apart land in the same slot.
    return ((index % 16) + 16) % 16;
}

/// Truncates toward zero and saturates to 32 bits, as the original build's float-to-integer
/// conversion did; NaN gives 0.
template <class T> T toNative(lua_Number n) {
    if constexpr (std::is_floating_point_v<T>) {
        if constexpr (std::is_same_v<T, float>) {
            // Out of float's range is undefined for a cast; the original's float numbers were
            // already infinite there.
            if (n > FLT_MAX)
                return INFINITY;
            if (n < -FLT_MAX)
                return -INFINITY;
        }
        return static_cast<T>(n);
    } else if constexpr (std::is_signed_v<T>) {
        if (std::isnan(n))
            return 0;
        double t = std::trunc(n);
        // Saturation comes before the cut to width: for short, 40000 becomes -25536, while
        // 3000000000 is first held at INT32_MAX and then becomes -1. A 64-bit long is held to the
        // 32-bit range too.
        int32_t v = t <= INT32_MIN ? INT32_MIN : t >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(t);
        return static_cast<T>(v); // cut to the type's width, two's complement
    } else {
        // NaN needs its own test because n <= 0 is false for it. Negatives must stop here, as
        // casting -1.0 to uint32_t is undefined.
        if (std::isnan(n) || n <= 0)
            return 0;
        double t = std::trunc(n);
        uint32_t v = t >= UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(t);
        return static_cast<T>(v);
    }
}

} // namespace

bool MarshalInBool(lua_State* state, int index) {
    if (!lua_isboolean(state, index))
        luaL_typerror(state, index, "boolean");
    return lua_toboolean(state, index) != 0;
}

void MarshalOutBool(lua_State* state, bool value) {
    lua_pushboolean(state, value);
}

bool const& MarshalInConstBoolRef(lua_State* state, int index) {
    static bool slots[16];
    bool& slot = slots[slotOf(state, index)];
    slot = MarshalInBool(state, index);
    return slot;
}

template <class T> T MarshalInNum(lua_State* state, int index) {
    return toNative<T>(luaL_checknumber(state, index));
}

template <class T> void MarshalOutNum(lua_State* state, T value) {
    // Going through signed char makes the byte 0xFF come out as -1 even where plain char is
    // unsigned.
    if constexpr (std::is_same_v<T, char>)
        lua_pushnumber(state, static_cast<signed char>(value));
    else
        lua_pushnumber(state, static_cast<lua_Number>(value));
}

template <class T> T const& MarshalInConstNumRef(lua_State* state, int index) {
    static T slots[16];
    T& slot = slots[slotOf(state, index)];
    slot = MarshalInNum<T>(state, index);
    return slot;
}

// The template bodies are visible only here, so a number type used elsewhere needs its line in
// this list; a new one also needs an installNumber call to get its hooks.
#define LBL_NUMBER_TYPE(T)                                                                                   \
    template T MarshalInNum<T>(lua_State*, int);                                                             \
    template void MarshalOutNum<T>(lua_State*, T);                                                           \
    template T const& MarshalInConstNumRef<T>(lua_State*, int);
LBL_NUMBER_TYPE(char)
LBL_NUMBER_TYPE(unsigned char)
LBL_NUMBER_TYPE(short)
LBL_NUMBER_TYPE(unsigned short)
LBL_NUMBER_TYPE(int)
LBL_NUMBER_TYPE(unsigned int)
LBL_NUMBER_TYPE(long)
LBL_NUMBER_TYPE(unsigned long)
LBL_NUMBER_TYPE(float)
LBL_NUMBER_TYPE(double)
#undef LBL_NUMBER_TYPE

const char* MarshalInString(lua_State* state, int index) {
    if (!lua_isstring(state, index))
        luaL_typerror(state, index, "string");
    return lua_tostring(state, index);
}

void MarshalOutString(lua_State* state, const char* text) {
    if (text)
        lua_pushstring(state, text);
    else
        lua_pushnil(state);
}

Data MarshalInData(lua_State* state, int index) {
    // An absent argument has type none, not nil, so it goes on to the type error below.
    if (lua_isnil(state, index))
        return {};
    if (!lua_isstring(state, index))
        luaL_typerror(state, index, "string");
    Data d;
    d.data = lua_tolstring(state, index, &d.size);
    return d;
}

void MarshalOutData(lua_State* state, Data value) {
    lua_pushlstring(state, value.data ? value.data : "", value.data ? value.size : 0);
}

namespace {

template <class T> void installNumber() {
    Marshal<T>::pfnIn = &MarshalInNum<T>;
    Marshal<T>::pfnOut = &MarshalOutNum<T>;
    // The const-reference form gets a reader alone; its pfnOut is left as it was.
    Marshal<T const&>::pfnIn = &MarshalInConstNumRef<T>;
}

} // namespace

void InstallBuiltinHooks() {
    Marshal<bool>::pfnIn = &MarshalInBool;
    Marshal<bool>::pfnOut = &MarshalOutBool;
    Marshal<bool const&>::pfnIn = &MarshalInConstBoolRef;
    installNumber<char>();
    installNumber<unsigned char>();
    installNumber<short>();
    installNumber<unsigned short>();
    installNumber<int>();
    installNumber<unsigned int>();
    installNumber<long>();
    installNumber<unsigned long>();
    installNumber<float>();
    installNumber<double>();
    Marshal<const char*>::pfnIn = &MarshalInString;
    Marshal<const char*>::pfnOut = &MarshalOutString;
    Marshal<Data>::pfnIn = &MarshalInData;
    Marshal<Data>::pfnOut = &MarshalOutData;
    Marshal<Table>::pfnIn = &Table::MarshalIn;
    Marshal<Table>::pfnOut = &Table::MarshalOut;
}

void NoHook(lua_State* state, const char* typeName) {
    luaL_error(state, "No Lua conversion for native type %s", typeName);
    __builtin_unreachable(); // luaL_error never returns: it throws
}

} // namespace lbl
