#include "core/lua/safe_table.h"

#include "core/lua/limits.h"

#include <cstdint>
#include <lua.hpp>

namespace lbl {

namespace {

/// The original function, kept as upvalue 1, called with every argument; answers all its results. The
/// arguments were checked here already, so that a wrong one is reported under the function's name.
int callOriginal(lua_State* state) {
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

/// The comparison sort makes without a comparator, charged as an instruction.
int chargedLessThan(lua_State* state) {
    if (!ChargeWork(1))
        return RaiseFault(state);
    lua_pushboolean(state, lua_lessthan(state, 1, 2));
    return 1;
}

int safeInsert(lua_State* state) {
    luaL_checktype(state, 1, LUA_TTABLE);
    const int end = luaL_getn(state, 1) + 1;
    if (lua_gettop(state) == 3) {
        // As the standard function reads it: it moves every element from the end down to pos one up.
        const int pos = luaL_checkint(state, 2);
        if (pos < end && !ChargeWork(std::uint64_t(std::int64_t(end) - pos)))
            return RaiseFault(state);
    }
    return callOriginal(state);
}

int safeSort(lua_State* state) {
    luaL_checktype(state, 1, LUA_TTABLE);
    if (!lua_isnoneornil(state, 2))
        luaL_checktype(state, 2, LUA_TFUNCTION);
    lua_settop(state, 2);
    if (lua_isnil(state, 2)) {
        lua_pushcfunction(state, &chargedLessThan);
        lua_replace(state, 2);
    } else {
        ChargeNativeCalls(state, 2);
    }
    return callOriginal(state);
}

int safeForeach(lua_State* state) {
    luaL_checktype(state, 1, LUA_TTABLE);
    luaL_checktype(state, 2, LUA_TFUNCTION);
    ChargeNativeCalls(state, 2);
    return callOriginal(state);
}

} // namespace

void InstallSafeTables(lua_State* state) {
    const struct {
        const char* name;
        lua_CFunction function;
    } safe[] = {
        {"insert", &safeInsert}, {"sort", &safeSort}, {"foreach", &safeForeach}, {"foreachi", &safeForeach}};
    lua_getglobal(state, "table");
    if (lua_istable(state, -1)) {
        for (const auto& entry : safe) {
            lua_getfield(state, -1, entry.name);
            if (lua_isfunction(state, -1)) {
                lua_pushcclosure(state, entry.function, 1);
                lua_setfield(state, -2, entry.name);
            } else {
                lua_pop(state, 1);
            }
        }
    }
    lua_pop(state, 1);
}

} // namespace lbl
