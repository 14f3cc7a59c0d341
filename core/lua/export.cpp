/*
 * Registers native functions, classes and values in the Lua state held by the shared L, and the
 * exports do nothing while L is null. ExportObj has to run before the other class exports, because
 * it creates the global class table and the registry metatables that they look up by name. A
 * failed lookup raises an alert and skips that target only. The static helpers work on whatever
 * table is on top of the stack, so the exports pop what these leave.
 */
#include "core/lua/export.h"

#include "core/lua/object_index.h"
#include "core/lua/state.h"

#include <string>

namespace lbl {

namespace {

/// Pushes the global class table; false (nothing pushed) when it is missing.
bool pushClassTable(const char* className) {
    lua_getglobal(L, className);
    if (lua_istable(L, -1))
        return true;
    // The failed lookup still pushed a value, so it is dropped to leave the caller's stack
    // unchanged.
    lua_pop(L, 1);
    Alert((std::string("Class table does not exist: ") + (className ? className : "")).c_str());
    return false;
}

/// Stores the function under the name in a registered metatable, when the name is given.
void setInMetatable(const char* metaName, const char* name, lua_CFunction function) {
    if (!metaName)
        return;
    luaL_getmetatable(L, metaName);
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, function);
        lua_setfield(L, -2, name);
    } else {
        Alert((std::string("Metatable does not exist: ") + metaName).c_str());
    }
    lua_pop(L, 1);
}

/// Sets a field of the table on top to the function; a null function leaves the field unset.
void setFunction(const char* key, lua_CFunction function) {
    if (!function)
        return;
    lua_pushcfunction(L, function);
    lua_setfield(L, -2, key);
}

/// Creates (or reuses) a registry metatable and fills the fields every form shares.
void fillMetatable(const char* metaName, lua_CFunction newIndex, lua_CFunction toString) {
    // An existing metatable of this name is pushed as it is, so fields set earlier survive unless
    // overwritten. It stays on the stack for the caller to extend and pop.
    luaL_newmetatable(L, metaName);
    setFunction("__index", &ObjectIndex);
    setFunction("__newindex", newIndex);
    // With this field set, a script's getmetatable gets false and its setmetatable raises an
    // error.
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    setFunction("__tostring", toString);
}

} // namespace

void ExportFn(const char* name, lua_CFunction function) {
    if (!L)
        return;
    lua_pushcfunction(L, function);
    lua_setglobal(L, name);
}

void ExportSfn(const char* name, const char* className, lua_CFunction function) {
    if (!L || !pushClassTable(className))
        return;
    setFunction(name, function);
    lua_pop(L, 1);
}

void ExportMfn(const char* name, const char* className, const char* valueMeta, const char* pointerMeta,
               const char* constMeta, lua_CFunction function, bool isConst) {
    if (!L)
        return;
    if (pushClassTable(className)) {
        setFunction(name, function);
        lua_pop(L, 1);
    }
    setInMetatable(valueMeta, name, function);
    setInMetatable(pointerMeta, name, function);
    setInMetatable(constMeta, name, isConst ? function : &ConstMfn);
}

void ExportVal(const char* name, const char* className) {
    if (!L)
        return;
    if (!pushClassTable(className)) {
        // No table was pushed, so this pops the caller's value, which is consumed on failure too.
        lua_pop(L, 1);
        return;
    }
    // Value, table becomes table, value, the order lua_setfield needs.
    lua_insert(L, -2);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

void ExportObj(const char* className, const char* valueMeta, const char* pointerMeta, const char* constMeta,
               lua_CFunction newFn, lua_CFunction gc, lua_CFunction toString, lua_CFunction constToString) {
    if (!L)
        return;
    // A repeated export replaces the class table, losing its earlier methods and constants.
    lua_newtable(L);
    setFunction("new", newFn);
    lua_setglobal(L, className);

    if (valueMeta) {
        fillMetatable(valueMeta, &ObjectNewIndex, toString);
        // Only by-value objects hold their payload in Lua's block, so only they need a destructor
        // run.
        setFunction("__gc", gc);
        lua_newtable(L);
        lua_setfield(L, -2, "__access");
        lua_newtable(L);
        lua_setfield(L, -2, "__modify");
        lua_pop(L, 1);
    }
    if (pointerMeta) {
        fillMetatable(pointerMeta, &ObjectNewIndex, toString);
        lua_newtable(L);
        lua_setfield(L, -2, "__access");
        lua_newtable(L);
        lua_setfield(L, -2, "__modify");
        lua_pop(L, 1);
    }
    if (constMeta) {
        fillMetatable(constMeta, &ObjectNewIndexConst, constToString);
        lua_newtable(L);
        lua_setfield(L, -2, "__access");
        lua_pop(L, 1);
    }
}

int ConstMfn(lua_State* state) {
    return luaL_error(state, "Cannot access non-const member function on const object");
}

} // namespace lbl
