// The table functions a level can reach: ordinary calls answer as the standard library's own, and the
// work that would hold the game inside one C call for minutes counts against the script's budget.

#include "support/core/lua_session.h"
#include "support/core/script_attacks.h"

#include <cstdint>
#include <initializer_list>
#include <regex>
#include <string>
#include <vector>

namespace lbl_test {
using test::LuaTest;
namespace {

class SafeTableTest : public LuaTest {
protected:
    void TearDown() override {
        lbl::g_scriptLimits = lbl::DefaultScriptLimits();
        lbl::ClearFault();
        LuaTest::TearDown();
    }
};

/// The string the chunk returns in the state, without the chunk positions in messages; "<message>" when it
/// did not load or run. In lbl::L it runs under the script limits the game runs with (lbl::PCall), where
/// the work the table functions charge counts: a charge that is wrong by far ends the call at a fault.
std::string answerOf(lua_State* state, const std::string& chunk) {
    const bool limited = state == lbl::L;
    const int loaded = limited ? lbl::LoadBuffer(state, chunk.data(), chunk.size(), chunk.c_str())
                               : luaL_loadstring(state, chunk.c_str());
    int status = loaded;
    if (status == 0)
        status = limited ? lbl::PCall(state, 0, 1, 0) : lua_pcall(state, 0, 1, 0);
    std::string answer = lua_tostring(state, -1) ? lua_tostring(state, -1) : "<not a string>";
    lua_pop(state, 1);
    if (limited)
        lbl::ClearFault(); // one call's fault is its own
    answer = std::regex_replace(answer, std::regex(R"(\[string "[^\]]*"\]:[0-9]+: )"), "");
    return status != 0 ? "<" + answer + ">" : answer;
}

/// The guarded table functions against Lua's own, in budget: `prelude` (which defines `describe`) runs in
/// lbl::L and in a plain state with Lua's own libraries, then each call as the chunk
/// `setup .. "return describe(pcall(function() return CALL end))"` in both; the two answers must be equal.
void expectPlainLuaAnswersInBudget(const std::string& prelude, const std::string& setup,
                                   std::initializer_list<const char*> calls) {
    lbl::g_scriptLimits = lbl::DefaultScriptLimits();
    lua_State* plain = luaL_newstate();
    ASSERT_NE(plain, nullptr);
    luaL_openlibs(plain);
    ASSERT_EQ(luaL_dostring(plain, prelude.c_str()), 0);
    test::LuaSession::run(prelude);
    for (const char* call : calls) {
        const std::string chunk = setup + "return describe(pcall(function() return " + call + " end))";
        EXPECT_EQ(answerOf(lbl::L, chunk), answerOf(plain, chunk)) << call;
    }
    lua_close(plain);
}

/// What a call answered (or its error), and what the table holds from index -2 to 6 afterwards.
const char* const kDescribe = "function describe(...)\n"
                              "  local out = {}\n"
                              "  for i = 1, select('#', ...) do\n"
                              "    out[#out + 1] = tostring(select(i, ...))\n"
                              "  end\n"
                              "  for i = -2, 6 do out[#out + 1] = tostring(t[i]) end\n"
                              "  return table.concat(out, '|')\n"
                              "end";

TEST_F(SafeTableTest, OrdinaryCallsAnswerAsTheStandardFunctions) {
    // The same calls in a state with Lua's own table library: results, tables and errors compared.
    // Each call on a fresh t = {30, 10, 20}.
    expectPlainLuaAnswersInBudget(kDescribe, "t = {30, 10, 20} ",
                                  {
                                      "table.insert(t, 'x')",
                                      "table.insert(t, 1, 'x')",
                                      "table.insert(t, 3, 'x')",
                                      "table.insert(t, 4, 'x')",
                                      "table.insert(t, 6, 'x')",
                                      "table.insert(t, 0, 'x')",
                                      "table.insert(t, -2, 'x')",
                                      "table.insert(t, 2.7, 'x')",
                                      "table.insert(t, '2', 'x')",
                                      "table.insert(t, 'a', 'x')",
                                      "table.insert(t, nil, 'x')",
                                      "table.insert(t)",
                                      "table.insert(t, 1, 2, 3)",
                                      "table.insert(nil, 1)",
                                      "table.insert(t, 2^30, 'x')",
                                      "table.sort(t)",
                                      "table.sort(t, nil)",
                                      "table.sort(t, function(a, b) return a > b end)",
                                      "table.sort(t, math.max)",
                                      "table.sort(t, false)",
                                      "table.sort(nil)",
                                      "table.sort({1, 'a', 2})",
                                      "table.sort({'b', 'c', 'a'})",
                                      "table.sort(t, error)",
                                      "table.foreach(t, function(k, v) if v == 10 then return k end end)",
                                      "table.foreach(t, math.max)",
                                      "table.foreach(t, 1)",
                                      "table.foreach(nil, print)",
                                      "table.foreach(t, error)",
                                      "table.foreachi(t, function(i, v) return i + v end)",
                                      "table.foreachi(t, math.min)",
                                      "table.foreachi(t)",
                                      "table.foreachi(t, select)",
                                      "table.remove(t)",
                                      "table.remove(t, 1)",
                                      "table.remove(t, 2)",
                                      "table.remove(t, 3)",
                                      "table.remove(t, 4)",
                                      "table.remove(t, 0)",
                                      "table.remove(t, -1)",
                                      "table.remove(t, 1.9)",
                                      "table.remove(t, '2')",
                                      "table.remove(t, 'a')",
                                      "table.remove({})",
                                      "table.remove({}, 1)",
                                      "table.remove(nil)",
                                      "table.remove(t, -2^31)",
                                      "table.remove(t, 2^31)",
                                      "unpack(t)",
                                      "unpack(t, 2)",
                                      "unpack(t, 2, 5)",
                                      "unpack(t, 0)",
                                      "unpack(t, -1, 1)",
                                      "unpack(t, 3, 1)",
                                      "unpack(t, 2.5, '3')",
                                      "unpack(t, 'a')",
                                      "unpack(nil)",
                                      "unpack({})",
                                      "unpack(t, 1, 8000)",
                                      "unpack(t, 2^31 - 1, 2^31 - 1)",
                                      "unpack(t, -2^31, -2^31)",
                                  });
}

// The sort is the standard quicksort step for step: with a comparator that sees only part of each
// item, ties end in the same order and the comparator is called on the same pairs in the same order.
TEST_F(SafeTableTest, ASortTakesTheStandardSortsStepsWithTiesInTheSameOrder) {
    const char* const sortLog = "function sortLog(seed, n, keys)\n"
                                "  local items, log, x = {}, {}, seed\n"
                                "  for i = 1, n do x = (x * 1103515245 + 12345) % 2147483648\n"
                                "    items[i] = { id = i, key = x % keys } end\n"
                                "  table.sort(items, function(a, b)\n"
                                "    log[#log + 1] = a.id .. '<' .. b.id return a.key < b.key end)\n"
                                "  local order = {} for i = 1, n do order[i] = items[i].id end\n"
                                "  return table.concat(order, ' ') .. ' / ' .. table.concat(log, ' ')\n"
                                "end\n";
    expectPlainLuaAnswersInBudget(std::string(sortLog) + kDescribe, "t = {} ",
                                  {"sortLog(1, 0, 1)", "sortLog(1, 1, 1)", "sortLog(2, 2, 2)",
                                   "sortLog(3, 3, 2)", "sortLog(4, 4, 3)", "sortLog(5, 50, 4)",
                                   "sortLog(6, 300, 10)", "sortLog(7, 300, 1)", "sortLog(8, 1000, 1000)",
                                   "table.sort({3, 1, 2}, function(a, b) return true end)",
                                   "table.sort({5, 4, 3, 2, 1}, function(a, b) return a <= b end)"});
}

// An insert moves every element from the table's end down to its position one place up: a level
// filling a table from the front pays for what it moves, and stops at its budget however few
// instructions it runs.
TEST_F(SafeTableTest, TheElementsAnInsertMovesCountAgainstTheBudget) {
    lbl::g_scriptLimits.instructions = 1'000'000;
    run("local t = {} for i = 1, 1000 do table.insert(t, 1, i) end assert(t[1] == 1000 and t[1000] == 1)");
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::None) << "about half a million moves";
    EXPECT_FALSE(lbl::RunString("local t = {} for i = 1, 2000 do table.insert(t, 1, i) end"));
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::Instructions) << "about two million moves";
}

