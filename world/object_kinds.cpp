/*
 * Holds the one table of object makers and fills it. The table starts with the maker for NORMAL
 * bodies, then registerObjectKinds passes it to each kind's register function and assigns the Lua
 * set-up functions to their slots.
 */
#include "world/object_kinds.h"

#include "core/lua_ready.h"
#include "world/bomb_lua.h"
#include "world/cannon_lua.h"
#include "world/gravity_region_lua.h"
#include "world/gravity_well_lua.h"
#include "world/joint_lua.h"
#include "world/portal_lua.h"
#include "world/world_lua.h"

namespace zd2 {

ObjectKinds& objectKinds() {
    static ObjectKinds kinds = [] {
        ObjectKinds k;
        // A lambda without captures converts to the plain function pointer that BodyMaker is.
        k.bodies[Body::NORMAL] = []() -> Body* { return new Body(Body::NORMAL); };
        return k;
    }();
    return kinds;
}

void registerObjectKinds() {
    ObjectKinds& kinds = objectKinds();
    registerBombKind(kinds);
    registerCannonKind(kinds);
    registerGravityRegionKind(kinds);
    registerGravityWellKind(kinds);
    registerJointKinds(kinds);
    registerPortalKind(kinds);
    registerRagdollKind(kinds);

    using evt::LuaReadySlot;
    // The slots do not match the calls above one for one: Body, Geom, Object and ObjectManager
    // have only a set-up, ragdolls only a register function.
    evt::setLuaReadySetup(LuaReadySlot::Body, &luaSetupBody);
    evt::setLuaReadySetup(LuaReadySlot::Bomb, &luaSetupBomb);
    evt::setLuaReadySetup(LuaReadySlot::Cannon, &luaSetupCannon);
    evt::setLuaReadySetup(LuaReadySlot::Geom, &luaSetupGeom);
    evt::setLuaReadySetup(LuaReadySlot::GravityWell, &luaSetupGravityWell);
    evt::setLuaReadySetup(LuaReadySlot::Joint, &luaSetupJoint);
    evt::setLuaReadySetup(LuaReadySlot::Object, &luaSetupObject);
    evt::setLuaReadySetup(LuaReadySlot::ObjectManager, &luaSetupObjectManager);
    evt::setLuaReadySetup(LuaReadySlot::GravityRegion, &luaSetupGravityRegion);
    evt::setLuaReadySetup(LuaReadySlot::Portal, &luaSetupPortal);
}

} // namespace zd2
