// The table of what one call of each native function a level can reach may cost holds every such
// function: one added to a level's environment later fails here until its cost is stated. And each row's
// class holds for calls of its function at two sizes, n and 16 n:
//
//   - a Charged row's call charges the script's budget (lbl::detail::ChargedUnits grows), and its work
//     grows no faster than its charges;
//   - a Linear row's work grows no faster than its size: a quadratic one takes about 256 times as long at
//     16 times the size, where a linear one must stay under 64 times;
//   - a Constant row's work does not grow with the string or table it is given, the geoms of the object it
//     is given, or the level's objects: under 4 times.
//
// Every row has a sample that reaches its worst case, but for those whose work no size reaches (kUnsized).
//
// Work is the processor time of the scripts' thread, the best of several calls, so that other programs
// on the machine count for little; only ratios of times taken on the same machine are compared, with a
// margin of four each way. Charges are counted.

#include "core/lua/lbl.h"
#include "core/lua/limits.h"
#include "gameplay/native_call_costs.h"
#include "platform/clock.h"
#include "sample_level_fixture.h"
#include "support/ends_in_a_child.h"
#include "support/gameplay/game_env.h"
#include "support/gameplay/level_natives.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace zd2 {
namespace {

using NativeCallCostsTest = test::GameLuaTest;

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
            if (test::namesPath(entry.name, native.path)) {
                stated.insert(native.function);
                found = true;
            }
        }
        EXPECT_TRUE(found) << entry.name << " names nothing a level reaches";
    }
    for (const test::ReachableNative& native : reachable)
        EXPECT_TRUE(stated.count(native.function)) << native.path << ": no cost stated";
}

/// Calls of a row's function at a size: Lua run in the sample level's sandbox. `setup` runs once for each
/// size with `n` (the size) and `f` (the row's function, as the level reaches it) set, and makes what the
/// calls take; `call` is what is measured, run `repeats` times in a row (a cheap call many times, so that
/// its time is far above the clock's grain). A call that changes what it is given (a release, a shot)
/// takes the next of several things the setup made, one for each measurement.
struct Sample {
    const char* row;
    const char* setup;
    const char* call;
    int n;
    int repeats;
    bool inAPass = false; ///< during an update pass of the objects, as from a body's update function
};

