#pragma once
// The one Lua state of the process and how chunks run in it. Every lbl operation works on lbl::L; the
// marshalling hooks use the state they are given. Main thread only.
//
// Lua is Debian's C++ build: a Lua error unwinds as a C++ exception, so destructors of locals in our
// adapters run. Never catch(...) across a Lua call.

#include <cstddef>
#include <string>
#include <lua.hpp>

namespace lbl {

using AlertFn = void (*)(const char* text);
using AllocFn = void* (*)(size_t size);
using FreeFn = void (*)(void* block);

/// The current state; null until Initialize succeeds.
extern lua_State* L;
/// True when L was adopted from the caller: the layer never closes it.
extern bool g_bLuaExt;
/// Changes whenever L is replaced or closed; Table and Callback handles made under another value are
/// stale and never touch L.
extern unsigned g_stateSerial;

extern AlertFn pfnAlert; ///< message sink of the layer; DefAlert by default
extern AllocFn pfnAlloc; ///< block allocation for the created state; DefAlloc by default
extern FreeFn pfnFree;   ///< frees blocks of pfnAlloc; DefFree by default

/// "return ", the prefix SetLuaObject evaluates a dotted base name with.
extern const char* const g_szReturn;

/// Writes the text and a newline to standard output.
void DefAlert(const char* text);
/// A new byte array, or null when it cannot be had (never throws: Lua must see the null).
void* DefAlloc(size_t size);
/// Deletes a block of DefAlloc; null is fine.
void DefFree(void* block);

/// Creates a state (or adopts `outside`), installs the built-in marshal hooks and the non-null hooks
/// given, opens the standard libraries and exports the "Callback" class. A state this layer created
/// before is closed first. False, with no state, when the state or a library cannot be made.
///
/// In a created state scripts cannot start programs or load native code: os.execute, io.popen,
/// package.loadlib and the C-module searchers are removed. loadstring and load take text only;
/// loadfile and dofile take a precompiled chunk only from a file inside the resource directory (as
/// require does) and never read standard input. The string functions that could hold the game in one
/// C call are the safe ones (safe_string.h), every call of the layer runs under the script limits
/// (limits.h), and what the globals hold now is remembered as the standard library, which level
/// sandboxes leave out (sandbox.h). An adopted state is left as it is.
bool Initialize(lua_State* outside, AlertFn alert, AllocFn alloc, FreeFn free);
/// Closes the state unless it was adopted (then it is left alone).
void Shutdown();
/// Passes the text to the alert hook.
void Alert(const char* text);
/// A full collection that frees what finalized objects held too: an object with a finalizer (a
/// "Callback" object, a handle of the game's) keeps what it leads to alive through the collection that
/// runs its finalizer, until the next one. Nothing without a state.
void CollectGarbage();

/// Which chunks a run accepts. Lua 5.1 does not verify precompiled chunks, so they are accepted only
/// from files under the resource directories; text from anywhere else runs as text only.
enum class ChunkMode {
    TextOnly,     ///< a precompiled chunk fails like a chunk that does not compile
    TextOrBinary, ///< for resource files only (luac5.1 output of this same Lua build)
};

/// Compiles and runs Lua text in the globals, under the script limits: the game's own text, never a
/// level's (RunInSandbox, sandbox.h). False when it does not compile (no alert) or fails while running
/// (one alert through ErrorHandler); the stack height is unchanged either way.
bool RunString(const char* text);
/// As RunString for a buffer of `length` bytes named `chunkName` in messages.
bool RunBuffer(const char* data, size_t length, const char* chunkName, ChunkMode mode = ChunkMode::TextOnly);

/// Stores the value on top of the stack (and pops it) under a global name, or under "a.b.c" as field c
/// of the table a.b. Failures go to the alert hook and leave the stack as before the value was pushed.
void SetLuaObject(const char* name);

/// After a failed protected call: "source:line: message" for the innermost Lua level, or the message on
/// top of the stack when there is none. A shared buffer, overwritten by the next call.
const char* GetError();

/// The error value at `index` as a text a person can read: a string or number as it is, a value with a
/// __tostring metamethod through it, anything else as "error object is a <type> value" (or nil, or a
/// boolean with its value). Never empty.
std::string DescribeError(lua_State* state, int index);
/// Message handler of every protected call the layer makes: passes the message (DescribeError) to the
/// alert hook and returns no value.
int ErrorHandler(lua_State* state);
/// Pushes ErrorHandler and returns its stack index.
int InstallErrorHandler();
/// Pops one value (the handler).
void RemoveErrorHandler();
/// Runs a library opener under a protected call with ErrorHandler; true when it succeeded.
bool OpenLib(lua_CFunction opener);

} // namespace lbl
