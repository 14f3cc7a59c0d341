/*
 * Brings the game's global state to a known condition around each test and lets tests look into
 * Lua. GameLuaTest installs the hooks, handlers and search path and then starts Lua itself, while
 * GameGLTest publishes "initialize" and "shutdown" and leaves that work to the handlers. Both use
 * the one state lbl::L and reset the game before Lua goes down.
 */
#include "support/gameplay/game_env.h"

#include "core/file_mgr.h"
#include "core/lua/lbl.h"
#include "gameplay/zd2lua.h"
#include "platform/paths.h"
#include "services/camera.h"
#include "services/ode_init.h"
#include "support/core/lua_session.h"

namespace test {

// The subscription holds `this`, so the recorder must stay where it is. m_texts is declared before
// m_subscription, so it is ready before the first event and outlives the subscription.
EventRecorder::EventRecorder(const std::string& name)
    : m_subscription(name, evt::Callback::fromFunction(&EventRecorder::record, this)) {}

void EventRecorder::record(void* user, void* payload) {
    auto* self = static_cast<EventRecorder*>(user);
    self->m_texts.push_back(payload != nullptr ? static_cast<const char*>(payload) : "<null>");
}

namespace {

int luaGamePublish(lua_State* state) {
    zd2::publishEvent(lua_tostring(state, 1), lua_tostring(state, 2));
    return 0;
}

} // namespace

void exportGamePublish() {
    lbl::ExportFn("gamePublish", &luaGamePublish);
}

void installGame() {
    zd2::initODEForCurrentThread();
    // Emptied first, so that folders added by an earlier test cannot answer a look-up.
    file::FileMgr::base_paths.clear();
    file::FileMgr::addPath(platform::resourceDir());
    zd2::g_game.installHooks();
    zd2::g_game.subscribeHandlers();
}

void resetGame() {
    zd2::g_game.reset();
    zd2::resetCamera();
}

void GameLuaTest::SetUp() {
    installGame();
    resetGame();
    zd2::initializeLua();
    ASSERT_NE(lbl::L, nullptr);
}

void GameLuaTest::TearDown() {
    resetGame();
    lbl::Shutdown();
}

void GameGLTest::SetUp() {
    GLFixture::SetUp();
    // A failed ASSERT leaves only the base SetUp, so this one has to stop by itself.
    if (HasFatalFailure())
        return;
    zd2::initODEForCurrentThread();
    evt::publish("initialize");
    ASSERT_NE(lbl::L, nullptr) << "the game started Lua";
    LuaSession::alerts().clear();
    lbl::pfnAlert = &LuaSession::recordAlert;
    resetGame();
}

void GameGLTest::TearDown() {
    resetGame();
    zd2::g_laser_sight_enabled = false;
    evt::publish("shutdown");
    (void)takeGLError();
    GLFixture::TearDown();
}

std::string GameLuaTest::runForResult(const std::string& text) {
    if (!lbl::RunString(text.c_str()))
        return "<failed>";
    lua_getglobal(lbl::L, "result");
    const char* value = lua_tostring(lbl::L, -1);
    // Copied before the pop: once off the stack, the Lua string may be collected and the pointer
    // left dangling.
    std::string out = value != nullptr ? value : "";
    lua_pop(lbl::L, 1);
    return out;
}

std::string GameLuaTest::levelGlobal(const char* name) {
    if (lbl::L == nullptr)
        return "";
    lbl::PushSandbox(lbl::L);
    if (!lua_istable(lbl::L, -1)) {
        lua_pop(lbl::L, 1);
        return "";
    }
    lua_getfield(lbl::L, -1, name);
    std::string out;
    // Nil and booleans are told apart first because lua_tostring gives null for both; a number
    // such as 3 comes out as "3".
    if (lua_isnil(lbl::L, -1))
        out = "nil";
    else if (lua_isboolean(lbl::L, -1))
        out = lua_toboolean(lbl::L, -1) ? "true" : "false";
    else if (const char* value = lua_tostring(lbl::L, -1))
        out = value;
    // Drops the value and the sandbox table beneath it.
    lua_pop(lbl::L, 2);
    return out;
}

} // namespace test