// The sizes keep a pass over a string within the processor's caches at both sizes: a result of a few
// hundred KB that Lua's buffer builds is copied again for every doubling of its 8 KB pieces, into fresh
// pages, and grows faster than the function's own work. Samples over the level's objects start at many.
//
// Each sample reaches the worst case of its row's work at that size: the path that walks the most (a
// rectangle measured again, a set of n bytes walked at every step), an order that costs the most.
//
// Helpers every setup may use (kPrelude): text(n), a string of n bytes; vector(n), a point (x, y, z, w)
// with n more keys; array(n), the numbers 1 to n; body(n, density), a body of n small geoms attached to
// the world (static without a density); cannons(n), n cannons attached; joined(n), a hinge between two
// bodies of n geoms; crafted(n), n numbers the sort takes its longest over; copy(t), a copy of an
// array. And the sample level's objects.
const Sample kSamples[] = {
    // Lua's base functions.
    {"assert", "local m = text(n)", "pcall(f, false, m)", 65536, 20},
    {"error", "local m = text(n)", "pcall(f, m)", 65536, 20},
    {"ipairs", "local t = array(n)", "f(t)", 4096, 2000},
    {"ipairs()", "local t = array(n)", "f(t, n / 2)", 4096, 2000},
    // The array keeps its slots until the table grows again: next passes n - 1 empty ones.
    {"next", "local t = array(n) for i = 1, n - 1 do t[i] = nil end", "f(t)", 8192, 20},
    {"pairs", "local t = array(n)", "f(t)", 4096, 2000},
    {"pcall", "local s = text(n)", "f(type, s)", 65536, 2000},
    {"select", "local s = text(n)", "f('#', s, s) f(2, s, s)", 65536, 1000},
    {"tonumber", "local s = ('1'):rep(n)", "f(s)", 16384, 50},
    {"tostring", "local s, t = text(n), array(n)", "f(s) f(t)", 65536, 1000},
    {"type", "local s = text(n)", "f(s)", 65536, 2000},
    {"unpack", "local t = array(n)", "f(t)", 400, 50},
    {"print", "local s = text(n)", "f(s)", 16384, 20},
    {"printForLua", "local s = text(n)", "f(s)", 16384, 20},
    {"publishEvent", "local s = text(n)", "f(s, 'x')", 16384, 20},
    {"calcGameCoord", "local v = vector(n)", "f(v)", 1024, 2000},
    {"calcScreenCoord", "local v = vector(n)", "f(v)", 1024, 2000},

    // Lua's string library.
    {"(string).__index", "local s = text(n)", "f(s, 'len')", 65536, 2000},
    {"string.byte", "local s = text(n)", "f(s, n / 2)", 65536, 2000},
    // A slice of more values than the stack holds is refused, however long.
    {"string.byte", "local s = text(n)", "pcall(f, s, 1, -1)", 16384, 20},
    {"string.find", "local s = text(n)", "f(s, '[y]')", 16384, 4},
    // A set of n bytes, walked whole at every byte of the subject (none is in it), and a set whose one
    // match is its last byte, repeated over the subject and backtracked: the work grows with the set, not
    // the steps of the matcher.
    {"string.find", "local s, p = text(512), '[' .. ('a'):rep(n) .. ']'", "f(s, p)", 256, 4},
    {"string.find", "local s, p = ('a'):rep(64), '[' .. ('b'):rep(n) .. 'a]*x'", "f(s, p)", 256, 4},
    {"string.format", "local s = text(n)", "f('%q', s)", 2048, 200},
    {"string.gmatch", "local s = text(n)", "f(s, '[y]')", 65536, 2000},
    {"string.gmatch", "local p = text(n)", "f('x', p)", 65536, 2000},
    // The iterator of a subject of n bytes, which finds no match: each call walks it all.
    {"string.gmatch()", "local it = string.gmatch(text(n), '[y]')", "it()", 16384, 4},
    {"string.gmatch()", "local it = string.gmatch(text(512), '[' .. ('a'):rep(n) .. ']')", "it()", 256, 4},
    {"string.gmatch()", "local it = string.gmatch(('a'):rep(64), '[' .. ('b'):rep(n) .. 'a]*x')", "it()", 256,
     4},
    {"string.gsub", "local s = text(n)", "f(s, 'x', 'yy')", 4096, 4},
    // A replacement of n bytes, copied at every match.
    {"string.gsub", "local s, r = text(16), text(n)", "f(s, 'x', r)", 1024, 4},
    {"string.gsub", "local s, p = text(512), '[' .. ('a'):rep(n) .. ']'", "f(s, p, '')", 256, 4},
    {"string.gsub", "local s, p = ('a'):rep(64), '[' .. ('b'):rep(n) .. 'a]*x'", "f(s, p, '')", 256, 4},
    {"string.len", "local s = text(n)", "f(s)", 65536, 2000},
    {"string.lower", "local s = text(n)", "f(s)", 2048, 200},
    {"string.match", "local s = text(n)", "f(s, '[y]')", 16384, 4},
    {"string.match", "local s, p = text(512), '[' .. ('a'):rep(n) .. ']'", "f(s, p)", 256, 4},
    {"string.match", "local s, p = ('a'):rep(64), '[' .. ('b'):rep(n) .. 'a]*x'", "f(s, p)", 256, 4},
    {"string.rep", "", "f('x', n)", 2048, 200},
    {"string.reverse", "local s = text(n)", "f(s)", 2048, 200},
    {"string.sub", "local s = text(n)", "f(s, 2)", 16384, 20},
    {"string.upper", "local s = text(n)", "f(s)", 2048, 200},

    // Lua's table library.
    {"table.concat", "local t = {} for i = 1, n do t[i] = 'x' end", "f(t)", 4096, 20},
    {"table.foreach", "local t = array(n)", "f(t, math.randomseed)", 4096, 4},
    {"table.foreachi", "local t = array(n)", "f(t, math.randomseed)", 4096, 4},
    {"table.getn", "local t = array(n)", "f(t)", 4096, 2000},
    {"table.insert", "local t = array(n)", "f(t, 1, 0)", 4096, 1},
    {"table.maxn", "local t = array(n)", "f(t)", 4096, 20},
    {"table.remove", "local t = array(n + 8)", "f(t, 1)", 4096, 1},
    {"table.setn", "local t = array(n)", "pcall(f, t, 1)", 4096, 2000},
    {"table.sort", "local t = {}", "for i = 1, n do t[i] = (i * 7919) % n end f(t)", 2048, 1},
    // Numbers in the order that makes the quicksort compare about n^2 / 4 times.
    {"table.sort", "local v, lists, k = crafted(n), {}, 0 for i = 1, 5 do lists[i] = copy(v) end",
     "k = k + 1 f(lists[k])", 128, 1},
    // Strings of n bytes that differ only at their end: each comparison walks them.
    {"table.sort",
     "local t, p = {}, text(n) for i = 1, 64 do t[i] = p .. string.char(65 + (i * 37) % 64) end", "f(t)",
     4096, 1},

    // The game's globals.
    {"Game.setLevelName", "local s = text(n)", "f(game, s)", 16384, 20},
    // A name set longer than the game keeps (4 KB).
    {"Game.getLevelName", "game:setLevelName(text(n))", "f(game)", 4096, 2000},
    {"Game.setBackground", "local s = text(n)", "f(game, s)", 16384, 20},
    {"Game.setCrosshairPosition", "local v = vector(n)", "f(game, v)", 1024, 2000},
    {"Game.setStartupCrosshairPosition", "local v = vector(n)", "f(game, v)", 1024, 2000},
    {"Game.setBackgroundColor", "local c = vector(n) c.r, c.g, c.b, c.a = 1, 1, 1, 1", "f(game, c)", 1024,
     2000},
    {"Game_MTC.setBackground", "local s = text(n)", "pcall(f, game, s)", 65536, 2000},
    // The ragdolls of n shots in one pass, all still in play.
    {"Game.getTotalRagdolls",
     "local list = cannons(n) for i = 1, n do Cannon.fire(list[i], { x = 300, y = 200 }) end", "f(game)", 64,
     2000, true},
    {"ObjectManager.createBody", "for i = 1, n do support.body(Body.NORMAL, {}) end",
     "f(object_mgr, Body.CANNON)", 1024, 1},
    // Thousands of objects of the kind made, and hundreds made in each measurement: its time is the calls'
    // own, not the allocator's luck with the memory the first few take.
    {"ObjectManager.createGeometry", "for i = 1, n do object_mgr:createGeometry() end", "f(object_mgr)", 4096,
     200},
    {"ObjectManager.createJoint", "for i = 1, n do object_mgr:createJoint(Joint.HINGE) end",
     "f(object_mgr, Joint.HINGE)", 4096, 200},
    {"ObjectManager.createGravityRegion", "for i = 1, n do object_mgr:createGravityRegion() end",
     "f(object_mgr)", 4096, 200},
    // A body of n geoms, attached with a mass: its ODE geoms go with it.
    {"ObjectManager.releaseObject", "local bodies, k = {}, 0 for i = 1, 5 do bodies[i] = body(n, 1) end",
     "k = k + 1 f(object_mgr, bodies[k])", 300, 1},
    // Far more objects than the processor's caches hold at both sizes, so that both read them alike.
    {"ObjectManager.getObjectsOfType", "for i = 1, n do object_mgr:createGeometry() end",
     "f(object_mgr, Object.GEOM)", 4096, 1},
    {"ObjectManager.getObjectWithName", "local s = text(n)", "f(object_mgr, s)", 16384, 20},
    {"ObjectManager.getObjectWithName", "for i = 1, n do object_mgr:createGeometry() end",
     "f(object_mgr, 'none')", 512, 20},
    {"ObjectManager.setActiveCannon", "local list = cannons(n)", "f(object_mgr, list[1])", 128, 20},
    {"ObjectManager.resetActiveCannon", "cannons(n)", "f(object_mgr)", 128, 20},

    // Level objects: among many others, or a body of many geoms.
    {"Object.new", "for i = 1, n do object_mgr:createGeometry() end", "f()", 4096, 200},
    {"Object.getType", "local b = body(n)", "f(b)", 256, 2000},
    {"Object.getPropertyList", "local b = body(n)", "f(b)", 256, 200},
    {"Object.setSelected", "local b = body(n)", "f(b, true, true)", 256, 2000},
    {"Object.setPickable", "local b = body(n)", "f(b, false)", 256, 2000},
    {"Object.getPropertyAsString", "local s = text(n)", "f(crate, s)", 16384, 20},
    {"Object.pick", "local b = body(n)", "f(b, { x = 0, y = 0 })", 128, 20},
    {"Object.pickInRegion", "local b = body(n)", "f(b, { x = 0, y = 0, z = 1, w = 1 })", 128, 20},
    {"Object.getParents", "local g = body(n):getChildren()[1]", "f(g)", 128, 2000},
    {"Object.getChildren", "local b = body(n)", "f(b)", 128, 20},
    {"Object.addChild",
     "local b, geoms, k = body(n), {}, 0 for i = 1, 5 do geoms[i] = object_mgr:createGeometry() end",
     "k = k + 1 f(b, geoms[k])", 256, 1},
    // A geom of the body changed since its rectangle was measured: the geom added measures all again.
    {"Object.addChild",
     "local b, geoms, k = body(n), {}, 0 local first = b:getChildren()[1]\n"
     "for i = 1, 5 do geoms[i] = object_mgr:createGeometry() end",
     "k = k + 1 first:setProperty('size_visible', { x = 4, y = 4 }) f(b, geoms[k])", 256, 1},
    {"Object.removeChild", "local b, k = body(n), 0 local geoms = b:getChildren()",
     "k = k + 1 f(b, geoms[k])", 256, 1},
    {"Object.attachToPhysics", "local b = body(n, 1)", "f(b)", 256, 1},
    {"Object.detachFromPhysics", "local b = body(n, 1)", "f(b) b:attachToPhysics()", 256, 1},
    {"Object_MTP.getProperty", "local s = text(n)", "f(crate, s)", 16384, 20},
    {"Object_MTP.getPropertyDefault", "local s = text(n)", "f(crate, s)", 16384, 20},
    {"Object_MTP.setProperty", "local s = text(n)", "pcall(f, crate, s, 1)", 16384, 20},
    {"Object_MTP.setProperty", "local g = body(n):getChildren()[1]", "f(g, 'position', { x = 100, y = 150 })",
     128, 20},
    {"Object_MTP.setProperty", "local b = body(n, 1)", "f(b, 'density', 2)", 256, 1},
    {"Object_MTP.setProperties", "local g = body(n):getChildren()[1]",
     "f(g, { position = { x = 100, y = 150 } })", 128, 20},
    {"Object_MTP.__eq", "local a, b = body(n), body(n)", "f(a, b)", 256, 2000},
    {"Body.getType", "local b = body(n)", "f(b)", 256, 2000},
    {"Body.getRect", "local b = body(n)", "f(b)", 256, 2000},
    {"Body.getPosition", "local b = body(n)", "f(b)", 256, 20},
    {"Body.setPosition", "local b = body(n)", "f(b, { x = 100, y = 150 })", 256, 20},
    {"Body.getRotation", "local b = body(n)", "f(b)", 256, 20},
    {"Body.setRotation", "local b = body(n)", "f(b, 0.5)", 256, 20},
    {"Body.getVelocity", "local b = body(n, 1)", "f(b)", 256, 2000},
    {"Body.setVelocity", "local v = vector(n)", "f(crate, v)", 1024, 2000},
    {"Body.setVelocity", "local b = body(n, 1)", "f(b, { x = 1, y = 1 })", 256, 2000},
    {"Body.setAngularVelocity", "local b = body(n, 1)", "f(b, 1)", 256, 2000},
    {"Geom.getSimulatedPosition", "local g = body(n, 1):getChildren()[n]", "f(g)", 256, 2000},
    {"Geom.getSimulatedRotation", "local g = body(n, 1):getChildren()[n]", "f(g)", 256, 2000},
    {"Joint.getType", "local j = joined(n)", "f(j)", 256, 2000},
    {"Joint.getHandlePos", "local j = joined(n)", "f(j)", 256, 2000},
    {"Joint.setHandlePos", "local j = joined(n)", "f(j, { x = 230, y = 100 })", 256, 2000},
    {"Joint.setHandlePos", "local v = vector(n)", "f(joint, v)", 1024, 2000},
    {"Joint.pickHandle", "local v = vector(n)", "f(joint, v)", 1024, 2000},
    {"Joint.pickHandle", "local j = joined(n)", "f(j, { x = 230, y = 100 })", 256, 2000},
    {"Joint.pickHandleInRegion", "local v = vector(n)", "f(joint, v)", 1024, 2000},
    {"Joint.pickHandleInRegion", "local j = joined(n)", "f(j, { x = 0, y = 0, z = 500, w = 500 })", 256,
     2000},
    {"Cannon.aim", "local v = vector(n)", "f(cannon, v)", 1024, 2000},
    {"Cannon.aim", "local list = cannons(n)", "f(list[n], { x = 300, y = 200 })", 512, 2000},
    // The shot after n others of the same pass: their ragdolls and the releases of the oldest wait.
    {"Cannon.fire",
     "local list, k = cannons(n + 5), 0 for i = 6, n + 5 do f(list[i], { x = 300, y = 200 }) end",
     "k = k + 1 f(list[k], { x = 300, y = 200 })", 500, 1, true},
    {"Cannon.fireObject", "local b = body(n)", "f(cannon, b, { x = 300, y = 200 })", 256, 20},
    {"*.__index", "local k = text(n)", "f(crate, k)", 65536, 2000},
    {"Object_MTP.__newindex", "local k = text(n)", "pcall(f, crate, k, 1)", 16384, 20},
    {"Body_MTC.__newindex", "local k = text(n)", "pcall(f, crate, k, 1)", 65536, 2000},
    {"*.__tostring", "local b = body(n)", "f(b)", 256, 2000},
    // By-value objects among many others: the collector's call, made here directly (a second call on one
    // object does nothing), on each kind a level makes, whichever class's the function is. Few enough that
    // the table of live objects stays in the processor's caches at both sizes: a constant call costs the
    // same.
    {"*.__gc",
     "local objects, callbacks, k = {}, {}, 0\n"
     "for i = 1, n do objects[i] = Object.new() callbacks[i] = Callback.new(print) end",
     "k = k + 1 f(objects[k]) f(callbacks[k])", 256, 50},
    {"Callback.new", "local t = vector(n)", "f(t, print)", 1024, 2000},
    {"Callback_MT.__call", "local c, t = Callback.new(function() end), vector(n)", "f(c, t)", 1024, 200},
};

