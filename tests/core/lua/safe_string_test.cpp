// The string functions a level can reach: ordinary calls answer as the standard library's own, errors
// with the script's line included; the pattern functions charge the work they really do, so that calls
// that would hold the game in one C call for minutes end at the budget or the time limit, and nesting
// that would overflow the C stack fails at once.

#include "platform/clock.h"
#include "support/core/lua_session.h"
#include "support/ends_in_a_child.h"

#include <cstdint>
#include <string>

namespace lbl_test {
using test::LuaTest;
namespace {

class SafeStringTest : public LuaTest {
protected:
    void TearDown() override {
        lbl::g_scriptLimits = lbl::DefaultScriptLimits();
        lbl::ClearFault();
        LuaTest::TearDown();
    }

    /// Units charged while the text runs (it must succeed).
    static std::uint64_t unitsCharged(const std::string& text) {
        const std::uint64_t before = lbl::detail::ChargedUnits();
        run(text);
        return lbl::detail::ChargedUnits() - before;
    }
};

/// The results of a call (or its error) as text.
const char* const kDescribe = "function describe(...)\n"
                              "  local out = {}\n"
                              "  for i = 1, select('#', ...) do\n"
                              "    local v = select(i, ...)\n"
                              "    out[i] = type(v) == 'function' and 'function' or tostring(v)\n"
                              "  end\n"
                              "  return table.concat(out, '|')\n"
                              "end";

/// Subjects of the ordinary calls, as a level would have them.
const char* const kSubjects =
    "local line = '  12 ,  34 and the rest of the line' "
    "local csv = 'alpha,12,beta gamma,3.5,,last field of it' "
    "local kv = 'width = 40, height = 25, title = The Crate Room' "
    "local padded = ('  '):rep(30) .. ('word '):rep(28) .. ('  '):rep(10) "
    "local text = ('The crate rolls down the ramp, the ball bounces off the wall and the cannon fires '"
    "              .. 'once more.\\n'):rep(90) "
    "local nested = 'call(f(a, b), g(h(c)), \"x(y)\") and (more' "
    "local function words(s, p) local t = {} for w in s:gmatch(p) do t[#t + 1] = w end "
    "  return #t, table.concat(t, ',', 1, math.min(#t, 12)) end";

/// What the chunk answers in the state: describe's text of its result, or the error raised, position
/// included. The guarded state runs it under the script limits, as the game runs scripts.
std::string answerOf(lua_State* state, bool guarded, const std::string& chunk) {
    int status = guarded ? lbl::LoadBuffer(state, chunk.data(), chunk.size(), "=level")
                         : luaL_loadbuffer(state, chunk.data(), chunk.size(), "=level");
    if (status == 0)
        status = guarded ? lbl::PCall(state, 0, 1, 0) : lua_pcall(state, 0, 1, 0);
    const char* text = lua_tostring(state, -1);
    std::string answer = text != nullptr ? text : "<not a string>";
    lua_pop(state, 1);
    return status == 0 ? answer : "<error " + answer + ">";
}

/// Each call, as the chunk `subjects, then return describe(pcall(function() return CALL end))` over four
/// lines, answers in lbl::L what it answers in a state with Lua's own libraries (the same liblua5.1),
/// errors with their "level:3:" included.
void expectAnswersAsTheStandardLibrary(std::initializer_list<const char*> calls) {
    lua_State* plain = luaL_newstate();
    ASSERT_NE(plain, nullptr);
    luaL_openlibs(plain);
    ASSERT_EQ(luaL_dostring(plain, kDescribe), 0);
    test::LuaSession::run(kDescribe);
    for (const char* call : calls) {
        const std::string chunk =
            std::string(kSubjects) + "\nreturn describe(pcall(function()\n  return " + call + "\nend))";
        const std::string expected = answerOf(plain, false, chunk);
        EXPECT_EQ(answerOf(lbl::L, true, chunk), expected) << call;
        EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::None) << call;
    }
    lua_close(plain);
}

TEST_F(SafeStringTest, OrdinaryCallsAnswerAsTheStandardFunctions) {
    expectAnswersAsTheStandardLibrary({
        "('ab'):rep(3)",
        "('ab'):rep(0)",
        "(''):rep(5)",
        "('x'):rep(-2)",
        "string.rep(12, 2)",
        "string.rep({}, 2)",
        "('hello world'):find('o w')",
        "('hello world'):find('o', 6)",
        "('hello world'):find('l', -3)",
        "('hello world'):find('o', -3)",
        "('hello world'):find('', 3)",
        "('hello world'):find('', 20)",
        "('hello world'):find('a', 20)",
        "('hello world'):find('o', -40)",
        "('ax.yb'):find('x.y', 1, true)",
        "('ax.yb'):find('x.y')",
        "('a\\0b'):find('\\0b')",
        "('a\\0b.'):find('\\0b.')",
        "('a.b'):find('.', 1, 1)",
        "('key = value'):find('^(%w+)%s*=%s*(%w+)$')",
        "('f(a(b)c)'):find('%b()')",
        "('THE (quick) fox'):find('%f[%a]%a+', 5)",
        "('abc'):find('[a')",
        "('abc'):find('%')",
        "('abc'):find(nil)",
        "string.find()",
        "('key = value'):match('^(%w+)%s*=%s*(%w+)$')",
        "(' pad '):match('()pad()')",
        "('hello'):match('(h)(e)')",
        "('aXa'):match('(a)X%1')",
        "('abc'):match('%bxy', 2)",
        "('hello world'):gsub('o', '0')",
        "('hello world'):gsub('(%w+)', '<%1>', 1)",
        "('abc'):gsub('%w', { a = 'A' })",
        "('abc'):gsub('', '-')",
        "('abc'):gsub('^a', 'z')",
        "('abc'):gsub('(', 'z')",
        "('abc'):gsub('b', true)",
        "('abc'):gsub('b', 'x', 'y')",
        "('abc'):gsub('(b)', '%2')",
        "('abc'):gsub('%w', string.upper)",
        "('a1b2'):gsub('%w', tonumber)",
        "('abc'):gsub('%w', error)",
        "('abc'):match('b', 'x')",
        "('abc'):find('b', {})",
        "('one two'):gmatch('%a+')",
        "('one two'):gmatch('%a+')()",
        "('abc'):gsub('', '%0%0')",
        "('abc'):gsub('(b)', '[%0|%1|%%]')",
        "('abc'):gsub('b', '%')",
        "('aaa'):gsub('a', '%0%0', 2)",
        "('aaa'):gsub('a', '%0', -1)",
        "('aaa'):gsub('a', '%0', 2^31)",
        "('abc'):gsub('()', '%1')",
        "('abc'):gsub('b', 5)",
        "(('x'):rep(30)):gsub('.', '%0', '4')",
        "('abc'):gsub('', '%9')",
    });
}

TEST_F(SafeStringTest, CommonIdiomsAnswerAsTheStandardFunctions) {
    expectAnswersAsTheStandardLibrary({
        // Fields of a line, key=value pairs, CSV, trimming.
        "line:match('(%d+)%s*,%s*(%d+)')",
        "csv:match('([^,]*),([^,]*),([^,]*)')",
        "kv:match('(%w+)%s*=%s*([^,]+)')",
        "words(kv, '(%w+)%s*=%s*[^,]+')",
        "(function() local t = {} for k, v in kv:gmatch('(%w+)%s*=%s*([^,]+)') do t[#t + 1] = k .. ':' .. v "
        "end return table.concat(t, ';') end)()",
        "kv:gsub('(%w+)%s*=%s*([^,]+)', '%2=%1')",
        "padded:match('^%s*(.-)%s*$')",
        "padded:gsub('^%s+', ''):gsub('%s+$', '')",
        "words(csv .. ',', '([^,]*),')",
        "('  12.5e3  '):match('^%s*([%+%-]?%d+%.?%d*[eE]?%d*)%s*$')",
        // Over long text: collapsing space, words, counts.
        "text:gsub('%s+', ' ')",
        "words(text, '%a+')",
        "words(text, '%f[%a]%a')",
        "(function() local c = {} for w in text:gmatch('%a+') do w = w:lower() c[w] = (c[w] or 0) + 1 end "
        "return c.the, c.cannon, c.crate, c.once end)()",
        "select(2, text:gsub('%a+', ''))",
        "text:gsub('(%a+) (%a+)', '%2 %1', 20)",
        "text:gsub('cannon', { cannon = 'mortar' })",
        "text:gsub('%w+', function(w) if #w > 5 then return w:upper() end end)",
        "text:find('wall', -200)",
        "text:find('once more%.$')",
        "text:match('^The (%a+)')",
        "#text:gsub('\\n', '\\r\\n')",
        // Balances, frontiers, positions, back-references, anchors.
        "nested:match('%b()')",
        "nested:gsub('%b()', '[]')",
        "nested:find('%b\"\"')",
        "words(nested, '%b()')",
        "('hello world from lua'):gsub('%f[%a]%a', string.upper)",
        "('THE (quick) fox'):gsub('%f[%a]', '|')",
        "('key = value'):match('()=()')",
        "('  x  '):find('()x()')",
        "words('a,b,,c', '()')",
        "(\"say 'hi' and \\\"bye\\\"\"):match(\"([\\\"'])(.-)%1\")",
        "('abcabc'):find('(abc)%1')",
        "('abab cdcd'):gsub('(%a%a)%1', '<%1>')",
        "('abc'):match('^(a)')",
        "('abc'):match('c$')",
        "('abc'):match('^b')",
        "('a$b'):find('$b')",
        "('a^b'):find('a^b')",
        "words('^a^b', '^%a')",
        "('abc'):gsub('$', '!')",
        "('abc'):gsub('^', '>')",
        "('x = 1'):match('^(%S+)%s*=%s*(%S+)$')",
        "('[tag] text'):match('^%[(.-)%]%s*(.*)$')",
        "('2024-05-17'):match('(%d+)-(%d+)-(%d+)')",
        "('0x1F, 0xab'):gsub('0x(%x+)', function(h) return tonumber(h, 16) end)",
        "('CamelCaseName'):gsub('(%u)', ' %1')",
        "('a.b.c'):gsub('%.', '/')",
        "('a+b'):find('+', 1, true)",
        "('aaa'):find('a-', 2)",
        "('aaa'):match('a-$')",
        "('aaab'):match('a*')",
        "('aaab'):match('a+b')",
        "('ab'):match('a?b?c?')",
        "('\\0a\\0'):gsub('%z', '0')",
        "('A1 b2'):gsub('[%a%d]', '.')",
        "('A1 b2'):gsub('[^%s]', '.')",
        "('a-z]'):gsub('[a%-z%]]', '_')",
        "('x]'):find('[]]')",
        "('abc'):gsub('[b-]', '_')",
        "('abcdefghij'):gsub('(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)', '%9%8%7%6%5%4%3%2%1%0')",
        // gsub's replacements: strings, tables, functions, the count.
        "('hello world'):gsub('(%w+) (%w+)', '%2 %1')",
        "('$name is $age'):gsub('%$(%w+)', { name = 'Ann', age = 7 })",
        "('$name is $unknown'):gsub('%$(%w+)', { name = 'Ann' })",
        "('abc'):gsub('%w', function(c) return c:byte() end)",
        "('abc'):gsub('%w', function(c) if c == 'b' then return false end return c .. c end)",
        "('abc'):gsub('(%w)()', function(c, at) return at end)",
        "('a b c'):gsub('%a', '%0%0')",
        "('aaaa'):gsub('a', 'b', 2)",
        "('aaaa'):gsub('a', 'b', 0)",
        "('aaaa'):gsub('a', 'b', -1)",
        "('aaaa'):gsub('a', 'b', 2.7)",
        "('aaaa'):gsub('', '-', 3)",
        // init, negative and past either end.
        "('hello world'):find('o', -5)",
        "('hello world'):match('(%a+)', -5)",
        "('hello'):find('l', -100)",
        "('hello'):match('.', 100)",
        "('hello'):match('()', 100)",
        "('hello'):find('', 6)",
        "('hello'):find('^', 7)",
        // gmatch and its older name.
        "words('one two  three', '%a+')",
        "(function() local t = {} for a in string.gfind('one two', '%a+') do t[#t + 1] = a end "
        "return table.concat(t, ',') end)()",
        "(function() local t = {} for k, v in ('a=1, b=2'):gmatch('(%w+)=(%w+)') do t[#t + 1] = v .. k end "
        "return table.concat(t) end)()",
        "words('abc', '')",
        "words('abc', '.-')",
        "words('', '.*')",
        // Errors, with the line that called.
        "('abc'):find('(b')",
        "('abc'):gsub('(b', '%1')",
        "('abc'):match('%1')",
        "('abc'):match('(a)%2')",
        "('abc'):gsub('b', '%2')",
        "('abc'):gsub('b', { b = {} })",
        "('abc'):gsub('b', function() return {} end)",
        "('abc'):gsub('b', function() error('from the replacement') end)",
        "('abc'):find('[a')",
        "('abc'):find('[a%')",
        "('abc'):find('%')",
        "('abc'):find('%b')",
        "('abc'):find('%ba')",
        "('abc'):find('%f')",
        "('abc'):find('%fa')",
        "('abc'):match('b)')",
        "('abc'):match('(()')",
        "('a'):rep(40):match(('(a)'):rep(33))",
        "string.gsub('abc', 'b')",
        "string.gsub('abc')",
        "string.gmatch('abc')",
        "string.match()",
        "(function() for x in ('abc'):gmatch('(') do end end)()",
        "(function() for x in ('abc'):gmatch('%') do end end)()",
    });
}

// Each call charges the steps it takes as it takes them: the matcher's tries at every place of the
// subject, the repetitions it walks, the bytes %b and a back-reference pass over; gsub its replacement's
// length at every match it makes, not at every place it might.
TEST_F(SafeStringTest, ThePatternFunctionsChargeTheStepsTheyTake) {
    run("s = ('a'):rep(10000) short = ('a'):rep(1000) balanced = '(' .. ('x'):rep(9998) .. ')' "
        "twice = balanced .. balanced replacement = ('r'):rep(1000) "
        "three = ('x'):rep(3) .. ('.'):rep(97) none = ('.'):rep(1000)");
    const struct {
        const char* call;
        std::uint64_t least; ///< steps the call cannot do without
        std::uint64_t most;
    } calls[] = {
        {"s:find('%d')", 10001, 15000},
        {"s:match('%d')", 10001, 15000},
        {"for w in s:gmatch('%d') do end", 10001, 15000},
        {"for w in string.gfind(s, '%d') do end", 10001, 15000},
        {"s:gsub('%d', 'x')", 10001, 15000},
        {"s:find('a*$')", 10001, 15000},        // the repetitions walked once
        {"short:find('a*b')", 900000, 1500000}, // at each place, the rest walked and tried back
        {"short:find('.-b')", 450000, 750000},
        {"(('('):rep(1000)):find('%b()')", 450000, 750000},
        {"assert(twice:find('^(%b())%1$'))", 19000, 30000}, // the balance walked, then compared
        {"three:gsub('x', replacement)", 3000, 4500},
        {"three:gsub('x', '%0')", 100, 200},
        {"none:gsub('x', replacement)", 1000, 1500},
    };
    for (const auto& call : calls) {
        const std::uint64_t units = unitsCharged(call.call);
        EXPECT_GE(units, call.least) << call.call;
        EXPECT_LE(units, call.most) << call.call;
    }
}

// Ordinary work, however long, runs to its end: nothing is refused on an estimate of the pattern, and
// gsub charges only the matches it makes.
TEST_F(SafeStringTest, LongOrdinaryWorkRunsToItsEnd) {
    const char* const passes[] = {
        "local s = ('x'):rep(2^19) local r, n = s:gsub('y', ('z'):rep(20)) assert(n == 0 and r == s)",
        "local s = ('x'):rep(1e5) .. 'y' local r, n = s:gsub('y', ('z'):rep(300)) "
        "assert(n == 1 and #r == 1e5 + 300)",
        "local r, n = ('x'):rep(20000):gsub('^x', ('y'):rep(1001)) assert(n == 1 and #r == 20000 + 1000)",
        "local s = ('The crate rolls. '):rep(600) for i = 1, 100 do "
        "  local r, n = s:gsub('crate', ('box '):rep(5)) assert(n == 600) end",
        "local s = ('word, '):rep(1400) local n = 0 "
        "for w in s:gmatch('%a+') do n = n + 1 end assert(n == 1400)",
        "local s = ('  12 ,  34 and the rest of the line '):rep(200) local n = 0 "
        "for a, b in s:gmatch('(%d+)%s*,%s*(%d+)') do n = n + 1 end assert(n == 200)",
        "local s = ('  x  '):rep(40) assert(s:match('^%s*(.-)%s*$') == s:sub(3, -3))",
        "assert((''):find(('a*'):rep(150)) == 1)",
    };
    for (const char* pass : passes) {
        run(pass);
        EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::None) << pass;
    }
}