// Positions far below a table's start, as the standard function reads them (a number past an int
// wraps): each took the standard insert a minute or more of moving empty slots, in one C call.
TEST_F(SafeTableTest, AnInsertFarBelowTheTableStopsAtTheBudget) {
    const char* const inserts[] = {
        "table.insert({}, -2^31 + 1, 0)",
        "local t = {} for i = 1, 100 do t[i] = i end table.insert(t, -2^31 + 1, 0)",
        "table.insert({}, 2^31, 0)",
        "pcall(table.insert, {}, -2^31 + 1, 0) table.insert({}, 1, 0)",
    };
    for (const char* insert : inserts)
        EXPECT_EQ(test::stopsAtTheBudgetInAChild(insert), test::ChildEnd::Passed) << insert;
}

// A table of a few dozen keys whose border, as Lua's search finds it, is 2^29: the standard remove moved
// half a billion elements down in one C call. Each move counts against the budget, before it is made.
TEST_F(SafeTableTest, ARemoveBelowAHugeBorderStopsAtTheBudget) {
    const char* const removes[] = {
        "table.remove(t, 1)",
        "table.remove(t, 2^28)",
        "pcall(table.remove, t, 1) table.remove({1, 2}, 1)",
    };
    const std::string table = "t = " + test::hugeBorderTable() + " assert(#t == 2^29)";
    for (const char* remove : removes)
        EXPECT_EQ(test::stopsAtTheBudgetInAChild(remove, table), test::ChildEnd::Passed) << remove;
    run("local t = {} for i = 1, 1000 do t[i] = i end for i = 1, 900 do table.remove(t, 1) end\n"
        "assert(#t == 100 and t[1] == 901)");
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::None) << "about half a million moves";
}

