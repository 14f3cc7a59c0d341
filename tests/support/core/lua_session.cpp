/*
 * Drives the Lua state in lbl::L and gathers its alerts in a list that outlives each session.
 * start() has to come before the helpers that run text or read globals, since they use lbl::L as
 * it stands; those that run text add the alerts to their failure messages. The comparison at the
 * end gives the same chunks to lbl::L and to a second, plain state.
 */
#include "support/core/lua_session.h"

#include "support/processor_work.h"

#include <regex>

namespace test {

bool LuaSession::start() {
    // Cleared first, so that alerts raised while the state opens are kept.
    alerts().clear();
    return lbl::Initialize(nullptr, &recordAlert, &lbl::DefAlloc, &lbl::DefFree);
}

void LuaSession::stop() {
    lbl::Shutdown();
}

std::vector<std::string>& LuaSession::alerts() {
    static std::vector<std::string> messages;
    return messages;
}

void LuaSession::recordAlert(const char* text) {
    alerts().push_back(text != nullptr ? text : "");
}

std::string LuaSession::alertText() {
    std::string all;
    for (const std::string& message : alerts())
        all += "\nalert: " + message;
    return all;
}

void LuaSession::run(const std::string& text) {
    EXPECT_TRUE(lbl::RunString(text.c_str())) << text << alertText();
}

std::string LuaSession::errorOf(const std::string& statement) {
    // The statement becomes a function body, so its locals end with it; tostring covers an error
    // value that is not a string, such as a table.
    const std::string chunk = "local ok, e = pcall(function() " + statement +
                              " end)\n"
                              "lastError = ok and '' or tostring(e)";
    EXPECT_TRUE(lbl::RunString(chunk.c_str())) << statement << alertText();
    return globalString("lastError");
}

double LuaSession::globalNumber(const char* name) {
    lua_getglobal(lbl::L, name);
    // Gives 0 for a global that is nil or cannot be read as a number.
    const double value = lua_tonumber(lbl::L, -1);
    lua_pop(lbl::L, 1);
    return value;
}

bool LuaSession::globalBool(const char* name) {
    lua_getglobal(lbl::L, name);
    const bool value = lua_toboolean(lbl::L, -1) != 0;
    lua_pop(lbl::L, 1);
    return value;
}

std::string LuaSession::globalString(const char* name) {
    lua_getglobal(lbl::L, name);
    std::size_t length = 0;
    const char* text = lua_tolstring(lbl::L, -1, &length);
    // Copied before the pop, after which Lua may collect the string.
    std::string value = text != nullptr ? std::string(text, length) : "<not a string>";
    lua_pop(lbl::L, 1);
    return value;
}

int LuaSession::liveRefs() {
    int count = 0;
    lua_pushnil(lbl::L);
    while (lua_next(lbl::L, LUA_REGISTRYINDEX)) {
        // luaL_unref leaves a number in a freed slot, a link to the next free one, so number
        // values are passed over.
        if (lua_type(lbl::L, -2) == LUA_TNUMBER && lua_type(lbl::L, -1) != LUA_TNUMBER)
            ++count;
        // Drops the value and keeps the key, from which lua_next goes on.
        lua_pop(lbl::L, 1);
    }
    return count;
}

int LuaSession::burnFor(lua_State* state) {
    takeProcessorTime(luaL_checknumber(state, 1));
    return 0;
}

namespace {

/// The string the chunk returns in the state, without the chunk positions in messages; "<error>" when
/// it did not load or run.
std::string chunkAnswer(lua_State* state, const std::string& chunk) {
    // Loading and running each leave one message on failure, so one pop serves both.
    if (luaL_loadstring(state, chunk.c_str()) != 0 || lua_pcall(state, 0, 1, 0) != 0) {
        const std::string error = lua_tostring(state, -1);
        lua_pop(state, 1);
        return "<" + error + ">";
    }
    std::string out = lua_tostring(state, -1);
    lua_pop(state, 1);
    // Turns '[string "x"]:12: bad argument' into 'bad argument'.
    return std::regex_replace(out, std::regex(R"(\[string "[^\]]*"\]:[0-9]+: )"), "");
}

} // namespace

void expectAnswersAsPlainLua(const char* prelude, const std::string& setup,
                             std::initializer_list<const char*> calls) {
    lua_State* plain = luaL_newstate();
    ASSERT_NE(plain, nullptr);
    luaL_openlibs(plain);
    ASSERT_EQ(luaL_dostring(plain, prelude), 0);
    LuaSession::run(prelude);
    for (const char* call : calls) {
        const std::string chunk = setup + "return describe(pcall(function() return " + call + " end))";
        EXPECT_EQ(chunkAnswer(lbl::L, chunk), chunkAnswer(plain, chunk)) << call;
    }
    lua_close(plain);
}

} // namespace test
