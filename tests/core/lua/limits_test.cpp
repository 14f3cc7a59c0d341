// The script limits: scripts that loop or allocate without end stop with an error at their budget or
// memory cap, however they try to catch it, and leave the state usable; the calls of one scope share a
// budget; the time backstop decides on its two clocks as it should, looks when a pass closes, stops
// instructions that each do much work, counting the processor time of
// the scripts' thread only, whatever the platform clock reads, and between the calls a library makes
// back to native functions; native code is never refused.

#include "platform/clock.h"
#include "support/core/lua_session.h"
#include "support/ends_in_a_child.h"
#include "support/manual_clock.h"
#include "support/processor_work.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace lbl_test {
using test::LuaTest;
namespace {

class LimitsTest : public LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        lbl::g_scriptLimits = {1'000'000, std::size_t(4) << 20, 60.0, 10};
    }
    void TearDown() override {
        lbl::g_scriptLimits = lbl::DefaultScriptLimits();
        lbl::ClearFault();
        LuaTest::TearDown();
    }
};

struct Runaway {
    const char* what;
    const char* script;
    lbl::ScriptFault fault;
};

TEST_F(LimitsTest, RunawayScriptsStopAtTheirLimitsAndLeaveTheStateUsable) {
    const Runaway cases[] = {
        {"an endless loop", "while true do end", lbl::ScriptFault::Instructions},
        {"a loop that catches the error", "while true do pcall(function() while true do end end) end",
         lbl::ScriptFault::Instructions},
        {"a tail call of pcall", "return pcall(function() while true do end end)",
         lbl::ScriptFault::Instructions},
        {"a tail call of pcall at the memory cap", "return pcall(string.rep, 'x', 2^26)",
         lbl::ScriptFault::Memory},
        {"a loop called back from native code", "Callback.new(function() while true do end end)({})",
         lbl::ScriptFault::Instructions},
        {"tables without end", "local t = {} while true do t[#t + 1] = {} end", lbl::ScriptFault::Memory},
        {"a string doubled without end", "local s = 'x' while true do s = s .. s end",
         lbl::ScriptFault::Memory},
        {"memory errors caught", "local t = {} while true do pcall(function() t[#t + 1] = {} end) end",
         lbl::ScriptFault::Memory},
        {"one big string", "local s = ('x'):rep(64 * 1024 * 1024)", lbl::ScriptFault::Memory},
    };
    for (const Runaway& runaway : cases) {
        SCOPED_TRACE(runaway.what);
        alerts().clear();
        const int top = lua_gettop(lbl::L);
        EXPECT_FALSE(lbl::RunString(runaway.script));
        EXPECT_EQ(lbl::CurrentFault(), runaway.fault);
        EXPECT_EQ(lua_gettop(lbl::L), top);
        ASSERT_FALSE(alerts().empty());
        EXPECT_NE(alerts().back().find(lbl::FaultMessage(runaway.fault)), std::string::npos) << alertText();

        lbl::ClearFault();
        lua_gc(lbl::L, LUA_GCCOLLECT, 0);
        EXPECT_LT(lbl::MemoryInUse(), lbl::g_scriptLimits.memory / 2) << "what it took is free again";
        run("ok = 41 + 1");
        EXPECT_EQ(globalNumber("ok"), 42);
    }
}

TEST_F(LimitsTest, AFaultStopsEveryScriptUntilItIsCleared) {
    EXPECT_FALSE(lbl::RunString("while true do end"));
    EXPECT_FALSE(lbl::RunString("x = 1")) << "no script runs after a runaway one";
    EXPECT_EQ(globalNumber("x"), 0);
    lbl::ClearFault();
    run("x = 1");
    EXPECT_EQ(globalNumber("x"), 1);
}

TEST_F(LimitsTest, TheCallsOfAScopeShareOneBudget) {
    const char* const most = "for i = 1, 600000 do end"; // more than half the budget
    run(most);
    run(most);
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::None) << "each call outside a scope has a budget";
    {
        lbl::ScriptScope pass;
        run(most);
        EXPECT_FALSE(lbl::RunString(most));
    }
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::Instructions);
    EXPECT_GE(lbl::PeakUsage().instructions, 1'000'000u);
}

