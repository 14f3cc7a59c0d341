#include "core/lua/sandbox.h"

#include "core/debug.h"
#include "core/lua/limits.h"

#include <cstring>

namespace lbl {

namespace {

/// Registry fields: the standard globals by name, every standard function and table (the globals and
/// the members of the library tables) as keys, the current sandbox and its string table.
const char* const kStandardNames = "lbl.standard_names";
const char* const kStandardValues = "lbl.standard_values";
const char* const kSandbox = "lbl.sandbox";
const char* const kSandboxStrings = "lbl.sandbox_strings";

/// What plain values need of the base library: no loading, no environments, no metatables, no raw
/// access, no collector, no coroutines. Output goes to the debug log (printToLog).
const char* const kBaseFunctions[] = {"assert", "error",    "ipairs",   "next", "pairs", "pcall",
                                      "select", "tonumber", "tostring", "type", "unpack"};
const char* const kLibraries[] = {"string", "table", "math"};

bool isReference(int type) {
    return type == LUA_TFUNCTION || type == LUA_TTABLE || type == LUA_TUSERDATA || type == LUA_TTHREAD;
}

/// Whether the value at `index` is a standard function or table (the values table at `values`).
bool isStandardValue(lua_State* state, int values, int index) {
    if (!isReference(lua_type(state, index)))
        return false;
    lua_pushvalue(state, index);
    lua_rawget(state, values);
    const bool standard = !lua_isnil(state, -1);
    lua_pop(state, 1);
    return standard;
}

/// Pushes a new table with the fields of the table at `index` whose values are not standard ones, and
/// without the field `leaveOut` (may be null). Tables among the values are copied in turn, each once
/// (`copies`, at its index, maps each table copied so far to its copy), so that nothing a level writes
/// reaches a table the game shares between levels.
void pushCopy(lua_State* state, int index, int values, const char* leaveOut, int copies) {
    luaL_checkstack(state, 6, "tables nested too deep");
    lua_pushvalue(state, index);
    lua_rawget(state, copies);
    if (!lua_isnil(state, -1))
        return;
    lua_pop(state, 1);
    lua_newtable(state);
    const int copy = lua_gettop(state);
    lua_pushvalue(state, index);
    lua_pushvalue(state, copy);
    lua_rawset(state, copies);
    lua_pushnil(state);
    while (lua_next(state, index) != 0) {
        const bool skip = (values != 0 && isStandardValue(state, values, -1)) ||
                          (leaveOut && lua_type(state, -2) == LUA_TSTRING &&
                           std::strcmp(lua_tostring(state, -2), leaveOut) == 0);
        if (skip) {
            lua_pop(state, 1);
            continue;
        }
        if (lua_istable(state, -1)) {
            pushCopy(state, lua_gettop(state), values, nullptr, copies);
            lua_remove(state, -2);
        }
        lua_pushvalue(state, -2);
        lua_insert(state, -2);
        lua_rawset(state, copy);
    }
}

/// print of levels: its arguments as tostring shows them, separated by tabs, as one message of the debug
/// log (where the game's printForLua writes), never to the standard output.
int printToLog(lua_State* state) {
    const int count = lua_gettop(state);
    luaL_Buffer line;
    luaL_buffinit(state, &line);
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            luaL_addchar(&line, '\t');
        lua_pushvalue(state, lua_upvalueindex(1)); // the standard tostring, whatever the level calls so
        lua_pushvalue(state, i);
        lua_call(state, 1, 1);
        if (!lua_isstring(state, -1))
            return luaL_error(state, LUA_QL("tostring") " must return a string to " LUA_QL("print"));
        luaL_addvalue(&line);
    }
    luaL_pushresult(&line);
    dbg::print("%s", lua_tostring(state, -1));
    return 0;
}

/// __index of strings, for methods ("x"):rep(3). The game's own scripts (Lua functions whose environment
/// is the globals) index the whole string library (upvalue 1); anything else, a level's functions above
/// all, indexes the current sandbox's string table, which has no dump, or before the first sandbox the
/// library without dump (upvalue 2).
int indexString(lua_State* state) {
    bool game = false;
    lua_Debug caller;
    if (lua_getstack(state, 1, &caller) && lua_getinfo(state, "f", &caller)) {
        if (!lua_iscfunction(state, -1)) {
            lua_getfenv(state, -1);
            game = lua_rawequal(state, -1, LUA_GLOBALSINDEX) != 0;
            lua_pop(state, 1);
        }
        lua_pop(state, 1);
    }
    if (game) {
        lua_pushvalue(state, lua_upvalueindex(1));
    } else {
        lua_getfield(state, LUA_REGISTRYINDEX, kSandboxStrings);
        if (!lua_istable(state, -1)) {
            lua_pop(state, 1);
            lua_pushvalue(state, lua_upvalueindex(2));
        }
    }
    lua_pushvalue(state, 2);
    lua_rawget(state, -2);
    return 1;
}

/// Makes indexString the __index of strings.
void installStringIndex(lua_State* state) {
    lua_pushliteral(state, "");
    if (!lua_getmetatable(state, -1)) {
        lua_pop(state, 1);
        return;
    }
    const int meta = lua_gettop(state);
    lua_getglobal(state, "string");
    if (!lua_istable(state, -1)) {
        lua_pop(state, 3);
        return;
    }
    const int library = lua_gettop(state);
    lua_newtable(state);
    pushCopy(state, library, 0, "dump", lua_gettop(state));
    lua_remove(state, -2);
    lua_pushcclosure(state, &indexString, 2);
    lua_setfield(state, meta, "__index");
    lua_pop(state, 2);
}

int recordStandard(lua_State* state) {
    lua_newtable(state);
    const int names = lua_gettop(state);
    lua_newtable(state);
    const int values = lua_gettop(state);
    lua_pushnil(state);
    while (lua_next(state, LUA_GLOBALSINDEX) != 0) {
        // names[key] = value
        lua_pushvalue(state, -2);
        lua_pushvalue(state, -2);
        lua_rawset(state, names);
        if (isReference(lua_type(state, -1))) {
            lua_pushvalue(state, -1);
            lua_pushboolean(state, 1);
            lua_rawset(state, values);
        }
        if (lua_istable(state, -1)) {
            const int library = lua_gettop(state);
            lua_pushnil(state);
            while (lua_next(state, library) != 0) {
                if (isReference(lua_type(state, -1))) {
                    lua_pushboolean(state, 1);
                    lua_rawset(state, values); // values[member] = true, leaving the key for lua_next
                } else {
                    lua_pop(state, 1);
                }
            }
        }
        lua_pop(state, 1);
    }
    lua_pushvalue(state, values);
    lua_setfield(state, LUA_REGISTRYINDEX, kStandardValues);
    lua_pushvalue(state, names);
    lua_setfield(state, LUA_REGISTRYINDEX, kStandardNames);
    installStringIndex(state);
    return 0;
}

int buildSandbox(lua_State* state) {
    lua_getfield(state, LUA_REGISTRYINDEX, kStandardNames);
    const int names = lua_gettop(state);
    lua_getfield(state, LUA_REGISTRYINDEX, kStandardValues);
    const int values = lua_gettop(state);
    if (!lua_istable(state, names) || !lua_istable(state, values))
        return luaL_error(state, "the standard globals were not recorded");
    lua_newtable(state);
    const int copies = lua_gettop(state);
    lua_newtable(state);
    const int sandbox = lua_gettop(state);

    // Every global the game exported; its tables as copies.
    lua_pushnil(state);
    while (lua_next(state, LUA_GLOBALSINDEX) != 0) {
        lua_pushvalue(state, -2);
        lua_rawget(state, names);
        const bool standard = !lua_isnil(state, -1);
        lua_pop(state, 1);
        if (standard || lua_type(state, -2) != LUA_TSTRING || isStandardValue(state, values, -1)) {
            lua_pop(state, 1);
            continue;
        }
        if (lua_istable(state, -1)) {
            pushCopy(state, lua_gettop(state), values, nullptr, copies);
            lua_remove(state, -2);
        }
        lua_pushvalue(state, -2);
        lua_insert(state, -2);
        lua_rawset(state, sandbox);
    }

    // The standard functions and libraries of plain values, as the standard libraries made them.
    for (const char* name : kBaseFunctions) {
        lua_getfield(state, names, name);
        lua_setfield(state, sandbox, name);
    }
    lua_getfield(state, names, "tostring");
    lua_pushcclosure(state, &printToLog, 1);
    lua_setfield(state, sandbox, "print");
    for (const char* name : kLibraries) {
        lua_getfield(state, names, name);
        if (lua_istable(state, -1)) {
            pushCopy(state, lua_gettop(state), 0, "dump", copies);
            if (std::strcmp(name, "string") == 0) {
                lua_pushvalue(state, -1);
                lua_setfield(state, LUA_REGISTRYINDEX, kSandboxStrings);
            }
            lua_setfield(state, sandbox, name);
        }
        lua_pop(state, 1);
    }

    lua_pushvalue(state, sandbox);
    lua_setfield(state, LUA_REGISTRYINDEX, kSandbox);
    return 0;
}

bool hasSandbox(lua_State* state) {
    lua_getfield(state, LUA_REGISTRYINDEX, kSandbox);
    const bool has = lua_istable(state, -1);
    lua_pop(state, 1);
    return has;
}

} // namespace

