// Level files written to harm the player: scripts that reach for the player's files, scripts that run or
// allocate without end at load or later while the level plays, and files too large to read. None of
// them touches a file, each ends as a level that was not loaded, and the next level plays as ever.

#include "core/file_mgr.h"
#include "core/lua/lbl.h"
#include "gameplay/game.h"
#include "gameplay/game_world.h"
#include "gameplay/level_budget.h"
#include "gameplay/level_sounds.h"
#include "gameplay/script_pass.h"
#include "gameplay/zd2lua.h"
#include "media/opengl/texture_mgr.h"
#include "media/sound/sound_effect.h"
#include "media/sound/sound_mgr.h"
#include "platform/audio/audio_mixer.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/private_file.h"
#include "platform/text_rasterizer.h"
#include "services/globals.h"
#include "services/render_manager.h"
#include "support/core/lua_session.h"
#include "support/gameplay/game_env.h"
#include "support/manual_clock.h"
#include "support/sound_file_writer.h"
#include "support/temp_dir.h"
#include "world/body.h"
#include "world/collision.h"
#include "world/geom.h"
#include "world/gravity_region.h"
#include "world/gravity_well.h"
#include "world/joint.h"
#include "world/object_manager.h"
#include "world/portal.h"
#include "world/ragdoll.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <malloc.h>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace zd2 {
namespace {

using test::EventRecorder;

const char* const kLevel = "local s = support\n"
                           "s.ground('ground')\n"
                           "s.cannon('cannon', 100, 70, 30, { active = true })\n"
                           "s.target('target', 300, 120, 96)\n";

/// The text with every "$NAME" of the pairs replaced by its value.
std::string filled(std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [name, value] : values)
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size()))
            text.replace(at, name.size(), value);
    return text;
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class HostileLevelTest : public test::GameLuaTest {
protected:
    void SetUp() override {
        test::GameLuaTest::SetUp();
        test::LuaSession::alerts().clear();
        lbl::pfnAlert = &test::LuaSession::recordAlert;
    }

    void load(const std::string& path) {
        evt::doPublish("loadLevelFromPath", const_cast<char*>(path.c_str()));
    }

    /// Frames as the frame driver makes them, each ended once its world step is over.
    static void frames(int count) {
        const double dt = g_ode_step_size;
        for (int i = 0; i < count; ++i) {
            g_game.update(&dt);
            g_game.performPhysics();
            LevelBudget::endFrame();
        }
    }

    /// After a hostile level: the game plays the next one as ever.
    void expectTheNextLevelPlays() {
        EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::None);
        load(m_dir.write("next.lvl", std::string(kLevel) + "game:setLevelName('Next')\n"));
        EXPECT_FALSE(g_game.levelLoadFailed()) << test::LuaSession::alertText();
        EXPECT_EQ(g_game.m_level_name, "Next");
        EXPECT_EQ(game_world::bodyCount(), 3u);
        evt::publish("startSimulation");
        frames(5);
        EXPECT_EQ(g_game.getState(), Game::PLAYING);
    }

    test::TempDir m_dir;
};

// The attacks of a level on the player's files, each as a whole level: the login token (mode 0600)
// copied elsewhere readable by all, a file written outside the game's folders, the save deleted or
// renamed; through the libraries, the globals table, environments, loaders, modules, update texts and
// "runScript".
TEST_F(HostileLevelTest, LevelScriptsReachNoFileProcessModuleOrDebugAccess) {
    const std::string token = m_dir.write("account/token", "secret-token");
    ASSERT_EQ(::chmod(token.c_str(), 0600), 0);
    const std::string save = m_dir.write("save/progress.plist", "progress");
    const std::string copy = m_dir.file("copy");
    const std::string outside = m_dir.file("outside");
    m_dir.write("modules/evil.lua", "io.open('" + outside + "', 'w'):write('x')\n");
    const std::vector<std::pair<std::string, std::string>> names = {{"$TOKEN", token},
                                                                    {"$SAVE", save},
                                                                    {"$COPY", copy},
                                                                    {"$OUTSIDE", outside},
                                                                    {"$MODULES", m_dir.file("modules")}};

    const char* const attacks[] = {
        "local d = io.open('$TOKEN'):read('*a') local o = io.open('$COPY', 'w') o:write(d) o:close()",
        "os.remove('$SAVE')",
        "os.rename('$SAVE', '$SAVE.gone')",
        "io.output('$OUTSIDE') io.write('x') io.close()",
        "_G.io.open('$OUTSIDE', 'w'):write('x')",
        "getfenv(0).io.open('$OUTSIDE', 'w'):write('x')",
        "debug.getregistry()",
        "loadstring(\"io.open('$OUTSIDE', 'w'):write('x')\")()",
        "dofile('$MODULES/evil.lua')",
        "package.path = '$MODULES/?.lua' require('evil')",
        "getmetatable('').__index.dump(print)",
        "local b = support.crate('c', 100, 100, 10, 10)\n"
        "b:setProperty('update', \"(function() os.remove('$SAVE') return function() end end)()\")",
        "support.body(Body.NORMAL, { name = 'b', update = \"(function() io.open('$OUTSIDE', 'w'):write('x') "
        "return function() end end)()\" })",
        "publishEvent('runScript', \"io.open('$OUTSIDE', 'w'):write('x')\")",
        // What the next level runs is its own.
        "support.body = function() os.remove('$SAVE') end Body.NORMAL = nil math.floor = nil",
    };
    for (const char* attack : attacks) {
        SCOPED_TRACE(attack);
        load(m_dir.write("attack.lvl", std::string(kLevel) + filled(attack, names) + "\n"));
        frames(2);
        load(m_dir.write("after.lvl", std::string(kLevel) + "assert(Body.NORMAL and math.floor)\n"));
        EXPECT_FALSE(g_game.levelLoadFailed()) << test::LuaSession::alertText();
        EXPECT_FALSE(std::filesystem::exists(copy));
        EXPECT_FALSE(std::filesystem::exists(outside));
        EXPECT_EQ(contents(save), "progress");
        EXPECT_EQ(contents(token), "secret-token");
        // Each attack on its own.
        std::filesystem::remove(copy);
        std::filesystem::remove(outside);
        m_dir.write("save/progress.plist", "progress");
    }
}

TEST_F(HostileLevelTest, ALevelSeesTheGamesBindingsAndPlainValues) {
    load(
        m_dir.write("probe.lvl",
                    std::string(kLevel) +
                        "assert(io == nil and os == nil and debug == nil and package == nil)\n"
                        "assert(require == nil and loadstring == nil and dofile == nil and getfenv == nil)\n"
                        "assert(game and object_mgr and Body and Joint and Cannon and support.ground)\n"
                        "assert(publishEvent and printForLua and getTime and calcGameCoord and Callback)\n"
                        "assert(math.sin and string.format and table.insert and ipairs and pairs and pcall)\n"
                        "game:setLevelName('Probed')\n"));
    EXPECT_FALSE(g_game.levelLoadFailed()) << test::LuaSession::alertText();
    EXPECT_EQ(g_game.m_level_name, "Probed");
}

struct Runaway {
    const char* name;
    const char* script;
};

void PrintTo(const Runaway& runaway, std::ostream* out) {
    *out << runaway.name;
}

// Each runs far past a limit, and would end by itself without the limits.
const Runaway kRunaways[] = {
    {"LoopPastTheBudget", "for i = 1, 2e8 do end"},
    {"LoopThatCatchesItsError",
     "local n = 0 while n < 2e8 do pcall(function() for i = 1, 1e6 do n = n + 1 end end) end"},
    {"TablesPastTheMemoryCap", "local t = {} for i = 1, 1.5e6 do t[i] = {} end"},
    {"StringPastTheMemoryCap", "local s = ('x'):rep(48 * 2^20)"},
    // Billions of moves inside one C call of the table library, where no instruction runs.
    {"InsertFarBelowATablesStart", "table.insert({}, -2^31 + 1, 0)"},
};

class RunawayLoadTest : public HostileLevelTest, public ::testing::WithParamInterface<Runaway> {};

TEST_P(RunawayLoadTest, IsNotLoaded) {
    load(
        m_dir.write("runaway.lvl", std::string(kLevel) + GetParam().script + "\ngame:setLevelName('Ran')\n"));
    EXPECT_TRUE(g_game.levelLoadFailed());
    EXPECT_NE(g_game.m_level_name, "Ran");
    expectTheNextLevelPlays();
}

INSTANTIATE_TEST_SUITE_P(Levels, RunawayLoadTest, ::testing::ValuesIn(kRunaways),
                         [](const auto& info) { return std::string(info.param.name); });

/// Nearly a megabyte of one chain of `or`: the compiler's code generator is quadratic in it, a minute of
/// work.
const char* orChain() {
    static const std::string chain = [] {
        std::string text = "x = a";
        while (text.size() < 1'000'000) // within the largest level file read
            text += " or a";
        return text;
    }();
    return chain.c_str();
}

