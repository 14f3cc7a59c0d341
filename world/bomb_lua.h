#pragma once
// The Lua class "Bomb".

namespace zd2 {

/// Exports "Bomb" and fills its property table ("tnt_amount", "triggered") under the Body table.
void luaSetupBomb();

} // namespace zd2
