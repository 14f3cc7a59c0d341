// Every native function a level can reach, called with extreme arguments: no call crashes the game or
// holds it; each returns or faults within a small part of the time limit, and each function but those
// that always raise gets some call past its argument checks. Each function's calls run in a child
// process bounded by its processor time, so a crash or a hang fails its case, naming the function, instead
// of the suite.

#include "core/lua/lbl.h"
#include "platform/clock.h"
#include "sample_level_fixture.h"
#include "support/core/script_attacks.h"
#include "support/ends_in_a_child.h"
#include "support/gameplay/level_natives.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace zd2 {
namespace {

/// The longest array a level can make (its slots fill the largest block the state may ask for).
const char* const kLongArray = "(function() local t = {} for i = 1, 65536 do t[i] = i end return t end)()";

/// The extreme values, as Lua text evaluated in the level's sandbox ("nil" is pushed as such).
const std::vector<std::string>& extremes() {
    static const std::vector<std::string> values = {"nil",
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
                                                    kLongArray,
                                                    test::hugeBorderTable(),
                                                    "{ x = 0/0, y = 1/0, r = -1/0 }",
                                                    "true",
                                                    "false",
                                                    "print",
                                                    "game"};
    return values;
}

/// Extremes combined two and three at a time: the ones that together reach far (a long range of a
/// long or sparse table, an empty pattern over a long text with a long replacement).
const std::vector<std::string>& combined() {
    static const std::vector<std::string> values = {"0",
                                                    "1",
                                                    "2^31 - 1",
                                                    "-2^31",
                                                    "0/0",
                                                    "''",
                                                    "('%0'):rep(50000)",
                                                    "('a'):rep(100000)",
                                                    kLongArray,
                                                    test::hugeBorderTable()};
    return values;
}

/// Values every argument not under test takes in turn, all three alike: a plain number, string and
/// table, and one of each kind of object (the sample level's globals), so that methods and the
/// functions taking objects get past their first checks.
const char* const kFillValues[] = {"1",      "'x'",   "{}",    "game",    "object_mgr", "crate",
                                   "cannon", "bomb",  "well",  "portal",  "region",     "target",
                                   "geom",   "joint", "label", "callback"};

/// Argument lists a function taking an object and more gets past its checks with: a property's real name
/// and a value for each kind of object (setProperty and getProperty reach the property's own code), a
/// point and a rectangle, a name, another object.
const char* const kFillLists[] = {
    "{ crate, 'density', 2 }",
    "{ crate, 'update', 'function(body) end' }",
    "{ crate, 'name', 'crate' }",
    "{ crate, { x = 200, y = 100 }, { x = 0, y = 0, z = 400, w = 400 } }",
    "{ geom, 'position', { x = 210, y = 110 } }",
    "{ geom, 'size', { x = 30, y = 30 } }",
    "{ geom, 'texture', 'wood_crate' }",
    "{ label:getChildren()[1], 'texture', 'text:hi;18;1' }",
    "{ joint, 'rotation_limit_lo', -1 }",
    "{ joint, { x = 230, y = 100 }, { x = 0, y = 0, z = 500, w = 500 } }",
    "{ cannon, 'active', true }",
    "{ cannon, { x = 300, y = 200 }, { x = 300, y = 200 } }",
    "{ cannon, crate, { x = 300, y = 200 } }",
    "{ region, 'force', 2 }",
    "{ portal, 'destination', 'portal' }",
    "{ well, 'pull_power', 3 }",
    "{ bomb, 'tnt_amount', 2 }",
    "{ object_mgr, 'crate', crate }",
    "{ object_mgr, crate, cannon }",
    "{ object_mgr, 1, 1 }",
    "{ game, 'Samples', { r = 1, g = 0.5, b = 0, a = 1 } }",
    "{ game, 1, 2 }",
    "{ callback, {}, 1 }",
};

/// The functions whose every call raises: what they refuse is all they do.
const char* const kAlwaysRaise[] = {"error",
                                    "table.setn",
                                    "Game.new",
                                    "Body.new",
                                    "Object_MTP.__newindex",
                                    "Body_MTC.__newindex",
                                    "Game_MTC.setBackground"};

/// The children of one case take at most this much processor time in all, retries included: about five
/// times what those of the largest case take on a busy machine.
constexpr double kCaseProcessorSeconds = 120;
/// ctest ends a case after 300 s of the wall clock (tests/CMakeLists.txt): past this much of it no child
/// starts and a child's backstop ends it, so that a function that hangs is named first.
constexpr double kCaseWallSeconds = 270;
/// The processor time of one function's child: a child of this file takes a few seconds.
constexpr unsigned kChildSeconds = 30;
/// Children running side by side: on a machine busy with other programs, each has its share of the cores.
constexpr std::size_t kChildrenAtOnce = 4;

/// One argument of a call: an extreme (its index), or one value of a fill list.
struct Argument {
    int extreme = -1; ///< index in extremes(); -1: the fill's
    int fill = 0;     ///< index in the sandbox's `fills` (from 1)
    int position = 0; ///< in the fill list (from 1)
};
using Call = std::vector<Argument>;

class NativeExtremesTest : public play_test::SampleLevelTest {
protected:
    void SetUp() override {
        play_test::SampleLevelTest::SetUp();
        if (HasFatalFailure())
            return;
        const std::vector<std::string>& values = extremes();
        std::string chunk = "callback = Callback.new(function() end)\nextremes = {}\n";
        for (std::size_t i = 1; i < values.size(); ++i)
            chunk += "extremes[" + std::to_string(i) + "] = " + values[i] + "\n";
        chunk += "fills = {}\n";
        for (const char* value : kFillValues) {
            const std::string v(value);
            m_fills.push_back("{ " + v + ", " + v + ", " + v + " }");
        }
        m_fills.insert(m_fills.end(), std::begin(kFillLists), std::end(kFillLists));
        for (const std::string& fill : m_fills)
            chunk += "fills[#fills + 1] = " + fill + "\n";
        ASSERT_TRUE(lbl::RunInSandbox(chunk.data(), chunk.size(), "extremes"));
        for (const std::string& value : combined()) {
            const auto at = std::find(values.begin(), values.end(), value);
            ASSERT_NE(at, values.end()) << value << " is combined but no extreme";
            m_combined.push_back(int(at - values.begin()));
        }
    }

