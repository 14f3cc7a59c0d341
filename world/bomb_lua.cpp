// The Lua class "Bomb": no functions of its own, two properties under the Body table.

#include "world/bomb_lua.h"

#include "core/lua/lbl.h"
#include "world/bomb.h"
#include "world/object_lua.h"
#include "world/properties.h"

namespace zd2 {

void luaSetupBomb() {
    if (!lbl::L)
        return;
    lbl::ExportClass<Bomb>("Bomb", "const Bomb", "Bomb_MT", "Bomb_MTP", "Bomb_MTC");
    refuseNewLevelObject("Bomb");
    PropertyRows<Bomb>(&PropertyTableOfType<Body>::table)
        .add("tnt_amount", &Bomb::m_tnt_amount)
        .add("triggered", &Bomb::m_triggered);
}


} // namespace zd2
