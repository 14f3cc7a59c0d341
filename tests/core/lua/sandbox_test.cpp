// The level sandbox: what a level can reach (plain-value functions, string, table and math, the game's
// exports) and what it cannot (files, processes, modules, environments, metatables, the debug library),
// and that what it writes stays in its own sandbox.

#include "platform/log.h"
#include "support/core/lua_session.h"

#include <cstring>
#include <string>

namespace lbl_test {
using test::LuaTest;
namespace {

class SandboxTest : public LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        // The game's exports: a function, a class table (one field of it an alias of a standard
        // function) and a standard function exported under a name of its own.
        lbl::ExportFn("gameFunction", &answer);
        run("Thing = { value = 1, remove = os.remove, inner = { x = 1 } } Thing.inner.outer = Thing"
            " remover = os.remove");
        ASSERT_TRUE(lbl::NewSandbox());
    }
    void TearDown() override {
        lbl::g_scriptLimits = lbl::DefaultScriptLimits();
        lbl::ClearFault();
        LuaTest::TearDown();
    }

    static int answer(lua_State* state) {
        lua_pushinteger(state, 42);
        return 1;
    }

    static bool runInSandbox(const std::string& text) {
        return lbl::RunInSandbox(text.data(), text.size(), "=level");
    }
};

TEST_F(SandboxTest, ALevelReachesPlainValuesAndTheGamesExportsOnly) {
    EXPECT_TRUE(runInSandbox(
        "assert(io == nil and os == nil and debug == nil and package == nil and require == nil)\n"
        "assert(module == nil and dofile == nil and loadfile == nil and load == nil and loadstring == nil)\n"
        "assert(getfenv == nil and setfenv == nil and getmetatable == nil and setmetatable == nil)\n"
        "assert(rawget == nil and rawset == nil and rawequal == nil and newproxy == nil)\n"
        "assert(collectgarbage == nil and gcinfo == nil and coroutine == nil)\n"
        "assert(xpcall == nil and _G == nil and string.dump == nil)\n"
        "assert(assert and error and ipairs and next and pairs and pcall and select and tonumber)\n"
        "assert(tostring and type and unpack and string.format and table.insert and math.floor)\n"
        "assert(gameFunction() == 42 and Thing.value == 1)\n"
        "assert(Thing.remove == nil and remover == nil, 'no alias of a standard function')\n"
        "assert(('%d'):format(3) == '3', 'methods of strings')"))
        << alertText();
}

TEST_F(SandboxTest, WhatALevelWritesStaysInItsSandbox) {
    EXPECT_TRUE(runInSandbox("x = 1 math.pi = 3 string.format = nil table.insert = nil Thing.value = 2"))
        << alertText();
    run("assert(x == nil and math.pi > 3.14 and string.format and table.insert and Thing.value == 1)");
    ASSERT_TRUE(lbl::NewSandbox());
    EXPECT_TRUE(runInSandbox("assert(x == nil and math.pi > 3.14 and string.format and Thing.value == 1)"))
        << "the next level starts afresh" << alertText();
}

TEST_F(SandboxTest, FunctionsPlacedInTheSandboxSeeOnlyIt) {
    const char* text = "return io, gameFunction";
    ASSERT_EQ(luaL_loadbuffer(lbl::L, text, std::strlen(text), "=update"), 0);
    lbl::PlaceInSandbox(lbl::L, -1);
    ASSERT_EQ(lbl::PCall(lbl::L, 0, 2, 0), 0);
    EXPECT_TRUE(lua_isnil(lbl::L, -2));
    EXPECT_TRUE(lua_iscfunction(lbl::L, -1));
    lua_pop(lbl::L, 2);
}

TEST_F(SandboxTest, TextWithoutASandboxGetsOneAndBytecodeIsRefused) {
    ASSERT_TRUE(start()); // a new state, with no sandbox yet
    EXPECT_TRUE(lbl::RunInSandbox("y = io", 6, "=text"));
    run("assert(y == nil)");
    lbl::PushSandbox(lbl::L);
    EXPECT_TRUE(lua_istable(lbl::L, -1));
    lua_pop(lbl::L, 1);
    const std::string bytecode = std::string("\x1bLua\x51\x00", 6) + "garbage";
    EXPECT_FALSE(lbl::RunInSandbox(bytecode.data(), bytecode.size(), "=bytes"));
}

// Lua 5.1 runs whatever bytecode it is given without checking it, so a level's bytes must never reach
// the loader as a precompiled chunk: real bytecode, which the loader itself would take, is refused too.
TEST_F(SandboxTest, RealBytecodeIsRefusedWithoutRunning) {
    // Made outside the sandbox, where string.dump is at hand.
    run("bytecode = string.dump(function() ranBytecode = true end)");
    const std::string bytecode = globalString("bytecode");
    ASSERT_EQ(bytecode[0], '\033');
    EXPECT_FALSE(lbl::RunInSandbox(bytecode.data(), bytecode.size(), "=bytes"));
    ASSERT_EQ(alerts().size(), 1u) << "refused as a chunk that does not compile" << alertText();
    EXPECT_NE(alerts()[0].find("precompiled chunks are accepted only"), std::string::npos) << alertText();
    lbl::PushSandbox(lbl::L);
    ASSERT_TRUE(lua_istable(lbl::L, -1));
    lua_getfield(lbl::L, -1, "ranBytecode");
    EXPECT_TRUE(lua_isnil(lbl::L, -1)) << "the bytecode ran";
    lua_pop(lbl::L, 2);
    EXPECT_TRUE(
        lbl::RunInSandbox(bytecode.data(), bytecode.size(), "=resource", lbl::ChunkMode::TextOrBinary))
        << "the same bytes run where precompiled chunks are allowed" << alertText();
}

