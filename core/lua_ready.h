#pragma once
// The Lua class set-ups that run when "luaReady" is published, as one explicit ordered table.
//
// Each scriptable class exports itself to Lua from a function in its own `<name>_lua.cpp`. Those
// functions are not registered by file-level globals (the linker drops unreferenced object files of a
// static library, and static initialisation order across files is not defined). Instead one function
// fills every slot (the level objects' `zd2::registerObjectKinds`, which the game calls at
// "initialize"), for example
//
//     evt::setLuaReadySetup(evt::LuaReadySlot::Cannon, &zd2::luaSetupCannon);
//
// and the game subscribes `evt::subscribeLuaReadySetups()` once; publishing "luaReady" then runs the
// filled slots in the fixed order of `evt::LuaReadySlot`, whatever the order in which they were filled.

#include <array>

namespace evt {

/// The order in which the class set-ups run.
enum class LuaReadySlot {
    Body,
    Bomb,
    Cannon,
    Geom,
    GravityWell,
    Joint,
    Object,
    ObjectManager,
    GravityRegion,
    Portal,
    Count,
};
/// "body", "bomb", "cannon", "geom", "gravity well", "joint", "object", "object manager",
/// "gravity region", "portal".
const char* luaReadySlotName(LuaReadySlot slot);

using LuaSetup = void (*)();

/// Fills one slot; filling it again replaces the set-up; null empties it.
void setLuaReadySetup(LuaReadySlot slot, LuaSetup setup);
LuaSetup getLuaReadySetup(LuaReadySlot slot);
/// Runs every filled slot in slot order. Empty slots are skipped.
void runLuaReadySetups();
/// Subscribes `runLuaReadySetups` to "luaReady" (once; calling again changes nothing).
void subscribeLuaReadySetups();

} // namespace evt