/// Rows without a sample, by why their work cannot depend on any size a level has: a sample of theirs
/// could show nothing.
struct Unsized {
    const char* why;
    std::vector<const char*> rows;
};
const Unsized kUnsized[] = {
    {"numbers in, numbers out, as many as the stack holds at most (text read as a number is Lua's "
     "conversion, left out of every class)",
     {"string.char", "math.abs",   "math.acos",  "math.asin", "math.atan",   "math.atan2",
      "math.ceil",   "math.cos",   "math.cosh",  "math.deg",  "math.exp",    "math.floor",
      "math.fmod",   "math.frexp", "math.ldexp", "math.log",  "math.log10",  "math.max",
      "math.min",    "math.modf",  "math.pow",   "math.rad",  "math.random", "math.randomseed",
      "math.sin",    "math.sinh",  "math.sqrt",  "math.tan",  "math.tanh"}},
    {"the clock, or a flag or number of the one game or object manager read, or set from numbers and flags "
     "with a notice of a few bytes: neither holds a list these walk",
     {"getTime",
      "Game.recommendReset",
      "Game.getCrosshairPosition",
      "Game.getCrosshairActive",
      "Game.getHudOnTop",
      "Game.setHudOnTop",
      "Game.getHudFlip",
      "Game.setHudFlip",
      "Game.getBackgroundColor",
      "Game.getGravityAngle",
      "Game.getGravityForce",
      "Game.setGravity",
      "Game.getLevelTransition",
      "Game.setLevelTransition",
      "Game.setLaserSightOverride",
      "Game.setHideHud",
      "Game.setDisableInput",
      "Game.setDisableTitle",
      "ObjectManager.getKillRadius",
      "ObjectManager.setKillRadius"}},
    {"a fixed message raised, or nothing done, whatever they are given",
     {"Game.new", "Body.new", "Game_MT.__gc"}},
    {"the name of an image of the game's data, the only kind the game keeps: no level makes it longer",
     {"Game.getBackgroundName"}},
};

