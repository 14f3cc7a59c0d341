#include "core/lua/state.h"

#include "core/lua/callback.h"
#include "core/lua/export.h"
#include "core/lua/marshal.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace lbl {

lua_State* L = nullptr;
bool g_bLuaExt = false;
unsigned g_stateSerial = 0;
AlertFn pfnAlert = &DefAlert;
AllocFn pfnAlloc = &DefAlloc;
FreeFn pfnFree = &DefFree;
const char* const g_szReturn = "return ";

void DefAlert(const char* text) {
    std::printf("%s\n", text);
}

void* DefAlloc(size_t size) {
    return new (std::nothrow) char[size];
}

void DefFree(void* block) {
    delete[] static_cast<char*>(block);
}

namespace {

/// A precompiled chunk starts with the escape byte of Lua's signature; Lua picks its loader by it.
bool isBinaryChunk(const char* data, size_t length) {
    return length > 0 && data[0] == LUA_SIGNATURE[0];
}

/// The created state's allocator: blocks only ever grow, through the alloc and free hooks.
void* allocate(void*, void* block, size_t oldSize, size_t newSize) {
    if (newSize == 0) {
        if (block)
            pfnFree(block);
        return nullptr;
    }
    if (newSize <= oldSize)
        return block;
    void* grown = pfnAlloc(newSize);
    if (!grown)
        return nullptr; // Lua raises its memory error and keeps the old block
    if (block && oldSize > 0) {
        std::memcpy(grown, block, oldSize);
        pfnFree(block);
    }
    return grown;
}

int panic(lua_State* state) {
    const char* message = lua_tostring(state, -1);
    std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", message ? message : "");
    Alert(message);
    return 0;
}

/// The text of the chunk on top, or nil and a message (the results of the standard loaders).
int loadResult(lua_State* state, int status) {
    if (status == 0)
        return 1;
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
}

int refuseBinary(lua_State* state) {
    lua_pushnil(state);
    lua_pushliteral(state, "precompiled chunks are not accepted from memory");
    return 2;
}

/// loadstring that accepts text only: a script's strings may come from outside the resource files.
int loadTextString(lua_State* state) {
    size_t length = 0;
    const char* text = luaL_checklstring(state, 1, &length);
    const char* chunkName = luaL_optstring(state, 2, text);
    if (isBinaryChunk(text, length))
        return refuseBinary(state);
    return loadResult(state, luaL_loadbuffer(state, text, length, chunkName));
}

/// load(reader) that accepts text only: the pieces are gathered first, then compiled as text.
int loadTextPieces(lua_State* state) {
    luaL_checktype(state, 1, LUA_TFUNCTION);
    const char* chunkName = luaL_optstring(state, 2, "=(load)");
    lua_settop(state, 2);
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    for (;;) {
        lua_pushvalue(state, 1);
        lua_call(state, 0, 1);
        if (lua_isnil(state, -1)) {
            lua_pop(state, 1);
            break;
        }
        if (!lua_isstring(state, -1))
            return luaL_error(state, "reader function must return a string");
        if (lua_objlen(state, -1) == 0) {
            lua_pop(state, 1);
            break;
        }
        luaL_addvalue(&buffer);
    }
    luaL_pushresult(&buffer);
    size_t length = 0;
    const char* text = lua_tolstring(state, -1, &length);
    if (isBinaryChunk(text, length))
        return refuseBinary(state);
    return loadResult(state, luaL_loadbuffer(state, text, length, chunkName));
}

void closeOwnState() {
    if (L && !g_bLuaExt) {
        ++g_stateSerial; // handles still alive must not unreference into the closing state
        lua_close(L);
    }
    L = nullptr;
    g_bLuaExt = false;
}

/// Runs a compiled chunk on top under the handler at `handler`; restores `top` either way.
bool runCompiled(int status, int handler, int top) {
    if (status == 0)
        status = lua_pcall(L, 0, 0, handler);
    lua_settop(L, top);
    return status == 0;
}

int setField(lua_State* state) {
    // (object, value, key)
    lua_settop(state, 3);
    lua_pushvalue(state, 2);
    lua_setfield(state, 1, lua_tostring(state, 3));
    return 0;
}

} // namespace

