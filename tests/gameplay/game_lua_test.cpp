/*
 * Drives the game's Lua interface from both sides: Lua snippets and small levels call the `game`
 * object, then the checks read what `g_game` and the globals store and which events went out.
 * Event recorders stand beside the calls, so the order of notices shows when a level was cleared,
 * run or replaced. Several cases publish a teardown or load event from inside a running chunk and
 * expect it to wait for the chunk's end. All tests but the last get a fresh Lua state from the
 * fixture; the last starts and shuts down Lua itself.
 */
#include "core/file_mgr.h"
#include "core/lua/lbl.h"
#include "core/lua_ready.h"
#include "gameplay/zd2lua.h"
#include "platform/paths.h"
#include "support/gameplay/game_env.h"
#include "services/globals.h"
#include "support/temp_dir.h"

#include <cmath>
#include <gtest/gtest.h>

namespace zd2 {
namespace {

using test::EventRecorder;
using test::GameLuaTest;

// Expects `user` to be a vector of floats and the payload to hold at least two. It replaces the
// contents, so the vector keeps the latest notice only.
void recordGravity(void* user, void* payload) {
    const float* values = static_cast<const float*>(payload);
    static_cast<std::vector<float>*>(user)->assign(values, values + 2);
}

TEST_F(GameLuaTest, GameClassHasItsConstantsAndTheGlobalGame) {
    EXPECT_EQ(
        runForResult("result = string.format('%d %d %d %d', Game.RETRO, Game.IMPLOSION, Game.EXPLOSION, "
                     "Game.NUM_TRANSITIONS)"),
        "0 1 2 3");
    EXPECT_EQ(runForResult("result = tostring(game)"), "Game");
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix and leaves the wording of the error open.
    EXPECT_EQ(runForResult("local ok, err = pcall(Game.new); result = tostring(ok) .. ':' .. err")
                  .rfind("false:", 0),
              0u)
        << "a second game object is refused";
}

TEST_F(GameLuaTest, SettersStoreAndPublishTheirNotices) {
    EventRecorder hudOnTop("hudOnTopSet");
    EventRecorder transition("levelTransitionSet");
    EventRecorder levelName("levelNameSet");
    // The 7 lies outside the three transitions: it is stored unchanged, and only its published
    // name falls back to Game.UNKNOWN.
    ASSERT_TRUE(lbl::RunString("game:setHudOnTop(true); game:setHudFlip(true); game:setLevelName('Tower'); "
                               "game:setLevelTransition(Game.EXPLOSION); game:setLevelTransition(7)"));
    EXPECT_EQ(hudOnTop.texts(), std::vector<std::string>{"true"});
    EXPECT_EQ(levelName.texts(), std::vector<std::string>{"Tower"});
    EXPECT_EQ(transition.texts(), (std::vector<std::string>{"Game.EXPLOSION", "Game.UNKNOWN"}))
        << "a stored value out of range gets a name of its own";
    EXPECT_TRUE(g_game.getHudOnTop());
    EXPECT_TRUE(g_game.getHudFlip());
    EXPECT_EQ(g_game.m_level_name, "Tower");
    EXPECT_EQ(g_game.getLevelTransition(), 7);
    EXPECT_EQ(runForResult("result = game:getLevelName()"), "Tower");
}

// A level's name is kept as 4 KB of well-formed UTF-8, as published and drawn: characters of two,
// three and four bytes straddle the limit at odd offsets, a lead byte stands at the cut, and bytes that
// are no text are each kept as U+FFFD.
TEST_F(GameLuaTest, LevelNamesAreKeptAsWellFormedUtf8WithinTheLimit) {
    auto times = [](const std::string& text, std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i)
            out += text;
        return out;
    };
    const std::string r = "\xEF\xBF\xBD"; // U+FFFD
    // The limit is 4096 bytes of kept text, replacements included, and a character that does not
    // fit whole ends the name. One "x" and 2047 two-byte characters make 4095 bytes, and one more
    // would make 4097. Each stray 0x80 grows to the three bytes of U+FFFD, so 1365 of them fill
    // 4095. After 4094 letters a broken lead byte has no room for its U+FFFD, so it is dropped
    // along with the text behind it.
    const struct {
        std::string given, kept;
    } cases[] = {
        {"x" + times("\xC3\xA9", 3000), "x" + times("\xC3\xA9", 2047)},
        {"xy" + times("\xC3\xA9", 3000), "xy" + times("\xC3\xA9", 2047)}, // the last one ends at the limit
        {"xy" + times("\xE2\x82\xAC", 2000), "xy" + times("\xE2\x82\xAC", 1364)},
        {"xyz" + times("\xF0\x9F\x98\x80", 2000), "xyz" + times("\xF0\x9F\x98\x80", 1023)},
        // Three bytes of a four-byte character inside the limit: cut before it, never kept as U+FFFD.
        {std::string(4093, 'a') + "\xF0\x9F\x98\x80", std::string(4093, 'a')},
        {"x" + times("\xF0\x9F\x98\x80", 1023) + "\xF0\x9F\x98\x80!", "x" + times("\xF0\x9F\x98\x80", 1023)},
        {std::string(4094, 'a') + "\xE2yz", std::string(4094, 'a')},
        {std::string(5000, '\x80'), times(r, 1365)},
        {"Tower \xE2", "Tower " + r},
    };
    for (const auto& c : cases) {
        // Names run to thousands of bytes, so a failure shows just the size and the first eight
        // bytes.
        SCOPED_TRACE(testing::Message()
                     << c.given.size() << " bytes: " << testing::PrintToString(c.given.substr(0, 8)));
        EventRecorder levelName("levelNameSet");
        // Pushed with its length and handed over as a global, the name reaches the setter byte for
        // byte, with no quoting in Lua source.
        lua_pushlstring(lbl::L, c.given.data(), c.given.size());
        lua_setglobal(lbl::L, "name");
        ASSERT_TRUE(lbl::RunString("game:setLevelName(name)"));
        EXPECT_EQ(g_game.m_level_name, c.kept);
        EXPECT_EQ(levelName.texts(), std::vector<std::string>{c.kept});
    }
}

TEST_F(GameLuaTest, GravityTakesAnAngleAndAForce) {
    std::vector<float> notice;
    // Declared after `notice`, so it is destroyed before the vector its callback writes to.
    evt::Subscription gravitySet("gravitySet", evt::Callback::fromFunction(&recordGravity, &notice));
    ASSERT_TRUE(lbl::RunString("game:setGravity(math.pi / 2, 2)"));
    // The angle is measured from the vertical axis, in radians: a quarter turn with force 2 puts
    // the whole force on x. The notice carries the same angle in degrees, 90.
    EXPECT_NEAR(g_gravity.x, 2.0f, 1e-5f);
    EXPECT_NEAR(g_gravity.y, 0.0f, 1e-5f);
    EXPECT_NEAR(g_game.getGravityAngle(), M_PI / 2, 1e-5);
    EXPECT_NEAR(g_game.getGravityForce(), 2.0f, 1e-5f);
    ASSERT_EQ(notice.size(), 2u);
    EXPECT_NEAR(notice[0], 90.0f, 1e-4f);
    EXPECT_FLOAT_EQ(notice[1], 2.0f);

    g_game.setGravity(static_cast<float>(-M_PI / 2), 3.0f);
    EXPECT_NEAR(g_gravity.x, -3.0f, 1e-5f);
    EXPECT_NEAR(g_game.getGravityAngle(), -M_PI / 2, 1e-5);
    // A zero vector has no direction; the angle must then read exactly 0.
    g_game.setGravity(0.0f, 0.0f);
    EXPECT_EQ(g_game.getGravityAngle(), 0.0f);
}

TEST_F(GameLuaTest, OverridesLastUntilTheNextClearLevel) {
    ASSERT_TRUE(lbl::RunString("game:setHideHud(); game:setDisableInput()"));
    // Each call adds its own bit, so the second override must leave the first one standing.
    EXPECT_EQ(g_overrides, OVERRIDE_HIDE_HUD | OVERRIDE_DISABLE_INPUT);
    g_game.clearLevel();
    EXPECT_EQ(g_overrides, 0);
    EXPECT_EQ(g_game.m_level_name, "Untitled");
    EXPECT_FALSE(g_game.getHudOnTop());
    EXPECT_EQ(g_game.getLevelTransition(), Game::RETRO);
}

// The game's own code publishing a teardown event while a level's chunk runs (levels may not publish
// them themselves: hostile_level_test.cpp).
TEST_F(GameLuaTest, ClearLevelPublishedDuringALevelTakesEffectAfterItsChunk) {
    ::test::exportGamePublish();
    // What the chunk sees goes out on an event: its globals go with the level.
    EventRecorder seen("seenName");
    const std::string chunk = "game:setLevelName('Half built'); gamePublish('clearLevel', ''); "
                              "gamePublish('seenName', game:getLevelName())";
    // The level is passed as a pointer and a size into `chunk`, so the string has to stay alive
    // and unchanged through the load.
    InMemoryLevel level{chunk.data(), static_cast<unsigned>(chunk.size())};
    g_game.loadLevelFromMemory(&level);
    EXPECT_EQ(seen.texts(), std::vector<std::string>{"Half built"}) << "not cleared in the middle of the chunk";
    EXPECT_EQ(g_game.m_level_name, "Untitled") << "cleared once the chunk was over";
}

TEST_F(GameLuaTest, LoadLevelPublishedDuringALevelRunsAfterIt) {
    ::test::exportGamePublish();
    ::test::TempDir dir;
    EventRecorder names("levelNameSet");
    const std::string second = dir.write("second.lvl", "game:setLevelName('Second')\n");
    // The load is published before the name is set on purpose. Run at once, the second level would
    // be named before "First", and "First" would be the name left at the end.
    const std::string chunk = "gamePublish('loadLevel', '" + second + "'); game:setLevelName('First')";
    InMemoryLevel level{chunk.data(), static_cast<unsigned>(chunk.size())};
    g_game.loadLevelFromMemory(&level);
    EXPECT_EQ(names.texts(), (std::vector<std::string>{"Untitled", "First", "Untitled", "Second"}))
        << "the second level was cleared and run once the first chunk was over";
    EXPECT_EQ(g_game.m_level_name, "Second");
}

TEST_F(GameLuaTest, ShutdownPublishedDuringALevelClosesLuaOnlyAfterTheChunk) {
    ::test::exportGamePublish();
    // The lines after the publish still need an open state: they do arithmetic, set a global and
    // call into the game. The fixture's teardown then runs with `lbl::L` already null.
    const std::string chunk =
        "gamePublish('shutdown', ''); after_shutdown = 1 + 1; game:setLevelName('Done')";
    InMemoryLevel level{chunk.data(), static_cast<unsigned>(chunk.size())};
    g_game.loadLevelFromMemory(&level);
    EXPECT_EQ(g_game.m_level_name, "Done") << "the chunk ran to its end";
    EXPECT_EQ(lbl::L, nullptr) << "and then the state was closed";
}

TEST_F(GameLuaTest, LevelsFromMemoryRunAsTextOnly) {
    EventRecorder name("levelNameSet");
    // The text opens with the signature of a precompiled Lua 5.1 chunk. Its length is given
    // because the header holds a zero byte, at which a plain literal would end.
    const std::string binary = std::string("\x1bLua\x51\x00\x01\x04", 8) + std::string(64, '\0');
    InMemoryLevel level{binary.data(), static_cast<unsigned>(binary.size())};
    g_game.loadLevelFromMemory(&level);
    EXPECT_EQ(name.texts(), std::vector<std::string>{"Untitled"}) << "cleared, and nothing ran";
}

TEST_F(GameLuaTest, LoadLevelFindsTheNameOrTheLevelFolderAndPublishesTheHeader) {
    ::test::TempDir dir;
    dir.write("lvl/intro.lvl", "-- author=somebody\n-- difficulty=3\ngame:setLevelName('From lvl')\n");
    file::FileMgr::base_paths.insert(dir.path());
    EventRecorder metadata("onLevelMetadata");
    g_game.loadLevel("intro");
    EXPECT_EQ(g_game.m_level_name, "From lvl");
    // Each header line goes out as a notice of its own, in file order and without the leading
    // dashes.
    EXPECT_EQ(metadata.texts(), (std::vector<std::string>{"author=somebody", "difficulty=3"}));

    // Now both places hold a match for "intro", and the file of exactly that name wins over the
    // one in the level folder.
    dir.write("intro", "game:setLevelName('The file itself')\n");
    g_game.loadLevel("intro");
    EXPECT_EQ(g_game.m_level_name, "The file itself");

    g_game.loadLevel("no such level");
    EXPECT_EQ(g_game.m_level_name, "The file itself") << "a missing level clears nothing";
    g_game.loadLevelFromAbsolutePath("/no/such/file.lvl");
    EXPECT_EQ(g_game.m_level_name, "The file itself");
}

// Global so that the lambda put in the slot can count without capturing anything.
int g_portal_setups = 0;

TEST(GameLuaReadyTest, EachClassSetUpRunsOncePerLuaStart) {
    ::test::installGame();
    // The slot filled by the game's hooks, counted instead.
    const evt::LuaSetup portal = evt::getLuaReadySetup(evt::LuaReadySlot::Portal);
    ASSERT_NE(portal, nullptr) << "the game's hooks register every level-object class";
    g_portal_setups = 0;
    // Replaced before Lua starts, since the set-ups run during `initializeLua`.
    evt::setLuaReadySetup(evt::LuaReadySlot::Portal, [] { ++g_portal_setups; });
    initializeLua();
    EXPECT_EQ(g_portal_setups, 1);
    // Handlers subscribed a second time (a second "initialize") still run each set-up once.
    g_game.subscribeHandlers();
    evt::publish("luaReady");
    // One more than before: had the second subscription doubled the handlers, this single
    // publication would have brought the count to 3.
    EXPECT_EQ(g_portal_setups, 2);
    // The slot outlives this test, so the real set-up goes back for whatever starts Lua next in
    // the same program.
    evt::setLuaReadySetup(evt::LuaReadySlot::Portal, portal);
    lbl::Shutdown();
}

} // namespace
} // namespace zd2
