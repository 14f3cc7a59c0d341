// The string functions a level can reach: ordinary calls answer as the standard library's own, and the
// calls that would hold the game in one C call for minutes, or overflow its stack, fail at once.

#include "support/core/lua_session.h"
#include "support/ends_in_a_child.h"

#include <string>

namespace lbl_test {
using test::LuaTest;
namespace {

using SafeStringTest = LuaTest;

/// The results of a call (or its error) as text, in a state of its own or in the test's.
const char* const kDescribe = "function describe(...)\n"
                              "  local out = {}\n"
                              "  for i = 1, select('#', ...) do\n"
                              "    local v = select(i, ...)\n"
                              "    out[i] = type(v) == 'function' and 'function' or tostring(v)\n"
                              "  end\n"
                              "  return table.concat(out, '|')\n"
                              "end";

TEST_F(SafeStringTest, OrdinaryCallsAnswerAsTheStandardFunctions) {
    // The same calls in a state with Lua's own string library: results and error messages compared.
    // Chunk positions are left out of messages: the standard matcher's own errors carry none when a safe
    // function called it.
    test::expectAnswersAsPlainLua(kDescribe, "",
                                  {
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
                                      "('a\0b'):find('\0b')",
                                      "('key = value'):find('^(%w+)%s*=%s*(%w+)$')",
                                      "('f(a(b)c)'):find('%b()')",
                                      "('THE (quick) fox'):find('%f[%a]%a+', 5)",
                                      "('abc'):find('[a')",
                                      "('abc'):find('%')",
                                      "('abc'):find(nil)",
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
    run("local words = {} for w in ('one two  three'):gmatch('%a+') do words[#words + 1] = w end\n"
        "assert(#words == 3 and words[3] == 'three')");
    run("assert(('metal_plate'):find('metal') == 1 and ('%d x'):format(3) == '3 x')");
}

TEST_F(SafeStringTest, CallsThatWouldHoldTheGameFailAtOnce) {
    // Each of these ran for minutes (or crashed) in the standard functions.
    run("assert((''):rep(1e15) == '' and ('x'):rep(-1e15) == '')");
    EXPECT_NE(errorOf("local s = ('x'):rep(2^40)").find("too large"), std::string::npos);
    const char* const complex[] = {
        "('a'):rep(3000):find(('.-'):rep(6) .. 'b')",
        "('a'):rep(20000):find('.-b')", // one quantifier: a second of matching
        "('a'):rep(400000):find(('a?'):rep(200000))",
        "(''):find(('a*'):rep(300))",
        "(('a'):rep(40)):match(('a?'):rep(40) .. ('a'):rep(40))",
        "(('a'):rep(5000)):gsub('a*a*a*b', '')",
        "for w in (('a'):rep(5000)):gmatch('.-.-.-b') do end",
    };
    for (const char* call : complex)
        EXPECT_NE(errorOf(call).find("pattern too complex"), std::string::npos) << call;
    // gsub walks its replacement at every match, and a capture it names may be empty, so the result need
    // not grow: a replacement of 50,000 "%0" over 100,000 matches was a minute of one C call. The
    // replacement's length is charged once for every match the subject allows, before the work.
    for (const char* gsub :
         {"s:gsub('', ('%0'):rep(5e4))", "s:gsub('x', ('%1'):rep(5e4))",
          "pcall(s.gsub, s, '', ('%0'):rep(5e4)) s:gsub('x', '%0')", "s:gsub('x', ('a'):rep(5e4))"}) {
        const test::ChildEnd end = test::endsInAChild(
            [gsub] {
                lbl::RunString((std::string("local s = ('x'):rep(1e5) ") + gsub).c_str());
                return lbl::CurrentFault() == lbl::ScriptFault::Instructions ? "" : std::string("no fault");
            },
            30);
        EXPECT_EQ(end, test::ChildEnd::Passed) << gsub;
    }
    run("local s = ('x'):rep(1e5) assert(s:gsub('', ('%%'):rep(5e4), 3) ~= s)"); // %% adds to the result
    run("local s = ('ab'):rep(1e4) local r = s:gsub('(a)(b)', '%2%1') assert(r == ('ba'):rep(1e4))");
    // A plain search is linear, however the text repeats.
    run("local s = ('a'):rep(4e6) assert(s:find(('a'):rep(2e6) .. 'b', 1, true) == nil)");
}

} // namespace
} // namespace lbl_test
