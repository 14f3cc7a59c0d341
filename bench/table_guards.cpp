// What the guarded table functions (core/lua/safe_table.h) and gsub cost against the library's own, on the
// work of one update of bench/costs/table_work.lvl: 3,000 appends with table.insert, a default-order sort
// of 1,000 numbers, 1,000 inserts at positions, a table.foreachi over 1,000 values, and string.gsub over
// a 3.7 KB passage twice (a Lua function, then string.upper, for each word). Both sides run in the same
// state under the script limits, each part a protected call in its own budget scope, as the game runs an
// update; the library's own functions are taken from a plain state.
// - BM_Guarded/<part>, BM_Standard/<part>: one side, an iteration a call; for counting instructions, as
//   bench/instructions-against-commit does (callgrind, --toggle-collect on the benchmark's function).
// - BM_Pairs/<part>: both sides in interleaved pairs (the order swaps every pair) on the thread's
//   processor clock; counters: ratio (the median of the pairs' guarded / standard), guarded_us and
//   standard_us (medians). The pairs are short, so a machine whose speed drifts moves both alike.
// The tests never run this.

#include "core/lua/limits.h"
#include "core/lua/state.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

/// The level's data and its update cut in parts; each part takes the library ("table" or "string") it
/// calls as its argument.
const char* const kParts = R"(
local seed = 12345
local function nextNumber()
    seed = (seed * 1103515245 + 12345) % 2147483648
    return seed
end
local numbers, positions = {}, {}
for i = 1, 1000 do numbers[i] = nextNumber() % 100000 end
for i = 1, 1000 do positions[i] = nextNumber() % i + 1 end
local passage = string.rep('The crate rolls down the ramp, the ball bounces off the wall and ' ..
                           'the cannon fires once more. ', 40)
parts = {}
function parts.append(lib)
    local appended = {}
    for i = 1, 3000 do lib.insert(appended, i) end
end
function parts.sort(lib)
    local sorted = {}
    for i = 1, #numbers do sorted[i] = numbers[i] end
    lib.sort(sorted)
end
function parts.place(lib)
    local placed = {}
    for i = 1, #positions do lib.insert(placed, positions[i], i) end
end
function parts.foreachi(lib)
    local sum = 0
    lib.foreachi(numbers, function(i, v) sum = sum + v end)
end
function parts.gsub(lib)
    local words = 0
    local rewritten = lib.gsub(passage, '%a+', function(word) words = words + 1 return word end)
    rewritten = lib.gsub(rewritten, '%a+', lib.upper)
end
)";

/// Copies the named functions of the plain state's library into a new global table of lbl::L.
void copyLibrary(lua_State* plain, const char* library, std::initializer_list<const char*> names,
                 const char* global) {
    lua_getglobal(plain, library);
    lua_newtable(lbl::L);
    for (const char* name : names) {
        lua_getfield(plain, -1, name);
        lua_pushcfunction(lbl::L, lua_tocfunction(plain, -1));
        lua_setfield(lbl::L, -2, name);
        lua_pop(plain, 1);
    }
    lua_setglobal(lbl::L, global);
    lua_pop(plain, 1);
}

/// The game's state with the parts and, as "standard_table" and "standard_string", the library's own
/// functions (native functions of the same library, whatever state they are called in).
bool ready() {
    static const bool made = [] {
        if (!lbl::Initialize(nullptr, nullptr, nullptr, nullptr))
            return false;
        lua_State* plain = luaL_newstate();
        luaL_openlibs(plain);
        copyLibrary(plain, "table", {"insert", "sort", "foreachi"}, "standard_table");
        copyLibrary(plain, "string", {"gsub", "upper"}, "standard_string");
        lua_close(plain);
        return lbl::RunString(kParts);
    }();
    return made;
}

/// The library a part calls, guarded or the library's own.
const char* libraryOf(const std::string& part, bool guarded) {
    if (part == "gsub")
        return guarded ? "string" : "standard_string";
    return guarded ? "table" : "standard_table";
}

/// Runs the part once as the game runs an update; false when it failed.
bool runPart(const std::string& part, const char* library) {
    lbl::ScriptScope scope;
    lua_getglobal(lbl::L, "parts");
    lua_getfield(lbl::L, -1, part.c_str());
    lua_remove(lbl::L, -2);
    lua_getglobal(lbl::L, library);
    if (lbl::PCall(lbl::L, 1, 0, 0) == 0)
        return true;
    std::fprintf(stderr, "%s on %s: %s\n", part.c_str(), library, lua_tostring(lbl::L, -1));
    lua_pop(lbl::L, 1);
    return false;
}

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void runSide(benchmark::State& state, const std::string& part, bool guarded) {
    if (!ready()) {
        state.SkipWithError("no Lua state");
        return;
    }
    const char* library = libraryOf(part, guarded);
    for (auto _ : state)
        if (!runPart(part, library)) {
            state.SkipWithError("the part failed");
            return;
        }
}

void BM_Guarded(benchmark::State& state, const char* part) {
    runSide(state, part, true);
}

void BM_Standard(benchmark::State& state, const char* part) {
    runSide(state, part, false);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_Pairs(benchmark::State& state, const char* part) {
    if (!ready()) {
        state.SkipWithError("no Lua state");
        return;
    }
    std::vector<double> ratios, guarded, standard;
    bool guardedFirst = true;
    for (auto _ : state) {
        double seconds[2] = {0.0, 0.0}; // guarded, standard
        for (const bool side : {guardedFirst, !guardedFirst}) {
            const double start = threadSeconds();
            if (!runPart(part, libraryOf(part, side))) {
                state.SkipWithError("the part failed");
                return;
            }
            seconds[side ? 0 : 1] = threadSeconds() - start;
        }
        guardedFirst = !guardedFirst;
        guarded.push_back(seconds[0]);
        standard.push_back(seconds[1]);
        ratios.push_back(seconds[0] / seconds[1]);
    }
    state.counters["ratio"] = median(ratios);
    state.counters["guarded_us"] = median(guarded) * 1e6;
    state.counters["standard_us"] = median(standard) * 1e6;
}

BENCHMARK_CAPTURE(BM_Guarded, append, "append")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Standard, append, "append")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Pairs, append, "append")->Unit(benchmark::kMicrosecond)->Iterations(401);
BENCHMARK_CAPTURE(BM_Guarded, sort, "sort")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Standard, sort, "sort")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Pairs, sort, "sort")->Unit(benchmark::kMicrosecond)->Iterations(401);
BENCHMARK_CAPTURE(BM_Guarded, place, "place")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Standard, place, "place")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Pairs, place, "place")->Unit(benchmark::kMicrosecond)->Iterations(401);
BENCHMARK_CAPTURE(BM_Guarded, foreachi, "foreachi")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Standard, foreachi, "foreachi")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Pairs, foreachi, "foreachi")->Unit(benchmark::kMicrosecond)->Iterations(401);
BENCHMARK_CAPTURE(BM_Guarded, gsub, "gsub")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Standard, gsub, "gsub")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Pairs, gsub, "gsub")->Unit(benchmark::kMicrosecond)->Iterations(401);

} // namespace