// The standard unpack counted its range in an int: from 0 to 2^31 - 1 (or from -2^31) the count wrapped
// past its check and the function pushed values past the stack's end, killing the game.
TEST_F(SafeTableTest, AnUnpackOfARangeTooLongForTheStackFailsAtOnce) {
    const char* const unpacks[] = {
        "unpack({}, 0, 2^31 - 1)",      "unpack({}, -2^31)",       "unpack({}, -2^31, 2^31 - 1)",
        "unpack({1, 2}, -2^31 + 1, 2)", "unpack({}, 1, 2^31 - 1)", "unpack({}, 1, 8001)",
    };
    for (const char* call : unpacks) {
        const test::ChildEnd end = test::endsInAChild(
            [call] {
                const std::string error = errorOf(call);
                return error.find("too many results to unpack") != std::string::npos ? ""
                                                                                     : "answered: " + error;
            },
            30);
        EXPECT_EQ(end, test::ChildEnd::Passed) << call;
    }
}

/// Units charged while the chunk ran (it must succeed).
std::uint64_t unitsChargedBy(const std::string& chunk) {
    const std::uint64_t before = lbl::detail::ChargedUnits();
    test::LuaSession::run(chunk);
    return lbl::detail::ChargedUnits() - before;
}

// `<` walks two strings up to the end of the shorter, a byte at a time where they hold zero bytes (one
// strcoll per zero-separated stretch): about 0.1 s for two of 12 MB. A sort charged one unit a
// comparison looked at the clock once per 128 of them and held the game for seconds past its time
// limit. A comparison of two strings is charged for the bytes it may walk, before it is made; short
// strings cost one unit, as numbers do.
TEST_F(SafeTableTest, ASortOfLongStringsChargesTheirLengthAndStopsAtTheBudget) {
    // Equal values: the same comparisons whatever their length. Three take the standard sort's first
    // three; 300 take about 2,500, most of them against a partition's pivot.
    run("function equal(n, bytes) local s, t = string.rep('\\0', bytes), {} for i = 1, n do t[i] = s end\n"
        "  return t end");
    for (const int n : {3, 300}) {
        run("t = equal(" + std::to_string(n) + ", 0)");
        const std::uint64_t comparisons = unitsChargedBy("table.sort(t)");
        for (const int bytes : {1, 31, 32, 4096, 65536, 1000000}) { // a level makes no longer string
            if (n * std::int64_t(bytes) > (4 << 20))
                continue; // 300 of 64 KB would take seconds of zero bytes
            run("t = equal(" + std::to_string(n) + ", " + std::to_string(bytes) + ")");
            EXPECT_EQ(unitsChargedBy("table.sort(t)"), comparisons * (1 + std::uint64_t(bytes) / 32))
                << n << " strings of " << bytes << " bytes";
        }
    }
    for (const char* pair :
         {"{string.rep('a', 65536), string.rep('b', 64)}", "{string.rep('b', 64), string.rep('a', 65536)}"}) {
        run(std::string("t = ") + pair);
        EXPECT_EQ(unitsChargedBy("table.sort(t)"), 3u) << pair << ": `<` walks the shorter at most";
    }

    // Strings of up to 31 bytes sort at the numbers' cost: the same order, the same comparisons.
    run("numbers, names = {}, {} local x = 7\n"
        "for i = 1, 1000 do x = (x * 1103515245 + 12345) % 2147483648\n"
        "  numbers[i] = x % 100000 names[i] = string.format('%031d', numbers[i]) end");
    const std::uint64_t forNumbers = unitsChargedBy("table.sort(numbers)");
    EXPECT_EQ(unitsChargedBy("table.sort(names)"), forNumbers);
    run("for i = 1, #names do assert(tonumber(names[i]) == numbers[i]) end");

    // 300 references to one string of 64 KB: about 2,500 comparisons of 2,049 units each. The sort
    // stops at the comparison that passes the budget, before making it.
    run("long = {} local s = string.rep('x', 65536) for i = 1, 300 do long[i] = s end");
    lbl::g_scriptLimits.instructions = 100'000;
    const std::uint64_t before = lbl::detail::ChargedUnits();
    EXPECT_FALSE(lbl::RunString("table.sort(long)"));
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::Instructions);
    const std::uint64_t charged = lbl::detail::ChargedUnits() - before;
    EXPECT_GT(charged, lbl::g_scriptLimits.instructions);
    EXPECT_LE(charged, lbl::g_scriptLimits.instructions + 2049);
}

