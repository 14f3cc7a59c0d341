// The Lua class "Game" of level scripts and the global `game`.

#include "core/lua/lbl.h"
#include "gameplay/game.h"
#include "services/camera.h"

namespace zd2 {

namespace {

/// Scripts use the one game through `game`; a second game object would declare every game event again.
int refuseNewGame(lua_State* state) {
    // luaL_error leaves through Lua's error mechanism and does not come back here; the `return`
    // only satisfies the signature of a Lua C function.
    return luaL_error(state, "Game.new: there is only one game; use the global 'game'");
}

// The finalizer handed to ExportObj. It does nothing because the game belongs to C++: a script
// dropping its last reference must not destroy it.
int noGc(lua_State*) {
    return 0;
}

// Takes and returns plain values, so that its address can be the template argument of lbl::Caller
// in setupLua.
Vector2<float> luaCalcGameCoord(Vector2<float> screen) {
    return calcGameCoord(screen);
}

Vector2<float> luaCalcScreenCoord(Vector2<float> game) {
    return calcScreenCoord(game);
}

} // namespace

// Needs a live Lua state in lbl::L. The type names and marshalling functions are set first, then
// the class is exported, then its constants and methods, and the instance itself goes out after
// them.
void Game::setupLua() {
    using lbl::Metatable;
    // These names are repeated as literals in the ExportObj call below; a change to one has to be
    // made in both places.
    Metatable<Game>::szName = "Game";
    Metatable<Game*>::szName = "Game";
    Metatable<Game const*>::szName = "const Game";
    Metatable<Game>::szMeta = "Game_MT";
    Metatable<Game*>::szMeta = "Game_MTP";
    Metatable<Game const*>::szMeta = "Game_MTC";
    lbl::Marshal<Game*>::pfnIn = &lbl::MarshalPtrIn<Game>;
    lbl::Marshal<Game*>::pfnOut = &lbl::MarshalPtrOut<Game>;
    lbl::Marshal<Game const*>::pfnIn = &lbl::MarshalConstPtrIn<Game>;
    lbl::Marshal<Game const*>::pfnOut = &lbl::MarshalConstPtrOut<Game>;
    lbl::ExportObj("Game", "Game_MT", "Game_MTP", "Game_MTC", &refuseNewGame, &noGc, &lbl::ToString<Game>,
                   &lbl::ToString<Game const*>);

    const struct {
        const char* name;
        int value;
    } constants[] = {{"RETRO", RETRO},
                     {"IMPLOSION", IMPLOSION},
                     {"EXPLOSION", EXPLOSION},
                     {"NUM_TRANSITIONS", NUM_TRANSITIONS}};
    // ExportVal receives only the name, so the value has to be on the Lua stack before the call.
    for (const auto& constant : constants) {
        lua_pushinteger(lbl::L, constant.value);
        lbl::ExportVal<Game>(constant.name);
    }

    // Const methods go through MfncCaller with the last argument true, the others through
    // MfnCaller with false; the two must agree for each method.
    lbl::ExportMfn<Game>("recommendReset", lbl::MfnCaller<&Game::recommendReset>, false);
    lbl::ExportMfn<Game>("getCrosshairPosition", lbl::MfncCaller<&Game::getCrosshairPosition>, true);
    lbl::ExportMfn<Game>("setCrosshairPosition", lbl::MfnCaller<&Game::setCrosshairPosition>, false);
    lbl::ExportMfn<Game>("setStartupCrosshairPosition", lbl::MfnCaller<&Game::setStartupCrosshairPosition>,
                         false);
    lbl::ExportMfn<Game>("getCrosshairActive", lbl::MfncCaller<&Game::getCrosshairActive>, true);
    lbl::ExportMfn<Game>("getLevelName", lbl::MfncCaller<&Game::getLevelName>, true);
    lbl::ExportMfn<Game>("setLevelName", lbl::MfnCaller<&Game::setLevelName>, false);
    lbl::ExportMfn<Game>("getHudOnTop", lbl::MfncCaller<&Game::getHudOnTop>, true);
    lbl::ExportMfn<Game>("setHudOnTop", lbl::MfnCaller<&Game::setHudOnTop>, false);
    lbl::ExportMfn<Game>("getHudFlip", lbl::MfncCaller<&Game::getHudFlip>, true);
    lbl::ExportMfn<Game>("setHudFlip", lbl::MfnCaller<&Game::setHudFlip>, false);
    lbl::ExportMfn<Game>("getBackgroundName", lbl::MfncCaller<&Game::getBackgroundName>, true);
    lbl::ExportMfn<Game>("getBackgroundColor", lbl::MfncCaller<&Game::getBackgroundColor>, true);
    lbl::ExportMfn<Game>("setBackground", lbl::MfnCaller<&Game::setBackground>, false);
    lbl::ExportMfn<Game>("setBackgroundColor", lbl::MfnCaller<&Game::setBackgroundColor>, false);
    lbl::ExportMfn<Game>("getGravityAngle", lbl::MfncCaller<&Game::getGravityAngle>, true);
    lbl::ExportMfn<Game>("getGravityForce", lbl::MfncCaller<&Game::getGravityForce>, true);
    // The angle is in radians, and the getters recompute their answers from the vector:
    // setGravity(0, -2) gives (0, 2), which reads back as force 2 and angle pi.
    lbl::ExportMfn<Game>("setGravity", lbl::MfnCaller<&Game::setGravity>, false);
    lbl::ExportMfn<Game>("getLevelTransition", lbl::MfncCaller<&Game::getLevelTransition>, true);
    lbl::ExportMfn<Game>("setLevelTransition", lbl::MfnCaller<&Game::setLevelTransition>, false);
    lbl::ExportMfn<Game>("getTotalRagdolls", lbl::MfnCaller<&Game::getTotalRagdolls>, false);
    // This and the next three take no argument and can only switch their override on; it stays on
    // until clearLevel zeroes g_overrides.
    lbl::ExportMfn<Game>("setLaserSightOverride", lbl::MfnCaller<&Game::setLaserSightOverride>, false);
    lbl::ExportMfn<Game>("setHideHud", lbl::MfnCaller<&Game::setHideHud>, false);
    lbl::ExportMfn<Game>("setDisableInput", lbl::MfnCaller<&Game::setDisableInput>, false);
    lbl::ExportMfn<Game>("setDisableTitle", lbl::MfnCaller<&Game::setDisableTitle>, false);

    // The global is made from the address of this object, so the game must outlive the scripts
    // that use it.
    lbl::MarshalPtrOut<Game>(lbl::L, this);
    lbl::SetLuaObject("game");

    lbl::ExportFn("calcGameCoord", lbl::Caller<&luaCalcGameCoord>);
    lbl::ExportFn("calcScreenCoord", lbl::Caller<&luaCalcScreenCoord>);
}

} // namespace zd2
