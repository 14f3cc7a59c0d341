// The game's start-up on a real offscreen GL context: search paths, textures, sound, Lua and the
// scripting globals. It runs once per program, as "initialize" does in the game.

#include "core/file_mgr.h"
#include "core/lua/lbl.h"
#include "gameplay/game.h"
#include "media/opengl/texture_mgr.h"
#include "media/opengl/texture_object.h"
#include "services/camera.h"
#include "platform/paths.h"
#include "support/gl_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace zd2 {
namespace {

class GameInitializeTest : public ::test::GLFixture {};

std::string luaGlobalText(const char* expression) {
    const std::string chunk = std::string("result = tostring(") + expression + ")";
    if (!lbl::RunString(chunk.c_str())) {
        return "<failed>";
    }
    lua_getglobal(lbl::L, "result");
    const char* text = lua_tostring(lbl::L, -1);
    std::string out = text != nullptr ? text : "";
    lua_pop(lbl::L, 1);
    return out;
}

TEST_F(GameInitializeTest, StartsEverythingFromTheResourceDirectoryAndNeverTheCurrentOne) {
    // A current directory holding a support module and a level of its own: neither may be found.
    ::test::TempDir cwd;
    cwd.write("scr/support.lua", "planted_support = true\nreturn {}\n");
    cwd.write("lvl/planted.lvl", "game:setLevelName('planted')\n");
    const std::string previous = file::FileMgr::getCurrentDir();
    ASSERT_EQ(::chdir(cwd.path().c_str()), 0);
    file::FileMgr::base_paths.clear();

    evt::publish("initialize");

    ASSERT_EQ(::chdir(previous.c_str()), 0);
    EXPECT_EQ(file::FileMgr::base_paths.count(cwd.path()), 0u);
    EXPECT_EQ(file::FileMgr::base_paths.count(file::FileMgr::fixPath(platform::resourceDir())), 1u);
    EXPECT_FALSE(file::FileMgr::fileExists("lvl/planted.lvl"));

    ASSERT_NE(lbl::L, nullptr);
    EXPECT_EQ(luaGlobalText("planted_support"), "nil");
    EXPECT_EQ(luaGlobalText("type(support)"), "table");
    EXPECT_EQ(luaGlobalText("game"), "Game");
    EXPECT_EQ(luaGlobalText("screen_size.x .. 'x' .. screen_size.y"),
              std::to_string(g_screen_size.x) + "x" + std::to_string(g_screen_size.y));
    EXPECT_EQ(luaGlobalText("type(object_mgr)"), "userdata");

    EXPECT_NE(g_game.m_crosshair_texture, nullptr);
    EXPECT_NE(g_game.m_menu_button_texture, nullptr);
    EXPECT_NE(g_game.m_score_text_texture, nullptr);
    EXPECT_NE(g_game.m_firework_texture, nullptr);

    // The HUD numbers render into their textures on the next update.
    g_game.m_ragdolls_fired = 1000;
    const double dt = 0.02;
    g_game.update(&dt);
    EXPECT_EQ(g_game.m_shown_ragdolls_fired, 1000);
    g_game.m_ragdolls_fired = 0;

    evt::publish("shutdown");
    EXPECT_EQ(lbl::L, nullptr) << "the Lua state closes on shutdown";
    (void)takeGLError();
}

/// References the texture registry holds on the image's object (0 when it is not loaded).
int textureRefs(const std::string& name) {
    auto found = opengl::TextureMgr::m_name_to_texture_object.find(name);
    return found != opengl::TextureMgr::m_name_to_texture_object.end() && found->second != nullptr
               ? found->second->m_refs
               : 0;
}

TEST_F(GameInitializeTest, StartingAgainAfterShutdownTakesEachTextureOnce) {
    for (int run = 0; run < 3; ++run) {
        evt::publish("initialize");
        EXPECT_EQ(textureRefs("img/crosshair"), 1) << "run " << run;
        EXPECT_EQ(textureRefs("img/Menu_btn"), 1) << "run " << run;
        evt::publish("shutdown");
        EXPECT_EQ(textureRefs("img/crosshair"), 0) << "run " << run << ": given back at shutdown";
        EXPECT_EQ(g_game.m_crosshair_texture, nullptr);
    }
    (void)takeGLError();
}

TEST_F(GameInitializeTest, TexturesOfARegistryShutDownSinceAreForgottenNotGivenBack) {
    evt::publish("initialize");
    ASSERT_NE(g_game.m_crosshair_texture, nullptr);
    opengl::TextureMgr::shutdown(); // a lost context
    evt::publish("shutdown");
    EXPECT_EQ(g_game.m_crosshair_texture, nullptr);
    opengl::TextureMgr::init();
    (void)takeGLError();
}

} // namespace
} // namespace zd2
