#pragma once
// The Lua class "Object" and the conversions of level objects to and from Lua. Level objects reach
// scripts as Object pointers; the reader refuses a handle whose object has been released (culled,
// absorbed, cleared) with a Lua error instead of touching freed memory.

#include "core/lua/marshal.h"

#include <lua.hpp>

namespace zd2 {

class Object;

/// Registers "Object" (run on "luaReady").
void luaSetupObject();

/// Makes the class table's "new" raise "<class>.new: <why>". The classes of level objects refuse it: an
/// object Lua made would be freed when Lua collects it, whatever in the world (a body, its joints) still
/// points at it, and what it points at could be freed first by the level's end.
void refuseNew(const char* className, const char* why);
/// refuseNew with "level objects are made through object_mgr (...)".
void refuseNewLevelObject(const char* className);

/// Pushes a level object as the pointer form scripts use (the class's Object* writer).
void pushObject(lua_State* state, Object* object);
/// The object at the index, modifiable; raises for a released, null or const object.
Object* readObject(lua_State* state, int index);

/// Lets the Object reader accept the class's own userdata (by-value objects made with its class table's
/// "new", or its pointer forms) wherever a level object is expected.
void registerObjectClassTag(const char* tag, Object* (*toObject)(void* payload));
template <class T> void registerObjectClass() {
    registerObjectClassTag(lbl::Metatable<T>::szMeta,
                           [](void* payload) -> Object* { return static_cast<T*>(payload); });
}

/// The "priority" on-set hook of level objects. Objects draw at ten times their priority and a little
/// more: a priority past what leaves room for that is kept at its edge, so that any int a level gives
/// draws in its order without overflowing.
void boundPriority(Object* object);

/// "__eq" of the pointer form: the same native object (and not a later one at the same address).
int objectsAreEqual(lua_State* state);

} // namespace zd2
