#pragma once
// What the object manager can make, and what it needs to know of kinds built elsewhere. Every kind of
// level object registers one way: `registerObjectKinds` calls each kind's own register function (beside
// the kind's class, below) and puts each kind's Lua class set-up into its "luaReady" slot
// (core/lua_ready.h). The game calls it once, at "initialize"; tests call it through their shared
// environment. Nothing registers from a file-level global.
//
// An entry left empty means the manager cannot make that kind: createBody, createJoint,
// createGravityRegion and createRagdoll then return Object::null and list nothing. Bodies of type
// NORMAL are made from the start.

#include "core/vector2.h"
#include "world/body.h"

namespace zd2 {

using BodyMaker = Body* (*)();
using ObjectMaker = Object* (*)();
/// A ragdoll fired by the cannon (a body of type CANNON) at a position and velocity in pixels.
using RagdollMaker = Object* (*)(Object* cannon, const Vector2<float>& position,
                                 const Vector2<float>& velocity);

/// What the manager asks of cannons (bodies of type CANNON).
struct CannonOps {
    /// Turns the cannon's "active" on or off, with its animation.
    void (*changeActive)(Object* cannon, bool active) = nullptr;
    /// The cannon's "active" property.
    bool (*isActive)(const Object* cannon) = nullptr;
};

/// What the manager asks of ragdolls.
struct RagdollOps {
    /// Pixels.
    Vector2<float> (*getSimulatedPosition)(const Object* ragdoll) = nullptr;
    /// The ragdoll drops its link to the cannon that fired it when that is this cannon.
    void (*forgetCannon)(Object* ragdoll, const Object* cannon) = nullptr;
    /// The ragdoll drops its link to the portal it last left when that is this portal.
    void (*forgetPortal)(Object* ragdoll, const Object* portal) = nullptr;
};

/// The two parent slots (0 and 1) of a joint, which bodies fill and clear as they take the joint as a
/// child and let it go.
struct JointLinks {
    Body* (*getParent)(const Object* joint, int slot) = nullptr;
    void (*setParent)(Object* joint, int slot, Body* body) = nullptr;
};

inline constexpr int kMaxJointTypes = 8;

struct ObjectKinds {
    BodyMaker bodies[Body::NUM_BODYTYPE] = {};
    ObjectMaker joints[kMaxJointTypes] = {}; ///< by joint type; 0 is "no joint" and stays empty
    ObjectMaker gravityRegion = nullptr;
    RagdollMaker ragdoll = nullptr;
    CannonOps cannon;
    RagdollOps ragdolls;
    JointLinks jointLinks;
};

/// The one table, made on first use with bodies of type NORMAL only.
ObjectKinds& objectKinds();

/// Fills the table with every kind built in this folder and the "luaReady" slots with their Lua class
/// set-ups. Calling it again changes nothing.
void registerObjectKinds();

// Each kind's own part of registerObjectKinds, defined beside its class.
void registerBombKind(ObjectKinds& kinds);
void registerCannonKind(ObjectKinds& kinds);
void registerGravityRegionKind(ObjectKinds& kinds);
void registerGravityWellKind(ObjectKinds& kinds);
void registerJointKinds(ObjectKinds& kinds);
void registerPortalKind(ObjectKinds& kinds);
void registerRagdollKind(ObjectKinds& kinds);

} // namespace zd2