void RecordStandardNames() {
    if (!L)
        return;
    const int top = lua_gettop(L);
    lua_pushcfunction(L, &recordStandard);
    PCall(L, 0, 0, 0);
    lua_settop(L, top);
}

void ReleaseSandbox() {
    if (!L)
        return;
    // The last sandbox and what hangs from it go first: a level that ended at the memory cap leaves it
    // all behind, and the new one must not meet the cap with it. Its fields go even where the table
    // itself stays held (the game's compiled chunks keep the last sandbox as their environment).
    lua_getfield(L, LUA_REGISTRYINDEX, kSandbox);
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            lua_pop(L, 1);
            lua_pushvalue(L, -1);
            lua_pushnil(L);
            lua_rawset(L, -4);
        }
    }
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_setfield(L, LUA_REGISTRYINDEX, kSandbox);
    lua_pushnil(L);
    lua_setfield(L, LUA_REGISTRYINDEX, kSandboxStrings);
    CollectGarbage();
}

bool NewSandbox() {
    if (!L)
        return false;
    if (hasSandbox(L))
        ReleaseSandbox();
    const int top = lua_gettop(L);
    const int handler = InstallErrorHandler();
    lua_pushcfunction(L, &buildSandbox);
    const bool made = PCall(L, 0, 0, handler) == 0;
    lua_settop(L, top);
    return made;
}

