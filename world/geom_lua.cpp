// The Lua class "Geom": shape globals, static functions on level geoms and the geom properties.

#include "core/lua/lbl.h"
#include "world/geom.h"
#include "world/object_lua.h"
#include "world/properties.h"

namespace zd2 {

namespace {

// Callers use the result without a null test: luaL_argerror raises a Lua error and does not
// return, so the last line is reached only with a geom.
Geom* geomArg(lua_State* state, int index) {
    Geom* geom = asGeom(readObject(state, index));
    if (!geom)
        luaL_argerror(state, index, "geom expected");
    return geom;
}

int luaGetSimulatedPosition(lua_State* s) {
    // Pushes exactly one Lua value, which is what the returned count of 1 tells Lua.
    lbl::Marshal<Vector2<float>>::pfnOut(s, Geom::getSimulatedPosition(geomArg(s, 1)));
    return 1;
}

int luaGetSimulatedRotation(lua_State* s) {
    lua_pushnumber(s, Geom::getSimulatedRotation(geomArg(s, 1)));
    return 1;
}

/// "texture": a long label's name is read only as far as the geom keeps it, its style with it.
void setTextureName(lua_State* state, Object* object, size_t location, int index) {
    propertyField<std::string>(object, location) = boundedTextureName(propertyTextArg(state, index));
}

} // namespace

void luaSetupGeom() {
    lua_State* state = lbl::L;
    // Without a Lua state nothing below runs, so the class, the globals and the property rows are
    // all left out.
    if (!state)
        return;
    const struct {
        const char* name;
        int value;
    } globals[] = {
        {"BOX", Geom::BOX}, {"box", Geom::BOX}, {"CIRCLE", Geom::CIRCLE}, {"circle", Geom::CIRCLE}};
    // Both spellings of a shape name get the same number, so scripts may write BOX or box.
    for (const auto& global : globals) {
        lua_pushinteger(state, global.value);
        lua_setglobal(state, global.name);
    }
    lbl::ExportClass<Geom>("Geom", "const Geom", "Geom_MT", "Geom_MTP", "Geom_MTC");
    registerObjectClass<Geom>();
    refuseNewLevelObject("Geom");
    lbl::ExportSfn<Geom>("getSimulatedPosition", &luaGetSimulatedPosition);
    lbl::ExportSfn<Geom>("getSimulatedRotation", &luaGetSimulatedRotation);

    // Position and rotation share one hook, updateBody, while rows without a hook only change the
    // field.
    PropertyRows<Geom>(&PropertyTableOfType<Object>::table)
        .add("texture", &Geom::m_texture_name, &callPropertyOnSet<Geom, &Geom::applyTexture>)
        .add("color", &Geom::m_color)
        .add("position", &Geom::m_position, &callPropertyOnSet<Geom, &Geom::updateBody>)
        .add("rotation", &Geom::m_rotation, &callPropertyOnSet<Geom, &Geom::updateBody>)
        .add("size", &Geom::m_size, &callPropertyOnSet<Geom, &Geom::applySize>)
        .add("size_visible", &Geom::m_size_visible, &callPropertyOnSet<Geom, &Geom::forgetBodyRect>)
        .add("geom_type", &Geom::m_geom_type, &callPropertyOnSet<Geom, &Geom::applyGeomType>)
        .add("collision_bits", &Geom::m_collision_bits)
        .add("collides_with_ragdolls", &Geom::m_collides_with_ragdolls)
        .add("tile_texture", &Geom::m_tile_texture)
        .add("bumpmapped", &Geom::m_bumpmapped);
    // Must follow the rows above, which create the binding. Only its setter is swapped before it
    // is stored back, so whatever else the row put into the binding stays.
    PropertyBinding texture = PropertyTableOfType<Geom>::table.getBinding("texture");
    texture.set = &setTextureName;
    PropertyTableOfType<Geom>::table.setBinding("texture", texture);
    // The formats are attached by property name, after the rows that introduce those names.
    PropertyTableOfType<Geom>::table.setFmt("rotation", &fmtGeomRotation);
    PropertyTableOfType<Geom>::table.setFmt("geom_type", &fmtGeomType);
}

} // namespace zd2
