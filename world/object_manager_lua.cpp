// The Lua class "ObjectManager" and the global "object_mgr".

#include "core/lua/lbl.h"
#include "world/object_lua.h"
#include "world/object_manager.h"

namespace zd2 {

// Registers the class first, then its methods, and last publishes the single manager as a global.
// Without a Lua state it does nothing.
void luaSetupObjectManager() {
    lua_State* state = lbl::L;
    if (!state)
        return;
    using M = ObjectManager;
    lbl::ExportClass<M>("ObjectManager", "const ObjectManager", "ObjectManager_MT", "ObjectManager_MTP",
                        "ObjectManager_MTC");
    // A second manager's objects would live outside the level, with nothing to release them.
    refuseNew("ObjectManager", "there is only one object manager; use the global 'object_mgr'");
    // The flag follows the method's constness: MfnCaller goes with false, MfncCaller with true for
    // const methods, so change both together.
    lbl::ExportMfn<M>("createGeometry", lbl::MfnCaller<&M::createGeometry>, false);
    lbl::ExportMfn<M>("createBody", lbl::MfnCaller<&M::createBody>, false);
    lbl::ExportMfn<M>("createJoint", lbl::MfnCaller<&M::createJoint>, false);
    lbl::ExportMfn<M>("createGravityRegion", lbl::MfnCaller<&M::createGravityRegion>, false);
    // Called from a script during the update pass, this only queues the object, which stays listed
    // until the pass ends.
    lbl::ExportMfn<M>("releaseObject", lbl::MfnCaller<&M::releaseObject>, false);
    lbl::ExportMfn<M>("getObjectsOfType", lbl::MfncCaller<&M::getObjectsOfType>, true);
    lbl::ExportMfn<M>("getObjectWithName", lbl::MfncCaller<&M::getObjectWithName>, true);
    lbl::ExportMfn<M>("getKillRadius", lbl::MfncCaller<&M::getKillRadius>, true);
    // Culling compares squared distances, so a radius of -50 acts like 50: both give 2500.
    lbl::ExportMfn<M>("setKillRadius", lbl::MfnCaller<&M::setKillRadius>, false);
    lbl::ExportMfn<M>("setActiveCannon", lbl::MfnCaller<&M::setActiveCannon>, false);
    lbl::ExportMfn<M>("resetActiveCannon", lbl::MfnCaller<&M::resetActiveCannon>, false);
    // lua_setglobal pops the stack top, so the manager's pointer must be the last value pushed
    // before it.
    lbl::MarshalPtrOut<M>(state, &g_object_mgr);
    lua_setglobal(state, "object_mgr");
}

} // namespace zd2
