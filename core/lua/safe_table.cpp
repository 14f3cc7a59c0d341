#include "core/lua/safe_table.h"

#include "core/lua/library_wrap.h"
#include "core/lua/limits.h"

#include <cstdint>
#include <lua.hpp>

namespace lbl {

namespace {

/// The comparison sort makes without a comparator, charged as an instruction.
int chargedLessThan(lua_State* state) {
    if (!ChargeWork(1))
        return RaiseFault(state);
    lua_pushboolean(state, lua_lessthan(state, 1, 2));
    return 1;
}

int safeInsert(lua_State* state) {
    luaL_checktype(state, 1, LUA_TTABLE);
    if (lua_gettop(state) == 3) {
        // As the standard function reads it: it moves every element from the end down to pos one up.
        const int end = luaL_getn(state, 1) + 1;
        const int pos = luaL_checkint(state, 2);
        if (pos < end && !ChargeWork(std::uint64_t(std::int64_t(end) - pos)))
            return RaiseFault(state);
    }
    return CallWrapped(state);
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
    return CallWrapped(state);
}

int safeForeach(lua_State* state) {
    luaL_checktype(state, 1, LUA_TTABLE);
    luaL_checktype(state, 2, LUA_TFUNCTION);
    ChargeNativeCalls(state, 2);
    return CallWrapped(state);
}

} // namespace

void InstallSafeTables(lua_State* state) {
    WrapLibrary(state, "table",
                {{"insert", &safeInsert},
                 {"sort", &safeSort},
                 {"foreach", &safeForeach},
                 {"foreachi", &safeForeach}});
}

} // namespace lbl
