#include "world/world_lua.h"

#include "core/lua_ready.h"
#include "world/object_lua.h"

namespace zd2 {

void registerWorldLuaSetups() {
    evt::setLuaReadySetup(evt::LuaReadySlot::Object, &luaSetupObject);
}

} // namespace zd2