const char* const kPrelude =
    "function text(n) return ('x'):rep(n) end\n"
    "function vector(n) local v = { x = 1, y = 2, z = 3, w = 4 } for i = 1, n do v['k' .. i] = i end\n"
    "  return v end\n"
    "function array(n) local t = {} for i = 1, n do t[i] = i end return t end\n"
    "function body(n, density)\n"
    "  local b = support.body(Body.NORMAL, { density = density or 0 })\n"
    "  for i = 1, n do support.box(b, 100 + i % 64 * 4, 150 + math.floor(i / 64) * 4, 4, 4, '') end\n"
    "  b:attachToPhysics() return b end\n"
    "function cannons(n) local list = {}\n"
    "  for i = 1, n do list[i] = support.cannon(nil, 100 + i % 64, 70, 30) list[i]:attachToPhysics() end\n"
    "  return list end\n"
    "function joined(n) return support.hinge(body(n, 1), body(n, 1), 230, 100) end\n"
    // McIlroy's adversary ("A killer adversary for quicksort") played against the sort: it fixes the
    // order of the items only as the sort compels it, so that every partition comes out lopsided; the
    // sort's comparisons are the same for the values it fixed, in the items' order.
    "function crafted(n)\n"
    "  local value, items, gas, frozen, candidate = {}, {}, n + 1, 0, 0\n"
    "  for i = 1, n do value[i], items[i] = gas, i end\n"
    "  table.sort(items, function(x, y)\n"
    "    if value[x] == gas and value[y] == gas then\n"
    "      if x == candidate then value[x] = frozen else value[y] = frozen end\n"
    "      frozen = frozen + 1\n"
    "    end\n"
    "    if value[x] == gas then candidate = x elseif value[y] == gas then candidate = y end\n"
    "    return value[x] < value[y] end)\n"
    "  return value end\n"
    "function copy(t) local c = {} for i = 1, #t do c[i] = t[i] end return c end\n";

