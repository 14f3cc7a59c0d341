#pragma once

namespace zd2 {

/// Registers the class "Joint" with its constants and functions, and fills the property tables of
/// the three joint kinds (run on "luaReady").
void luaSetupJoint();

} // namespace zd2
