/*
 * Swaps library functions for closures that keep the original as an upvalue, which CallWrapped
 * later runs.
 */
#include "core/lua/library_wrap.h"

namespace lbl {

void WrapLibrary(lua_State* state, const char* library, std::initializer_list<LibraryWrap> wraps) {
    lua_getglobal(state, library);
    if (lua_istable(state, -1)) {
        for (const LibraryWrap& wrap : wraps) {
            lua_getfield(state, -1, wrap.name);
            if (lua_isfunction(state, -1)) {
                lua_pushcclosure(state, wrap.function, 1);
                lua_setfield(state, -2, wrap.name);
            } else {
                lua_pop(state, 1);
            }
        }
    }
    lua_pop(state, 1);
}

int CallWrapped(lua_State* state) {
    lua_pushvalue(state, lua_upvalueindex(1));
    // The function must lie below its arguments: with three arguments the top becomes 4, so 3 are
    // passed.
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

} // namespace lbl