constexpr int kGrowth = 16;      ///< the larger size over the smaller
constexpr double kMargin = 4.0;  ///< how far a ratio may stray from what its class allows
constexpr int kMeasurements = 5; ///< the best of these at each size
/// The children of one case take at most this much processor time in all.
constexpr double kCaseProcessorSeconds = 120;
/// ctest ends a case after 300 s of the wall clock (tests/CMakeLists.txt): past this much of it no child
/// starts and a child's backstop ends it, so that a sample that hangs is named first.
constexpr double kCaseWallSeconds = 270;
/// The processor time of one sample's child: one takes a second or less.
constexpr unsigned kChildSeconds = 30;

const char* className(CallCost cost) {
    switch (cost) {
    case CallCost::Constant:
        return "Constant";
    case CallCost::Linear:
        return "Linear";
    case CallCost::Charged:
        return "Charged";
    }
    return "";
}

/// The best of the measurements at one size.
struct Work {
    double seconds = 0;        ///< processor time of the fastest
    std::uint64_t charged = 0; ///< units it charged
};

class NativeCallClassTest : public play_test::SampleLevelTest {
protected:
    void SetUp() override {
        play_test::SampleLevelTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(lbl::RunInSandbox(kPrelude, std::char_traits<char>::length(kPrelude), "prelude"));
    }

