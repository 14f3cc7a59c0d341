#pragma once
// The Lua class set-ups of the level objects without a file of their own; registerObjectKinds
// (world/object_kinds.h) puts them into their "luaReady" slots with the others.

namespace zd2 {

void luaSetupObject();
void luaSetupBody();
void luaSetupGeom();
void luaSetupObjectManager();

} // namespace zd2
