#pragma once
// The game's Lua start-up and script glue: the one Lua state of level and support scripts, the Lua
// forms of vectors, colours and strings, the functions "printForLua", "publishEvent" and "getTime",
// the module search in the "scr" folders of the search paths, "luaReady", and `require 'support'`.
// Main thread only.

#include <cstddef>
#include <string>

struct lua_State;

namespace zd2 {

/// Starts Lua (once, from the game's "initialize", after the search paths are set): see zd2lua.cpp.
void initializeLua();

/// Makes a new level sandbox current (core/lua/sandbox.h: what the last level left is collected
/// first), with an instance of the support module of its own: nothing a level leaves in its globals or
/// in `support` reaches the next. False when it could not be made (a sandbox without its own support
/// module still counts as made).
bool newLevelEnvironment();
/// Lets the level environment go with everything the level left in Lua (core/lua/sandbox.h), so that
/// the state holds what it held before the level; the next level or "runScript" text gets a new one.
void releaseLevelEnvironment();
/// Runs a level's text in a new level environment under the script limits; false when it does not
/// compile or fails while running. A precompiled chunk only when `allowBinary`.
bool runLevelScript(const char* data, std::size_t size, const char* chunkName, bool allowBinary);

/// Hands the text to the debug print, as a message and never as a format.
void printForLua(const char* text);
/// Publishes the named event with the text as payload. A teardown event published while a level chunk
/// or an update pass runs is published when that pass ends (gameplay/script_pass.h). The scripts'
/// "publishEvent" reaches it only for the events a level may publish (gameplay/level_events.h).
void publishEvent(const char* name, const char* text);

/// "runScript": runs the payload text as Lua in the current level's sandbox, or in a new level
/// environment when the level has been cleared (a debugging aid; levels may not publish it).
void runScript(void* user, void* payload);
/// "shutdown": closes the Lua state.
void shutdownLua(void* user, void* payload);

/// The package.path value for the current search paths: "<dir>/scr/?.lua;<dir>/scr/?.luc;" per
/// non-empty search directory, in search order, with every backslash turned into '/'.
std::string buildPackagePath();
/// Sets package.path of the state to the text, as a value (no Lua is compiled from it).
void setPackagePath(lua_State* state, const std::string& path);

} // namespace zd2
