#pragma once
// Method and field lookup of exported objects: __index and __newindex of their metatables. Methods are
// stored in the metatable itself; anything else goes through the native accessors and modifiers of its
// "__access" and "__modify" tables (no class registers any, so fields read nil and writes raise).

#include <lua.hpp>

namespace lbl {

/// __index (object, key): the metatable's own value under the key, else the native accessor's results.
/// Keys beginning with "__" read nil: the metatable's own fields are the class's, not the object's.
int ObjectIndex(lua_State* state);
/// __newindex (object, key, value): the native modifier, else "Cannot modify %s".
int ObjectNewIndex(lua_State* state);
/// __newindex of const objects: raises "Cannot modify const reference to object.".
int ObjectNewIndexConst(lua_State* state);

} // namespace lbl
