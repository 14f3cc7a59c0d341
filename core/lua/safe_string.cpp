#include "core/lua/safe_string.h"

#include "core/lua/library_wrap.h"
#include "core/lua/pattern_matcher.h"

#include <cstddef>
#include <lua.hpp>

namespace lbl {

namespace {

constexpr double kMaxRepBytes = double(1u << 30);

int safeRep(lua_State* state) {
    std::size_t length = 0;
    luaL_checklstring(state, 1, &length);
    // Read as the library's own function reads it, cut to an int: 2^32 + 1 is one copy and 2^31 a
    // negative count, and only what that leaves is weighed against the size cap.
    const int count = luaL_checkint(state, 2);
    if (length == 0 || count <= 0) {
        lua_pushliteral(state, "");
        return 1;
    }
    if (double(length) * double(count) > kMaxRepBytes)
        return luaL_error(state, "resulting string too large");
    return CallWrapped(state);
}

} // namespace

void InstallSafeStrings(lua_State* state) {
    WrapLibrary(state, "string", {{"rep", &safeRep}});
    lua_getglobal(state, "string");
    if (lua_istable(state, -1)) {
        const struct {
            const char* name;
            lua_CFunction function;
        } own[] = {{"find", &StringFind},
                   {"match", &StringMatch},
                   {"gmatch", &StringGmatch},
                   {"gfind", &StringGmatch}, // the older name of gmatch, kept by this build of the library
                   {"gsub", &StringGsub}};
        for (const auto& function : own) {
            lua_getfield(state, -1, function.name);
            const bool present = lua_isfunction(state, -1);
            lua_pop(state, 1);
            if (present) {
                lua_pushcfunction(state, function.function);
                lua_setfield(state, -2, function.name);
            }
        }
    }
    lua_pop(state, 1);
}

} // namespace lbl