// A chunk the game keeps compiled holds the last sandbox as its environment until it runs in the next:
// what the last level left there is free all the same before the next level runs.
struct Failure {
    const char* what;
    std::string text;
    const char* reason; ///< in the one alert
};

// A level's maker learns why it failed from the alert alone, whatever the failure: one alert each, with
// the reason in it.
TEST_F(SandboxTest, EveryFailureAlertsItsReasonOnce) {
    lbl::g_scriptLimits.memory = lbl::MemoryInUse() + (std::size_t(1) << 20);
    const Failure failures[] = {
        {"an error", "error('the level broke')", "level:1: the level broke"},
        {"a chunk that does not compile", "x = = 1", "level:1: unexpected symbol near '='"},
        {"a constant past the memory cap while it compiles",
         "x = '" + std::string(std::size_t(2) << 20, 'x') + "'", "memory cap"},
        {"a precompiled chunk", "\x1bLua", "precompiled chunks are accepted only"},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.what);
        alerts().clear();
        EXPECT_FALSE(runInSandbox(failure.text));
        ASSERT_EQ(alerts().size(), 1u) << alertText();
        EXPECT_NE(alerts()[0].find(failure.reason), std::string::npos) << alertText();
        lbl::ClearFault();
    }
}

TEST_F(SandboxTest, WhatTheLastLevelLeftIsFreeEvenWhereItsSandboxIsHeld) {
    const char* text = "return 1";
    ASSERT_EQ(luaL_loadbuffer(lbl::L, text, std::strlen(text), "=kept"), 0);
    lbl::PlaceInSandbox(lbl::L, -1);
    lua_setfield(lbl::L, LUA_REGISTRYINDEX, "sandbox_test.kept");
    lua_gc(lbl::L, LUA_GCCOLLECT, 0);
    const std::size_t before = lbl::MemoryInUse();
    EXPECT_TRUE(runInSandbox("kept = {} for i = 1, 50000 do kept[i] = { i } end Thing.kept = kept")) << alertText();
    EXPECT_GT(lbl::MemoryInUse(), before + (std::size_t(2) << 20));
    ASSERT_TRUE(lbl::NewSandbox());
    EXPECT_LT(lbl::MemoryInUse(), before + (std::size_t(1) << 20));
    lua_pushnil(lbl::L);
    lua_setfield(lbl::L, LUA_REGISTRYINDEX, "sandbox_test.kept");
}

TEST_F(SandboxTest, TablesInsideTheGamesTablesAreTheLevelsOwnToo) {
    EXPECT_TRUE(runInSandbox("assert(Thing.inner.outer == Thing, 'the copies keep their links')\n"
                             "Thing.inner.x = 2 Thing.inner.kept = ('x'):rep(1000)"))
        << alertText();
    run("assert(Thing.inner.x == 1 and Thing.inner.kept == nil and Thing.inner.outer == Thing)");
    ASSERT_TRUE(lbl::NewSandbox());
    EXPECT_TRUE(runInSandbox("assert(Thing.inner.x == 1 and Thing.inner.kept == nil)")) << alertText();
}

// Methods of strings resolve in the level's own string table, where dump is not; the game's own scripts
// keep the whole library.
TEST_F(SandboxTest, StringMethodsOfALevelResolveInItsOwnStringTable) {
    EXPECT_TRUE(runInSandbox("assert(('').dump == nil and ('x').dump == nil)\n"
                             "assert(not pcall(function() return ('').dump(function() end) end))\n"
                             "assert(('%d'):format(3) == '3' and ('ab'):rep(2) == 'abab' and ('a.b'):find('.', 1, true) == 2)\n"
                             "function string.twice(s) return s .. s end\n"
                             "assert(('ab'):twice() == 'abab', 'a level adds methods of its own')\n"
                             "local f = function() return ('x'):upper() end assert(f() == 'X')"))
        << alertText();
    run("assert(type(('').dump) == 'function' and ('').twice == nil and ('x'):upper() == 'X')");
    ASSERT_TRUE(lbl::NewSandbox());
    EXPECT_TRUE(runInSandbox("assert(('').twice == nil and ('').dump == nil)")) << alertText();
}

TEST_F(SandboxTest, PrintWritesOneLineToTheDebugLog) {
    platform::LogCapture log;
    EXPECT_TRUE(runInSandbox("print('level', 1, nil, true, 2.5) print() tostring = nil print('%s %n')"))
        << alertText();
    const std::vector<std::string> messages = log.messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], "level\t1\tnil\ttrue\t2.5");
    EXPECT_EQ(messages[1], "");
    EXPECT_EQ(messages[2], "%s %n") << "the text is a message, never a format";
}

} // namespace
} // namespace lbl_test
