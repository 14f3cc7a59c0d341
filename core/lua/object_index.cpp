#include "core/lua/object_index.h"

#include <cstring>

namespace lbl {

namespace {

/// The checks shared by index and new-index; leaves the object's metatable on top.
void checkObjectAndKey(lua_State* state) {
    if (lua_type(state, 1) != LUA_TUSERDATA)
        luaL_typerror(state, 1, "udata");
    if (!lua_isstring(state, 2))
        luaL_typerror(state, 2, "string");
    if (!lua_getmetatable(state, 1))
        luaL_argerror(state, 1, "Unable to access metatable");
}

/// Whether the key at the index names a metatable field ("__index", "__access" and the like).
bool isMetaField(lua_State* state, int index) {
    return lua_type(state, index) == LUA_TSTRING && std::strncmp(lua_tostring(state, index), "__", 2) == 0;
}

} // namespace

int ObjectIndex(lua_State* state) {
    lua_settop(state, 2);
    checkObjectAndKey(state); // metatable at 3
    // The metatable's own fields (the accessor tables, the metamethods) belong to the class, which every
    // level shares: a script that could reach them could leave data there for the next level.
    if (isMetaField(state, 2)) {
        lua_pushnil(state);
        return 1;
    }
    lua_pushvalue(state, 2);
    lua_rawget(state, 3);
    if (!lua_isnil(state, -1))
        return 1;
    lua_pop(state, 1);

    lua_getfield(state, 3, "__access");
    if (!lua_istable(state, -1))
        return luaL_error(state, "Accessor table does not exist!");
    lua_pushvalue(state, 2);
    lua_rawget(state, -2);
    if (!lua_iscfunction(state, -1)) {
        lua_pushnil(state);
        return 1;
    }
    int base = lua_gettop(state) - 1;
    lua_pushvalue(state, 1);
    lua_pushvalue(state, 2);
    lua_call(state, 2, LUA_MULTRET);
    return lua_gettop(state) - base;
}

int ObjectNewIndex(lua_State* state) {
    lua_settop(state, 3);
    checkObjectAndKey(state); // metatable at 4
    lua_getfield(state, 4, "__modify");
    if (!lua_istable(state, -1))
        return luaL_error(state, "Modifier table does not exist!");
    lua_pushvalue(state, 2);
    lua_rawget(state, -2);
    if (!lua_iscfunction(state, -1))
        return luaL_error(state, "Cannot modify %s", lua_tostring(state, 2));
    lua_pushvalue(state, 1);
    lua_pushvalue(state, 2);
    lua_pushvalue(state, 3);
    lua_call(state, 3, 0);
    return 0;
}

int ObjectNewIndexConst(lua_State* state) {
    return luaL_error(state, "Cannot modify const reference to object.");
}

} // namespace lbl
