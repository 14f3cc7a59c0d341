#pragma once
// Exporting native functions, constants and classes to the scripts of lbl::L. Each export leaves the
// stack as it found it, except ExportVal, which consumes the value on top. A class table or metatable
// that does not exist is reported through the alert hook and skipped.

#include <lua.hpp>

namespace lbl {

/// Global `name` = the function.
void ExportFn(const char* name, lua_CFunction function);
/// className.name = the function (a static function, called as Class.name(...)).
void ExportSfn(const char* name, const char* className, lua_CFunction function);
/// Stores a method in the class table and the value and pointer metatables; the const metatable gets it
/// when it is const and ConstMfn otherwise. A null metatable name skips that metatable.
void ExportMfn(const char* name, const char* className, const char* valueMeta, const char* pointerMeta,
               const char* constMeta, lua_CFunction function, bool isConst);
/// className.name = the value on top of the stack, which is popped.
void ExportVal(const char* name, const char* className);
/// Registers a class: the global class table with "new", and each named metatable (a null name skips
/// it) with __index, __newindex, __metatable = false, __tostring, "__access", and for the value and
/// pointer forms "__modify" (plus __gc for values).
void ExportObj(const char* className, const char* valueMeta, const char* pointerMeta, const char* constMeta,
               lua_CFunction newFn, lua_CFunction gc, lua_CFunction toString, lua_CFunction constToString);

/// Stands for a non-const method on const objects: raises "Cannot access non-const member function on
/// const object".
int ConstMfn(lua_State* state);

} // namespace lbl
