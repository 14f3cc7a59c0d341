// The table of what one call of each native function a level can reach may cost holds every such
// function: one added to a level's environment later fails here until its cost is stated.

#include "gameplay/native_call_costs.h"
#include "support/gameplay/game_env.h"
#include "support/gameplay/level_natives.h"

#include <map>
#include <set>
#include <string>

namespace zd2 {
namespace {

using NativeCallCostsTest = test::GameLuaTest;

/// Whether the table's name covers the path directly: the same, or "*.field" for a class metatable's.
bool names(const std::string& name, const std::string& path) {
    if (name == path)
        return true;
    if (name.rfind("*.", 0) != 0)
        return false;
    const std::size_t dot = path.find('.');
    return dot != std::string::npos && path.compare(dot, std::string::npos, name, 1) == 0 &&
           test::isClassMetatable(path.substr(0, dot));
}

TEST_F(NativeCallCostsTest, EveryNativeALevelReachesHasItsCostStated) {
    const std::vector<test::ReachableNative> reachable = test::reachableNatives();
    ASSERT_GT(reachable.size(), 100u) << "the walk found the level's environment";

    std::set<lua_CFunction> stated;
    std::set<std::string> names_seen;
    for (const NativeCallCost& entry : nativeCallCosts()) {
        EXPECT_TRUE(names_seen.insert(entry.name).second) << entry.name << " is stated twice";
        EXPECT_NE(std::string(entry.bound), "") << entry.name;
        bool found = false;
        for (const test::ReachableNative& native : reachable) {
            if (names(entry.name, native.path)) {
                stated.insert(native.function);
                found = true;
            }
        }
        EXPECT_TRUE(found) << entry.name << " names nothing a level reaches";
    }
    for (const test::ReachableNative& native : reachable)
        EXPECT_TRUE(stated.count(native.function)) << native.path << ": no cost stated";
}

} // namespace
} // namespace zd2
