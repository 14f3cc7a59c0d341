// The Lua class "GravityWell": no functions of its own, three properties under the Body table.

#include "world/gravity_well_lua.h"

#include "core/lua/lbl.h"
#include "world/gravity_well.h"
#include "world/object_lua.h"
#include "world/properties.h"

namespace zd2 {

void luaSetupGravityWell() {
    if (!lbl::L)
        return;
    lbl::ExportClass<GravityWell>("GravityWell", "const GravityWell", "GravityWell_MT", "GravityWell_MTP",
                                  "GravityWell_MTC");
    refuseNewLevelObject("GravityWell");
    PropertyRows<GravityWell>(&PropertyTableOfType<Body>::table)
        .add("pull", &GravityWell::m_pull)
        .add("pull_power", &GravityWell::m_pull_power,
             &callPropertyOnSet<GravityWell, &GravityWell::applyPullPower>)
        .add("show_particles", &GravityWell::m_show_particles);
}


} // namespace zd2