// A pass of many scripts holds the game for one time limit, not one per script.
TEST_F(LimitsTest, TheCallsOfAScopeShareOneTimeLimit) {
    lbl::ExportFn("burnFor", &burnFor);
    lbl::g_scriptLimits.seconds = 0.1;
    const char* const most = "burnFor(0.07) for i = 1, 1000 do end"; // the loop lets the hook look
    run(most);
    run(most);
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::None) << "each call outside a scope has a limit";
    {
        lbl::ScriptScope pass;
        run(most);
        EXPECT_FALSE(lbl::RunString(most));
    }
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::Time);
}

TEST_F(LimitsTest, TheTimeLimitStopsInstructionsThatEachDoMuchWork) {
    // Each comparison walks 8 MB: few instructions, much time.
    lbl::g_scriptLimits = {1'000'000'000'000, std::size_t(256) << 20, 0.2, 10, std::size_t(16) << 20};
    EXPECT_FALSE(lbl::RunString("local a = ('x'):rep(8e6) .. 'a' local b = ('x'):rep(8e6) .. 'b'\n"
                                "while true do local c = a < b end"));
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::Time);
}

/// Keys a script makes to share one chain of a table's hash part. Lua 5.1 hashes a number by the sum of
/// its two 32-bit halves, with no seed: these are numbers in [1, 2) whose sums differ at every size of
/// the hash part up to 2^16 nodes and are equal at 2^17. A string of 64 bytes is hashed by every third
/// byte: these differ only between. At the rehash into the size where they collide, one instruction
/// walks the chain for every key, n^2/2 steps that neither the count hook nor the alarm can interrupt
/// (the standard interpreter: 4 to 5 s for the numbers, 1.5 s for 2^15 strings).
const char* const kCollidingNumbers =
    "local t = {} for i = 0, 2^16 do t[1 + ((i * (2^17 - 1) + 7 - 0x3FF00000) % 2^32) * 2^-52] = true end";
const char* const kCollidingStringsMade =
    "keys = {} local tail = ('x'):rep(58) for i = 0, 2^15 do local c = string.char\n"
    "  keys[i + 1] = 'x' .. c(97 + i % 26, 97 + math.floor(i / 26) % 26) .. 'x' ..\n"
    "    c(97 + math.floor(i / 676) % 26, 97 + math.floor(i / 17576) % 26) .. tail end";
const char* const kCollidingStrings = "local t = {} for i = 1, #keys do t[keys[i]] = true end";

// No single step of a script outlasts the time limit by much: no block of the state above a cap, so no
// table's hash part above 2^14 nodes, and a rehash of keys made to collide stays a fraction of a second.
// The attack ends at the cap on one block, with the memory fault, within half a second of processor time
// past a limit of half a second. In a child: without the cap it holds the thread for seconds.
TEST_F(LimitsTest, KeysMadeToCollideEndSoonAfterTheTimeLimit) {
    const struct {
        const char* what;
        const char* setup;
        const char* attack;
    } attacks[] = {
        {"numbers", "", kCollidingNumbers},
        {"strings", kCollidingStringsMade, kCollidingStrings},
    };
    for (const auto& attack : attacks) {
        const test::ChildEnd end = test::endsInAChild(
            [&]() -> std::string {
                lbl::g_scriptLimits = lbl::DefaultScriptLimits();
                lbl::g_scriptLimits.seconds = 60.0;
                if (!lbl::RunString(attack.setup))
                    return "the setup failed";
                lbl::g_scriptLimits.seconds = 0.5;
                const double start = platform::threadProcessorSeconds();
                const bool ran = lbl::RunString(attack.attack);
                const double used = platform::threadProcessorSeconds() - start;
                if (ran)
                    return "the attack ran to its end";
                if (lbl::CurrentFault() != lbl::ScriptFault::Memory)
                    return std::string("the attack ended otherwise: ") +
                           lbl::FaultMessage(lbl::CurrentFault());
                return used <= 1.0 ? "" : "it took " + std::to_string(used) + " s of processor time";
            },
            120);
        EXPECT_EQ(end, test::ChildEnd::Passed) << attack.what;
    }
}

