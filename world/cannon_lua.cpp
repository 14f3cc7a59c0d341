/*
 * Binds the cannon to Lua: three script functions and a property table on top of the one for
 * bodies. Each function first turns its first argument into a cannon, or raises a script error,
 * then reads the remaining arguments and forwards to the C++ method. Property writes go straight
 * to the fields, and some run a hook afterwards.
 */
#include "world/cannon_lua.h"

#include "core/lua/lbl.h"
#include "world/cannon.h"
#include "world/object_lua.h"
#include "world/properties.h"
#include "world/value_marshal.h"

namespace zd2 {

namespace {

/// The cannon argument; any other object is a script error rather than a body read as a cannon.
Cannon* cannonArg(lua_State* state) {
    // A failed check does not come back: luaL_argerror leaves through Lua's error jump, so callers
    // can use the result without a null test.
    Cannon* cannon = asCannon(readObject(state, 1));
    if (!cannon)
        luaL_argerror(state, 1, "a cannon expected");
    return cannon;
}

int luaAim(lua_State* state) {
    Cannon* cannon = cannonArg(state);
    cannon->aim(marshalInVector2(state, 2));
    return 0;
}

int luaFire(lua_State* state) {
    Cannon* cannon = cannonArg(state);
    // A refused shot, such as one within the shot interval, reaches the script as false, not as an
    // error.
    lua_pushboolean(state, Cannon::fire(cannon, marshalInVector2(state, 2)));
    return 1;
}

int luaFireObject(lua_State* state) {
    Cannon* cannon = cannonArg(state);
    Object* object = readObject(state, 2);
    // The object takes argument 2, so the target moves to 3.
    lua_pushboolean(state, Cannon::fireObject(cannon, object, marshalInVector2(state, 3)));
    return 1;
}

} // namespace

void luaSetupCannon() {
    if (!lbl::L)
        return;
    installMissingValueMarshalHooks();
    lbl::ExportClass<Cannon>("Cannon", "const Cannon", "Cannon_MT", "Cannon_MTP", "Cannon_MTC");
    refuseNewLevelObject("Cannon");
    lbl::ExportSfn<Cannon>("aim", &luaAim);
    lbl::ExportSfn<Cannon>("fire", &luaFire);
    lbl::ExportSfn<Cannon>("fireObject", &luaFireObject);

    using C = Cannon;
    // Rows with a callback need more than the stored value: a new texture name must also load its
    // texture, and "active" must start the turn. The two rotations pass null there because their
    // extra function only formats.
    PropertyRows<C>(&PropertyTableOfType<Body>::table)
        .add("texture", &C::m_texture_name, &callPropertyOnSet<C, &C::applyTexture>)
        .add("inactive_texture", &C::m_inactive_texture_name, &callPropertyOnSet<C, &C::applyTextureInactive>)
        .add("color", &C::m_color)
        .add("camera_position", &C::m_camera_position)
        .add("camera_zoom", &C::m_camera_zoom)
        .add("active", &C::m_active, &callPropertyOnSet<C, &C::applyActive>)
        .add("angle_range_limit", &C::m_angle_range_limit)
        .add("follow", &C::m_follow)
        .add("rotation", &C::m_rotation, nullptr, &fmtCannonRotation)
        .add("inactive_rotation", &C::m_inactive_rotation, nullptr, &fmtCannonInactiveRotation)
        .add("lock_range", &C::m_lock_range);
}


} // namespace zd2
