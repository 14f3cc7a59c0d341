#include "core/lua/state.h"

#include "core/lua/callback.h"
#include "core/lua/export.h"
#include "core/lua/limits.h"
#include "core/lua/marshal.h"
#include "core/lua/resource_chunk.h"
#include "core/lua/safe_string.h"
#include "core/lua/safe_table.h"
#include "core/lua/sandbox.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

/// The created state's allocator: blocks only ever grow, through the alloc and free hooks. The sizes
/// are Lua's own count, which the memory cap of running scripts is held to.
void* allocate(void*, void* block, size_t oldSize, size_t newSize) {
    if (newSize == 0) {
        if (block)
            pfnFree(block);
        detail::Account(block ? oldSize : 0, 0);
        return nullptr;
    }
    if (newSize <= oldSize) {
        detail::Account(oldSize, newSize);
        return block;
    }
    if (!detail::MayGrow(block ? oldSize : 0, newSize))
        return nullptr; // past the cap: Lua raises its memory error and keeps the old block
    void* grown = pfnAlloc(newSize);
    if (!grown)
        return nullptr;
    if (block && oldSize > 0) {
        std::memcpy(grown, block, oldSize);
        pfnFree(block);
    }
    detail::Account(block ? oldSize : 0, newSize);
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

/// The whole of a file named by a script, read only when it is a regular file (a FIFO would block the
/// game, a device never ends) of at most 64 MB. False with a message naming the path otherwise.
bool readScriptFile(const char* path, std::string& out, std::string& error) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = std::string("cannot open ") + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > (64 << 20)) {
        ::close(fd);
        error = std::string("cannot read ") + path + ": not a regular file of at most 64 MB";
        return false;
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = std::string("cannot read ") + path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
        if (bytes.size() > (64u << 20)) {
            ::close(fd);
            error = std::string("cannot read ") + path + ": larger than 64 MB";
            return false;
        }
    }
    ::close(fd);
    out = std::move(bytes);
    return true;
}

/// loadfile(name) that accepts a precompiled chunk only from a file inside the resource directory, as
/// require does; text loads from anywhere. Standard input is never read (it would wait for a terminal).
int loadCheckedFile(lua_State* state) {
    const char* path = luaL_optstring(state, 1, nullptr);
    if (!path) {
        lua_pushnil(state);
        lua_pushliteral(state, "loadfile: a file name is required (standard input is not read)");
        return 2;
    }
    std::string text;
    std::string error;
    if (!readScriptFile(path, text, error)) {
        lua_pushnil(state);
        lua_pushstring(state, error.c_str());
        return 2;
    }
    // As Lua's own loader: a first line starting with '#' is skipped, its line feed kept for the count.
    size_t start = 0;
    if (!text.empty() && text[0] == '#') {
        start = text.find('\n');
        if (start == std::string::npos)
            start = text.size();
    }
    const char* chunk = text.data() + start;
    const size_t length = text.size() - start;
    if (isBinaryChunk(chunk, length) && ChunkModeForFile(path) != ChunkMode::TextOrBinary) {
        lua_pushnil(state);
        lua_pushfstring(state, "%s: precompiled chunks load only from the resource directory", path);
        return 2;
    }
    const std::string chunkName = std::string("@") + path;
    return loadResult(state, luaL_loadbuffer(state, chunk, length, chunkName.c_str()));
}

/// dofile(name) over loadCheckedFile.
int doCheckedFile(lua_State* state) {
    lua_settop(state, 1);
    if (lua_isnoneornil(state, 1))
        return luaL_error(state, "dofile: a file name is required (standard input is not read)");
    lua_pushcfunction(state, &loadCheckedFile);
    lua_pushvalue(state, 1);
    lua_call(state, 1, 2);
    if (lua_isnil(state, -2))
        return lua_error(state); // the message on top
    lua_pop(state, 1);
    const int base = lua_gettop(state);
    lua_call(state, 0, LUA_MULTRET);
    return lua_gettop(state) - base + 1;
}

/// Sets t[key] = nil for the global table t, when it exists.
void removeField(lua_State* state, const char* table, const char* key) {
    lua_getglobal(state, table);
    if (lua_istable(state, -1)) {
        lua_pushnil(state);
        lua_setfield(state, -2, key);
    }
    lua_pop(state, 1);
}