// The cap holds for a script's blocks, not for native code's, and a block at the cap is allowed.
TEST_F(LimitsTest, OneBlockPastItsCapEndsTheScript) {
    lbl::g_scriptLimits.block = 64 << 10;
    EXPECT_FALSE(lbl::RunString("local s = ('x'):rep(65 * 1024)"));
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::Memory);
    ASSERT_FALSE(alerts().empty());
    EXPECT_NE(alerts().back().find(lbl::FaultMessage(lbl::ScriptFault::Memory)), std::string::npos);
    lbl::ClearFault();
    run("local t = {} for i = 1, 256 do t[i] = ('x'):rep(1024) .. i end"); // as much memory, many blocks
    const std::string big(256 << 10, 'x');
    lua_pushlstring(lbl::L, big.data(), big.size()); // native code
    lua_setglobal(lbl::L, "big");
    EXPECT_EQ(globalString("big").size(), big.size());
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::None);
}

/// sleepFor(seconds): the thread waits, as in a stopped process or on a machine busy with others.
int sleepFor(lua_State* state) {
    std::this_thread::sleep_for(std::chrono::duration<double>(luaL_checknumber(state, 1)));
    return 0;
}

/// The clocks the time limit reads, set by hand through clocksAt.
double s_wall = 0.0;
double s_processor = 0.0;
int s_processorReads = 0;
double handWall() {
    return s_wall;
}
double handProcessor() {
    ++s_processorReads;
    return s_processor;
}

/// clocksAt(wall, processor): the clocks move on to those readings, and native work is charged with a
/// look at the time limit; answers whether the charge was accepted.
int clocksAt(lua_State* state) {
    s_wall = luaL_checknumber(state, 1);
    s_processor = luaL_checknumber(state, 2);
    lua_pushboolean(state, lbl::ChargeCall());
    return 1;
}

class HandClocks {
public:
    HandClocks() {
        s_wall = s_processor = 0.0;
        s_processorReads = 0;
        lbl::detail::SetLimitClocks({&handWall, &handProcessor});
    }
    ~HandClocks() { lbl::detail::SetLimitClocks({nullptr, nullptr}); }
};

// The decision the time limit makes at each look, on readings of its two clocks (the scope opens at 0
// on both; the limit is 1 s of processor time). The processor clock is the one that counts; the wall
// clock, cheap to read, bounds it: while the wall time since the last look at the processor clock is
// within what was left of the limit, the processor clock is not read. A look that forgot what was left
// (the wall origin moved to the look's own time) would miss a script that worked through the rest of
// its limit in less than a whole limit of wall time.
TEST_F(LimitsTest, TheTimeLimitDecidesOnItsTwoClocksReadings) {
    HandClocks clocks;
    lbl::ExportFn("clocksAt", &clocksAt);
    lbl::g_scriptLimits.seconds = 1.0;
    struct Reading {
        double wall;
        double processor;
        bool accepted;
        int processorReads; ///< by this look, the scope's own first reading included
    };
    const struct {
        const char* what;
        std::vector<Reading> readings;
    } cases[] = {
        {"working flat out", {{0.5, 0.5, true, 1}, {1.0, 1.0, true, 1}, {1.01, 1.01, false, 2}}},
        {"the wall clock within the limit: the processor clock is not read, whatever it would say",
         {{0.9, 5.0, true, 1}}},
        {"a busy machine: the wall clock ran ahead, then the script worked through the rest",
         {{3.0, 0.2, true, 2}, {3.9, 1.1, false, 3}}},
        {"a busy machine: what was left of the limit is not given again",
         {{3.0, 0.2, true, 2}, {3.5, 0.7, true, 2}, {3.85, 1.05, false, 3}}},
        {"a stopped process: hours of wall time, little work",
         {{3600.0, 0.1, true, 2}, {3600.5, 0.6, true, 2}, {3601.0, 0.95, true, 3}, {3601.2, 1.2, false, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s_wall = s_processor = 0.0;
        s_processorReads = 0;
        {
            // Each reading is a native call of its own within one pass, so that the scope spans them all.
            lbl::ScriptScope pass;
            for (std::size_t i = 0; i < c.readings.size(); ++i) {
                const Reading& r = c.readings[i];
                SCOPED_TRACE(i);
                const int top = lua_gettop(lbl::L);
                lua_getglobal(lbl::L, "clocksAt");
                lua_pushnumber(lbl::L, r.wall);
                lua_pushnumber(lbl::L, r.processor);
                const bool accepted = lbl::PCall(lbl::L, 2, 1, 0) == 0 && lua_toboolean(lbl::L, -1) != 0;
                lua_settop(lbl::L, top);
                EXPECT_EQ(accepted, r.accepted);
                EXPECT_EQ(s_processorReads, r.processorReads);
                if (!r.accepted) {
                    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::Time);
                }
            }
        }
        lbl::ClearFault();
    }
}

// A pass whose few instructions go around one long native call gives the hook no look at the clock:
// the scope looks as it closes, and a pass past its limit faults however few its instructions.
TEST_F(LimitsTest, APassPastItsTimeLimitFaultsWhenItsScopeCloses) {
    HandClocks clocks;
    lbl::ExportFn("setClocks", [](lua_State* state) {
        s_wall = luaL_checknumber(state, 1);
        s_processor = luaL_checknumber(state, 2);
        return 0;
    });
    lbl::g_scriptLimits.seconds = 1.0;
    run("setClocks(0.9, 0.9)");
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::None);
    s_wall = s_processor = 0.0;
    EXPECT_FALSE(lbl::RunString("setClocks(1.5, 1.5)"));
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::Time);
    lbl::ClearFault();

    s_wall = s_processor = 0.0;
    {
        lbl::ScriptScope pass;
        run("setClocks(0.6, 0.6)");
        run("setClocks(1.2, 1.2)"); // its own call is not the outermost scope: the pass's close judges
        EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::None);
    }
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::Time);
    EXPECT_FALSE(lbl::RunString("x = 1")) << "the fault stops every script until it is cleared";
}