    /// The registry reference of the function the row names, as the walk found it first; LUA_NOREF when
    /// it names none.
    static int functionOf(const char* row) {
        for (const test::ReachableNative& native : test::reachableNatives()) {
            if (test::namesPath(row, native.path))
                return native.reference;
        }
        return LUA_NOREF;
    }

    /// The sample's calls at size n, measured kMeasurements times; "" or why they could not be.
    static std::string measure(const Sample& sample, int function, int n, Work& best) {
        lua_State* L = lbl::L;
        const int top = lua_gettop(L);
        const std::string chunk = std::string("local n, f = ...\n") + sample.setup +
                                  "\nreturn function() for _ = 1, " + std::to_string(sample.repeats) +
                                  " do " + sample.call + " end end";
        g_object_mgr.m_updating = sample.inAPass;
        std::string fault;
        if (lbl::LoadBuffer(L, chunk.data(), chunk.size(), sample.row) != 0) {
            fault = lua_tostring(L, -1);
        } else {
            lbl::PlaceInSandbox(L, -1);
            lua_pushinteger(L, n);
            lua_rawgeti(L, LUA_REGISTRYINDEX, function);
            if (lbl::PCall(L, 2, 1, 0) != 0)
                fault = "the setup failed: " + std::string(lua_tostring(L, -1));
        }
        const int calls = lua_gettop(L);
        for (int i = 0; i < kMeasurements && fault.empty(); ++i) {
            lua_gc(L, LUA_GCCOLLECT, 0);
            lua_pushvalue(L, calls);
            const std::uint64_t charged = lbl::detail::ChargedUnits();
            const double start = platform::threadProcessorSeconds();
            const int status = lbl::PCall(L, 0, 0, 0);
            const double seconds = platform::threadProcessorSeconds() - start;
            if (status != 0) {
                fault = "a call failed: " + std::string(lua_tostring(L, -1));
                break;
            }
            if (i == 0 || seconds < best.seconds)
                best = {seconds, lbl::detail::ChargedUnits() - charged};
        }
        lua_settop(L, top);
        lbl::ClearFault();
        if (sample.inAPass) {
            // The pass ends: the releases it held back are made.
            g_object_mgr.m_updating = false;
            g_object_mgr.update(0.0, false);
        }
        return fault.empty() ? "" : std::string(sample.row) + " at n = " + std::to_string(n) + ": " + fault;
    }

