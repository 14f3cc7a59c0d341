/*
 * Brings up the Lua state and runs level text in sandboxes that are replaced from level to level.
 * `initializeLua` has to come first: it exports the native functions, sets the module path and
 * searcher, publishes "luaReady", and only then loads the support module. A compiled copy of that
 * module stays in the registry, and `newLevelEnvironment` runs it again in each new sandbox.
 * Events from scripts go through a check of their payload kind and `publishLevelEvent`, while
 * native callers of `publishEvent` meet just the deferral of `ScriptPass`.
 */
#include "gameplay/zd2lua.h"

#include "core/debug.h"
#include "core/event.h"
#include "core/file_mgr.h"
#include "core/lua/lbl.h"
#include "core/lua/resource_chunk.h"
#include "core/timer.h"
#include "gameplay/level_events.h"
#include "gameplay/script_pass.h"
#include "world/value_marshal.h"

#include <cstring>

namespace zd2 {

namespace {

int luaPrintForLua(lua_State* state) {
    printForLua(lbl::MarshalInString(state, 1));
    return 0;
}

int luaPublishEvent(lua_State* state) {
    const char* name = lbl::MarshalInString(state, 1);
    const char* text = lbl::MarshalInString(state, 2);
    // A subscriber of a structured event would read the script's text as its native record.
    if (!evt::acceptsTextPayload(name)) {
        return luaL_error(
            state, "publishEvent: event '%s' carries a structure and cannot be published from a script",
            name);
    }
    // Only what presents the level: the game's own events stay the game's (gameplay/level_events.h).
    publishLevelEvent(name, text);
    return 0;
}

int luaGetTime(lua_State* state) {
    lua_pushnumber(state, timer::getTime());
    return 1;
}

/// The module searcher for Lua files on package.path. It replaces Lua's own so that a precompiled
/// module, which Lua 5.1 does not verify, loads only from inside the resource directory.
int luaSearchModule(lua_State* state) {
    const char* name = luaL_checkstring(state, 1);
    lua_getglobal(state, "package");
    lua_getfield(state, -1, "path");
    const char* templates = lua_tostring(state, -1);
    if (templates == nullptr) {
        return luaL_error(state, "'package.path' must be a string");
    }
    const std::string path = templates;
    lua_pop(state, 2);
    std::string module = name;
    // Dots stand for folders: module "a.b" with the template "/g/scr/?.lua" gives
    // "/g/scr/a/b.lua".
    for (char& c : module) {
        if (c == '.') {
            c = '/';
        }
    }
    std::string tried;
    size_t start = 0;
    // Walks the templates between semicolons. For "x;y" the pieces start at 0 and 2, then start
    // becomes 4, past the size 3, and the loop ends. The ';' that ends the path from
    // `buildPackagePath` yields one empty piece, which is skipped.
    while (start <= path.size()) {
        size_t end = path.find(';', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        std::string candidate = path.substr(start, end - start);
        start = end + 1;
        if (candidate.empty()) {
            continue;
        }
        // The search goes on behind the inserted name; starting over would replace a '?' inside
        // the module name without end.
        for (size_t q = candidate.find('?'); q != std::string::npos;
             q = candidate.find('?', q + module.size())) {
            candidate.replace(q, 1, module);
        }
        std::string chunk;
        if (!file::FileMgr::readFile(chunk, candidate)) {
            tried += "\n\tno file '" + candidate + "'";
            continue;
        }
        // Lua tells precompiled chunks from text by this same first byte, so what counts as text
        // here is also parsed as text by luaL_loadbuffer.
        const bool binary = !chunk.empty() && chunk[0] == LUA_SIGNATURE[0];
        if (binary && lbl::ChunkModeForFile(candidate) != lbl::ChunkMode::TextOrBinary) {
            // Raises an error instead of trying the next template, so a refused chunk stops the
            // `require` and is not hidden by a later match.
            return luaL_error(state,
                              "error loading module '%s' from file '%s':\n\tprecompiled chunks load only "
                              "from the resource directory",
                              name, candidate.c_str());
        }
        // The leading '@' tells Lua that the chunk name is a file name, so messages show the path
        // and not a piece of source.
        const std::string chunkName = "@" + candidate;
        if (luaL_loadbuffer(state, chunk.data(), chunk.size(), chunkName.c_str()) != 0) {
            return luaL_error(state, "error loading module '%s' from file '%s':\n\t%s", name,
                              candidate.c_str(), lua_tostring(state, -1));
        }
        return 1;
    }
    // A searcher that finds nothing returns text, which `require` appends to its "module not
    // found" message; a returned function would mean success.
    lua_pushstring(state, tried.c_str());
    return 1;
}

/// Registry field of the compiled support module, which every level environment runs for itself.
const char* const kSupportChunk = "zd2.support_chunk";

/// Keeps the support module compiled (found as require found it) for the level environments.
void keepSupportChunk(lua_State* state) {
    // The searcher raises Lua errors, so it is called through `PCall`. Success alone is not
    // enough: a module that was not found returns a string, hence the function test. Restoring the
    // top drops whatever remains in each case.
    const int top = lua_gettop(state);
    lua_pushcfunction(state, &luaSearchModule);
    lua_pushliteral(state, "support");
    if (lbl::PCall(state, 1, 1, 0) == 0 && lua_isfunction(state, -1)) {
        lua_setfield(state, LUA_REGISTRYINDEX, kSupportChunk);
    } else {
        dbg::print("Error: The support module could not be compiled for the levels\n");
    }
    lua_settop(state, top);
}

// In Lua 5.1 slot 2 of package.loaders holds the searcher for Lua files. Slot 1 (package.preload)
// and the C library searchers behind it stay in place.
void installModuleSearcher(lua_State* state) {
    lua_getglobal(state, "package");
    if (lua_istable(state, -1)) {
        lua_getfield(state, -1, "loaders");
        if (lua_istable(state, -1)) {
            lua_pushcfunction(state, &luaSearchModule);
            lua_rawseti(state, -2, 2);
        }
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
}

} // namespace

void printForLua(const char* text) {
    dbg::print("%s", text != nullptr ? text : "");
}

// A null name becomes the empty string, since std::string cannot be built from null. Once the
// event is deferred this call must not publish it as well, or subscribers would get it twice.
void publishEvent(const char* name, const char* text) {
    const std::string event = name != nullptr ? name : "";
    if (ScriptPass::deferIfNeeded(event, text)) {
        return;
    }
    evt::doPublish(event, const_cast<char*>(text));
}

// Pushing the sandbox serves as a probe: nil means that the level's environment was released, so a
// new one is made before the text runs. The text doubles as its own chunk name, so errors quote
// it. A null payload or a closed state is ignored.
void runScript(void*, void* payload) {
    if (payload != nullptr && lbl::L != nullptr) {
        lbl::PushSandbox(lbl::L);
        const bool cleared = lua_isnil(lbl::L, -1);
        lua_pop(lbl::L, 1);
        if (cleared) {
            newLevelEnvironment();
        }
        const char* text = static_cast<const char*>(payload);
        lbl::RunInSandbox(text, std::strlen(text), text);
    }
}

void releaseLevelEnvironment() {
    lbl::ReleaseSandbox();
}

// The error handler is pushed below the chunk because `PCall` needs its stack index while the
// chunk runs. Without a kept support chunk the bare sandbox still counts as success, but a support
// module that fails while running gives false.
bool newLevelEnvironment() {
    lua_State* state = lbl::L;
    if (state == nullptr || !lbl::NewSandbox()) {
        return false;
    }
    const int top = lua_gettop(state);
    const int handler = lbl::InstallErrorHandler();
    lua_getfield(state, LUA_REGISTRYINDEX, kSupportChunk);
    if (!lua_isfunction(state, -1)) {
        lua_settop(state, top);
        return true;
    }
    // The module starts with "support = support or {}": its own table, not the copy of the game's.
    lbl::PushSandbox(state);
    lua_pushnil(state);
    lua_setfield(state, -2, "support");
    lua_pop(state, 1);
    // One compiled function serves all levels, so it must be moved into the new sandbox before the
    // call; otherwise its globals would land in the environment it had before.
    lbl::PlaceInSandbox(state, -1);
    const bool ran = lbl::PCall(state, 0, 0, handler) == 0;
    lua_settop(state, top);
    return ran;
}

bool runLevelScript(const char* data, std::size_t size, const char* chunkName, bool allowBinary) {
    // A support module that fails while running ends up here too, and the level's text is then not
    // run.
    if (!newLevelEnvironment()) {
        dbg::print("Error: No environment could be made for the level\n");
        return false;
    }
    return lbl::RunInSandbox(data, size, chunkName,
                             allowBinary ? lbl::ChunkMode::TextOrBinary : lbl::ChunkMode::TextOnly);
}

void shutdownLua(void*, void*) {
    lbl::Shutdown();
}

// For the single search path "C:\g" the result is "C:/g/scr/?.lua;C:/g/scr/?.luc;", so within one
// folder the ".lua" file wins over the ".luc" file.
std::string buildPackagePath() {
    std::string path;
    for (const std::string& directory : file::FileMgr::base_paths) {
        if (directory.empty()) {
            continue;
        }
        path += directory + "/scr/?.lua;" + directory + "/scr/?.luc;";
    }
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    return path;
}

void setPackagePath(lua_State* state, const std::string& path) {
    lua_getglobal(state, "package");
    // Setting a field on a nil value would raise a Lua error, and start-up calls this outside a
    // protected call, where such an error ends the program.
    if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        dbg::print("Error: Lua has no package library\n");
        return;
    }
    lua_pushlstring(state, path.data(), path.size());
    lua_setfield(state, -2, "path");
    lua_pop(state, 1);
}

void initializeLua() {
    if (!lbl::Initialize(nullptr, &printForLua, nullptr, nullptr)) {
        dbg::print("Error: Unable to start Lua\n");
        return;
    }
    installValueMarshalHooks();

    lbl::ExportFn("printForLua", &luaPrintForLua);
    lbl::ExportFn("publishEvent", &luaPublishEvent);
    lbl::ExportFn("getTime", &luaGetTime);

    // Set as a value, never compiled: a quote in a folder name cannot become Lua code.
    setPackagePath(lbl::L, buildPackagePath());
    installModuleSearcher(lbl::L);

    evt::subscribe("runScript", evt::Callback::fromFunction(&runScript, nullptr));
    evt::subscribe("shutdown", evt::Callback::fromFunction(&shutdownLua, nullptr));

    // The class set-ups run on "luaReady" (subscribed by the game, gameplay/game.cpp).
    evt::publish("luaReady");

    lbl::RunString("require 'support'");
    // `require` keeps the module's result but not its function, so the module is compiled a second
    // time to have something the levels can run again.
    keepSupportChunk(lbl::L);
    // Text run before the first level (a "runScript") has a sandbox too.
    newLevelEnvironment();
}

} // namespace zd2