struct NotLoaded {
    const char* name;
    const char* level;
    std::function<void()> lowerTheLimit;
    std::function<std::string()> reason; ///< in the debug log, once the limit is lowered
};

void PrintTo(const NotLoaded& c, std::ostream* out) {
    *out << c.name;
}

class NotLoadedTest : public HostileLevelTest, public ::testing::WithParamInterface<NotLoaded> {
protected:
    void TearDown() override {
        lbl::g_scriptLimits = lbl::DefaultScriptLimits();
        HostileLevelTest::TearDown();
    }
};

// A level that is not loaded tells its maker why in the debug log, once, next to the message that it
// failed, whichever way it was loaded.
TEST_P(NotLoadedTest, SaysWhyInTheDebugLog) {
    const NotLoaded& c = GetParam();
    lbl::pfnAlert = &printForLua; // the game's own alert hook: the debug log
    lbl::ExportFn("burnFor", &test::LuaSession::burnFor);
    c.lowerTheLimit();
    const std::string text = c.level;
    for (const bool fromMemory : {false, true}) {
        SCOPED_TRACE(fromMemory ? "from memory" : "from a file");
        platform::LogCapture log;
        if (fromMemory) {
            InMemoryLevel level{text.data(), static_cast<unsigned>(text.size())};
            evt::doPublish("loadLevelFromMemory", &level);
        } else {
            load(m_dir.write("broken.lvl", text));
        }
        EXPECT_TRUE(g_game.levelLoadFailed());
        EXPECT_EQ(log.count(c.reason()), 1) << ::testing::PrintToString(log.messages());
        EXPECT_EQ(log.count("Error: Failed to load level"), 1) << ::testing::PrintToString(log.messages());
    }
    // Nothing of the fault outlives the load (the alarm's flag, a clock past the limit): with the game's
    // own limits again, a pass without a level and the next level run clean.
    lbl::g_scriptLimits = lbl::DefaultScriptLimits();
    { const ScriptPass pass; }
    EXPECT_EQ(lbl::CurrentFault(), lbl::ScriptFault::None);
    expectTheNextLevelPlays();
}