/// Scripts may not start programs or load native code: os.execute, io.popen, package.loadlib and the
/// searchers of C modules go. Nothing the game runs itself needs them.
void removeNativeAccess(lua_State* state) {
    removeField(state, "os", "execute");
    removeField(state, "io", "popen");
    removeField(state, "package", "loadlib");
    lua_getglobal(state, "package");
    if (lua_istable(state, -1)) {
        lua_getfield(state, -1, "loaders");
        if (lua_istable(state, -1)) {
            // Lua 5.1's searchers: 1 preload, 2 Lua files, 3 C libraries, 4 C roots.
            for (int i = static_cast<int>(lua_objlen(state, -1)); i >= 3; --i) {
                lua_pushnil(state);
                lua_rawseti(state, -2, i);
            }
        }
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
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
        status = PCall(L, 0, 0, handler);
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

    detail::ResetLimits();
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
    ExportFn("loadfile", &loadCheckedFile);
    ExportFn("dofile", &doCheckedFile);
    removeNativeAccess(L);
    InstallSafeStrings(L);
    InstallSafeTables(L);
    detail::InstallLimitHook(L);
    // What is in the globals now is the standard library; what comes later is the game's.
    RecordStandardNames();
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

void CollectGarbage() {
    if (!L)
        return;
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
}

bool RunString(const char* text) {
    if (!L || !text)
        return false;
    int top = lua_gettop(L);
    int handler = InstallErrorHandler();
    const size_t length = std::strlen(text);
    if (isBinaryChunk(text, length)) {
        lua_settop(L, top);
        return false;
    }
    return runCompiled(LoadBuffer(L, text, length, text), handler, top);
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
    return runCompiled(LoadBuffer(L, data ? data : "", length, chunkName ? chunkName : "?"), handler, top);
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
    int status = LoadBuffer(L, text, std::strlen(text), text);
    if (status == 0)
        status = PCall(L, 0, 1, 0);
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
    if (PCall(L, 3, 0, 0) != 0) {
        Alert(GetError());
        lua_pop(L, 1);
    }
}

const char* GetError() {
    static char buffer[1024];
    buffer[0] = '\0';
    if (!L)
        return buffer;
    const std::string message = DescribeError(L, -1);
    lua_Debug ar;
    if (lua_getstack(L, 1, &ar) && lua_getinfo(L, "Sl", &ar) && ar.currentline > 0)
        std::snprintf(buffer, sizeof buffer, "%s:%i: %s", ar.short_src, ar.currentline, message.c_str());
    else
        std::snprintf(buffer, sizeof buffer, "%s", message.c_str());
    return buffer;
}

namespace {

/// tostring of the value at index 1 through its __tostring; run protected, since that may fail too.
int callToString(lua_State* state) {
    if (!luaL_callmeta(state, 1, "__tostring"))
        lua_pushnil(state);
    return 1;
}

} // namespace

std::string DescribeError(lua_State* state, int index) {
    if (lua_isstring(state, index))
        return lua_tostring(state, index);
    const int value = index < 0 ? lua_gettop(state) + index + 1 : index;
    const char* type = luaL_typename(state, value);
    if (lua_checkstack(state, 2)) {
        lua_pushcfunction(state, &callToString);
        lua_pushvalue(state, value);
        if (lua_pcall(state, 1, 1, 0) == 0 && lua_isstring(state, -1)) {
            std::string text = lua_tostring(state, -1);
            lua_pop(state, 1);
            return text;
        }
        lua_pop(state, 1);
    }
    if (lua_isnil(state, value))
        return "error object is nil";
    if (lua_isboolean(state, value))
        return lua_toboolean(state, value) ? "error object is a boolean (true)" : "error object is a boolean (false)";
    return std::string("error object is a ") + type + " value";
}

int ErrorHandler(lua_State* state) {
    Alert(DescribeError(state, 1).c_str());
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
    int status = PCall(L, 0, 0, handler);
    lua_settop(L, top);
    return status == 0;
}

} // namespace lbl
