// What the game's pattern functions (core/lua/pattern_matcher.h: find, match, gmatch, gsub with every
// matcher step charged) cost beside the standard library's own on ordinary string work: the work of
// bench/costs/string_work.lvl (the text between its two "work" lines; five rounds of it make one of the
// level's updates), run in one state of the game's Lua layer with `string` bound once to the game's
// string table and once to a copy of it whose find, match, gmatch and gsub are the standard library's
// (the C functions of a plain state's string table, of the same liblua5.1). Both sides run the same
// function under the same count hook, each side's rounds in one protected call and budget scope of their
// own, as a frame's body updates run; the sides alternate in pairs whose order swaps, and each pair gives
// the ratio of their processor times.
// - BM_StringWork: ratio, the median over the pairs of the game's time over the standard library's (the
//   goal: at most 1.10); game_us and standard_us, the medians of one round's time. The pairs' range goes
//   to standard error. STRING_WORK_PAIRS sets the number of pairs (default 41).

#include "core/lua/lbl.h"
#include "platform/clock.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRoundsPerSide = 20;

/// The level's work: its text between "-- work: begin" and "-- work: end"; "" when the file lacks them.
std::string workText() {
    std::ifstream file(std::string(ZD_BENCH_DIR) + "/costs/string_work.lvl");
    std::stringstream text;
    text << file.rdbuf();
    const std::string level = text.str();
    const std::size_t begin = level.find("-- work: begin\n");
    const std::size_t end = level.find("-- work: end");
    if (begin == std::string::npos || end == std::string::npos || end < begin)
        return "";
    return level.substr(begin, end - begin);
}

/// Makes the global `standard_string`: a copy of the string table whose pattern functions are those of
/// the plain state.
void makeStandardStrings(lua_State* plain) {
    lua_State* L = lbl::L;
    lua_newtable(L);
    lua_getglobal(L, "string");
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_settable(L, -5);
    }
    lua_pop(L, 1);
    lua_getglobal(plain, "string");
    for (const char* name : {"find", "match", "gmatch", "gfind", "gsub"}) {
        lua_getfield(plain, -1, name);
        lua_pushcfunction(L, lua_tocfunction(plain, -1));
        lua_setfield(L, -2, name);
        lua_pop(plain, 1);
    }
    lua_pop(plain, 1);
    lua_setglobal(L, "standard_string");
}

/// Runs kRoundsPerSide rounds of the work with `string` bound to the global table named; the processor
/// seconds it took, or a negative number when it failed. `sum` receives what the work answered.
double runSide(const char* strings, double& sum) {
    lua_State* L = lbl::L;
    lua_getglobal(L, "string_work_rounds");
    lua_getglobal(L, strings);
    lua_pushinteger(L, kRoundsPerSide);
    const double start = platform::threadProcessorSeconds();
    const int status = lbl::PCall(L, 2, 1, 0);
    const double seconds = platform::threadProcessorSeconds() - start;
    if (status != 0) {
        std::fprintf(stderr, "string work (%s): %s\n", strings, lua_tostring(L, -1));
        lua_pop(L, 1);
        return -1.0;
    }
    sum = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_StringWork(benchmark::State& state) {
    const std::string work = workText();
    if (work.empty()) {
        state.SkipWithError("no work lines in bench/costs/string_work.lvl");
        return;
    }
    if (!lbl::Initialize(nullptr, &lbl::DefAlert, &lbl::DefAlloc, &lbl::DefFree)) {
        state.SkipWithError("no Lua state");
        return;
    }
    lua_State* plain = luaL_newstate();
    luaL_openlibs(plain);
    makeStandardStrings(plain);
    const std::string program = work + "\nfunction string_work_rounds(strings, n)\n"
                                       "  local sum = 0\n"
                                       "  for i = 1, n do sum = sum + string_work(strings) end\n"
                                       "  return sum\n"
                                       "end\n";
    if (!lbl::RunString(program.c_str())) {
        state.SkipWithError("the work did not load");
        return;
    }
    const char* pairsText = std::getenv("STRING_WORK_PAIRS");
    const int pairs = pairsText != nullptr ? std::max(1, std::atoi(pairsText)) : 41;

    std::vector<double> ratios;
    std::vector<double> game;
    std::vector<double> standard;
    for (auto _ : state) {
        double gameSum = 0.0;
        double standardSum = 0.0;
        // One round of each unmeasured: the caches and the state's strings warm on both sides.
        runSide("string", gameSum);
        runSide("standard_string", standardSum);
        for (int pair = 0; pair < pairs; ++pair) {
            double ours = 0.0;
            double theirs = 0.0;
            if (pair % 2 == 0) {
                ours = runSide("string", gameSum);
                theirs = runSide("standard_string", standardSum);
            } else {
                theirs = runSide("standard_string", standardSum);
                ours = runSide("string", gameSum);
            }
            if (ours <= 0.0 || theirs <= 0.0 || gameSum != standardSum) {
                state.SkipWithError("a side failed or answered otherwise");
                break;
            }
            ratios.push_back(ours / theirs);
            game.push_back(ours);
            standard.push_back(theirs);
        }
    }
    if (!ratios.empty()) {
        const double ratio = median(ratios);
        state.counters["ratio"] = ratio;
        state.counters["game_us"] = median(game) / kRoundsPerSide * 1e6;
        state.counters["standard_us"] = median(standard) / kRoundsPerSide * 1e6;
        std::fprintf(stderr,
                     "string work: game / standard library, median %.3f (range %.3f-%.3f) over %zu pairs of "
                     "%d rounds a side; one round %.0f / %.0f us\n",
                     ratio, *std::min_element(ratios.begin(), ratios.end()),
                     *std::max_element(ratios.begin(), ratios.end()), ratios.size(), kRoundsPerSide,
                     median(game) / kRoundsPerSide * 1e6, median(standard) / kRoundsPerSide * 1e6);
    }
    lua_close(plain);
    lbl::Shutdown();
}

} // namespace

BENCHMARK(BM_StringWork)->Iterations(1)->Unit(benchmark::kMillisecond);