/// Calls that backtracked for minutes (or walked the subject at every place) in the standard functions.
const char* const kCostlyCalls[] = {
    "('a'):rep(3000):find(('.-'):rep(6) .. 'b')",
    "('a'):rep(20000):find('.-b')",
    "(('a'):rep(40)):match(('a?'):rep(40) .. ('a'):rep(40))",
    "(('a'):rep(5000)):gsub('a*a*a*b', '')",
    "for w in (('a'):rep(5000)):gmatch('.-.-.-b') do end",
    "for w in string.gfind(('a'):rep(5000), '.-.-.-b') do end",
    "(('('):rep(20000)):find('%b()')",
    "(('a'):rep(20000)):find('(a*)%1b')",
    "(('a '):rep(10000)):match('%f[%a].-b')",
    "local f = ('a'):rep(20000):gmatch('.-b') f()",
    // The replacement walked at every match, each escape naming an empty capture.
    "(('x'):rep(1e5)):gsub('', ('%0'):rep(5e4))",
    "(('x'):rep(1e5)):gsub('x', ('%1'):rep(5e4))",
    "(('x'):rep(1e5)):gsub('x', ('a'):rep(5e4))",
};

// Each costly call ends at the instruction budget, which its charges reach as it runs; caught or not,
// the pass ends. In a child under an alarm, so that a call that is not charged fails instead of holding
// the suite.
TEST_F(SafeStringTest, CostlyCallsEndAtTheBudget) {
    for (const char* call : kCostlyCalls) {
        const test::ChildEnd end = test::endsInAChild(
            [call]() -> std::string {
                lbl::g_scriptLimits.instructions = 2'000'000;
                lbl::g_scriptLimits.block = std::size_t(16) << 20; // the results grow past a megabyte
                const std::uint64_t before = lbl::detail::ChargedUnits();
                if (lbl::RunString((std::string("pcall(function() ") + call + " end)").c_str()))
                    return "the pass ended well";
                if (lbl::CurrentFault() != lbl::ScriptFault::Instructions)
                    return "no budget fault";
                if (lbl::detail::ChargedUnits() - before < 1'000'000)
                    return "the budget was reached by instructions, not by the call's charges";
                return "";
            },
            60);
        EXPECT_EQ(end, test::ChildEnd::Passed) << call;
    }
}

