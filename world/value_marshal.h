#pragma once
// The Lua conversions of the value types level objects exchange with scripts: Vector2<float> ("v2f"),
// Vector4<float> ("v4f"), Color<float> ("colorf") and std::string. Vectors and colours are read from a
// table's named fields ({x=, y=}) or, without them, its array entries ({1, 2}); they are written as
// tables with named fields. Strings are read from strings or numbers up to their first zero byte.
//
// The game's Lua start-up installs these before "luaReady"; the Object set-up installs any still
// missing, so that the level objects work in a state set up without the game.

#include "core/color.h"
#include "core/vector2.h"
#include "core/vector4.h"

#include <lua.hpp>
#include <string>

namespace zd2 {

Vector2<float> marshalInVector2(lua_State* state, int index);
void marshalOutVector2(lua_State* state, Vector2<float> value);
Vector4<float> marshalInVector4(lua_State* state, int index);
void marshalOutVector4(lua_State* state, Vector4<float> value);
Color<float> marshalInColor(lua_State* state, int index);
void marshalOutColor(lua_State* state, Color<float> value);
std::string marshalInStdString(lua_State* state, int index);
void marshalOutStdString(lua_State* state, std::string value);

/// Installs the eight hooks above.
void installValueMarshalHooks();
/// Installs those of the hooks that nobody has installed yet.
void installMissingValueMarshalHooks();

} // namespace zd2