bool Initialize(lua_State* outside, AlertFn alert, AllocFn alloc, FreeFn free) {
    closeOwnState();
    InstallBuiltinHooks();
    if (alert)
        pfnAlert = alert;
    if (alloc)
        pfnAlloc = alloc;
    if (free)
        pfnFree = free;

    ++g_stateSerial;
    if (outside) {
        L = outside;
        g_bLuaExt = true;
        InitCallback();
        return true;
    }

    L = lua_newstate(&allocate, nullptr);
    if (!L) {
        Alert("Unable to create lua state!");
        return false;
    }
    lua_atpanic(L, &panic);
    const lua_CFunction openers[] = {luaopen_base, luaopen_table, luaopen_string,  luaopen_math,
                                     luaopen_os,   luaopen_io,    luaopen_package, luaopen_debug};
    for (lua_CFunction opener : openers) {
        if (!OpenLib(opener)) {
            closeOwnState();
            return false;
        }
    }
    ExportFn("loadstring", &loadTextString);
    ExportFn("load", &loadTextPieces);
    InitCallback();
    return true;
}

void Shutdown() {
    if (L && !g_bLuaExt)
        closeOwnState();
}

void Alert(const char* text) {
    pfnAlert(text ? text : "");
}

bool RunString(const char* text) {
    if (!L || !text)
        return false;
    int top = lua_gettop(L);
    int handler = InstallErrorHandler();
    if (isBinaryChunk(text, std::strlen(text))) {
        lua_settop(L, top);
        return false;
    }
    return runCompiled(luaL_loadstring(L, text), handler, top);
}

bool RunBuffer(const char* data, size_t length, const char* chunkName, ChunkMode mode) {
    if (!L || (!data && length > 0))
        return false;
    int top = lua_gettop(L);
    int handler = InstallErrorHandler();
    if (mode == ChunkMode::TextOnly && isBinaryChunk(data, length)) {
        lua_settop(L, top);
        return false;
    }
    return runCompiled(luaL_loadbuffer(L, data ? data : "", length, chunkName ? chunkName : "?"), handler,
                       top);
}

void SetLuaObject(const char* name) {
    if (!L)
        return;
    const char* dot = name ? std::strrchr(name, '.') : nullptr;
    if (!dot) {
        lua_setglobal(L, name ? name : "");
        return;
    }
    size_t baseLength = static_cast<size_t>(dot - name);
    size_t prefixLength = std::strlen(g_szReturn);
    char* text = static_cast<char*>(pfnAlloc(baseLength + prefixLength + 1));
    if (!text) {
        Alert("Out of memory.");
        lua_pop(L, 1);
        return;
    }
    std::memcpy(text, g_szReturn, prefixLength);
    std::memcpy(text + prefixLength, name, baseLength);
    text[prefixLength + baseLength] = '\0';
    int status = luaL_loadstring(L, text);
    if (status == 0)
        status = lua_pcall(L, 0, 1, 0);
    pfnFree(text);
    if (status != 0) {
        Alert(GetError());
        lua_pop(L, 2); // the error and the value
        return;
    }
    if (lua_isnil(L, -1)) {
        Alert("Base object is nil.");
        lua_pop(L, 2);
        return;
    }
    // Setting a field of something that is not a table raises; do it protected so that a bad base
    // object is reported instead of ending the process.
    lua_pushcfunction(L, &setField);
    lua_insert(L, -3);          // setField, value, object
    lua_insert(L, -2);          // setField, object, value
    lua_pushstring(L, dot + 1); // setField, object, value, key
    if (lua_pcall(L, 3, 0, 0) != 0) {
        Alert(GetError());
        lua_pop(L, 1);
    }
}

const char* GetError() {
    static char buffer[1024];
    buffer[0] = '\0';
    if (!L)
        return buffer;
    const char* message = lua_tostring(L, -1);
    if (!message)
        message = "";
    lua_Debug ar;
    if (lua_getstack(L, 1, &ar) && lua_getinfo(L, "Sl", &ar) && ar.currentline > 0)
        std::snprintf(buffer, sizeof buffer, "%s:%i: %s", ar.short_src, ar.currentline, message);
    else
        std::snprintf(buffer, sizeof buffer, "%s", message);
    return buffer;
}

int ErrorHandler(lua_State* state) {
    const char* message = lua_isstring(state, 1) ? lua_tostring(state, 1) : "";
    Alert(message);
    return 0;
}

int InstallErrorHandler() {
    lua_pushcfunction(L, &ErrorHandler);
    return lua_gettop(L);
}

void RemoveErrorHandler() {
    lua_pop(L, 1);
}

bool OpenLib(lua_CFunction opener) {
    int top = lua_gettop(L);
    int handler = InstallErrorHandler();
    lua_pushcfunction(L, opener);
    int status = lua_pcall(L, 0, 0, handler);
    lua_settop(L, top);
    return status == 0;
}

} // namespace lbl