    void pushArgument(const Argument& argument) {
        if (argument.extreme == 0) {
            lua_pushnil(lbl::L);
            return;
        }
        lbl::PushSandbox(lbl::L);
        if (argument.extreme > 0) {
            lua_getfield(lbl::L, -1, "extremes");
            lua_rawgeti(lbl::L, -1, argument.extreme);
        } else {
            lua_getfield(lbl::L, -1, "fills");
            lua_rawgeti(lbl::L, -1, argument.fill);
            lua_rawgeti(lbl::L, -1, argument.position);
            lua_replace(lbl::L, -2);
        }
        lua_replace(lbl::L, -3);
        lua_pop(lbl::L, 1);
    }

    std::string describe(const Call& call) const {
        std::string text;
        for (const Argument& argument : call) {
            text += text.empty() ? "" : ", ";
            text += argument.extreme >= 0 ? extremes()[std::size_t(argument.extreme)]
                                          : m_fills[std::size_t(argument.fill - 1)] + "[" +
                                                std::to_string(argument.position) + "]";
        }
        return "(" + text + ")";
    }

    struct Outcome {
        double seconds; ///< processor seconds of the call
        bool returned;  ///< without an error
    };

    /// Calls the function with the arguments under the script limits.
    Outcome call(int reference, const Call& arguments) {
        const int top = lua_gettop(lbl::L);
        lua_rawgeti(lbl::L, LUA_REGISTRYINDEX, reference);
        for (const Argument& argument : arguments)
            pushArgument(argument);
        const double before = platform::threadProcessorSeconds();
        const int status = lbl::PCall(lbl::L, int(arguments.size()), 0, 0);
        const double seconds = platform::threadProcessorSeconds() - before;
        lua_settop(lbl::L, top);
        lbl::ClearFault();
        return {seconds, status == 0};
    }

