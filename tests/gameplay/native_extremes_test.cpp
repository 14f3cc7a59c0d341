// Every native function a level can reach, called with extreme arguments: no call crashes the game or
// holds it; each returns or faults within a small part of the time limit. Each function's calls run in
// a child process under an alarm, so a crash or a hang fails its case instead of the suite.

#include "core/lua/lbl.h"
#include "game_play_fixture.h"
#include "platform/clock.h"
#include "support/ends_in_a_child.h"
#include "support/gameplay/level_natives.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace zd2 {
namespace {

/// A level with an object of every kind a binding takes.
const char* const kSampleLevel = "-- title=Samples\n"
                                 "local s = support\n"
                                 "s.ground('ground')\n"
                                 "s.cannon('cannon', 100, 70, 30, { active = true })\n"
                                 "s.target('target', 300, 120, 96)\n"
                                 "local crate = s.crate('crate', 200, 100, 40, 40)\n"
                                 "local ball = s.rollingBall('ball', 260, 100, 30)\n"
                                 "s.hinge(crate, ball, 230, 100)\n"
                                 "s.bomb('bomb', 400, 100, 40)\n"
                                 "s.well('well', 500, 200, 60, 1)\n"
                                 "s.portal('portal', 'portal', 600, 100, 0)\n"
                                 "s.region('region', 700, 200, 80, 80, 180, 1)\n"
                                 "s.label(100, 300, 'hello', 18, 1)\n";

/// The extreme values, as Lua text evaluated in the level's sandbox ("nil" is pushed as such).
std::vector<std::string> extremes() {
    std::string sparse = "{";
    for (int i = 1; i <= 40; ++i) // presized hash part: the powers of two below stay out of the array
        sparse += "k" + std::to_string(i) + " = 0, ";
    sparse += "}";
    return {"nil",
            "0",
            "1",
            "-1",
            "-0",
            "0.5",
            "2^31",
            "2^31 - 1",
            "2^31 + 1",
            "-2^31",
            "-2^31 - 1",
            "-2^31 + 1",
            "2^32",
            "2^53",
            "-2^53",
            "1e308",
            "0/0",
            "1/0",
            "-1/0",
            "''",
            "'x'",
            "('%0'):rep(50000)",
            "('a'):rep(100000)",
            "{}",
            "(function() local t = {} for i = 1, 100000 "
            "do t[i] = i end return t end)()",
            "(function() local t = " + sparse + " for e = 29, 0, -1 do t[2^e] = e end return t end)()",
            "{ x = 0/0, y = 1/0, r = -1/0 }",
            "true",
            "false",
            "print",
            "game"};
}

/// Extremes combined two and three at a time: the ones that together reach far (a long range of a
/// long or sparse table, an empty pattern over a long text with a long replacement).
const std::vector<int> kCombined = {1, 2, 7, 9, 16, 19, 21, 22, 24, 25};

/// Values every argument not under test takes in turn: a plain number, string and table, and one of
/// each kind of object, so that methods and the functions taking objects get past their first checks.
const char* const kFills =
    "{ 1, 'x', {}, game, object_mgr, object_mgr:getObjectWithName('crate'),"
    " object_mgr:getObjectWithName('cannon'), object_mgr:getObjectWithName('bomb'),"
    " object_mgr:getObjectWithName('well'), object_mgr:getObjectWithName('portal'),"
    " object_mgr:getObjectWithName('region'), object_mgr:getObjectWithName('target') }";

class NativeExtremesTest : public play_test::GamePlayTest {
protected:
    void SetUp() override {
        play_test::GamePlayTest::SetUp();
        m_level = m_dir.write("samples.lvl", kSampleLevel);
        startLevel();
        ASSERT_NE(g_object_mgr.getObjectWithName("region"), nullptr) << "the sample level loaded";
        const std::vector<std::string> values = extremes();
        std::string chunk = "extremes = {}\n";
        for (std::size_t i = 1; i < values.size(); ++i)
            chunk += "extremes[" + std::to_string(i) + "] = " + values[i] + "\n";
        chunk += "fills = " + std::string(kFills) + "\n";
        ASSERT_TRUE(lbl::RunInSandbox(chunk.data(), chunk.size(), "extremes"));
        m_valueCount = int(values.size());
    }

