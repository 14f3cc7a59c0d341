#include "core/lua/safe_table.h"

#include "core/lua/library_wrap.h"
#include "core/lua/limits.h"

#include <climits>
#include <cstdint>
#include <lua.hpp>

namespace lbl {

namespace {

/// How sort compares: with `<` (each comparison charged as an instruction), a Lua function (its own
/// instructions are counted) or a native function (each call charged, the clock looked at before it).
enum class Order { LessThan, Script, Native };

/// Whether a < b, the values at the (negative) indices a and b, as the standard sort asks it.
bool sortsBefore(lua_State* state, Order order, int a, int b) {
    if (order == Order::LessThan) {
        if (!ChargeWork(1))
            RaiseFault(state);
        return lua_lessthan(state, a, b) != 0;
    }
    if (order == Order::Native && !ChargeCall())
        RaiseFault(state);
    lua_pushvalue(state, 2);
    lua_pushvalue(state, a - 1);
    lua_pushvalue(state, b - 2);
    lua_call(state, 2, 1);
    const bool before = lua_toboolean(state, -1) != 0;
    lua_pop(state, 1);
    return before;
}

void set2(lua_State* state, int i, int j) {
    lua_rawseti(state, 1, i);
    lua_rawseti(state, 1, j);
}

/// The standard library's quicksort, step for step, so that every table (ties included, whose order a
/// sort that is not stable leaves to its steps) ends as it would, and the same comparator calls are made
/// in the same order. The middle is found without adding the bounds, which could pass an int's range.
void sortRange(lua_State* state, Order order, int l, int u) {
    while (l < u) {
        lua_rawgeti(state, 1, l);
        lua_rawgeti(state, 1, u);
        if (sortsBefore(state, order, -1, -2))
            set2(state, l, u);
        else
            lua_pop(state, 2);
        if (u - l == 1)
            break;
        int i = l + (u - l) / 2;
        lua_rawgeti(state, 1, i);
        lua_rawgeti(state, 1, l);
        if (sortsBefore(state, order, -2, -1)) {
            set2(state, i, l);
        } else {
            lua_pop(state, 1);
            lua_rawgeti(state, 1, u);
            if (sortsBefore(state, order, -1, -2))
                set2(state, i, u);
            else
                lua_pop(state, 2);
        }
        if (u - l == 2)
            break;
        lua_rawgeti(state, 1, i); // the pivot
        lua_pushvalue(state, -1);
        lua_rawgeti(state, 1, u - 1);
        set2(state, i, u - 1);
        // a[l] <= pivot == a[u - 1] <= a[u]: what is left to sort is l + 1 .. u - 2.
        i = l;
        int j = u - 1;
        for (;;) {
            while (lua_rawgeti(state, 1, ++i), sortsBefore(state, order, -1, -2)) {
                if (i > u)
                    luaL_error(state, "invalid order function for sorting");
                lua_pop(state, 1);
            }
            while (lua_rawgeti(state, 1, --j), sortsBefore(state, order, -3, -1)) {
                if (j < l)
                    luaL_error(state, "invalid order function for sorting");
                lua_pop(state, 1);
            }
            if (j < i) {
                lua_pop(state, 3);
                break;
            }
            set2(state, i, j);
        }
        lua_rawgeti(state, 1, u - 1);
        lua_rawgeti(state, 1, i);
        set2(state, u - 1, i);
        // The smaller part is sorted by recursion, the larger by the loop: the depth stays logarithmic.
        if (i - l < u - i) {
            j = l;
            i = i - 1;
            l = i + 2;
        } else {
            j = i + 1;
            i = u;
            u = j - 2;
        }
        sortRange(state, order, j, i);
    }
}

int safeSort(lua_State* state) {
    luaL_checktype(state, 1, LUA_TTABLE);
    const int n = luaL_getn(state, 1);
    luaL_checkstack(state, 40, "");
    if (!lua_isnoneornil(state, 2))
        luaL_checktype(state, 2, LUA_TFUNCTION);
    lua_settop(state, 2);
    const Order order = lua_isnil(state, 2)         ? Order::LessThan
                        : lua_iscfunction(state, 2) ? Order::Native
                                                    : Order::Script;
    sortRange(state, order, 1, n);
    return 0;
}

// insert and remove are the standard functions written out (the table's size is no field in this build
// of the library), so that a call is not two: each charges the elements it moves before moving them.

int safeInsert(lua_State* state) {
    luaL_checktype(state, 1, LUA_TTABLE);
    int end = luaL_getn(state, 1) + 1; // the first empty element
    int pos = end;
    switch (lua_gettop(state)) {
    case 2:
        break;
    case 3: {
        // Every element from the end down to pos moves one up: from far below the table's start (-2^31)
        // that is billions of empty slots.
        pos = luaL_checkint(state, 2);
        if (pos > end)
            end = pos;
        if (pos < end && !ChargeWork(std::uint64_t(std::int64_t(end) - pos)))
            return RaiseFault(state);
        for (int i = end; i > pos; --i) {
            lua_rawgeti(state, 1, i - 1);
            lua_rawseti(state, 1, i);
        }
        break;
    }
    default:
        return luaL_error(state, "wrong number of arguments to " LUA_QL("insert"));
    }
    lua_rawseti(state, 1, pos);
    return 0;
}

int safeRemove(lua_State* state) {
    luaL_checktype(state, 1, LUA_TTABLE);
    // Every element above pos moves one down, up to the border, which a table of a few dozen keys can
    // put beyond a billion.
    const int end = luaL_getn(state, 1);
    int pos = luaL_optint(state, 2, end);
    if (!(1 <= pos && pos <= end))
        return 0;
    if (pos < end && !ChargeWork(std::uint64_t(end - pos)))
        return RaiseFault(state);
    lua_rawgeti(state, 1, pos);
    for (; pos < end; ++pos) {
        lua_rawgeti(state, 1, pos + 1);
        lua_rawseti(state, 1, pos);
    }
    lua_pushnil(state);
    lua_rawseti(state, 1, end);
    return 1;
}

int safeForeach(lua_State* state) {
    luaL_checktype(state, 1, LUA_TTABLE);
    luaL_checktype(state, 2, LUA_TFUNCTION);
    ChargeNativeCalls(state, 2);
    return CallWrapped(state);
}

/// The base library's unpack, without its count of the range in an int: from 0 to 2^31 - 1 the count
/// wraps, passes its check, and the function pushes values past the stack's end.
int safeUnpack(lua_State* state) {
    luaL_checktype(state, 1, LUA_TTABLE);
    const int first = luaL_optint(state, 2, 1);
    const int last = luaL_opt(state, luaL_checkint, 3, luaL_getn(state, 1));
    if (first > last)
        return 0;
    const std::int64_t count = std::int64_t(last) - first + 1;
    if (count >= INT_MAX || !lua_checkstack(state, int(count)))
        return luaL_error(state, "too many results to unpack");
    for (std::int64_t i = first; i <= last; ++i)
        lua_rawgeti(state, 1, int(i));
    return int(count);
}

} // namespace

void InstallSafeTables(lua_State* state) {
    WrapLibrary(state, "table", {{"foreach", &safeForeach}, {"foreachi", &safeForeach}});
    lua_getglobal(state, "table");
    if (lua_istable(state, -1)) {
        const LibraryWrap ownFunctions[] = {
            {"insert", &safeInsert}, {"remove", &safeRemove}, {"sort", &safeSort}};
        for (const LibraryWrap& own : ownFunctions) {
            lua_pushcfunction(state, own.function);
            lua_setfield(state, -2, own.name);
        }
    }
    lua_pop(state, 1);
    lua_pushcfunction(state, &safeUnpack);
    lua_setglobal(state, "unpack");
}

} // namespace lbl
