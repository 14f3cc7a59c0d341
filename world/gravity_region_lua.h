#pragma once
// The Lua class "GravityRegion".

namespace zd2 {

/// Exports "GravityRegion" and fills its property table under the Object table.
void luaSetupGravityRegion();

} // namespace zd2
