#pragma once
// What the object manager can make, and what it needs to know of kinds built elsewhere. Each kind of
// level object fills its entries from its own source file with a file-level registration:
//
//     static zd2::ObjectKindRegistration g_cannon_kind([] {
//         zd2::objectKinds().bodies[zd2::Body::CANNON] = [] () -> zd2::Body* { return new zd2::Cannon(); };
//         zd2::objectKinds().cannon = {&cannonChangeActive, &cannonIsActive};
//     });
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

/// The one table, made on first use (so registrations may run during static initialisation).
ObjectKinds& objectKinds();

/// Runs a registration function once, from a file-level global.
struct ObjectKindRegistration {
    explicit ObjectKindRegistration(void (*registration)()) { registration(); }
};

} // namespace zd2
