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

/// The natives reachable from the current sandbox of lbl::L in the order found. A path names one value,
/// but for "string.gmatch()", the iterators of a plain pattern and of a costly one.
std::vector<ReachableNative> reachableNatives();

/// A level with an object of every kind a binding takes, each kept in a global of its sandbox: crate,
/// ball (two bodies on a hinge, `joint`), geom (the crate's), cannon, target, bomb, well, portal, region
/// and label.
extern const char* const kSampleLevel;

/// Whether the registry name is one of a class's metatables (registered with "__metatable" false).
bool isClassMetatable(const std::string& name);

/// Whether a name of the table of call costs (gameplay/native_call_costs.h) covers the path: the same, or
/// "*.field" for that field of a class's metatable.
bool namesPath(const std::string& name, const std::string& path);

} // namespace test
