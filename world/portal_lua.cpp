// The Lua class "Portal": no functions of its own, three properties under the Body table.

#include "world/portal_lua.h"

#include "core/lua/lbl.h"
#include "world/portal.h"
#include "world/object_lua.h"
#include "world/properties.h"

namespace zd2 {

void luaSetupPortal() {
    if (!lbl::L)
        return;
    lbl::ExportClass<Portal>("Portal", "const Portal", "Portal_MT", "Portal_MTP", "Portal_MTC");
    refuseNewLevelObject("Portal");
    PropertyRows<Portal>(&PropertyTableOfType<Body>::table)
        .add("warp_texture", &Portal::m_warp_texture_name,
             &callPropertyOnSet<Portal, &Portal::applyWarpTexture>)
        .addName("destination", &Portal::m_destination, &callPropertyOnSet<Portal, &Portal::applyDestination>)
        .add("direction", &Portal::m_direction);
}


} // namespace zd2