    /// Every call of one function: each argument of three alone at every extreme, the others as every
    /// fill list has them; the combined extremes two and three at a time, the first argument also from
    /// every fill list; and fewer arguments: none, each extreme alone, each fill list's first one or two,
    /// and its first with every extreme. "" when each returned or faulted within the bound and some call
    /// returned (unless the function always raises), else what went wrong.
    std::string callWithExtremes(const test::ReachableNative& native) {
        constexpr double kBound = 0.5; // a tenth of the time limit
        lbl::g_scriptLimits.instructions = 200'000;
        const int fills = int(m_fills.size());
        const int values = int(extremes().size());
        std::vector<Call> calls = {{}};
        for (int fill = 1; fill <= fills; ++fill) {
            for (int position = 0; position < 3; ++position) {
                for (int value = 0; value < values; ++value) {
                    Call arguments;
                    for (int p = 0; p < 3; ++p)
                        arguments.push_back(p == position ? Argument{value} : Argument{-1, fill, p + 1});
                    calls.push_back(arguments);
                }
            }
            // Fewer arguments: a function that counts them (math.random) takes one or two.
            calls.push_back({Argument{-1, fill, 1}});
            calls.push_back({Argument{-1, fill, 1}, Argument{-1, fill, 2}});
            for (int value = 0; value < values; ++value)
                calls.push_back({Argument{-1, fill, 1}, Argument{value}});
        }
        for (int value = 0; value < values; ++value)
            calls.push_back({Argument{value}});
        for (int a : m_combined)
            for (int b : m_combined)
                for (int c : m_combined)
                    calls.push_back({Argument{a}, Argument{b}, Argument{c}});
        for (int fill = 1; fill <= fills; ++fill)
            for (int b : m_combined)
                for (int c : m_combined)
                    calls.push_back({Argument{-1, fill, 1}, Argument{b}, Argument{c}});
        int returned = 0;
        for (const Call& arguments : calls) {
            const Outcome outcome = call(native.reference, arguments);
            if (outcome.seconds > kBound)
                return native.path + " took " + std::to_string(outcome.seconds) + " s with " +
                       describe(arguments);
            returned += outcome.returned ? 1 : 0;
        }
        if (returned == 0 && !alwaysRaises(native.function))
            return native.path + ": none of " + std::to_string(calls.size()) + " calls got past its checks";
        return "";
    }

    /// Whether the function is one of kAlwaysRaise, under whichever path the walk found it.
    static bool alwaysRaises(lua_CFunction function) {
        for (const test::ReachableNative& native : test::reachableNatives()) {
            if (native.function != function)
                continue;
            for (const char* name : kAlwaysRaise) {
                if (test::namesPath(name, native.path))
                    return true;
            }
        }
        return false;
    }

    /// Runs every function whose path `chosen` accepts, one child each, within the case's budget.
    void checkFunctions(const std::function<bool(const std::string&)>& chosen) {
        const std::vector<test::ReachableNative> reachable = test::reachableNatives();
        std::vector<const test::ReachableNative*> natives;
        std::set<lua_CFunction> done;
        for (const test::ReachableNative& native : reachable) {
            if (chosen(native.path) && done.insert(native.function).second)
                natives.push_back(&native);
        }
        ASSERT_FALSE(natives.empty());
        // A call past the bound is tried again in a new child, from the same start (a call changes what
        // it is given): a busy host can charge its own pauses to this thread's clock, but a call that does
        // too much work does it every time. A crash or a hang is not tried again.
        test::ChildrenBudget budget(kCaseProcessorSeconds, kCaseWallSeconds);
        std::vector<test::ChildRun> ends(natives.size());
        std::vector<std::size_t> again(natives.size());
        for (std::size_t i = 0; i < again.size(); ++i)
            again[i] = i;
        for (int run = 0; run < 3 && !again.empty(); ++run) {
            const std::vector<test::ChildRun> runs = budget.runEach(
                again.size(), [&](std::size_t k) { return callWithExtremes(*natives[again[k]]); },
                kChildSeconds, kChildrenAtOnce);
            std::vector<std::size_t> failed;
            for (std::size_t k = 0; k < runs.size(); ++k) {
                ends[again[k]] = runs[k];
                if (runs[k].end == test::ChildEnd::Failed)
                    failed.push_back(again[k]);
            }
            again = failed;
        }
        std::string unchecked;
        for (std::size_t i = 0; i < natives.size(); ++i) {
            if (!ends[i].end) {
                unchecked += (unchecked.empty() ? "" : ", ") + natives[i]->path;
                continue;
            }
            EXPECT_EQ(*ends[i].end, test::ChildEnd::Passed)
                << natives[i]->path << " (its child's bounds: " << ends[i].bounds << ")";
        }
        EXPECT_EQ(unchecked, "") << "not checked: the case's " << kCaseProcessorSeconds
                                 << " s of processor time or " << kCaseWallSeconds
                                 << " s of wall time ran out";
    }

    std::vector<std::string> m_fills; ///< every fill list, as Lua text
    std::vector<int> m_combined;      ///< indices of combined() in extremes()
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
