#pragma once
// The environment level scripts run in. The state keeps the whole standard library for the game's own
// scripts (the support module is found and loaded through package and require at start); a level
// sees none of it but what plain values need: a sandbox is a fresh table holding
//
//   - the base functions assert, error, ipairs, next, pairs, pcall, select, tonumber, tostring, type
//     and unpack, and a print that writes a line to the game's debug log;
//   - copies of the string (without dump), table and math libraries;
//   - every global the game exported (classes, objects, functions, constants: anything not put there
//     by the standard libraries), tables among them copied, the tables inside them too, so that what a
//     level writes stays in its own sandbox.
//
// No file, process, module loading, environment or debug access, no metatables, no bytecode. Each level
// load makes a new sandbox current; chunks, update texts and "runScript" texts of levels compile in
// the current one. Values the game exported that are themselves standard functions or tables (an
// alias of os.remove) are left out. Methods of strings ("x"):rep(3) resolve in the string table of the
// current sandbox for every function but the game's own (those whose environment is the globals), which
// keep the whole library: ("").dump is nil to a level.

#include "core/lua/state.h"

#include <cstddef>

namespace lbl {

/// Remembers the globals of the standard libraries as they are now, and makes strings' methods resolve
/// as above (part of Initialize).
void RecordStandardNames();

/// Makes a new sandbox the current one, after letting the current one go (ReleaseSandbox) when there is
/// one; false, with no sandbox current, when it cannot be made. Pushes nothing.
bool NewSandbox();
/// Lets the current sandbox go with what hangs from it and collects the garbage (CollectGarbage): what
/// the last level left is free, and the state holds what it held before that level. No sandbox is
/// current afterwards.
void ReleaseSandbox();
/// Pushes the current sandbox, or nil when there is none.
void PushSandbox(lua_State* state);
/// Gives the Lua function at `index` the current sandbox as its environment; nothing without one.
void PlaceInSandbox(lua_State* state, int index);

/// Compiles the text (a precompiled chunk only with TextOrBinary) and runs it in the current sandbox
/// (a new one when there is none) under the limits. False with one alert when it fails, whether it was
/// refused, did not compile (the compiler's message) or failed while running; the stack as it was.
bool RunInSandbox(const char* data, std::size_t length, const char* chunkName,
                  ChunkMode mode = ChunkMode::TextOnly);

} // namespace lbl