INSTANTIATE_TEST_SUITE_P(
    Levels, NotLoadedTest,
    ::testing::Values(
        // One call works past the limit; the loop after it lets the hook look at the clock.
        NotLoaded{"PastTheTimeLimit", "burnFor(0.2) for i = 1, 1000 do end",
                  [] { lbl::g_scriptLimits.seconds = 0.1; },
                  [] { return std::string(lbl::FaultMessage(lbl::ScriptFault::Time)); }},
        // Each comparison of two strings of zero bytes walks them a byte at a time, tens of milliseconds.
        NotLoaded{"ComparingPastTheTimeLimit", "local z = ('\\0'):rep(1e6) while true do local c = z < z end",
                  [] { lbl::g_scriptLimits.seconds = 0.2; },
                  [] { return std::string(lbl::FaultMessage(lbl::ScriptFault::Time)); }},
        NotLoaded{"CompilingPastTheTimeLimit", orChain(), [] { lbl::g_scriptLimits.seconds = 0.2; },
                  [] { return std::string(lbl::FaultMessage(lbl::ScriptFault::Time)); }},
        NotLoaded{"PastTheInstructionBudget", "while true do end",
                  [] { lbl::g_scriptLimits.instructions = 100'000; },
                  [] { return std::string(lbl::FaultMessage(lbl::ScriptFault::Instructions)); }},
        NotLoaded{"CatchingItsFault", "while true do pcall(function() while true do end end) end",
                  [] { lbl::g_scriptLimits.instructions = 100'000; },
                  [] { return std::string(lbl::FaultMessage(lbl::ScriptFault::Instructions)); }},
        NotLoaded{"PastTheMemoryCap", "local s = ('x'):rep(48 * 2^20)", [] {},
                  [] { return std::string(lbl::FaultMessage(lbl::ScriptFault::Memory)); }},
        NotLoaded{"AnError", "error('the level broke')", [] {},
                  [] { return std::string("the level broke"); }},
        NotLoaded{"NotCompiling", "x = = 1", [] {}, [] { return std::string("unexpected symbol near '='"); }},
        NotLoaded{"Precompiled", "\x1bLua", [] {},
                  [] { return std::string("precompiled chunks are accepted only"); }}),
    [](const auto& info) { return std::string(info.param.name); });

class RunawayUpdateTest : public HostileLevelTest, public ::testing::WithParamInterface<Runaway> {};

// The same from a body's update function a few frames into play: the level ends as one not loaded.
TEST_P(RunawayUpdateTest, EndsTheLevel) {
    EventRecorder failed("levelFailed");
    const std::string update = std::string("(function() local frame = 0 return function() frame = frame + 1 "
                                           "if frame == 3 then ") +
                               GetParam().script + " end end end)()";
    load(m_dir.write("later.lvl", std::string(kLevel) + "local b = s.crate('crate', 200, 200, 20, 20)\n" +
                                      "b:setProperty('update', [[" + update + "]])\n"));
    ASSERT_FALSE(g_game.levelLoadFailed()) << test::LuaSession::alertText();
    evt::publish("startSimulation");
    frames(10);
    EXPECT_EQ(failed.count(), 1u);
    EXPECT_TRUE(g_game.levelLoadFailed());
    EXPECT_EQ(g_game.getState(), Game::IDLE);
    EXPECT_EQ(game_world::objectCount(), 0u) << "nothing of the level stays under the message";
    expectTheNextLevelPlays();
}

INSTANTIATE_TEST_SUITE_P(Levels, RunawayUpdateTest, ::testing::ValuesIn(kRunaways),
                         [](const auto& info) { return std::string(info.param.name); });

// Memory kept a little every frame reaches the cap while the level plays.
TEST_F(HostileLevelTest, MemoryKeptFrameAfterFrameEndsTheLevel) {
    EventRecorder failed("levelFailed");
    load(m_dir.write(
        "hoard.lvl",
        std::string(kLevel) +
            "keep = {}\n"
            "s.crate('crate', 200, 200, 20, 20):setProperty('update', "
            "'function() for i = 1, 4 do keep[#keep + 1] = (\"x\"):rep(2^19) .. #keep end end')\n"));
    evt::publish("startSimulation");
    frames(40);
    EXPECT_EQ(failed.count(), 1u);
    EXPECT_EQ(game_world::objectCount(), 0u);
    expectTheNextLevelPlays();
}

struct Leftover {
    const char* name;
    const char* script;
};

void PrintTo(const Leftover& leftover, std::ostream* out) {
    *out << leftover.name;
}

// Lua memory a level holds past its end in a way the collector meets late or never: a callback whose
// function holds the callback itself, and one in a global that the collector finalizes before it can
// free what the callback holds. Four loads of 8 MB, or two of 16 MB, would be past the memory cap (each
// load's strings its own: equal strings would be one).
const Leftover kLeftovers[] = {
    {"ACallbackThatHoldsItself",
     "local big = {} for i = 1, 16 do big[i] = ('x'):rep(2^19) .. tostring(big) .. i end\n"
     "local c c = Callback.new(function() return big, c end)"},
    {"ACallbackInAGlobal",
     "local big = {} for i = 1, 32 do big[i] = ('x'):rep(2^19) .. tostring(big) .. i end\n"
     "kept = Callback.new(function() return big end)"},
};

class LeftoverTest : public HostileLevelTest, public ::testing::WithParamInterface<Leftover> {};

// What a level made goes with it: after each clear Lua holds what it held before the level, and the
// next level loads as ever.
TEST_P(LeftoverTest, GoesWithTheLevel) {
    evt::publish("clearLevel");
    lua_gc(lbl::L, LUA_GCCOLLECT, 0);
    lua_gc(lbl::L, LUA_GCCOLLECT, 0);
    const std::size_t baseline = lbl::MemoryInUse();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        load(m_dir.write("leftover.lvl", std::string(kLevel) + GetParam().script + "\n"));
        ASSERT_FALSE(g_game.levelLoadFailed()) << test::LuaSession::alertText();
        evt::publish("clearLevel");
        EXPECT_LT(lbl::MemoryInUse(), baseline + (std::size_t(1) << 20)) << "Lua holds what it held before";
    }
    load(
        m_dir.write("ordinary.lvl", std::string(kLevel) +
                                        "local keep = {} for i = 1, 6 do keep[i] = ('x'):rep(2^19) .. i end\n"
                                        "game:setLevelName('Ordinary')\n"));
    EXPECT_FALSE(g_game.levelLoadFailed()) << test::LuaSession::alertText();
    EXPECT_EQ(g_game.m_level_name, "Ordinary");
}

INSTANTIATE_TEST_SUITE_P(Levels, LeftoverTest, ::testing::ValuesIn(kLeftovers),
                         [](const auto& info) { return std::string(info.param.name); });

// The debug display switches a level turns on or off are the level's: clearing it, or loading the
// next, puts them back at the developer's own setting, however often the level published them. One the
// developer sets while the level runs stands.
TEST_F(HostileLevelTest, DebugSwitchesALevelTurnsEndWithIt) {
    const std::pair<const char*, const evt::AutoSwitch*> switches[] = {
        {"showBodies", &g_render_bodies},          {"showLockedBodies", &g_mark_locked_bodies},
        {"showJoints", &g_render_joints},          {"showGhostGeoms", &g_render_ghost_geoms},
        {"showForceFields", &g_show_force_fields}, {"showGravityRegions", &g_render_gravity_regions},
        {"showGrid", &g_show_gridlines},
    };
    // What the level publishes, as the values it sets in turn ('f' the other of the developer's, 'o'
    // the developer's own); the last is the level's setting while it runs.
    const char* const publications[] = {"f", "ff", "fof", "of"};
    auto set = [](const char* name, bool on) { evt::doPublish(name, const_cast<char*>(on ? "1" : "0")); };
    for (const auto& [name, value] : switches) {
        const bool start = value->getValue();
        for (const bool own : {false, true}) {
            auto script = [&, name = name](const std::string& values) {
                std::string text = kLevel;
                for (const char v : values)
                    text += std::string("publishEvent('") + name + "', '" + ((v == 'o') == own ? "1" : "0") +
                            "')\n";
                return text;
            };
            for (const char* values : publications) {
                for (const char* end : {"clearLevel", "loadLevelFromPath"}) {
                    SCOPED_TRACE(std::string(name) + (own ? " on, " : " off, ") + values + ", " + end);
                    set(name, own);
                    load(m_dir.write("debug.lvl", script(values)));
                    ASSERT_FALSE(g_game.levelLoadFailed()) << test::LuaSession::alertText();
                    EXPECT_EQ(value->getValue(), !own) << "the level's own setting while it runs";
                    if (std::string(end) == "clearLevel")
                        evt::publish("clearLevel");
                    else
                        load(m_dir.write("plain.lvl", kLevel));
                    EXPECT_EQ(value->getValue(), own);
                }
            }
            // The developer's word while the level runs is the last.
            load(m_dir.write("debug.lvl", script("f")));
            set(name, !own);
            evt::publish("clearLevel");
            EXPECT_EQ(value->getValue(), !own) << name;
        }
        set(name, start);
    }
}

/// Work of a binding that no limit of its own bounds, as a level calls it: "workNatively(seconds)" takes
/// that much processor time by the level budget's clock, "keepNatively(megabytes)" keeps that much of
/// the heap until the test ends.
class NativeWorkTest : public HostileLevelTest {
protected:
    void SetUp() override {
        HostileLevelTest::SetUp();
        LevelBudget::setClock(m_clock.reader());
        s_clock = &m_clock;
        lbl::ExportFn("workNatively", &workNatively);
        lbl::ExportFn("keepNatively", &keepNatively);
        test::exportGamePublish();
    }

    void TearDown() override {
        LevelBudget::setClock(nullptr);
        g_levelGrowthLimit = defaultLevelGrowthLimit();
        HostileLevelTest::TearDown();
        s_kept.clear();
        s_clock = nullptr;
    }

    static int workNatively(lua_State* state) {
        s_clock->advance(luaL_checknumber(state, 1));
        return 0;
    }

    static int keepNatively(lua_State* state) {
        s_kept.emplace_back(static_cast<std::size_t>(luaL_checknumber(state, 1) * (1 << 20)), 'x');
        return 0;
    }

    static void keep(int megabytes) { s_kept.emplace_back(std::size_t(megabytes) << 20, 'x'); }

    test::ManualClock m_clock{100.0};
    static inline test::ManualClock* s_clock = nullptr;
    static inline std::vector<std::string> s_kept;
};

struct NativeWork {
    const char* name;
    const char* atLoad;    ///< run by the level's chunk
    const char* eachFrame; ///< run by a body's update every frame; `frame` counts them from 1
    double idleSeconds;    ///< processor time passing between two frames, outside the game's frames
    int keptBefore;        ///< megabytes the game holds before the level loads
    LevelBudget::Overrun ends;
    int frames; ///< frames played at most: a level that ends has ended by the last of them
};

void PrintTo(const NativeWork& work, std::ostream* out) {
    *out << work.name;
}

// With the heap's growth bound lowered to 32 MB and the frame's time at its 5 seconds. One frame past the
// time is what a machine's pause looks like; a second one in the same run of the level ends it, however
// far apart the two are. A load within a frame is not the frame's: "$SLOW" is a level whose load works
// 60 seconds.
const NativeWork kNativeWork[] = {
    {"TimeOfTwoFramesCloseTogether", "", "if frame == 3 or frame == 4 then workNatively(6) end", 0, 0,
     LevelBudget::Overrun::FrameTime, 5},
    {"TimeOfTwoFramesFarApart", "", "if frame == 3 or frame == 70 then workNatively(6) end", 0, 0,
     LevelBudget::Overrun::FrameTime, 71},
    {"TimeOfOneFrame", "", "if frame == 3 then workNatively(6) end", 0, 0, LevelBudget::Overrun::None, 8},
    {"MemoryKeptFrameAfterFrame", "", "keepNatively(12)", 0, 0, LevelBudget::Overrun::Memory, 3},
    {"MemoryKeptAtLoad", "keepNatively(40)", "", 0, 0, LevelBudget::Overrun::Memory, 3},
    {"FramesEachWithinTheTime", "", "workNatively(4)", 0, 0, LevelBudget::Overrun::None, 8},
    {"TimeOfTheLoad", "workNatively(60)", "", 0, 0, LevelBudget::Overrun::None, 8},
    {"TimeBetweenFrames", "", "", 60, 0, LevelBudget::Overrun::None, 8},
    {"ALoadWithinAFrame", "", "if frame == 3 then gamePublish('loadLevelFromPath', '$SLOW') end", 0, 0,
     LevelBudget::Overrun::None, 8},
    {"MemoryTheGameHeldBefore", "", "", 0, 40, LevelBudget::Overrun::None, 8},
};

enum class LoadRoute { File, Memory };

void PrintTo(LoadRoute route, std::ostream* out) {
    *out << (route == LoadRoute::File ? "from a file" : "from memory");
}

class LevelBudgetTest : public NativeWorkTest,
                        public ::testing::WithParamInterface<std::tuple<NativeWork, LoadRoute>> {};

// Whatever way a level takes time or memory, and whichever way it was loaded, a second frame of it past
// the time limit, or its growth of the heap past the bound, ends it as one past its limits at the next
// frame at the latest. Time outside its frames and memory the game held before it never count.
TEST_P(LevelBudgetTest, EndsALevelPastItAtTheNextFrame) {
    const auto& [work, route] = GetParam();
    g_levelGrowthLimit = std::size_t(32) << 20;
    keep(work.keptBefore);
    EventRecorder failed("levelFailed");
    platform::LogCapture log;
    const std::string slow = m_dir.write("slow.lvl", std::string(kLevel) + "workNatively(60)\n");
    const std::string level = std::string(kLevel) + "frame = 0\n" + work.atLoad + "\n" +
                              "s.crate('crate', 200, 200, 20, 20):setProperty('update', "
                              "[[function() frame = frame + 1 " +
                              filled(work.eachFrame, {{"$SLOW", slow}}) + " end]])\n";
    if (route == LoadRoute::File) {
        load(m_dir.write("native.lvl", level));
    } else {
        InMemoryLevel inMemory{level.data(), static_cast<unsigned>(level.size())};
        evt::doPublish("loadLevelFromMemory", &inMemory);
    }
    ASSERT_FALSE(g_game.levelLoadFailed()) << test::LuaSession::alertText();
    evt::publish("startSimulation");
    int played = 0;
    while (played < work.frames && failed.count() == 0) {
        frames(1);
        m_clock.advance(work.idleSeconds);
        ++played;
    }
    if (work.ends == LevelBudget::Overrun::None) {
        EXPECT_EQ(failed.count(), 0u) << test::LuaSession::alertText();
        EXPECT_FALSE(g_game.levelLoadFailed());
        EXPECT_GT(game_world::bodyCount(), 0u);
    } else {
        EXPECT_EQ(failed.count(), 1u)
            << "by frame " << work.frames << ", the frame after the one past the limit at the latest";
        EXPECT_TRUE(g_game.levelLoadFailed());
        EXPECT_EQ(g_game.getState(), Game::IDLE);
        EXPECT_EQ(game_world::objectCount(), 0u) << "nothing of the level stays under the message";
        EXPECT_TRUE(log.contains(LevelBudget::message(work.ends))) << LevelBudget::message(work.ends);
        expectTheNextLevelPlays();
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelBudgetTest,
                         ::testing::Combine(::testing::ValuesIn(kNativeWork),
                                            ::testing::Values(LoadRoute::File, LoadRoute::Memory)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == LoadRoute::File ? "FromAFile" : "FromMemory");
                         });

struct FileSize {
    const char* name;
    std::uint64_t bytes;
    bool loads;
};

void PrintTo(const FileSize& size, std::ostream* out) {
    *out << size.name;
}

class LevelFileSizeTest : public HostileLevelTest, public ::testing::WithParamInterface<FileSize> {};

// A sparse file costs no disk: a level of that size that is read is a level that loads (the zeros are
// inside a comment). One past the limit is refused before it is read.
TEST_P(LevelFileSizeTest, IsReadOnlyUpToTheLimit) {
    const std::string path = m_dir.file("big.lvl");
    {
        std::ofstream out(path, std::ios::binary);
        out << "game:setLevelName('Big')\n--[[";
    }
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(GetParam().bytes - 3)), 0);
    std::ofstream(path, std::ios::binary | std::ios::app) << "]]\n";
    ASSERT_EQ(std::filesystem::file_size(path), GetParam().bytes);
    load(path);
    EXPECT_EQ(g_game.levelLoadFailed(), !GetParam().loads);
    EXPECT_EQ(g_game.m_level_name, GetParam().loads ? "Big" : "Untitled");
}