std::vector<int> g_values; ///< the adversary's values of the items; gas until frozen
int g_gas = 0;
int g_frozen = 0;
int g_candidate = 0;

/// The comparator of McIlroy's adversary ("A killer adversary for quicksort"): it fixes the order of
/// items only as the sort compels it, so that every partition the sort makes comes out lopsided.
int adversary(lua_State* state) {
    const int x = int(lua_tointeger(state, 1));
    const int y = int(lua_tointeger(state, 2));
    if (g_values[x] == g_gas && g_values[y] == g_gas)
        g_values[x == g_candidate ? x : y] = g_frozen++;
    if (g_values[x] == g_gas)
        g_candidate = x;
    else if (g_values[y] == g_gas)
        g_candidate = y;
    lua_pushboolean(state, g_values[x] < g_values[y]);
    return 1;
}

/// n numbers that take the standard sort about n^2 / 4 comparisons: the adversary played against it.
std::vector<int> quadraticSortInput(int n) {
    g_values.assign(std::size_t(n) + 1, n + 1);
    g_gas = n + 1;
    g_frozen = 0;
    g_candidate = 0;
    lua_State* plain = luaL_newstate();
    luaL_openlibs(plain);
    lua_getglobal(plain, "table");
    lua_getfield(plain, -1, "sort");
    lua_createtable(plain, n, 0);
    for (int i = 1; i <= n; ++i) {
        lua_pushinteger(plain, i);
        lua_rawseti(plain, -2, i);
    }
    lua_pushcfunction(plain, &adversary);
    lua_call(plain, 2, 0);
    lua_close(plain);
    return std::vector<int>(g_values.begin() + 1, g_values.end());
}

void setNumbers(const char* name, const std::vector<int>& numbers) {
    lua_createtable(lbl::L, int(numbers.size()), 0);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        lua_pushinteger(lbl::L, numbers[i]);
        lua_rawseti(lbl::L, -2, int(i) + 1);
    }
    lua_setglobal(lbl::L, name);
}

// Crafted numbers make the standard quicksort compare about n^2 / 4 times, half an hour of one C call
// for a table the memory cap allows: its comparisons count against the budget, and the same numbers in
// an ordinary order sort well inside it.
TEST_F(SafeTableTest, ASortStopsAtTheBudgetWhateverOrderItsNumbersComeIn) {
    const int n = 4000;
    std::vector<int> crafted = quadraticSortInput(n);
    setNumbers("crafted", crafted);
    std::vector<int> ordinary(crafted.size());
    for (std::size_t i = 0; i < ordinary.size(); ++i) // the same numbers, shuffled by a fixed stride
        ordinary[i] = crafted[(i * 2477) % crafted.size()];
    setNumbers("ordinary", ordinary);
    lbl::g_scriptLimits.instructions = 1'000'000;
    run("table.sort(ordinary) for i = 2, #ordinary do assert(ordinary[i - 1] <= ordinary[i]) end");
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::None);
    EXPECT_FALSE(lbl::RunString("table.sort(crafted)"));
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::Instructions) << "about four million comparisons";
}

} // namespace
} // namespace lbl_test