/// Clocks for the time limit that move a millisecond at every read: the limit passes after so many looks.
double s_now = 0.0;
int s_looks = 0;
double movingClock() {
    ++s_looks;
    s_now += 0.001;
    return s_now;
}

// The charges look at the time limit as the match runs: a costly call with an endless budget ends at
// the limit once its charges have looked at the clock often enough.
TEST_F(SafeStringTest, CostlyCallsEndAtTheTimeLimit) {
    for (const char* call : kCostlyCalls) {
        const test::ChildEnd end = test::endsInAChild(
            [call]() -> std::string {
                lbl::g_scriptLimits.instructions = 1'000'000'000'000;
                lbl::g_scriptLimits.seconds = 0.2;
                lbl::g_scriptLimits.block = std::size_t(16) << 20;
                lbl::detail::SetLimitClocks({&movingClock, &movingClock});
                if (lbl::RunString(call))
                    return "the pass ended well";
                if (lbl::CurrentFault() != lbl::ScriptFault::Time)
                    return "no time fault";
                return s_looks >= 100 ? "" : "too few looks at the clock";
            },
            30);
        EXPECT_EQ(end, test::ChildEnd::Passed) << call;
    }
}

/// Calls whose every step walks a long set: its bytes are the work, however few the steps of the matcher.
/// `set` is a set of 900,000 bytes that matches none of the subject's, `ab` one of 200,000 that matches
/// its last byte.
const char* const kLongSetCalls[] = {
    "subject:find('^' .. ab .. '*x')", // a repetition walked, the set at every byte
    "subject:find('^' .. ab .. '-x')", // the same, one repetition at a time
    "subject:find(set)",               // the set tried at every place
    "subject:match('%f' .. set)",      // a frontier at every place
    "for w in subject:gmatch(set) do end",
    "subject:gsub(set, '')",
    "subject:find('[' .. ('%d'):rep(4e5) .. ']')", // a class 400,000 times in a set
};