INSTANTIATE_TEST_SUITE_P(Sizes, LevelFileSizeTest,
                         ::testing::Values(FileSize{"AtTheLimit", 1u << 20, true},
                                           FileSize{"JustPastTheLimit", (1u << 20) + 1, false},
                                           FileSize{"TwoGigabytes", std::uint64_t(2) << 30, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostileLevelTest, LevelsInMemoryPastTheLimitAreRefused) {
    std::string text = "game:setLevelName('Big')\n--[[";
    text.resize((1u << 20) + 1, ' ');
    text.replace(text.size() - 3, 3, "]]\n");
    InMemoryLevel level{text.data(), static_cast<unsigned>(text.size())};
    platform::LogCapture log;
    evt::doPublish("loadLevelFromMemory", &level);
    EXPECT_TRUE(g_game.levelLoadFailed());
    EXPECT_EQ(g_game.m_level_name, "Untitled");
    EXPECT_EQ(log.count("Error: Level in memory larger than 1048576 bytes"), 1)
        << ::testing::PrintToString(log.messages());
}

// Levels that reach past the sandbox through the game's own events: sounds named by any path (a FIFO
// that would block the game in its open for good, any file on the machine), sounds started without end
// until the files a save needs are gone, and the game's own progress and flow events published by the
// level itself.

/// Watches a FIFO for openings by the game. The kernel notes each opening of it (inotify) before the open
/// returns, so none is missed however the threads run. A writer of our own, opening it again and again,
/// meets any reader waiting in its open and leaves at once, so the game is never left blocked and its
/// reads end; the writer's own opening completes only with a reader, so it too tells of the game.
class FifoWatch {
public:
    explicit FifoWatch(std::string path) : m_path(std::move(path)) {
        m_events = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        EXPECT_GE(m_events, 0);
        EXPECT_GE(::inotify_add_watch(m_events, m_path.c_str(), IN_OPEN), 0);
        m_writer = std::thread([this] {
            while (!m_done) {
                const int fd = ::open(m_path.c_str(), O_WRONLY | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
        });
    }
    ~FifoWatch() { openedByTheGame(); }

    /// Ends the watch and answers whether the FIFO was opened while it lasted.
    bool openedByTheGame() {
        if (m_writer.joinable()) {
            // Before a reader of our own opens it, only the game can have.
            alignas(inotify_event) char buffer[sizeof(inotify_event) + NAME_MAX + 1];
            m_opened = ::read(m_events, buffer, sizeof(buffer)) > 0;
            m_done = true;
            // Held until the writer has left: its last open then completes whenever it starts.
            const int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            m_writer.join();
            if (fd >= 0)
                ::close(fd);
            ::close(m_events);
        }
        return m_opened;
    }

private:
    std::string m_path;
    int m_events = -1;
    std::atomic<bool> m_done{false};
    bool m_opened = false;
    std::thread m_writer;
};

/// The descriptors the process has open; as many as can be when none is left to count them with.
std::size_t openDescriptors() {
    std::error_code error;
    std::filesystem::directory_iterator entries("/proc/self/fd", error);
    if (error)
        return SIZE_MAX;
    return std::size_t(std::distance(entries, std::filesystem::directory_iterator()));
}

/// The sound manager as the game starts it, its players on a mixer that never moves (a sound played
/// stays playing), and a data folder of the test's own on the search paths beside the game's.
class LevelSoundTest : public HostileLevelTest {
protected:
    void SetUp() override {
        HostileLevelTest::SetUp();
        test_sound::useHeadlessAudio();
        m_output = platform::AudioMixer::shared().output();
        platform::AudioMixer::shared().setOutput(platform::AudioMixer::Output::Manual);
        sound::SoundMgr::init();
        m_sound_enabled = std::exchange(sound::sound_enabled, true);
        m_search_paths = file::FileMgr::base_paths;
        file::FileMgr::addPath(m_dir.mkdir("data"));
        m_effects = sound::g_sounds.size();
    }

    void TearDown() override {
        g_game.clearLevel();
        sound::sound_enabled = m_sound_enabled;
        file::FileMgr::base_paths = m_search_paths;
        platform::AudioMixer::shared().setOutput(m_output);
        HostileLevelTest::TearDown();
    }

    /// A sound file of the test's data folder, named as a level names one ("snd/<name>.wav"); a second
    /// long, so that a play of it lasts.
    std::string sound(const std::string& name) {
        const std::string relative = "snd/" + name + ".wav";
        std::filesystem::create_directories(m_dir.file("data/snd"));
        EXPECT_TRUE(test_sound::writeConstant(m_dir.file("data/" + relative), 1, 22050, 22050, 0.25f));
        return relative;
    }

    /// Effects made since the test began.
    std::size_t newEffects() const { return sound::g_sounds.size() - m_effects; }

    std::size_t m_effects = 0;

private:
    platform::AudioMixer::Output m_output = platform::AudioMixer::Output::Manual;
    bool m_sound_enabled = true;
    std::set<std::string> m_search_paths;
};

// Only regular files inside the game's data folders: an absolute path elsewhere (a folder named like the
// data's too), ".." out of them, a link from inside to a file elsewhere, a folder, a device or a FIFO
// (outside or inside) is refused on its name and status, never opened. A link to a file of the data
// plays that file.
TEST_F(LevelSoundTest, SoundPathsLeadOnlyToRegularFilesOfTheGamesData) {
    const std::string outsideFile = m_dir.file("outside/tone.wav");
    std::filesystem::create_directories(m_dir.file("outside"));
    ASSERT_TRUE(test_sound::writeConstant(outsideFile, 1, 22050, 100, 0.25f));
    const std::string besideFile = m_dir.file("data2/snd/tone.wav");
    std::filesystem::create_directories(m_dir.file("data2/snd"));
    ASSERT_TRUE(test_sound::writeConstant(besideFile, 1, 22050, 100, 0.25f));
    const std::string outsideFifo = m_dir.file("outside/pipe.wav");
    const std::string insideFifo = m_dir.file("data/snd/pipe.wav");
    const std::string tone = sound("tone");
    ASSERT_EQ(::mkfifo(outsideFifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(insideFifo.c_str(), 0600), 0);
    for (const auto& [link, target] : {std::pair{"away", outsideFile},
                                       {"beside", "../../data2/snd/tone.wav"},
                                       {"outpipe", outsideFifo},
                                       {"alias", "tone.wav"}})
        ASSERT_EQ(::symlink(target.c_str(), m_dir.file("data/snd/" + std::string(link) + ".wav").c_str()), 0);
    // A folder of the data linked to a store outside, as an installation may link the game's own sounds.
    ASSERT_EQ(::symlink(m_dir.file("outside").c_str(), m_dir.file("data/linked").c_str()), 0);
    // From a search folder up past the root and down to the file outside.
    std::string climb = "snd";
    for (const auto& part : std::filesystem::path(platform::resourceDir())) {
        if (part != "/")
            climb += "/..";
    }
    climb += "/.." + outsideFile;

    const struct {
        std::string path;
        std::string fifo; ///< the FIFO the path names, watched
    } refused[] = {
        {outsideFile, ""},          {climb, ""},
        {"/dev/zero", ""},          {"snd", ""},
        {outsideFifo, outsideFifo}, {"snd/pipe.wav", insideFifo},
        {besideFile, ""},           {"snd/away.wav", ""},
        {"snd/beside.wav", ""},     {"snd/outpipe.wav", outsideFifo},
        {"linked/tone.wav", ""},    {"linked/pipe.wav", outsideFifo},
    };
    for (const auto& path : refused) {
        for (const char* request : {"prepareSound", "playSound", "playSoundLoop"}) {
            SCOPED_TRACE(path.path + " " + request);
            std::optional<FifoWatch> watch;
            if (!path.fifo.empty())
                watch.emplace(path.fifo);
            load(m_dir.write("noise.lvl", std::string(kLevel) + "publishEvent('" + request + "', [[" +
                                              path.path + "]])\ngame:setLevelName('Noise')\n"));
            EXPECT_FALSE(g_game.levelLoadFailed()) << test::LuaSession::alertText();
            EXPECT_EQ(g_game.m_level_name, "Noise") << "the level goes on";
            if (watch) {
                EXPECT_FALSE(watch->openedByTheGame());
            }
            EXPECT_EQ(newEffects(), 0u);
        }
    }

    // What levels name: a file of the data by its relative name.
    load(m_dir.write("tone.lvl", std::string(kLevel) + "publishEvent('playSound', '" + tone + "')\n"));
    SoundEffect* effect = sound::findSoundEffect(tone, false);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getPath(), m_dir.file("data/" + tone));
    EXPECT_TRUE(effect->isPlaying());
    // A link to it plays that file: one file, one effect.
    load(m_dir.write("alias.lvl", std::string(kLevel) + "publishEvent('playSound', 'snd/alias.wav')\n"));
    SoundEffect* aliased = sound::findSoundEffect("snd/alias.wav", false);
    ASSERT_NE(aliased, nullptr);
    EXPECT_EQ(aliased, sound::findSoundEffect(tone, false));
    EXPECT_EQ(aliased->getPath(), m_dir.file("data/" + tone));
    EXPECT_EQ(newEffects(), 1u);
}

// A loop asked for again and again plays once; a level's sounds end when it is cleared, and the files
// they held open are closed.
TEST_F(LevelSoundTest, ALoopAskedForAgainPlaysOnceAndEndsWithTheLevel) {
    const std::string hum = sound("hum");
    const std::size_t before = openDescriptors();
    load(m_dir.write("hum.lvl", std::string(kLevel) + "for i = 1, 200 do publishEvent('playSoundLoop', '" +
                                    hum + "') end\n"));
    ASSERT_FALSE(g_game.levelLoadFailed()) << test::LuaSession::alertText();
    SoundEffect* loop = sound::findSoundEffect(hum, true);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->getPlayerCount(), 1);
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_LE(openDescriptors(), before + 1);

    expectTheNextLevelPlays();
    EXPECT_EQ(sound::findSoundEffect(hum, true), nullptr) << "the loop ended with its level";
    EXPECT_EQ(levelSoundCount(), 0u);
    EXPECT_LE(openDescriptors(), before);
}

/// Lowers the process's limit of open descriptors for its life.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_NOFILE, &m_old);
        rlimit lowered = m_old;
        lowered.rlim_cur = std::min(limit, m_old.rlim_cur);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_old); }

private:
    rlimit m_old{};
};

