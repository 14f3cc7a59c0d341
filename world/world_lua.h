#pragma once
// The Lua class set-ups of the level objects.

namespace zd2 {

void luaSetupObject();
void luaSetupBody();
void luaSetupGeom();
void luaSetupObjectManager();

/// Fills the "luaReady" slots (core/lua_ready.h) of every level-object class built here. The game's Lua
/// start-up calls it before publishing "luaReady"; tests call it and then evt::runLuaReadySetups().
void registerWorldLuaSetups();

} // namespace zd2
