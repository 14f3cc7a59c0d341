#pragma once
// The two events the collision pass publishes for the game above it: a ragdoll touched a target
// ("targetHit", no payload) or entered another cannon ("cannonSwitch", a CannonInfo). The game declares
// the events among its members; their payload type is this one, so that publisher and subscriber share
// one declaration.

namespace zd2 {

class Object;

/// The payload of "cannonSwitch", valid during the publish: the cannon a ragdoll touched (a body of
/// type CANNON) and that ragdoll.
struct CannonInfo {
    Object* cannon = nullptr;
    Object* ragdoll = nullptr;
};

inline constexpr const char* kTargetHitEvent = "targetHit";
inline constexpr const char* kCannonSwitchEvent = "cannonSwitch";

/// Publishes "targetHit".
void publishTargetHit();
/// Publishes "cannonSwitch" with the cannon and the ragdoll.
void publishCannonSwitch(Object* cannon, Object* ragdoll);

} // namespace zd2