    /// Whether the sample's work at the two sizes fits the class; "" or what does not.
    static std::string judge(const Sample& sample, CallCost cost) {
        // The samples measure; they are no attack on the limits.
        lbl::g_scriptLimits = {10'000'000'000, std::size_t(1) << 30, 120.0, 1'000'000, std::size_t(1) << 30};
        const int function = functionOf(sample.row);
        if (function == LUA_NOREF)
            return std::string(sample.row) + " names nothing a level reaches";
        Work small;
        Work large;
        std::string fault = measure(sample, function, sample.n, small);
        if (fault.empty())
            fault = measure(sample, function, sample.n * kGrowth, large);
        if (!fault.empty())
            return fault;
        const double grew = large.seconds / std::max(small.seconds, 1e-9);
        const std::string figures =
            " (" + std::to_string(small.seconds * 1e3) + " ms and " + std::to_string(small.charged) +
            " units at n = " + std::to_string(sample.n) + ", " + std::to_string(large.seconds * 1e3) +
            " ms and " + std::to_string(large.charged) + " units at " + std::to_string(kGrowth) + " n)";
        const std::string row = std::string(sample.row) + " (" + className(cost) + "): ";
        switch (cost) {
        case CallCost::Charged: {
            if (small.charged == 0)
                return row + "its calls charge nothing" + figures;
            const double charges = double(large.charged) / double(small.charged);
            if (grew > kMargin * std::max(1.0, charges))
                return row + "its work grew " + std::to_string(grew) + " times, its charges " +
                       std::to_string(charges) + " times" + figures;
            return "";
        }
        case CallCost::Linear:
            if (grew > kMargin * kGrowth)
                return row + "its work grew " + std::to_string(grew) + " times over " +
                       std::to_string(kGrowth) + " times the size" + figures;
            return "";
        case CallCost::Constant:
            if (grew > kMargin)
                return row + "its work grew " + std::to_string(grew) + " times with its arguments" + figures;
            return "";
        }
        return "";
    }

    /// Judges every sample of the rows of one class, each in a child of its own.
    void checkClass(CallCost cost) {
        test::ChildrenBudget budget(kCaseProcessorSeconds, kCaseWallSeconds);
        int judged = 0;
        for (const NativeCallCost& entry : nativeCallCosts()) {
            if (entry.cost != cost)
                continue;
            int samples = 0;
            for (const Sample& sample : kSamples) {
                if (std::string(sample.row) != entry.name)
                    continue;
                ++samples;
                const test::ChildRun child = budget.run([&] { return judge(sample, cost); }, kChildSeconds);
                if (!child.end) {
                    ADD_FAILURE() << entry.name << " and the rows after it were not judged: the case's "
                                  << kCaseProcessorSeconds << " s of processor time or " << kCaseWallSeconds
                                  << " s of wall time ran out";
                    return;
                }
                EXPECT_EQ(*child.end, test::ChildEnd::Passed)
                    << entry.name << " (" << className(cost) << "), sample " << samples << ": " << sample.call
                    << " (its child's bounds: " << child.bounds << ")";
                ++judged;
            }
        }
        EXPECT_GT(judged, 0);
    }
};

TEST_F(NativeCallClassTest, ChargedRowsChargeTheirWork) {
    checkClass(CallCost::Charged);
}

TEST_F(NativeCallClassTest, LinearRowsGrowNoFasterThanTheirSize) {
    checkClass(CallCost::Linear);
}

TEST_F(NativeCallClassTest, ConstantRowsDoNotGrowWithTheirArguments) {
    checkClass(CallCost::Constant);
}

bool isSampled(const std::string& row) {
    return std::any_of(std::begin(kSamples), std::end(kSamples),
                       [&](const Sample& s) { return row == s.row; });
}

/// Why the row has no sample (kUnsized); null when it is not listed.
const char* whyUnsized(const std::string& row) {
    for (const Unsized& unsized : kUnsized) {
        if (std::find(unsized.rows.begin(), unsized.rows.end(), row) != unsized.rows.end())
            return unsized.why;
    }
    return nullptr;
}

bool isRow(const std::string& name) {
    const auto& rows = nativeCallCosts();
    return std::any_of(rows.begin(), rows.end(),
                       [&](const NativeCallCost& entry) { return name == entry.name; });
}

// Every row is judged by a sample, or is listed among those whose work no size reaches, never both: a row
// added later fails here until it has one or the other. Every sample and listed row names a row of the
// table: one whose name changed leaves nothing behind unjudged.
TEST(NativeCallSamples, EveryRowHasASampleOrNoSizeToReach) {
    for (const NativeCallCost& entry : nativeCallCosts()) {
        const bool sampled = isSampled(entry.name);
        const char* why = whyUnsized(entry.name);
        EXPECT_TRUE(sampled || why) << entry.name << " (" << className(entry.cost) << ") has no sample";
        EXPECT_FALSE(sampled && why) << entry.name
                                     << " has samples, yet is listed as reaching no size: " << why;
    }
    for (const Sample& sample : kSamples)
        EXPECT_TRUE(isRow(sample.row)) << sample.row;
    for (const Unsized& unsized : kUnsized) {
        for (const char* row : unsized.rows)
            EXPECT_TRUE(isRow(row)) << row;
    }
}

} // namespace
} // namespace zd2
