#pragma once
// The Lua class "Portal".

namespace zd2 {

/// Exports "Portal" and fills its property table ("warp_texture", "destination", "direction").
void luaSetupPortal();

} // namespace zd2
