/*
 * Checks what level scripts can reach in Lua: the module search path, the events they may publish,
 * the environment a developer's script runs in and the helpers for vectors, time and printing.
 * Most cases hand a snippet to the fixture, which returns the global `result` as text, so numbers
 * are compared as strings. Errors are caught inside Lua with pcall, so that their message can be
 * checked as well. Cases that add a search directory do so before closing and starting Lua again,
 * so that the new state's package path takes it in.
 */
#include "core/file_mgr.h"
#include "core/lua/lbl.h"
#include "gameplay/zd2lua.h"
#include "platform/paths.h"
#include "support/gameplay/game_env.h"
#include "gameplay/zd2lua.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace zd2 {
namespace {

using test::EventRecorder;
using test::GameLuaTest;

TEST(PackagePathTest, EverySearchDirectoryGivesItsSourceAndPrecompiledTemplates) {
    const auto saved = file::FileMgr::base_paths;
    // Listed as /b, /a but expected as /a, /b: the order of the result doesn't follow the order
    // written here. Each directory gives its .lua template before its .luc one.
    file::FileMgr::base_paths = {"/b", "/a"};
    EXPECT_EQ(buildPackagePath(), "/a/scr/?.lua;/a/scr/?.luc;/b/scr/?.lua;/b/scr/?.luc;");
    file::FileMgr::base_paths = {"C:\\games\\zd", ""};
    EXPECT_EQ(buildPackagePath(), "C:/games/zd/scr/?.lua;C:/games/zd/scr/?.luc;")
        << "backslashes turn, empty is skipped";
    // The search directories are shared by the whole process. The checks above are EXPECTs, so
    // this line is reached even when one of them fails.
    file::FileMgr::base_paths = saved;
}

TEST_F(GameLuaTest, SupportModuleIsLoadedAtStartWithoutTouchingScreenSize) {
    EXPECT_EQ(runForResult("result = type(support)"), "table");
    EXPECT_EQ(runForResult("result = type(package.loaded.support)"), "table");
    // The snippet sets screen_size after the module has loaded, so 480 / 2 = 240 shows that the
    // size is read at the call.
    EXPECT_EQ(runForResult("screen_size = {x = 480, y = 320}; result = support.screenCentre().x"), "240");
}

TEST_F(GameLuaTest, AQuoteInAFolderNameIsPartOfThePathNotOfTheCode) {
    ::test::TempDir dir;
    // A quote ends a short Lua string and ]] ends a long one, so a path pasted into Lua source
    // would break in either form.
    const std::string folder = dir.mkdir("it's ]] here");
    dir.write("it's ]] here/scr/quoted.lua", "quoted_loaded = true\nreturn 7\n");
    file::FileMgr::base_paths.insert(folder);
    lbl::Shutdown();
    initializeLua();
    EXPECT_EQ(runForResult("result = package.path"), buildPackagePath());
    EXPECT_EQ(runForResult("result = require 'quoted'"), "7");
}

TEST_F(GameLuaTest, PrecompiledModulesLoadOnlyFromTheResourceDirectory) {
    ::test::TempDir dir;
    // The explicit length of 6 keeps the zero byte at the end, where a plain C string would stop.
    dir.write("scr/sneaky.luc", std::string("\x1bLua\x51\x00", 6) + "garbage");
    file::FileMgr::base_paths.insert(dir.path());
    lbl::Shutdown();
    initializeLua();
    EXPECT_EQ(runForResult("local ok, err = pcall(require, 'sneaky'); result = tostring(ok) .. ' ' .. err")
                  .find("false"),
              0u);
    // The second require fails like the first, and the message gives the directory as the reason,
    // so the file wasn't turned down merely for its garbage contents.
    EXPECT_NE(
        runForResult("local ok, err = pcall(require, 'sneaky'); result = err").find("resource directory"),
        std::string::npos);
}

TEST_F(GameLuaTest, PublishEventCarriesTextAndRefusesStructuredPayloads) {
    // This event is declared and carries text, so when it is left out below, the payload's type
    // can't be the reason.
    static evt::Event<char> textEvent("gameTestTextEvent", "A text event of the tests.");
    EventRecorder text("resetCrosshair");
    EventRecorder declared("gameTestTextEvent");
    EventRecorder undeclared("gameTestUndeclaredEvent");
    EXPECT_TRUE(lbl::RunString("publishEvent('resetCrosshair', 'hello')"));
    EXPECT_TRUE(lbl::RunString("publishEvent('resetCrosshair', 42)"));
    // The number 42 arrives as the text "42".
    EXPECT_EQ(text.texts(), (std::vector<std::string>{"hello", "42"}));
    // Events a level may not publish are left out quietly: the script goes on.
    EXPECT_TRUE(lbl::RunString("publishEvent('gameTestTextEvent', 'hello')"));
    EXPECT_TRUE(lbl::RunString("publishEvent('gameTestUndeclaredEvent', 42)"));
    EXPECT_EQ(declared.count(), 0u);
    EXPECT_EQ(undeclared.count(), 0u);

    // Unlike the events above, these raise a Lua error that the script can catch, and the recorder
    // shows that nothing was published before it.
    for (const char* structured : {"onTouchDown", "onTouchUp", "cannonSwitch", "update",
                                   "retrieveRagdollCount", "loadLevelFromMemory", "setScreenSize"}) {
        EventRecorder recorder(structured);
        const std::string script = std::string("local ok, err = pcall(publishEvent, '") + structured +
                                   "', 'text'); result = tostring(ok) .. ':' .. err";
        const std::string result = runForResult(script);
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix "false:", meaning that pcall failed.
        EXPECT_EQ(result.rfind("false:", 0), 0u) << structured << " -> " << result;
        EXPECT_NE(result.find("structure"), std::string::npos) << result;
        EXPECT_EQ(recorder.count(), 0u) << structured;
    }
    EXPECT_NE(
        runForResult("local ok, err = pcall(publishEvent, 'resetCrosshair'); result = err").find("string"),
        std::string::npos)
        << "a missing payload is a type error";
}

TEST_F(GameLuaTest, GetTimeAndPrintForLuaAreThere) {
    // Used as a format, this text would make %s and %n reach for arguments that nobody passed.
    EXPECT_EQ(runForResult("result = type(getTime())"), "number");
    EXPECT_EQ(runForResult("printForLua('100% sure %s %n'); result = 'ok'"), "ok")
        << "the text is never a format";
}

TEST_F(GameLuaTest, ABrokenRunScriptLeavesTheStateUsable) {
    evt::doPublish("runScript", const_cast<char*>("this is not lua ("));
    evt::doPublish("runScript", const_cast<char*>("result = 'still here'"));
    EXPECT_EQ(levelGlobal("result"), "still here");
}

// The developer's "runScript" runs in the level that runs, among its globals; once the level is cleared,
// in a new level environment with a support module of its own, which reads that environment's globals.
TEST_F(GameLuaTest, ARunScriptRunsInTheRunningLevelOrInANewOne) {
    ASSERT_TRUE(newLevelEnvironment());
    evt::doPublish("runScript", const_cast<char*>("level_value = 'kept'"));
    evt::doPublish("runScript", const_cast<char*>("result = level_value"));
    EXPECT_EQ(levelGlobal("result"), "kept");

    // `level_value` must be nil from here on, or the result would be "kept". The 500 is half of
    // the new screen_size of 1000, read by the new environment's support module.
    releaseLevelEnvironment();
    evt::doPublish("runScript", const_cast<char*>("screen_size = {x = 1000, y = 10}\n"
                                                  "result = level_value or support.screenCentre().x"));
    EXPECT_EQ(levelGlobal("result"), "500");
}

TEST_F(GameLuaTest, VectorsReadFromNamedOrArrayTables) {
    // Going to game coordinates and back must return 3 and 4 whatever the scale between the two,
    // and one decimal hides float rounding.
    EXPECT_EQ(runForResult("local a = calcScreenCoord(calcGameCoord({x = 3, y = 4})); "
                           "local b = calcScreenCoord(calcGameCoord({3, 4})); "
                           "result = string.format('%.1f %.1f %.1f %.1f', a.x, a.y, b.x, b.y)"),
              "3.0 4.0 3.0 4.0");
    EXPECT_NE(runForResult("local ok, err = pcall(calcGameCoord, 5); result = err").find("v2f"),
              std::string::npos);
}

} // namespace
} // namespace zd2
