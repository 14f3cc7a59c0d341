// The Lua class "GravityRegion": no functions of its own; its properties under the Object table.

#include "world/gravity_region_lua.h"

#include "core/lua/lbl.h"
#include "world/gravity_region.h"
#include "world/object_lua.h"
#include "world/properties.h"

namespace zd2 {

void luaSetupGravityRegion() {
    // Also leaves the property table unfilled when there is no Lua state.
    if (!lbl::L)
        return;
    lbl::ExportClass<GravityRegion>("GravityRegion", "const GravityRegion", "GravityRegion_MT",
                                    "GravityRegion_MTP", "GravityRegion_MTC");
    refuseNewLevelObject("GravityRegion");
    // Rotation and force share applyGravity because the gravity vector is made from both, and it
    // is stored rather than worked out on use. Position, size, colour and the animation speeds
    // need no hook: the region reads those fields afresh whenever it tests a point, scrolls or
    // draws. The two texture names do need one, since each has a loaded texture to replace.
    PropertyRows<GravityRegion>(&PropertyTableOfType<Object>::table)
        .add("position", &GravityRegion::m_position)
        .add("size", &GravityRegion::m_size)
        .add("bg_texture", &GravityRegion::m_bg_texture_name,
             &callPropertyOnSet<GravityRegion, &GravityRegion::applyTexture1>)
        .add("texture", &GravityRegion::m_texture_name,
             &callPropertyOnSet<GravityRegion, &GravityRegion::applyTexture2>)
        .add("rotation", &GravityRegion::m_rotation,
             &callPropertyOnSet<GravityRegion, &GravityRegion::applyGravity>)
        .add("force", &GravityRegion::m_force,
             &callPropertyOnSet<GravityRegion, &GravityRegion::applyGravity>)
        .add("bg_animation_speed", &GravityRegion::m_bg_animation_speed)
        .add("animation_speed", &GravityRegion::m_animation_speed)
        .add("color", &GravityRegion::m_color);
    // Set after the rows, which introduce the name "rotation".
    PropertyTableOfType<GravityRegion>::table.setFmt("rotation", &fmtGravityRegionRotation);
}


} // namespace zd2
