// The sort, insert, remove and unpack below follow Lua 5.1's own (ltablib.c, lbaselib.c), under its
// licence:
//
// Copyright (C) 1994-2012 Lua.org, PUC-Rio.
//
// Permission is hereby granted, free of charge, to any person obtaining a copy of this software and
// associated documentation files (the "Software"), to deal in the Software without restriction, including
// without limitation the rights to use, copy, modify, merge, publish, distribute, sublicense, and/or sell
// copies of the Software, and to permit persons to whom the Software is furnished to do so, subject to the
// following conditions:
//
// The above copyright notice and this permission notice shall be included in all copies or substantial
// portions of the Software.
//
// THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT
// LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO
// EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER
// IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE
// USE OR OTHER DEALINGS IN THE SOFTWARE.

#include "core/lua/safe_table.h"

#include "core/lua/library_wrap.h"
#include "core/lua/limits.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <lua.hpp>

namespace lbl {

namespace {

/// How sort compares: with `<` (each comparison charged as an instruction), a Lua function (its own
/// instructions are counted) or a native function (each call charged, the clock looked at before it).
enum class Order { LessThan, Script, Native };

/// Bytes of two strings' shorter one that `<` may walk for one unit of the budget. Lua compares strings
/// with strcoll, one zero-separated stretch at a time, and a string of zero bytes is all one-byte
/// stretches: about 7.5 ns a byte, so 32 bytes take about 240 ns, about what one unit of the budget is
/// worth beside the time limit (20 million units, 5 seconds). A sort of long strings then meets its
/// budget about when it would meet its time limit, and each comparison of 4 KB or more charges a hook
/// step's worth, so the clock is looked at before every one. Strings under 32 bytes charge one unit, as
/// numbers do.
constexpr std::size_t kComparedBytesPerUnit = 32;

/// What `<` on the values at a and b is charged: two strings are compared up to the end of the shorter
/// at most, anything else in one step (or by a metamethod, whose own instructions are counted).
std::uint64_t comparisonUnits(lua_State* state, int a, int b) {
    if (lua_type(state, a) != LUA_TSTRING || lua_type(state, b) != LUA_TSTRING)
        return 1;
    return 1 + std::min(lua_objlen(state, a), lua_objlen(state, b)) / kComparedBytesPerUnit;
}

/// Whether a < b, the values at the (negative) indices a and b, as the standard sort asks it.
/// `mayBeStrings` false: one of them is known to be no string (the partition's pivot), so `<` charges
/// one unit without looking at their types, as most comparisons of a sort are against the pivot.
/// Inlined into the sort's loops, as the library's own sort inlines its comparison: a call here cost a
/// sort of numbers a tenth more instructions.
[[gnu::always_inline]] inline bool sortsBefore(lua_State* state, Order order, int a, int b,
                                               bool mayBeStrings = true) {
    if (order == Order::LessThan) {
        if (!ChargeWork(mayBeStrings ? comparisonUnits(state, a, b) : 1))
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
        const bool stringPivot = order == Order::LessThan && lua_type(state, -1) == LUA_TSTRING;
        lua_pushvalue(state, -1);
        lua_rawgeti(state, 1, u - 1);
        set2(state, i, u - 1);
        // a[l] <= pivot == a[u - 1] <= a[u]: what is left to sort is l + 1 .. u - 2.
        i = l;
        int j = u - 1;
        for (;;) {
            while (lua_rawgeti(state, 1, ++i), sortsBefore(state, order, -1, -2, stringPivot)) {
                if (i > u)
                    luaL_error(state, "invalid order function for sorting");
                lua_pop(state, 1);
            }
            while (lua_rawgeti(state, 1, --j), sortsBefore(state, order, -3, -1, stringPivot)) {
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

/// The library's own function the closure replaces (its upvalue 1), called in the closure's place on the
/// same stack: its results and errors are the standard function's own, argument errors and their
/// positions included, and no Lua call is made (one costs about as much as an insert that moves
/// nothing). The library functions of a created state are all native; any other is called through Lua.
int callOwnFunction(lua_State* state) {
    const lua_CFunction own = lua_tocfunction(state, lua_upvalueindex(1));
    return own != nullptr ? own(state) : CallWrapped(state);
}

// insert and remove charge the elements the library's own function will move, reading the arguments as
// it does (the same argument errors, in the same order), then let it move them: the moves are then the
// library's own loop, whatever our code's layout.

int safeInsert(lua_State* state) {
    switch (lua_gettop(state)) {
    case 2:
        // An append moves nothing: the standard function's own two steps, here, as the call to it
        // would cost about as much again.
        luaL_checktype(state, 1, LUA_TTABLE);
        lua_rawseti(state, 1, luaL_getn(state, 1) + 1);
        return 0;
    case 3: {
        // Every element from the end down to pos moves one up: from far below the table's start (-2^31)
        // that is billions of empty slots. A position past the end moves none.
        luaL_checktype(state, 1, LUA_TTABLE);
        const std::int64_t end = std::int64_t(luaL_getn(state, 1)) + 1; // the first empty element
        const int pos = luaL_checkint(state, 2);
        if (pos < end && !ChargeWork(std::uint64_t(end - pos)))
            return RaiseFault(state);
        break;
    }
    }
    return callOwnFunction(state);
}

int safeRemove(lua_State* state) {
    if (!lua_isnoneornil(state, 2)) {
        // Every element above pos moves one down, up to the border, which a table of a few dozen keys
        // can put beyond a billion. Without a position the last element goes and nothing moves.
        luaL_checktype(state, 1, LUA_TTABLE);
        const int end = luaL_getn(state, 1);
        const int pos = luaL_checkint(state, 2);
        if (1 <= pos && pos < end && !ChargeWork(std::uint64_t(end - pos)))
            return RaiseFault(state);
    }
    return callOwnFunction(state);
}

int safeForeach(lua_State* state) {
    luaL_checktype(state, 1, LUA_TTABLE);
    luaL_checktype(state, 2, LUA_TFUNCTION);
    ChargeNativeCalls(state, 2);
    return callOwnFunction(state);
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
    WrapLibrary(state, "table",
                {{"insert", &safeInsert},
                 {"remove", &safeRemove},
                 {"foreach", &safeForeach},
                 {"foreachi", &safeForeach}});
    lua_getglobal(state, "table");
    if (lua_istable(state, -1)) {
        lua_pushcfunction(state, &safeSort);
        lua_setfield(state, -2, "sort");
    }
    lua_pop(state, 1);
    lua_pushcfunction(state, &safeUnpack);
    lua_setglobal(state, "unpack");
}

} // namespace lbl
