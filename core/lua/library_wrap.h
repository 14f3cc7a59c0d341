#pragma once
// Replaces functions of one of a state's standard libraries with guarded versions. Each replacement is
// a closure holding the library's original function as upvalue 1, so it can check its arguments first
// (a wrong one is then reported under the function's name) and charge its work, then hand the call over
// unchanged.

#include <initializer_list>
#include <lua.hpp>

namespace lbl {

/// A library function's name and the closure body that replaces it.
struct LibraryWrap {
    const char* name;
    lua_CFunction function;
};

/// Replaces each named function of the global table `library` that is present; nothing when the state
/// has no such table.
void WrapLibrary(lua_State* state, const char* library, std::initializer_list<LibraryWrap> wraps);

/// Within a wrapping closure: calls the function it holds as upvalue 1 with every argument on the stack
/// and answers all its results (the closure's own return value). An error of that function is raised as
/// its own, without the caller's line, since its caller is the closure.
int CallWrapped(lua_State* state);

} // namespace lbl
