#pragma once
// A fresh Lua state for a test with the alert hook recording every message, and the helpers tests read
// the state with. `LuaSession` is not a fixture, so that fixtures of another base (a GL context) can
// start one; `LuaTest` is the fixture for tests that need nothing else.

#include "core/lua/lbl.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace test {

class LuaSession {
public:
    /// Clears the alerts and opens a new state (lbl::L) with the default allocator and the recorder as
    /// alert hook; false when Lua did not start.
    static bool start();
    /// Closes the state; nothing when none is open.
    static void stop();

    /// Messages of the alert hook since the last start.
    static std::vector<std::string>& alerts();
    /// The alert hook: records the text (null as "").
    static void recordAlert(const char* text);
    /// Every alert on its own line, "alert: " first: for failure messages.
    static std::string alertText();

    /// Runs the text and expects success.
    static void run(const std::string& text);
    /// Runs the statements protected and gives the error message ("" when they succeeded).
    static std::string errorOf(const std::string& statement);
    static double globalNumber(const char* name);
    static bool globalBool(const char* name);
    /// The global as a string of full length (a number as its text); "<not a string>" for anything else.
    static std::string globalString(const char* name);
    /// Registry entries that hold a reference (integer keys whose value is not a free-list link).
    static int liveRefs();
    /// burnFor(seconds), a function for scripts (lbl::ExportFn): works that much processor time of the
    /// calling thread in one instruction of the script, however fast or busy the machine.
    static int burnFor(lua_State* state);
};

class LuaTest : public ::testing::Test, protected LuaSession {
protected:
    void SetUp() override { ASSERT_TRUE(start()); }
    void TearDown() override { stop(); }
};

/// Compares a guarded library with the standard one: `prelude` (which defines `describe`) runs in lbl::L
/// and in a plain state with Lua's own libraries, then each call as the chunk
/// `setup .. "return describe(pcall(function() return CALL end))"` in both; the two answers must be equal,
/// chunk positions taken out of messages. A failure names the call.
void expectAnswersAsPlainLua(const char* prelude, const std::string& setup,
                             std::initializer_list<const char*> calls);

} // namespace test