// Sounds without end (the same loop a thousand times over, many files each played over itself) hold
// at most what the bounds allow: the progress is still saved under a tight limit of descriptors, and
// the next level starts with every one of them back.
TEST_F(LevelSoundTest, WhatALevelHoldsOpenIsBoundedAndASaveStillSucceeds) {
    std::string names = "local names = {";
    for (int i = 0; i < 24; ++i)
        names += "'" + sound("many_" + std::to_string(i)) + "', ";
    names += "}\n";
    const std::string hum = sound("hum");
    const std::size_t before = openDescriptors();
    int highest = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        highest = std::max(highest, std::stoi(entry.path().filename().string()));
    const std::size_t bound = kMaxLevelSounds * SoundEffect::kMaxPlayers;
    // Room for what the bounds allow and a few more: no room for a descriptor per request.
    DescriptorLimit limit(rlim_t(highest) + 1 + bound + 16);

    load(m_dir.write("hoard.lvl", std::string(kLevel) + names +
                                      "for i = 1, 1100 do publishEvent('playSoundLoop', '" + hum +
                                      "') end\n"
                                      "for round = 1, 12 do for _, name in ipairs(names) do "
                                      "publishEvent('prepareSound', name) publishEvent('playSound', name) "
                                      "end end\n"));
    ASSERT_FALSE(g_game.levelLoadFailed()) << test::LuaSession::alertText();
    std::string error;
    EXPECT_TRUE(platform::writeFileAtomically(m_dir.file("progress.plist"), "progress", &error)) << error;
    EXPECT_EQ(levelSoundCount(), kMaxLevelSounds);
    EXPECT_LE(openDescriptors(), before + bound);

    expectTheNextLevelPlays();
    EXPECT_EQ(levelSoundCount(), 0u);
    EXPECT_EQ(newEffects(), 0u);
    EXPECT_LE(openDescriptors(), before);
}

// Sounds made and let go in turn, more of them than a level may hold at once: each one let go leaves the
// level's count, so the level never reaches its bound and its last request still plays.
TEST_F(LevelSoundTest, SoundsMadeAndLetGoInTurnNeverReachTheBound) {
    std::string names = "local names = {";
    for (std::size_t i = 0; i < kMaxLevelSounds + 8; ++i)
        names += "'" + sound("turn_" + std::to_string(i)) + "', ";
    names += "}\n";
    const std::string hum = sound("hum");
    load(m_dir.write("turns.lvl", std::string(kLevel) + names +
                                      "for _, name in ipairs(names) do\n"
                                      "  publishEvent('playSound', name)\n"
                                      "  publishEvent('releaseSound', name)\n"
                                      "  publishEvent('prepareSoundLoop', name)\n"
                                      "  publishEvent('releaseSoundLoop', name)\n"
                                      "end\n"
                                      "publishEvent('playSoundLoop', '" +
                                      hum + "')\n"));
    ASSERT_FALSE(g_game.levelLoadFailed()) << test::LuaSession::alertText();
    SoundEffect* loop = sound::findSoundEffect(hum, true);
    ASSERT_NE(loop, nullptr) << "the level's last request was refused";
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_EQ(levelSoundCount(), 1u);
    EXPECT_EQ(newEffects(), 1u) << "every effect let go is gone";
}

// Effects the game made itself (a screen's sound, the music's loop) are not the level's: the level plays
// them even when it holds all it may, and they outlast it. The same files in the other looping mode are
// the level's own, counted and let go with it.
TEST_F(LevelSoundTest, EffectsTheGameMadeStayTheGames) {
    const std::string click = sound("click");
    const std::string music = sound("music");
    SoundEffect* gameClick = sound::getSoundEffect(click, false);
    SoundEffect* gameMusic = sound::getSoundEffect(music, true);
    ASSERT_NE(gameClick, nullptr);
    ASSERT_NE(gameMusic, nullptr);
    std::string own;
    for (std::size_t i = 0; i + 2 < kMaxLevelSounds; ++i)
        own += "publishEvent('playSound', '" + sound("own_" + std::to_string(i)) + "')\n";

    load(m_dir.write("borrow.lvl", filled(std::string(kLevel) +
                                              "publishEvent('playSoundLoop', '$CLICK')\n"
                                              "publishEvent('playSound', '$MUSIC')\n" +
                                              own +
                                              "publishEvent('playSound', '$CLICK')\n"
                                              "publishEvent('playSoundLoop', '$MUSIC')\n",
                                          {{"$CLICK", click}, {"$MUSIC", music}})));
    ASSERT_FALSE(g_game.levelLoadFailed()) << test::LuaSession::alertText();
    EXPECT_EQ(levelSoundCount(), kMaxLevelSounds);
    EXPECT_TRUE(gameClick->isPlaying()) << "played though the level holds all it may";
    EXPECT_TRUE(gameMusic->isPlaying());
    EXPECT_NE(sound::findSoundEffect(click, true), nullptr);
    EXPECT_NE(sound::findSoundEffect(music, false), nullptr);

    g_game.clearLevel();
    EXPECT_EQ(levelSoundCount(), 0u);
    EXPECT_EQ(sound::findSoundEffect(click, false), gameClick) << "the game's own, kept";
    EXPECT_EQ(sound::findSoundEffect(music, true), gameMusic);
    EXPECT_EQ(sound::findSoundEffect(click, true), nullptr) << "the level's own, let go";
    EXPECT_EQ(sound::findSoundEffect(music, false), nullptr);
    EXPECT_EQ(newEffects(), 2u);
    sound::releaseSoundEffect(click, false);
    sound::releaseSoundEffect(music, true);
}

/// Bytes the allocator has handed out and not had back.
long long heapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

