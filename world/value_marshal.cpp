/*
 * Converts vectors, colours and strings between the Lua stack and C++ values, and plugs these
 * converters into the static hooks of lbl::Marshal. Reading a vector or colour goes through one
 * helper that picks named or positional access once per table; writing goes through another that
 * leaves one new table on the stack. The two install functions differ in whether they overwrite
 * hooks that are already set.
 */
#include "world/value_marshal.h"

#include "core/lua/marshal.h"


namespace zd2 {

namespace {

float readComponent(lua_State* state, int tableIndex, const char* field, int arrayIndex) {
    // The named read may run an __index metamethod; the positional one is raw and sees only the
    // table's own entries.
    if (field)
        lua_getfield(state, tableIndex, field);
    else
        lua_rawgeti(state, tableIndex, arrayIndex);
    // The pushed value is on top, so the top index is its absolute position; the pop then leaves
    // the stack as it was.
    float value = lbl::MarshalInNum<float>(state, lua_gettop(state));
    lua_pop(state, 1);
    return value;
}

/// Reads n float components by name (when the key field is present) or by array position.
void readComponents(lua_State* state, int index, const char* typeName, const char* const* names, int n,
                    float* out) {
    if (!lua_istable(state, index))
        luaL_typerror(state, index, typeName);
    // Turns a relative index into an absolute one, which later pushes don't shift: with three
    // values on the stack, -1 becomes 3. Pseudo-indices, at or below LUA_REGISTRYINDEX, must stay
    // unchanged.
    if (index < 0 && index > LUA_REGISTRYINDEX)
        index = lua_gettop(state) + index + 1;
    // The first name alone decides for all components: {x=1, y=2} is read by name, while {y=2} has
    // no x and is read by position.
    lua_getfield(state, index, names[0]);
    bool named = !lua_isnil(state, -1);
    lua_pop(state, 1);
    for (int i = 0; i < n; ++i)
        out[i] = readComponent(state, index, named ? names[i] : nullptr, i + 1);
}

void writeComponents(lua_State* state, const char* const* names, int n, const float* values) {
    lua_createtable(state, 0, n);
    for (int i = 0; i < n; ++i) {
        lua_pushnumber(state, values[i]);
        // Pops the number, so the table is on top again for the next round and at the end.
        lua_setfield(state, -2, names[i]);
    }
}

constexpr const char* kVectorNames[] = {"x", "y", "z", "w"};
constexpr const char* kColorNames[] = {"r", "g", "b", "a"};

} // namespace

Vector2<float> marshalInVector2(lua_State* state, int index) {
    float c[2];
    readComponents(state, index, "v2f", kVectorNames, 2, c);
    return {c[0], c[1]};
}

void marshalOutVector2(lua_State* state, Vector2<float> value) {
    float c[2] = {value.x, value.y};
    writeComponents(state, kVectorNames, 2, c);
}

Vector4<float> marshalInVector4(lua_State* state, int index) {
    float c[4];
    readComponents(state, index, "v4f", kVectorNames, 4, c);
    return {c[0], c[1], c[2], c[3]};
}

void marshalOutVector4(lua_State* state, Vector4<float> value) {
    float c[4] = {value.x, value.y, value.z, value.w};
    writeComponents(state, kVectorNames, 4, c);
}

Color<float> marshalInColor(lua_State* state, int index) {
    float c[4];
    readComponents(state, index, "colorf", kColorNames, 4, c);
    return {c[0], c[1], c[2], c[3]};
}

void marshalOutColor(lua_State* state, Color<float> value) {
    float c[4] = {value.r, value.g, value.b, value.a};
    writeComponents(state, kColorNames, 4, c);
}

std::string marshalInStdString(lua_State* state, int index) {
    // lua_isstring also accepts numbers.
    if (!lua_isstring(state, index))
        luaL_typerror(state, index, "string");
    // A Lua string may hold zero bytes: it keeps its full length.
    std::size_t length = 0;
    // For a number this changes the stack slot itself into a string, so a key in use by lua_next
    // must not be passed here directly.
    const char* text = lua_tolstring(state, index, &length);
    return std::string(text, length);
}

void marshalOutStdString(lua_State* state, std::string value) {
    lua_pushlstring(state, value.data(), value.size());
}

void installValueMarshalHooks() {
    lbl::Marshal<Vector2<float>>::pfnIn = &marshalInVector2;
    lbl::Marshal<Vector2<float>>::pfnOut = &marshalOutVector2;
    lbl::Marshal<Vector4<float>>::pfnIn = &marshalInVector4;
    lbl::Marshal<Vector4<float>>::pfnOut = &marshalOutVector4;
    lbl::Marshal<Color<float>>::pfnIn = &marshalInColor;
    lbl::Marshal<Color<float>>::pfnOut = &marshalOutColor;
    lbl::Marshal<std::string>::pfnIn = &marshalInStdString;
    lbl::Marshal<std::string>::pfnOut = &marshalOutStdString;
}

// Each type's two hooks are handled as a pair: if either is null, both are set, which also
// replaces a lone hook installed earlier. A complete pair stays untouched, so a repeated call
// changes nothing.
void installMissingValueMarshalHooks() {
    if (!lbl::Marshal<Vector2<float>>::pfnIn || !lbl::Marshal<Vector2<float>>::pfnOut) {
        lbl::Marshal<Vector2<float>>::pfnIn = &marshalInVector2;
        lbl::Marshal<Vector2<float>>::pfnOut = &marshalOutVector2;
    }
    if (!lbl::Marshal<Vector4<float>>::pfnIn || !lbl::Marshal<Vector4<float>>::pfnOut) {
        lbl::Marshal<Vector4<float>>::pfnIn = &marshalInVector4;
        lbl::Marshal<Vector4<float>>::pfnOut = &marshalOutVector4;
    }
    if (!lbl::Marshal<Color<float>>::pfnIn || !lbl::Marshal<Color<float>>::pfnOut) {
        lbl::Marshal<Color<float>>::pfnIn = &marshalInColor;
        lbl::Marshal<Color<float>>::pfnOut = &marshalOutColor;
    }
    if (!lbl::Marshal<std::string>::pfnIn || !lbl::Marshal<std::string>::pfnOut) {
        lbl::Marshal<std::string>::pfnIn = &marshalInStdString;
        lbl::Marshal<std::string>::pfnOut = &marshalOutStdString;
    }
}

} // namespace zd2