    /// Pushes extreme i (0: nil) or fill i (negative: fills[-i]).
    void pushValue(int i) {
        lbl::PushSandbox(lbl::L);
        lua_getfield(lbl::L, -1, i >= 0 ? "extremes" : "fills");
        lua_rawgeti(lbl::L, -1, i >= 0 ? i : -i);
        lua_replace(lbl::L, -3);
        lua_pop(lbl::L, 1);
    }

    /// Calls the function with the arguments (indices as pushValue takes them) under the script limits;
    /// answers the processor seconds the call took.
    double call(int reference, const std::vector<int>& arguments) {
        const int top = lua_gettop(lbl::L);
        lua_rawgeti(lbl::L, LUA_REGISTRYINDEX, reference);
        for (int argument : arguments)
            pushValue(argument);
        const double before = platform::threadProcessorSeconds();
        lbl::PCall(lbl::L, int(arguments.size()), 0, 0);
        const double seconds = platform::threadProcessorSeconds() - before;
        lua_settop(lbl::L, top);
        lbl::ClearFault();
        return seconds;
    }

    /// Every call of one function: each argument of the first three alone at every extreme, the others
    /// at every fill; the combined extremes two and three at a time. "" when each returned or faulted
    /// within the bound, else the first call past it.
    std::string callWithExtremes(const test::ReachableNative& native) {
        constexpr double kBound = 0.5; // a tenth of the time limit
        lbl::g_scriptLimits.instructions = 200'000;
        lbl::PushSandbox(lbl::L);
        lua_getfield(lbl::L, -1, "fills");
        const int fills = int(lua_objlen(lbl::L, -1));
        lua_pop(lbl::L, 2);
        std::vector<std::vector<int>> calls;
        for (int position = 0; position < 3; ++position) {
            for (int fill = 1; fill <= fills; ++fill) {
                for (int value = 0; value < m_valueCount; ++value) {
                    std::vector<int> arguments(3, -fill);
                    arguments[position] = value;
                    calls.push_back(arguments);
                }
            }
        }
        for (int a : kCombined)
            for (int b : kCombined)
                for (int c : kCombined)
                    calls.push_back({a, b, c});
        for (int fill = 1; fill <= fills; ++fill)
            for (int b : kCombined)
                for (int c : kCombined)
                    calls.push_back({-fill, b, c});
        for (const std::vector<int>& arguments : calls) {
            const double seconds = call(native.reference, arguments);
            if (seconds > kBound) {
                std::string described;
                for (int argument : arguments)
                    described += std::to_string(argument) + " ";
                return native.path + " took " + std::to_string(seconds) + " s with arguments " + described;
            }
        }
        return "";
    }

    /// Runs every function whose path `chosen` accepts, one child each.
    void checkFunctions(const std::function<bool(const std::string&)>& chosen) {
        std::set<lua_CFunction> done;
        int checked = 0;
        for (const test::ReachableNative& native : test::reachableNatives()) {
            if (!chosen(native.path) || !done.insert(native.function).second)
                continue;
            ++checked;
            // A call past the bound is tried again in a new child, from the same start (a call changes
            // what it is given): a busy host can charge its own pauses to this thread's clock, but a
            // call that does too much work does it every time. A crash or a hang is not tried again.
            test::ChildEnd end = test::ChildEnd::Failed;
            for (int run = 0; run < 3 && end == test::ChildEnd::Failed; ++run)
                end = test::endsInAChild([this, &native] { return callWithExtremes(native); }, 300);
            EXPECT_EQ(end, test::ChildEnd::Passed) << native.path;
        }
        EXPECT_GT(checked, 0);
    }

    int m_valueCount = 0;
};

bool startsWith(const std::string& path, const char* prefix) {
    return path.rfind(prefix, 0) == 0;
}

TEST_F(NativeExtremesTest, TheStringFunctions) {
    checkFunctions(
        [](const std::string& path) { return startsWith(path, "string.") || startsWith(path, "(string)"); });
}

TEST_F(NativeExtremesTest, TheTableFunctions) {
    checkFunctions([](const std::string& path) { return startsWith(path, "table."); });
}

TEST_F(NativeExtremesTest, TheBaseAndMathFunctions) {
    checkFunctions([](const std::string& path) {
        return startsWith(path, "math.") || path.find('.') == std::string::npos;
    });
}

TEST_F(NativeExtremesTest, TheGamesBindings) {
    checkFunctions([](const std::string& path) {
        return !startsWith(path, "string.") && !startsWith(path, "(string)") && !startsWith(path, "table.") &&
               !startsWith(path, "math.") && path.find('.') != std::string::npos;
    });
}

} // namespace
} // namespace zd2
