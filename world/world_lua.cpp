/*
 * Hands four class set-up functions to their luaReady slots; it passes only their addresses and
 * calls none of them itself.
 */
#include "world/world_lua.h"

#include "core/lua_ready.h"
#include "world/object_lua.h"

namespace zd2 {

void registerWorldLuaSetups() {
    evt::setLuaReadySetup(evt::LuaReadySlot::Body, &luaSetupBody);
    evt::setLuaReadySetup(evt::LuaReadySlot::Geom, &luaSetupGeom);
    evt::setLuaReadySetup(evt::LuaReadySlot::Object, &luaSetupObject);
    evt::setLuaReadySetup(evt::LuaReadySlot::ObjectManager, &luaSetupObjectManager);
}

} // namespace zd2