// Work charged in small amounts (a sort's comparisons) looks at the clock as the hook does: at the
// first charge of a scope, then once every hook step's worth, not at every charge.
TEST_F(LimitsTest, SmallChargesLookAtTheClockOnceAHookStep) {
    HandClocks clocks;
    static int accepted = 0;
    accepted = 0;
    lbl::ExportFn("chargeUntilRefused", [](lua_State*) {
        while (accepted < 10'000 && lbl::ChargeWork(1)) {
            ++accepted;
            s_wall = s_processor = 2.0; // past the limit after the first look
        }
        return 0;
    });
    lbl::g_scriptLimits.seconds = 1.0;
    EXPECT_FALSE(lbl::RunString("chargeUntilRefused()"));
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::Time);
    EXPECT_GE(accepted, 1);
    EXPECT_LE(accepted, 128);
    EXPECT_EQ(s_processorReads, 3)
        << "the openings of the compile's scope and the run's, and the look that found the limit past";
}

/// Compiles the script with time to spare, then runs it with the time limit given: a compile is timed
/// too, and a limit already passed would stop it before the script could show what it does.
bool runWithTimeLimit(const char* script, double seconds) {
    const int top = lua_gettop(lbl::L);
    if (lbl::LoadBuffer(lbl::L, script, std::strlen(script), script) != 0) {
        lua_settop(lbl::L, top);
        return false;
    }
    const double before = lbl::g_scriptLimits.seconds;
    lbl::g_scriptLimits.seconds = seconds;
    const bool ran = lbl::PCall(lbl::L, 0, 0, 0) == 0;
    lbl::g_scriptLimits.seconds = before;
    lua_settop(lbl::L, top);
    return ran;
}

// The time backstop can act only when the count hook runs, so the hook must run often: every few
// hundred instructions, not every tens of thousands (one instruction may walk megabytes). With a
// limit already passed when the scope opens, the backstop stops the script at the hook's first call:
// the loop's count shows how far the script got, whatever the machine's speed.
TEST_F(LimitsTest, TheTimeBackstopLooksAtTheClockEveryFewHundredInstructions) {
    lbl::g_scriptLimits.instructions = 1'000'000'000'000;
    EXPECT_FALSE(runWithTimeLimit("n = 0 while true do n = n + 1 end", -1));
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::Time);
    EXPECT_GT(globalNumber("n"), 0);
    EXPECT_LE(globalNumber("n"), 64)
        << "iterations (four instructions each) before the first look at the clock";
}

