// The Lua class "Body": constants, static functions on level bodies, properties and material globals.

#include "core/lua/lbl.h"
#include "world/body.h"
#include "world/object_lua.h"
#include "world/properties.h"

namespace zd2 {

namespace {

/// The body argument: a level object of type BODY, else a Lua argument error.
Body* bodyArg(lua_State* state, int index) {
    Body* body = asBody(readObject(state, index));
    if (!body)
        luaL_argerror(state, index, "body expected");
    // luaL_argerror raises a Lua error and does not return, so a null body never gets here and the
    // callers use the result unchecked.
    return body;
}

template <class T> T arg(lua_State* state, int index) {
    return lbl::Marshal<T>::pfnIn(state, index);
}
// Pushes one value and answers 1, the number of results Lua is to take from the stack, so a getter
// can return this call directly.
template <class T> int result(lua_State* state, T value) {
    lbl::Marshal<T>::pfnOut(state, value);
    return 1;
}

int luaGetType(lua_State* s) {
    return result<int>(s, Body::getType(bodyArg(s, 1)));
}
int luaGetRect(lua_State* s) {
    return result<Vector4<float>>(s, Body::getRect(bodyArg(s, 1)));
}
int luaGetPosition(lua_State* s) {
    return result<Vector2<float>>(s, Body::getPosition(bodyArg(s, 1)));
}
int luaSetPosition(lua_State* s) {
    // Fetched in a statement of its own: C++ leaves the evaluation order of call arguments open,
    // and this way a wrong body is reported before argument 2 is read.
    Body* body = bodyArg(s, 1);
    Body::setPosition(body, arg<Vector2<float>>(s, 2));
    return 0;
}
int luaGetRotation(lua_State* s) {
    return result<float>(s, Body::getRotation(bodyArg(s, 1)));
}
int luaSetRotation(lua_State* s) {
    Body* body = bodyArg(s, 1);
    Body::setRotation(body, arg<float>(s, 2));
    return 0;
}
int luaGetVelocity(lua_State* s) {
    return result<Vector2<float>>(s, Body::getVelocity(bodyArg(s, 1)));
}
int luaSetVelocity(lua_State* s) {
    Body* body = bodyArg(s, 1);
    Body::setVelocity(body, arg<Vector2<float>>(s, 2));
    return 0;
}
int luaSetAngularVelocity(lua_State* s) {
    Body* body = bodyArg(s, 1);
    Body::setAngularVelocity(body, arg<float>(s, 2));
    return 0;
}

// lua_setglobal pops the number just pushed, so the stack is left as it was.
void setGlobalNumber(lua_State* state, const char* name, int value) {
    lua_pushinteger(state, value);
    lua_setglobal(state, name);
}

/// "priority": kept as every object's is, then given to the geoms.
void applyBodyPriority(Object* object) {
    // Comes first so that the priority passed on to the geoms is the one boundPriority leaves
    // behind.
    boundPriority(object);
    static_cast<Body*>(object)->applyPriority();
}

} // namespace

// Needs the Lua state to exist already. Without one it returns before the property rows too, so
// that call registers nothing at all.
void luaSetupBody() {
    lua_State* state = lbl::L;
    if (!state)
        return;
    lbl::ExportClass<Body>("Body", "const Body", "Body_MT", "Body_MTP", "Body_MTC");
    registerObjectClass<Body>();
    refuseNewLevelObject("Body");
    const struct {
        const char* name;
        int value;
    } constants[] = {
        {"NORMAL", Body::NORMAL}, {"CANNON", Body::CANNON}, {"GRAVITY_WELL", Body::GRAVITY_WELL},
        {"BOMB", Body::BOMB},     {"PORTAL", Body::PORTAL}, {"NUM_BODYTYPE", Body::NUM_BODYTYPE}};
    // ExportVal is given only the name; the value travels on the Lua stack, so each number is
    // pushed immediately before its export.
    for (const auto& constant : constants) {
        lua_pushinteger(state, constant.value);
        lbl::ExportVal<Body>(constant.name);
    }
    lbl::ExportSfn<Body>("getType", &luaGetType);
    lbl::ExportSfn<Body>("getRect", &luaGetRect);
    lbl::ExportSfn<Body>("getPosition", &luaGetPosition);
    lbl::ExportSfn<Body>("setPosition", &luaSetPosition);
    lbl::ExportSfn<Body>("getRotation", &luaGetRotation);
    lbl::ExportSfn<Body>("setRotation", &luaSetRotation);
    lbl::ExportSfn<Body>("getVelocity", &luaGetVelocity);
    lbl::ExportSfn<Body>("setVelocity", &luaSetVelocity);
    lbl::ExportSfn<Body>("setAngularVelocity", &luaSetAngularVelocity);

    // The rows build on Object's table. Priority, density and update name a hook because a new
    // value has to reach beyond the field, to the geoms, the mass or the Lua function; the other
    // rows name just the field. The nullptr for material_type fills the hook's place so that the
    // formatter lands in the argument after it.
    PropertyRows<Body>(&PropertyTableOfType<Object>::table)
        .add("priority", &Body::m_priority, &applyBodyPriority)
        .add("density", &Body::m_density, &callPropertyOnSet<Body, &Body::applyDensity>)
        .addCode("update", &Body::m_update, &callPropertyOnSet<Body, &Body::applyScript>)
        .add("is_target", &Body::m_is_target)
        .add("surface_friction", &Body::m_surface_friction)
        .add("surface_softness", &Body::m_surface_softness)
        .add("surface_bounciness", &Body::m_surface_bounciness)
        .add("autolock", &Body::m_autolock)
        .add("allow_absorb", &Body::m_allow_absorb)
        .add("temporary", &Body::m_temporary)
        .add("required", &Body::m_required)
        .add("triggers_detonation", &Body::m_triggers_detonation)
        .add("immune_to_forces", &Body::m_immune_to_forces)
        .add("spin_on_detach", &Body::m_spin_on_detach)
        .add("info", &Body::m_info)
        .add("material_type", &Body::m_material_type, nullptr, &fmtMaterialType);

    // Both spellings are plain Lua globals rather than members of Body, so a script that assigns
    // to one of these names replaces the value for the scripts that read it later.
    setGlobalNumber(state, "WOOD", Body::WOOD);
    setGlobalNumber(state, "wood", Body::WOOD);
    setGlobalNumber(state, "METAL", Body::METAL);
    setGlobalNumber(state, "metal", Body::METAL);
}

} // namespace zd2