// A step of the matcher is as long as the set it walks: each byte of it is charged, and the alarm's flag
// is read at every count. Each call ends at the budget, or with an endless budget at the time limit,
// within half a second of processor time; a set counted as one step held a frame 20 s. In a child each,
// under an alarm.
TEST_F(SafeStringTest, ALongSetEndsWithinAStepOfTheLimits) {
    const char* const setup = "subject = ('b'):rep(200000) set = '[' .. ('a'):rep(900000) .. ']' "
                              "ab = '[' .. ('a'):rep(200000) .. 'b]'";
    for (const bool timed : {false, true}) {
        for (const char* call : kLongSetCalls) {
            const test::ChildEnd end = test::endsInAChild(
                [&]() -> std::string {
                    run(setup);
                    if (timed) {
                        lbl::g_scriptLimits.instructions = 1'000'000'000'000;
                        lbl::g_scriptLimits.seconds = 0.2;
                    }
                    const double start = platform::threadProcessorSeconds();
                    if (lbl::RunString((std::string("pcall(function() ") + call + " end)").c_str()))
                        return "the pass ended well";
                    const double used = platform::threadProcessorSeconds() - start;
                    const lbl::ScriptFault fault =
                        timed ? lbl::ScriptFault::Time : lbl::ScriptFault::Instructions;
                    if (lbl::CurrentFault() != fault)
                        return std::string("another fault: ") + lbl::FaultMessage(lbl::CurrentFault());
                    const double most = 0.5 + (timed ? lbl::g_scriptLimits.seconds : 0.0);
                    return used <= most ? "" : "it took " + std::to_string(used) + " s";
                },
                120);
            EXPECT_EQ(end, test::ChildEnd::Passed)
                << call << (timed ? " (at the time limit)" : " (at the budget)");
        }
    }
}