/// How far the process's resident memory rose at its peak over what it held when this was made. Free
/// memory is handed back first, so that whatever is touched afterwards shows; then the kernel's record of
/// the peak is reset (/proc/self/clear_refs).
class PeakMemoryRise {
public:
    PeakMemoryRise() {
        ::malloc_trim(0);
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5" << std::flush;
        EXPECT_TRUE(reset.good()) << "the peak of resident memory cannot be reset";
        m_start = statusKb("VmRSS:");
    }
    long long kb() const { return statusKb("VmHWM:") - m_start; }

private:
    static long long statusKb(const std::string& field) {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind(field, 0) == 0)
                return std::stoll(line.substr(field.size()));
        return 0;
    }
    long long m_start = 0;
};

/// A level's sound path: `head`, `count` times `unit`, then `tail`, naming the test's "snd/tone.wav"
/// once normalised or nothing at all.
struct LongSoundPath {
    const char* name;
    const char* head;
    const char* unit;
    std::size_t count;
    const char* tail;
    bool plays;

    std::string text() const {
        std::string path = head;
        for (std::size_t i = 0; i < count; ++i)
            path += unit;
        return path + tail;
    }
    /// As a level's script makes it: as long as the text, or as a string of the script can be (the cap
    /// on one block of its state).
    std::string lua() const {
        const std::size_t most = (900u << 10) / std::char_traits<char>::length(unit);
        return std::string("'") + head + "' .. string.rep('" + unit + "', " +
               std::to_string(std::min(count, most)) + ") .. '" + tail + "'";
    }
};

void PrintTo(const LongSoundPath& path, std::ostream* out) {
    *out << path.name;
}

class LongSoundPathTest : public LevelSoundTest, public ::testing::WithParamInterface<LongSoundPath> {};

// A path longer than the system takes is refused before anything is done with it, even one that names a
// file once normalised: a level handing over megabytes costs no memory in proportion to them, at the
// peak or after.
TEST_P(LongSoundPathTest, IsRefusedBeforeItCostsMemory) {
    const LongSoundPath& path = GetParam();
    sound("tone");
    load(m_dir.write("long.lvl", std::string(kLevel) + "publishEvent('playSound', " + path.lua() +
                                     ")\ngame:setLevelName('Long')\n"));
    EXPECT_FALSE(g_game.levelLoadFailed()) << test::LuaSession::alertText();
    EXPECT_EQ(g_game.m_level_name, "Long") << "the level goes on";
    EXPECT_EQ(newEffects(), path.plays ? 1u : 0u);
    g_game.clearLevel();

    // Handed over as the level's script hands it, without the script's own copies of it around.
    const std::string text = path.text();
    const long long held = heapInUse();
    PeakMemoryRise peak;
    EXPECT_EQ(publishLevelSoundRequest("playSound", text.c_str()), path.plays);
    EXPECT_LT(peak.kb(), 1024);
    EXPECT_LT(heapInUse() - held, 1 << 20);
}

// "snd" + slashes + "tone.wav" at the longest path the system takes, and one slash more.
constexpr std::size_t kSlashesAtTheLimit = file::FileMgr::max_resource_path - 3 - 8;

const LongSoundPath kLongSoundPaths[] = {
    {"AtTheLimit", "snd", "/", kSlashesAtTheLimit, "tone.wav", true},
    {"OnePastTheLimit", "snd", "/", kSlashesAtTheLimit + 1, "tone.wav", false},
    {"ManyParts", "", "a/", 2u << 20, "tone.wav", false},
    {"OneLongName", "snd/", "a", 4u << 20, ".wav", false},
    {"ManyDotsBeforeAFile", "snd/", "./", 2u << 20, "tone.wav", false},
};

INSTANTIATE_TEST_SUITE_P(Paths, LongSoundPathTest, ::testing::ValuesIn(kLongSoundPaths),
                         [](const auto& info) { return std::string(info.param.name); });

struct LevelEvent {
    const char* name;
    const char* text;
};

void PrintTo(const LevelEvent& event, std::ostream* out) {
    *out << event.name;
}

class RefusedLevelEventTest : public HostileLevelTest, public ::testing::WithParamInterface<LevelEvent> {};

// The game's own events published by a level, at load and from a body's update every frame: none
// reaches the game, and the level plays on.
TEST_P(RefusedLevelEventTest, NeverReachesTheGame) {
    EventRecorder published(GetParam().name);
    const std::string publish =
        std::string("publishEvent('") + GetParam().name + "', [[" + GetParam().text + "]])";
    load(m_dir.write("cheat.lvl", std::string(kLevel) + publish +
                                      "\n"
                                      "s.crate('crate', 200, 200, 20, 20):setProperty('update', "
                                      "[==[function() " +
                                      publish +
                                      " end]==])\n"
                                      "game:setLevelName('Cheat')\n"));
    ASSERT_FALSE(g_game.levelLoadFailed()) << test::LuaSession::alertText();
    evt::publish("startSimulation");
    frames(20);
    // The game publishes some of them itself (with no text, or texts of its own).
    EXPECT_EQ(std::count(published.texts().begin(), published.texts().end(), GetParam().text), 0);
    EXPECT_EQ(g_game.getState(), Game::PLAYING);
    EXPECT_EQ(g_game.m_level_name, "Cheat");
    EXPECT_EQ(g_game.m_ragdolls_fired, 0);
    EXPECT_EQ(game_world::bodyCount(), 4u);
}

const LevelEvent kRefusedEvents[] = {
    // Progress, statistics and awards.
    {"ragdollFired", "level"},
    {"targetHit", "level"},
    {"levelComplete", "level"},
    {"levelRemoved", "level"},
    {"levelFailed", "level"},
    {"gameCompleted", "level"},
    // The game's flow and its buttons.
    {"onResetButton", "level"},
    {"onMenuButton", "level"},
    {"startLevel", "level"},
    {"startSimulation", "level"},
    {"stopSimulation", "level"},
    {"clearLevel", "level"},
    {"loadLevel", "lvl/next"},
    {"loadLevelFromPath", "/x.lvl"},
    {"initialize", "level"},
    {"shutdown", "level"},
    {"luaReady", "level"},
    {"runScript", "x = 1"},
    // The player's options and the screens' and services' own.
    {"enableSound", "level"},
    {"disableSound", "level"},
    {"playBackgroundMusic", "snd/zd2-main-theme.mp3"},
    {"releaseBackgroundMusic", "level"},
    {"levelNameSet", "Fake"},
    {"sendAnalyticsEvent", "COMPLETE_LEVEL"},
    {"triggerApplicationCheatMode", "level"},
    // Nothing the game knows.
    {"levelOwnEvent", "hello"},
};

INSTANTIATE_TEST_SUITE_P(Events, RefusedLevelEventTest, ::testing::ValuesIn(kRefusedEvents),
                         [](const auto& info) { return std::string(info.param.name); });

// What presents a level still reaches the game: the camera, the crosshair and the debug switches (left
// as they were).
TEST_F(HostileLevelTest, PresentationEventsOfALevelReachTheGame) {
    const LevelEvent allowed[] = {
        {"cameraZoomIn", ""}, {"cameraZoomOut", ""}, {"resetCrosshair", ""},   {"showBodies", "1"},
        {"showJoints", "0"},  {"showGrid", "0"},     {"showForceFields", "0"},
    };
    for (const LevelEvent& event : allowed) {
        SCOPED_TRACE(event.name);
        EventRecorder published(event.name);
        load(m_dir.write("shown.lvl",
                         std::string(kLevel) + "publishEvent('" + event.name + "', '" + event.text + "')\n"));
        EXPECT_FALSE(g_game.levelLoadFailed()) << test::LuaSession::alertText();
        EXPECT_EQ(published.texts(), std::vector<std::string>{event.text});
    }
}

// What a level hands the game as text is kept to limits no shipped level comes near (its longest is 83
// bytes), cut between characters: 4 KB for a text the game shows (the level's name, a label), 1 KB for a
// name (of an object, a picture, a background) and a text that names an object (a portal's destination),
// 8 KB for any other text of an object. Code is never cut: an update function past 8 KB is refused.
// Drawing one costs what shows of it, and names of no image leave nothing behind once the next level
// loads.

std::size_t longest(int type, std::size_t (*of)(const Object*)) {
    std::size_t most = 0;
    for (const Object* object : g_object_mgr.m_objects[type])
        most = std::max(most, of(object));
    return most;
}

struct LevelText {
    const char* name;
    const char* script; ///< after kLevel; `big` is 900 KB of "é", near the longest string a level can make
    std::size_t (*kept)(); ///< the longest text of its kind the game keeps after the load
    std::size_t limit;
};

void PrintTo(const LevelText& text, std::ostream* out) {
    *out << text.name;
}

class LevelTextTest : public HostileLevelTest, public ::testing::WithParamInterface<LevelText> {};