// The time limit counts the processor time of the thread running the scripts: a scope that waits far
// longer than the limit completes, and one that works past it stops, however fast the machine.
TEST_F(LimitsTest, TheTimeLimitCountsOnlyTheProcessorTimeOfTheScriptsThread) {
    lbl::ExportFn("sleepFor", &sleepFor);
    lbl::ExportFn("burnFor", &burnFor);
    lbl::g_scriptLimits.seconds = 0.05;
    {
        lbl::ScriptScope pass;
        run("sleepFor(0.1) for i = 1, 1000 do end"); // the loop lets the hook look at the clock
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        run("for i = 1, 1000 do end");
    }
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::None);

    // Each call works 5 ms in four instructions: at the hook's first look (128 instructions) the limit
    // has passed. The instruction budget, a few looks later, ends the loop if the time is never seen.
    lbl::g_scriptLimits.instructions = 8 * 128;
    EXPECT_FALSE(lbl::RunString("while true do burnFor(0.005) end"));
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::Time);
}

/// workElsewhere(seconds): the thread waits while another takes that much processor time of its own, as
/// the physics thread, the GL driver's or the sound mixer's do while the scripts run.
int workElsewhere(lua_State* state) {
    const double seconds = luaL_checknumber(state, 1);
    std::thread([seconds] { test::takeProcessorTime(seconds); }).join();
    return 0;
}

// Other threads of the game work while the scripts run: their processor time is not the scripts'.
// The scripts' own work here is a few microseconds against a limit of 0.2 s, and the other thread's
// 0.6 s would pass it; the best of three passes counts, since on a virtual machine whose host does not
// report the time it takes back, a pause of the host is charged to whichever thread was on the CPU.
TEST_F(LimitsTest, TheTimeLimitLeavesOutTheWorkOfOtherThreads) {
    lbl::ExportFn("workElsewhere", &workElsewhere);
    lbl::g_scriptLimits.seconds = 0.2;
    for (int pass = 0; pass < 3; ++pass) {
        lbl::ClearFault();
        {
            lbl::ScriptScope scope;
            lbl::RunString("workElsewhere(0.3) for i = 1, 1000 do end");
            lbl::RunString("workElsewhere(0.3) for i = 1, 1000 do end");
        }
        if (lbl::CurrentFault() == lbl::ScriptFault::None)
            break;
    }
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::None);
}

/// moveHandClock(seconds): the platform clock, set by hand, moves on that far.
test::ManualClock* s_handClock = nullptr;
int moveHandClock(lua_State* state) {
    s_handClock->advance(luaL_checknumber(state, 1));
    return 0;
}

// A headless run sets the platform clock by hand, one step a frame, so that it stands still through a
// frame's scripts; a test may move it on by hours. Neither moves the limit: a script working past it
// stops, and one whose clock jumps does not.
TEST_F(LimitsTest, TheTimeLimitHoldsWhateverThePlatformClockReads) {
    test::ManualClock clock(100.0);
    clock.replacePlatformClock();
    s_handClock = &clock;
    lbl::ExportFn("moveHandClock", &moveHandClock);
    lbl::ExportFn("burnFor", &burnFor);
    lbl::g_scriptLimits.seconds = 0.05;
    run("moveHandClock(3600) for i = 1, 1000 do end");
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::None);

    // As in TheTimeLimitCountsOnlyTheProcessorTimeOfTheScriptsThread: the instruction budget ends the
    // loop if the time is never seen.
    lbl::g_scriptLimits.instructions = 8 * 128;
    EXPECT_FALSE(lbl::RunString("while true do burnFor(0.005) end"));
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::Time);
    s_handClock = nullptr;
}