// The matcher nests a C call for each quantified item or capture: past 200 levels the call fails, with
// the script's line, rather than overflowing the stack; the state goes on.
TEST_F(SafeStringTest, NestingPastTwoHundredLevelsFailsAtOnce) {
    for (const char* call :
         {"(''):find(('a*'):rep(300))", "('a'):rep(400000):find(('a?'):rep(200000))",
          "('a'):rep(1000):match(('a-'):rep(250) .. 'b')", "('a'):rep(1000):gsub(('a?'):rep(250), '')",
          "for w in ('a'):rep(1000):gmatch(('a*'):rep(201)) do end"}) {
        const test::ChildEnd end = test::endsInAChild(
            [call]() -> std::string {
                const std::string error = errorOf(call);
                if (error.find("]:1: pattern too complex") == std::string::npos)
                    return "error: " + error;
                return lbl::CurrentFault() == lbl::ScriptFault::None ? "" : "a fault";
            },
            60);
        EXPECT_EQ(end, test::ChildEnd::Passed) << call;
    }
    run("assert(('a'):rep(300):find(('a?'):rep(150)) == 1)");
}

// string.rep reads its count as the standard function does, cut to an int (luaL_checkint): past 2^31 the
// count wraps, so 2^32 + 1 is one copy and 2^31 none, as the stock interpreter answers. Each answer is
// also the library's own in a plain state.
TEST_F(SafeStringTest, RepCutsItsCountToAnIntAsTheStandardFunctionDoes) {
    const struct {
        const char* count;
        const char* answer;
    } cases[] = {
        {"2^31", ""},           {"2^31 + 2^32", ""},   {"-2^31", ""},   {"2^32", ""}, {"2^32 + 1", "ab"},
        {"2^32 + 3", "ababab"}, {"-2^32 + 2", "abab"}, {"2^53", ""},    {"2^63", ""}, {"2^64 + 2^12", ""},
        {"1e300", ""},          {"-1e300", ""},        {"1/0", ""},     {"-1/0", ""}, {"0/0", ""},
        {"3.9", "ababab"},      {"-0.5", ""},          {"'2'", "abab"},
    };
    lua_State* plain = luaL_newstate();
    ASSERT_NE(plain, nullptr);
    luaL_openlibs(plain);
    ASSERT_EQ(luaL_dostring(plain, kDescribe), 0);
    test::LuaSession::run(kDescribe);
    for (const auto& c : cases) {
        const std::string chunk = std::string("return describe(pcall(string.rep, 'ab', ") + c.count + "))";
        EXPECT_EQ(answerOf(lbl::L, true, chunk), std::string("true|") + c.answer) << c.count;
        EXPECT_EQ(answerOf(plain, false, chunk), std::string("true|") + c.answer) << c.count;
    }
    lua_close(plain);
}

TEST_F(SafeStringTest, RepAndPlainFindStayLinear) {
    run("assert((''):rep(1e15) == '' and ('x'):rep(-2^40) == '')");
    // Results past the cap, counted after the count is cut to an int as the standard function cuts it.
    for (const char* call : {"('x'):rep(2^31 - 1)", "('ab'):rep(2^32 + 2^29 + 1)", "('x'):rep(-1e15)"})
        EXPECT_NE(errorOf(std::string("local s = ") + call).find("too large"), std::string::npos) << call;
    // A plain search is linear, however the text repeats.
    run("local s = ('a'):rep(1e6) assert(s:find(('a'):rep(5e5) .. 'b', 1, true) == nil)");
    run("assert(('metal_plate'):find('metal') == 1 and ('%d x'):format(3) == '3 x')");
}

} // namespace
} // namespace lbl_test