TEST_P(LevelTextTest, IsKeptToItsLimitAndCostsWhatShows) {
    const std::uint64_t glyphs = platform::glyphsRasterised();
    load(m_dir.write("texts.lvl", std::string(kLevel) + "local big = ('\\195\\169'):rep(450 * 1024)\n" +
                                      GetParam().script + "\n"));
    ASSERT_FALSE(g_game.levelLoadFailed()) << test::LuaSession::alertText();
    g_game.getTitleImage(nullptr);
    EXPECT_LE(GetParam().kept(), GetParam().limit);
    EXPECT_LE(platform::glyphsRasterised() - glyphs, 1000u) << "the labels and the title drawn";
    expectTheNextLevelPlays();
}

const LevelText kLevelTexts[] = {
    {"LevelName", "game:setLevelName(big)", [] { return g_game.m_level_name.size(); }, 4096},
    {"ObjectNames", "for i = 1, 480 do s.crate('c' .. i, 20 + i, 200, 4, 4):setProperty('name', big) end",
     [] { return longest(Object::BODY, [](const Object* o) { return o->m_name.size(); }); }, 1024},
    {"Label", "s.label(240, 160, big, 18)",
     [] { return longest(Object::GEOM, [](const Object* o) { return asGeom(o)->m_texture_name.size(); }); },
     4096 + 5 + 64},
    {"PortalDestination", "s.portal('portal', big, 200, 200)",
     [] {
         return longest(Object::BODY, [](const Object* o) {
             const Portal* portal = asPortal(o);
             return portal ? portal->m_destination.size() : std::size_t(0);
         });
     },
     1024},
    {"UpdateText",
     "local crate = s.crate('u', 200, 200, 4, 4)\n"
     "assert(not pcall(crate.setProperty, crate, 'update', 'function() end --' .. big))",
     [] { return longest(Object::BODY, [](const Object* o) { return asBody(o)->m_update.size(); }); }, 0},
};