TEST_F(LimitsTest, NativeCodeIsNeverRefused) {
    // Outside a protected call an allocation error would end the process: the cap holds only inside.
    const std::string big(lbl::g_scriptLimits.memory * 2, 'x');
    lua_pushlstring(lbl::L, big.data(), big.size());
    lua_setglobal(lbl::L, "big");
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::None);
    EXPECT_FALSE(lbl::RunString("local t = {} while true do t[#t + 1] = {} end"));
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::Memory) << "a script still is";
    EXPECT_EQ(globalString("big").size(), big.size());
}

/// A binding that makes one of the game's objects: true when it was made.
int makeThing(lua_State* state) {
    lua_pushboolean(state, lbl::ChargeObject());
    return 1;
}

// Objects made through the bindings count against their own cap: a script past it stops there, however
// it tries to go on, and makes nothing more; native code is counted but never refused.
TEST_F(LimitsTest, ObjectsPastTheirCapStopTheScript) {
    lbl::ExportFn("makeThing", &makeThing);
    const std::size_t before = lbl::ObjectsInUse();
    lbl::g_scriptLimits.objects = before + 10;
    lbl::ResetPeakUsage();
    EXPECT_FALSE(
        lbl::RunString("made = 0 while true do pcall(function() if makeThing() then made = made + 1 end "
                       "end) end"));
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::Objects);
    ASSERT_FALSE(alerts().empty());
    EXPECT_NE(alerts().back().find("cap of"), std::string::npos) << alertText();
    EXPECT_EQ(globalNumber("made"), 10);
    EXPECT_EQ(lbl::ObjectsInUse(), before + 10);
    EXPECT_EQ(lbl::PeakUsage().objects, before + 10);

    lbl::ClearFault();
    EXPECT_TRUE(lbl::ChargeObject()) << "native code is never refused";
    EXPECT_FALSE(lbl::RunString("makeThing()")) << "past the cap, every script is";
    lbl::ClearFault();
    for (int i = 0; i < 11; ++i)
        lbl::RefundObject();
    EXPECT_EQ(lbl::ObjectsInUse(), before);
    run("assert(makeThing())");
    lbl::RefundObject();
}

int g_visits = 0;

/// visit(...): a native function that counts its calls and answers nothing.
int visit(lua_State*) {
    ++g_visits;
    return 0;
}

// A library that calls a native function back (a sort's comparator, foreach's visitor, a gsub's
// replacement) runs no instruction between the calls, where the hook would look at the clock: each
// call is charged and the clock looked at before it. With the limit passed before the scope opens, the
// script stops before the first call; with time to spare, every call is made as before.
TEST_F(LimitsTest, NativeFunctionsALibraryCallsBackLookAtTheClockBeforeEachCall) {
    lbl::ExportFn("visit", &visit);
    const struct {
        const char* script;
        int visits; ///< with time to spare
    } calls[] = {
        {"table.foreach({1, 2, 3}, visit)", 3}, {"table.foreachi({1, 2, 3}, visit)", 3},
        {"table.sort({3, 2, 1}, visit)", 3},    {"table.sort({3, 2, 1})", 0},
        {"string.gsub('abc', '%w', visit)", 3},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.script);
        g_visits = 0;
        EXPECT_FALSE(runWithTimeLimit(call.script, -1));
        EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::Time);
        EXPECT_EQ(g_visits, 0);
        lbl::ClearFault();

        lbl::g_scriptLimits.seconds = 60.0;
        g_visits = 0;
        run(call.script);
        EXPECT_EQ(g_visits, call.visits);
    }
}

int s_steps = 0;

// Between two looks at the clock one instruction or one charge may do much work (a comparison of two
// strings of megabytes of zero bytes walks them a byte at a time, for tens of milliseconds): once the
// scope's processor time is up, an alarm makes the very next instruction or charge fault. Each step
// here works 50 ms against a limit of 0.2 s: the alarm stops the loop after about four steps, where the
// looks alone would let 18 by (the hook looks every 128 instructions, seven a turn of the loop) or 128
// (a charge looks once a hook step's worth has been counted). Counted in processor time, so a busy
// machine changes nothing.
TEST_F(LimitsTest, OnceTheTimeIsUpTheNextInstructionOrChargeFaults) {
    lbl::ExportFn("burnFor", &burnFor);
    lbl::ExportFn("chargeSlowly", [](lua_State* state) {
        for (;;) {
            test::takeProcessorTime(0.05);
            if (!lbl::ChargeWork(1))
                return lbl::RaiseFault(state);
            ++s_steps;
        }
    });
    lbl::g_scriptLimits.seconds = 0.2;
    EXPECT_FALSE(lbl::RunString("steps = 0 while true do burnFor(0.05) steps = steps + 1 end"));
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::Time);
    EXPECT_LE(globalNumber("steps"), 8);
    lbl::ClearFault();

    s_steps = 0;
    EXPECT_FALSE(lbl::RunString("chargeSlowly()"));
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::Time);
    EXPECT_LE(s_steps, 8);
}

