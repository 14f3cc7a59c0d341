#pragma once

namespace zd2 {

/// Registers the class "Cannon" with "aim", "fire" and "fireObject", and fills its property table
/// (run on "luaReady").
void luaSetupCannon();

} // namespace zd2
