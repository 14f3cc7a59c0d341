/*
 * Publishes the two collision events; the cannon payload is a local, gone once the call returns.
 */
#include "world/hit_events.h"

#include "core/event.h"

namespace zd2 {

void publishTargetHit() {
    evt::doPublish(kTargetHitEvent, nullptr);
}

void publishCannonSwitch(Object* cannon, Object* ragdoll) {
    CannonInfo info{cannon, ragdoll};
    evt::doPublish(kCannonSwitchEvent, &info);
}

} // namespace zd2