// The alarm holds at the game's own limit, for the pass as a whole: armed once when the outermost scope
// opens, not again at each call inside it. The calls here each work a quarter of a second inside one
// native function and run too few instructions for the hook to look at the clock before the eighth
// second, and nothing is compiled, so only the alarm can end the pass in time: the call during which the
// pass's time runs out is the last to succeed. Counted in processor time (about five seconds of it), so a
// busy machine changes nothing.
TEST_F(LimitsTest, TheAlarmHoldsAtTheGamesOwnLimitAcrossTheCallsOfAPass) {
    lbl::ExportFn("burnFor", &burnFor);
    lbl::g_scriptLimits.seconds = lbl::DefaultScriptLimits().seconds;
    const int enough = int(lbl::g_scriptLimits.seconds / 0.25);
    run("work = function() burnFor(0.25) end");
    int calls = 0;
    {
        lbl::ScriptScope pass;
        for (; calls < 2 * enough; ++calls) {
            lua_getglobal(lbl::L, "work");
            if (lbl::PCall(lbl::L, 0, 0, 0) != 0) {
                lua_pop(lbl::L, 1);
                break;
            }
        }
    }
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::Time);
    EXPECT_GE(calls, enough - 1);
    EXPECT_LE(calls, enough + 1);
}

// The compiler is handed a chunk a piece at a time, and stops at the first piece once the time is up:
// its code generator is quadratic in a chain of `or` (a megabyte of one takes a minute), and a load
// is timed as any pass. With clocks that move on 10 ms at every read and a limit of 1 s, the compile
// stops after about a hundred pieces of a text of 400, with the fault's message.
TEST_F(LimitsTest, ACompileStopsAtTheTimeLimit) {
    static int reads = 0;
    reads = 0;
    lbl::detail::SetLimitClocks({[] { return 0.01 * ++reads; }, [] { return 0.01 * reads; }});
    lbl::g_scriptLimits.seconds = 1.0;
    std::string text = "return 1";
    while (text.size() < 400 * 256)
        text += " + 1";
    const int top = lua_gettop(lbl::L);
    const int status = lbl::LoadBuffer(lbl::L, text.data(), text.size(), "sum");
    lbl::detail::SetLimitClocks({nullptr, nullptr});
    EXPECT_NE(status, 0);
    EXPECT_STREQ(lua_tostring(lbl::L, -1), lbl::FaultMessage(lbl::ScriptFault::Time));
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::Time);
    EXPECT_LE(reads, 110) << "pieces read past the limit";
    lua_settop(lbl::L, top);
    lbl::ClearFault();

    // The same text with time to spare compiles as a whole.
    EXPECT_EQ(lbl::LoadBuffer(lbl::L, text.data(), text.size(), "sum"), 0);
    lua_settop(lbl::L, top);

    // On the real clocks, a megabyte of `or` (a minute of compile) ends at the limit.
    lbl::g_scriptLimits.seconds = 0.2;
    std::string chain = "return a";
    while (chain.size() < (std::size_t(1) << 20))
        chain += " or a";
    {
        lbl::ScriptScope pass;
        EXPECT_NE(lbl::LoadBuffer(lbl::L, chain.data(), chain.size(), "chain"), 0);
        EXPECT_STREQ(lua_tostring(lbl::L, -1), lbl::FaultMessage(lbl::ScriptFault::Time));
        lua_settop(lbl::L, top);
    }
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::Time);
}

} // namespace
} // namespace lbl_test