void PushSandbox(lua_State* state) {
    lua_getfield(state, LUA_REGISTRYINDEX, kSandbox);
    if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        lua_pushnil(state);
    }
}

void PlaceInSandbox(lua_State* state, int index) {
    if (!lua_isfunction(state, index) || lua_iscfunction(state, index))
        return;
    const int function = index < 0 ? lua_gettop(state) + index + 1 : index;
    PushSandbox(state);
    if (lua_istable(state, -1))
        lua_setfenv(state, function);
    else
        lua_pop(state, 1);
}

bool RunInSandbox(const char* data, std::size_t length, const char* chunkName, ChunkMode mode) {
    if (!L || (!data && length > 0))
        return false;
    if (!hasSandbox(L) && !NewSandbox())
        return false;
    // Why a chunk did not compile is the first thing its maker needs to know: alerted like a failed run.
    if (mode == ChunkMode::TextOnly && length > 0 && data[0] == LUA_SIGNATURE[0]) {
        Alert("precompiled chunks are accepted only from the game's resource files");
        return false;
    }
    const int top = lua_gettop(L);
    const int handler = InstallErrorHandler();
    int status = LoadBuffer(L, data ? data : "", length, chunkName ? chunkName : "?");
    if (status != 0) {
        const ScriptFault fault = CurrentFault();
        Alert(status == LUA_ERRMEM && fault != ScriptFault::None ? FaultMessage(fault)
                                                                 : DescribeError(L, -1).c_str());
    } else {
        PlaceInSandbox(L, -1);
        status = PCall(L, 0, 0, handler);
    }
    lua_settop(L, top);
    return status == 0;
}

} // namespace lbl
