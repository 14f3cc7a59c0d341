#pragma once
// The Lua class "GravityWell".

namespace zd2 {

/// Exports "GravityWell" and fills its property table ("pull", "pull_power", "show_particles").
void luaSetupGravityWell();

} // namespace zd2
