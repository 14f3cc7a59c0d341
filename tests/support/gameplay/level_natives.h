#pragma once
// Every native function a level's script can reach, found by walking what its environment holds: the
// current level sandbox and the tables in it, the upvalues of its Lua functions (the support module's
// closures), the methods of strings, every metatable the game's classes registered (a level reaches
// them through the objects it is handed) with the tables in them, and the iterators the standard
// generators hand out.

#include <lua.hpp>
#include <string>
#include <vector>

namespace test {

struct ReachableNative {
    std::string path; ///< as a level reaches it: "unpack", "string.gsub", "Body_MTP.__tostring", "ipairs()"
    lua_CFunction function;
    int reference; ///< the value itself (its upvalues too), in the registry of lbl::L
};

/// The natives reachable from the current sandbox of lbl::L, each path once, in the order found.
std::vector<ReachableNative> reachableNatives();

/// Whether the registry name is one of a class's metatables (registered with "__metatable" false).
bool isClassMetatable(const std::string& name);

} // namespace test
