/*
 * Connects joints to Lua scripts and to the property system. Each script function checks its first
 * argument with jointArg, converts the others from the Lua stack and passes them to a static
 * function of Joint. luaSetupJoint registers these functions and the constants, then fills the
 * property tables, where a callback on a row carries a changed setting on to the sprite or the ODE
 * joint.
 */
#include "world/joint_lua.h"

#include "core/lua/lbl.h"
#include "world/joint.h"
#include "world/joint_hinge.h"
#include "world/joint_slider.h"
#include "world/object_lua.h"
#include "world/properties.h"
#include "world/value_marshal.h"

namespace zd2 {

namespace {

/// The joint argument; anything else (another kind of object, the null object) is a script error,
/// so that no function reads another object as a joint.
Joint* jointArg(lua_State* state) {
    Joint* joint = asJoint(readObject(state, 1));
    if (!joint)
        luaL_argerror(state, 1, "a joint expected");
    // luaL_argerror does not return, so the pointer is not null here and callers need no check.
    return joint;
}

int luaGetType(lua_State* state) {
    lua_pushinteger(state, Joint::getType(jointArg(state)));
    return 1;
}

int luaSetHandlePos(lua_State* state) {
    // Taken in a statement of its own, since C++ leaves the order of evaluating call arguments
    // open; a wrong joint is thus reported before the second argument is read.
    Joint* joint = jointArg(state);
    Joint::setHandlePos(joint, marshalInVector2(state, 2));
    return 0;
}

int luaGetHandlePos(lua_State* state) {
    marshalOutVector2(state, Joint::getHandlePos(jointArg(state)));
    return 1;
}

int luaPickHandle(lua_State* state) {
    Joint* joint = jointArg(state);
    lua_pushboolean(state, Joint::pickHandle(joint, marshalInVector2(state, 2)));
    return 1;
}

int luaPickHandleInRegion(lua_State* state) {
    Joint* joint = jointArg(state);
    lua_pushboolean(state, Joint::pickHandleInRegion(joint, marshalInVector4(state, 2)));
    return 1;
}

} // namespace

void luaSetupJoint() {
    // Without a Lua state the function leaves at once, and the property tables below are not
    // filled either.
    lua_State* state = lbl::L;
    if (!state)
        return;
    installMissingValueMarshalHooks();
    lbl::ExportClass<Joint>("Joint", "const Joint", "Joint_MT", "Joint_MTP", "Joint_MTC");
    refuseNewLevelObject("Joint");

    const struct {
        const char* name;
        int value;
    } constants[] = {{"NO_JOINT", Joint::NO_JOINT},
                     {"FIXED", Joint::FIXED},
                     {"HINGE", Joint::HINGE},
                     {"SLIDER", Joint::SLIDER},
                     {"NUM_JOINTTYPE", Joint::NUM_JOINTTYPE}};
    for (const auto& constant : constants) {
        // ExportVal is given just the name, so the value has to be pushed onto the Lua stack
        // before it.
        lua_pushinteger(state, constant.value);
        lbl::ExportVal<Joint>(constant.name);
    }
    marshalOutVector2(state, Joint::NO_HANDLE_POS);
    lbl::ExportVal<Joint>("NO_HANDLE_POS");

    lbl::ExportSfn<Joint>("getType", &luaGetType);
    lbl::ExportSfn<Joint>("setHandlePos", &luaSetHandlePos);
    lbl::ExportSfn<Joint>("getHandlePos", &luaGetHandlePos);
    lbl::ExportSfn<Joint>("pickHandle", &luaPickHandle);
    lbl::ExportSfn<Joint>("pickHandleInRegion", &luaPickHandleInRegion);

    // Takes Object's table as its base, as the three kinds below take Joint's, so the breaking
    // thresholds are listed once for all of them.
    PropertyRows<Joint>(&PropertyTableOfType<Object>::table)
        .add("breaking_force", &Joint::m_breaking_force)
        .add("breaking_torque", &Joint::m_breaking_torque);

    // A fixed joint adds no rows; constructing this object is enough to give its table Joint's as
    // base.
    PropertyRows<FixedJoint> fixedRows(&PropertyTableOfType<Joint>::table);

    using H = HingeJoint;
    // Runs after a motor, limit or spring row is set and sends the whole group again, because
    // these settings depend on each other: a new stiffness, for example, changes what equal limits
    // mean. Without an ODE hinge just the member changes, and attachment sends it later.
    auto hingeParams = &callPropertyOnSet<H, &H::applyJointParameters>;
    // The position row has no callback, so a new value does not move an attached hinge; the next
    // attachToPhysics uses it. The limits are stored in radians and carry a formatter that gives
    // degrees.
    PropertyRows<H>(&PropertyTableOfType<Joint>::table)
        .add("texture", &H::m_texture, &callPropertyOnSet<H, &H::applyTexture>)
        .add("color", &H::m_color)
        .add("position", &H::m_position)
        .add("angular_velocity", &H::m_angular_velocity, hingeParams)
        .add("rotation_limit_lo", &H::m_rotation_limit_lo, hingeParams, &fmtHingeJointRotationLimit)
        .add("rotation_limit_hi", &H::m_rotation_limit_hi, hingeParams, &fmtHingeJointRotationLimit)
        .add("hinge_stiffness", &H::m_hinge_stiffness, hingeParams)
        .add("hinge_damping", &H::m_hinge_damping, hingeParams);

    using S = SliderJoint;
    auto sliderParams = &callPropertyOnSet<S, &S::applyJointParameters>;
    // The last six rows share the parameter callback; color, position and play_spring_sound have
    // none. The limits here are distances along the axis, so they take no degree formatter.
    PropertyRows<S>(&PropertyTableOfType<Joint>::table)
        .add("texture", &S::m_texture, &callPropertyOnSet<S, &S::applyTexture>)
        .add("color", &S::m_color)
        .add("position", &S::m_position)
        .add("play_spring_sound", &S::m_play_spring_sound)
        .add("spring_stiffness", &S::m_spring_stiffness, sliderParams)
        .add("spring_damping", &S::m_spring_damping, sliderParams)
        .add("position_limit_lo", &S::m_position_limit_lo, sliderParams)
        .add("position_limit_hi", &S::m_position_limit_hi, sliderParams)
        .add("linear_velocity", &S::m_linear_velocity, sliderParams)
        .add("linear_velocity_max_force", &S::m_linear_velocity_max_force, sliderParams);
}


} // namespace zd2