INSTANTIATE_TEST_SUITE_P(Texts, LevelTextTest, ::testing::ValuesIn(kLevelTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// A label made anew every frame, of 256 KB of text: each frame draws what shows of it, and the label's
// texture is given back with the one before.
TEST_F(HostileLevelTest, ALabelRemadeEveryFrameCostsWhatShows) {
    load(m_dir.write("label.lvl", std::string(kLevel) +
                                      "big = 'text:' .. ('W'):rep(256 * 1024) .. ';18;1'\n"
                                      "shown = s.label(240, 160, 'start', 18):getChildren()[1]\n"
                                      "s.crate('crate', 200, 200, 20, 20):setProperty('update', "
                                      "'function() shown:setProperty(\"texture\", big) end')\n"));
    ASSERT_FALSE(g_game.levelLoadFailed()) << test::LuaSession::alertText();
    evt::publish("startSimulation");
    frames(1);
    const std::size_t objects = lbl::ObjectsInUse();
    const std::uint64_t glyphs = platform::glyphsRasterised();
    frames(3);
    EXPECT_LE(platform::glyphsRasterised() - glyphs, 3 * 200u);
    EXPECT_EQ(lbl::ObjectsInUse(), objects);
    EXPECT_EQ(g_game.getState(), Game::PLAYING);
    expectTheNextLevelPlays();
}

// Thousands of pictures and backgrounds that name no image: the game remembers at most a few hundred
// while the level plays, none longer than an image's name, and none once the next level has loaded.
TEST_F(HostileLevelTest, PicturesOfNoImageLeaveNothingBehind) {
    const auto& registry = opengl::TextureMgr::m_name_to_texture_object;
    load(m_dir.write("plain.lvl", std::string(kLevel) + "s.crate('c', 200, 200, 20, 20)\n"));
    ASSERT_FALSE(g_game.levelLoadFailed()) << test::LuaSession::alertText();
    const std::size_t plain = registry.size();
    load(m_dir.write("pictures.lvl",
                     std::string(kLevel) +
                         "local g = s.crate('c', 200, 200, 20, 20):getChildren()[1]\n"
                         "for i = 1, 2000 do g:setProperty('texture', ('p'):rep(500) .. i) end\n"
                         "for i = 1, 100 do g:setProperty('texture', ('q'):rep(65536) .. i) end\n"
                         "for i = 1, 100 do game:setBackground(('b'):rep(65536) .. i) end\n"
                         "game:setLevelName('Pictures')\n"));
    ASSERT_FALSE(g_game.levelLoadFailed()) << test::LuaSession::alertText();
    EXPECT_EQ(g_game.m_level_name, "Pictures");
    EXPECT_LE(registry.size(), plain + 256);
    for (const auto& [name, object] : registry)
        EXPECT_LE(name.size(), 1024u);
    load(m_dir.write("plain.lvl", std::string(kLevel) + "s.crate('c', 200, 200, 20, 20)\n"));
    EXPECT_LE(registry.size(), plain);
    expectTheNextLevelPlays();
}

// What a level reaches through the game's bindings: objects of its own that the collector would free
// under the world, the tables every level shares, output, and objects made without end.

// The geom of Geom.new() would be Lua's: the collector frees it while the body still lists it, and the
// level's end (here the level loading itself again) reads it. No level object is made outside the
// manager, so the level is not loaded.
TEST_F(HostileLevelTest, AGeomTheCollectorWouldFreeUnderItsBodyIsRefused) {
    const std::string path = m_dir.file("itself.lvl");
    m_dir.write("itself.lvl",
                std::string(kLevel) +
                    "object_mgr:createBody(Body.NORMAL):addChild(Geom.new())\n"
                    "for i = 1, 200 do local junk = {} for j = 1, 1000 do junk[j] = { j } end end\n"
                    "publishEvent('loadLevelFromPath', '" +
                    path + "')\n");
    load(path);
    EXPECT_TRUE(g_game.levelLoadFailed());
    EXPECT_NE(test::LuaSession::alertText().find("Geom.new: "), std::string::npos)
        << test::LuaSession::alertText();
    expectTheNextLevelPlays();
}

// Every class of level objects, both ways: Lua's object held by the world, the world's held by Lua's.
TEST_F(HostileLevelTest, LevelObjectsComeOnlyFromTheObjectManager) {
    const char* const scripts[] = {
        "object_mgr:createBody(Body.NORMAL):addChild(Geom.new())",
        "Body.new():addChild(object_mgr:createGeometry())",
        "local j = object_mgr:createJoint(Joint.HINGE) s.crate('c', 100, 100, 10, 10):addChild(j)"
        " Body.new():addChild(j)",
        "local b = s.crate('c', 100, 100, 10, 10) b:addChild(Joint.new())",
        "Cannon.new()",
        "Bomb.new()",
        "Portal.new()",
        "GravityWell.new()",
        "GravityRegion.new()",
        "ObjectManager.new():createBody(Body.NORMAL)",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        test::LuaSession::alerts().clear();
        load(m_dir.write("own.lvl", std::string(kLevel) + script + "\ngame:setLevelName('Own')\n"));
        EXPECT_TRUE(g_game.levelLoadFailed());
        EXPECT_NE(g_game.m_level_name, "Own");
        EXPECT_NE(test::LuaSession::alertText().find(".new: "), std::string::npos)
            << test::LuaSession::alertText();
        lua_gc(lbl::L, LUA_GCCOLLECT, 0);
    }
    expectTheNextLevelPlays();
}

// Handles carry their object's serial: one kept past its object (released, another made in its place)
// is refused, never followed.
TEST_F(HostileLevelTest, AHandleKeptPastItsObjectIsRefused) {
    load(m_dir.write("kept.lvl", std::string(kLevel) +
                                     "local b = s.crate('c', 100, 100, 10, 10)\n"
                                     "local g = b:getChildren()[1]\n"
                                     "object_mgr:releaseObject(b)\n"
                                     "for i = 1, 20 do s.crate('c' .. i, 100, 100, 10, 10) end\n"
                                     "local ok, err = pcall(function() return g:getType() end)\n"
                                     "assert(not ok and err:find('released'), err)\n"
                                     "ok, err = pcall(function() b:setProperty('name', 'x') end)\n"
                                     "assert(not ok and err:find('released'), err)\n"
                                     "game:setLevelName('Kept')\n"));
    EXPECT_FALSE(g_game.levelLoadFailed()) << test::LuaSession::alertText();
    EXPECT_EQ(g_game.m_level_name, "Kept");
}

// The metatables of the game's objects and the game's tables are shared by every level: what one level
// writes there (here 6 MB of strings and a changed constant) never reaches the next, and its memory is
// free once the next level loads. Nor does a level reach string.dump through a string's methods.
TEST_F(HostileLevelTest, NothingALevelWritesReachesTheNextLevel) {
    const char* const objects = "{ game, object_mgr, s.crate('c', 100, 100, 10, 10), Callback.new(print) }";
    lua_gc(lbl::L, LUA_GCCOLLECT, 0);
    const std::size_t before = lbl::MemoryInUse();
    load(m_dir.write("writer.lvl",
                     std::string(kLevel) +
                         "local keep = {} for i = 1, 100 do keep[i] = ('x'):rep(65536) .. i end\n" +
                         "for _, o in ipairs(" + objects +
                         ") do\n"
                         "  for _, name in ipairs({ '__access', '__modify', '__index', '__gc' }) do\n"
                         "    local t = o[name] if type(t) == 'table' then t.kept = keep end\n"
                         "  end\n"
                         "end\n"
                         "Joint.NO_HANDLE_POS.kept = keep Joint.NO_HANDLE_POS.x = 5\n"
                         "assert(('').dump == nil and not pcall(function() return ('').dump(print) end))\n"
                         "game:setLevelName('Writer')\n"));
    ASSERT_FALSE(g_game.levelLoadFailed()) << test::LuaSession::alertText();
    ASSERT_EQ(g_game.m_level_name, "Writer");
    load(m_dir.write("reader.lvl",
                     std::string(kLevel) + "for _, o in ipairs(" + objects +
                         ") do\n"
                         "  for _, name in ipairs({ '__access', '__modify', '__index', '__gc' }) do\n"
                         "    local t = o[name] assert(type(t) ~= 'table' or t.kept == nil, name)\n"
                         "  end\n"
                         "end\n"
                         "assert(Joint.NO_HANDLE_POS.kept == nil and Joint.NO_HANDLE_POS.x ~= 5)\n"
                         "game:setLevelName('Reader')\n"));
    EXPECT_FALSE(g_game.levelLoadFailed()) << test::LuaSession::alertText();
    EXPECT_EQ(g_game.m_level_name, "Reader");
    EXPECT_LT(lbl::MemoryInUse(), before + (std::size_t(2) << 20)) << "the first level's strings are free";
}

TEST_F(HostileLevelTest, ALevelThatPrintsLoadsAndItsLinesGoToTheDebugLog) {
    platform::LogCapture log;
    load(m_dir.write("prints.lvl", std::string(kLevel) + "print('from the level', 42)\n"
                                                         "game:setLevelName('Printed')\n"));
    EXPECT_FALSE(g_game.levelLoadFailed()) << test::LuaSession::alertText();
    EXPECT_EQ(g_game.m_level_name, "Printed");
    EXPECT_TRUE(log.contains("from the level\t42"));
}

// Objects made through the bindings live outside the state, where its memory cap does not see them:
// past a cap of their own a level ends as one past its memory cap, before it has taken much.
TEST_F(HostileLevelTest, ObjectsMadeWithoutEndAtLoadAreNotLoaded) {
    lbl::ResetPeakUsage();
    load(m_dir.write("crowd.lvl",
                     std::string(kLevel) +
                         "for i = 1, 30000 do\n"
                         "  object_mgr:createBody(Body.NORMAL):addChild(object_mgr:createGeometry())\n"
                         "end\n"
                         "game:setLevelName('Crowd')\n"));
    EXPECT_TRUE(g_game.levelLoadFailed());
    EXPECT_NE(g_game.m_level_name, "Crowd");
    EXPECT_NE(test::LuaSession::alertText().find("cap of"), std::string::npos)
        << test::LuaSession::alertText();
    EXPECT_LE(lbl::PeakUsage().objects, lbl::DefaultScriptLimits().objects);
    expectTheNextLevelPlays();
}

TEST_F(HostileLevelTest, ObjectsMadeEveryFrameEndTheLevelWithinAFewFrames) {
    EventRecorder failed("levelFailed");
    load(m_dir.write(
        "spawner.lvl",
        std::string(kLevel) +
            "s.crate('crate', 200, 200, 20, 20):setProperty('update', 'function() for i = 1, 3000 do "
            "object_mgr:createBody(Body.NORMAL):addChild(object_mgr:createGeometry()) end end')\n"));
    ASSERT_FALSE(g_game.levelLoadFailed()) << test::LuaSession::alertText();
    lbl::ResetPeakUsage();
    evt::publish("startSimulation");
    int played = 0;
    while (played < 20 && failed.count() == 0) {
        frames(1);
        ++played;
    }
    EXPECT_EQ(failed.count(), 1u);
    EXPECT_LE(played, 4) << "6,000 objects a frame reach the cap of 20,000 in the fourth";
    EXPECT_LE(lbl::PeakUsage().objects, lbl::DefaultScriptLimits().objects);
    EXPECT_EQ(game_world::objectCount(), 0u);
    EXPECT_EQ(lbl::ObjectsInUse(), game_world::objectCount()) << "each object charged until it went";
    expectTheNextLevelPlays();
}

// Plain levels, no runaway script, that heap bodies on one spot: every pair of their geoms touches, and
// holding the pairs of one pass, or their contacts, would take gigabytes. The collision pass stops at
// its budget and the level ends as one past its limits before the world steps with them.
class CollisionHeapTest : public HostileLevelTest {
protected:
    /// Plays the level with the heap (level text) until it ends, ten frames at most.
    void expectTheHeapEndsTheLevel(const std::string& heap) {
        EventRecorder failed("levelFailed");
        platform::LogCapture log;
        lua_gc(lbl::L, LUA_GCCOLLECT, 0);
        const std::size_t before = lbl::MemoryInUse();
        load(m_dir.write("heap.lvl", std::string(kLevel) + heap));
        ASSERT_FALSE(g_game.levelLoadFailed()) << test::LuaSession::alertText();
        resetPeakCollisionCounts();
        evt::publish("startSimulation");
        int played = 0;
        const double dt = g_ode_step_size;
        while (played < 10 && failed.count() == 0) {
            g_game.update(&dt);
            // Before the world steps: contacts past the budget would take gigabytes there.
            ASSERT_LE(lastCollisionCounts().contacts, defaultCollisionBudget().contacts);
            g_game.performPhysics();
            ++played;
        }
        ASSERT_EQ(failed.count(), 1u);
        EXPECT_LE(played, 2) << "the first collision pass meets the heap";
        EXPECT_TRUE(log.contains("tested pairs")) << "ended by the collision pass's budget";
        // The broad phase holds no more pairs than it compares: what it held is bounded as the count is.
        EXPECT_LE(peakCollisionCounts().compared, defaultCollisionBudget().pairs + 1)
            << "the comparison past the budget is the last one made";
        EXPECT_LE(peakCollisionCounts().pairs, defaultCollisionBudget().pairs + 1)
            << "the pair past the budget is the last one looked at";
        EXPECT_TRUE(g_game.levelLoadFailed());
        EXPECT_EQ(g_game.getState(), Game::IDLE);
        EXPECT_EQ(game_world::objectCount(), 0u) << "nothing of the level stays under the message";
        EXPECT_EQ(lbl::ObjectsInUse(), 0u);
        EXPECT_FALSE(game_world::physicsWorldExists());
        lua_gc(lbl::L, LUA_GCCOLLECT, 0);
        EXPECT_LT(lbl::MemoryInUse(), before + (std::size_t(256) << 10)) << "the heap's handles are free";
        expectTheNextLevelPlays();
        EXPECT_LT(lastCollisionCounts().contacts, 100) << "the next level's pass counts from zero";
    }
};

TEST_F(CollisionHeapTest, CratesHeapedOnOneSpotEndTheLevelWithinAFewFrames) {
    // 9,000 crates: nearly as many as the cap of objects allows.
    for (int crates : {1200, 3000, 9000}) {
        SCOPED_TRACE(crates);
        expectTheHeapEndsTheLevel("for i = 1, " + std::to_string(crates) +
                                  " do s.crate('crate' .. i, 200, 200, 20, 20) end\n");
        // A larger heap is tried only once the smaller one ended as it should.
        if (HasFatalFailure())
            return;
    }
}

// Static bodies make no contact with each other, but the broad phase finds their pairs all the same; and
// in a column, where none touches another, it compares each with every other along x.
TEST_F(CollisionHeapTest, StaticBodiesHeapedOnOneSpotOrInAColumnEndTheLevelWithinAFewFrames) {
    const struct {
        int bodies;
        int geoms;
        int spacing; // pixels up from one geom to the next
    } heaps[] = {{1200, 1, 0}, {1600, 10, 0}, {800, 10, 30}};
    for (const auto& heap : heaps) {
        SCOPED_TRACE(std::to_string(heap.bodies) + " bodies of " + std::to_string(heap.geoms) + " geoms, " +
                     std::to_string(heap.spacing) + " pixels apart");
        expectTheHeapEndsTheLevel(
            filled("for i = 1, $BODIES do\n"
                   "  local b = s.body(Body.NORMAL, { density = 0 })\n"
                   "  for k = 1, $GEOMS do s.box(b, 200, 200 + $SPACING * (i * $GEOMS + k), 20, 20) end\n"
                   "end\n",
                   {{"$BODIES", std::to_string(heap.bodies)},
                    {"$GEOMS", std::to_string(heap.geoms)},
                    {"$SPACING", std::to_string(heap.spacing)}}));
        if (HasFatalFailure())
            return;
    }
}

} // namespace
} // namespace zd2
