#include "support/gameplay/level_natives.h"

#include "core/lua/lbl.h"

#include <set>

namespace test {

namespace {

class Walk {
public:
    explicit Walk(lua_State* state) : m_state(state) {}

    /// The value at `index` found at `path`.
    void visit(int index, const std::string& path) {
        lua_State* s = m_state;
        const int at = lua_absindex(index);
        if (lua_iscfunction(s, at)) {
            lua_pushvalue(s, at);
            m_found.push_back({path, lua_tocfunction(s, at), luaL_ref(s, LUA_REGISTRYINDEX)});
            return;
        }
        if (!lua_istable(s, at) && !lua_isfunction(s, at))
            return;
        const void* identity = lua_topointer(s, at);
        if (!m_seen.insert(identity).second)
            return;
        if (lua_isfunction(s, at)) {
            // A Lua function the level may call: what it closes over, it may call with the level's values.
            for (int n = 1;; ++n) {
                const char* name = lua_getupvalue(s, at, n);
                if (!name)
                    break;
                visit(-1, path + "^" + name);
                lua_pop(s, 1);
            }
            return;
        }
        lua_pushnil(s);
        while (lua_next(s, at) != 0) {
            if (lua_type(s, -2) == LUA_TSTRING)
                visit(-1, path.empty() ? lua_tostring(s, -2) : path + "." + lua_tostring(s, -2));
            else if (lua_type(s, -2) == LUA_TNUMBER)
                visit(-1, path + "[" + std::to_string(lua_tonumber(s, -2)) + "]");
            lua_pop(s, 1);
        }
    }

    std::vector<ReachableNative> m_found;

private:
    int lua_absindex(int index) const { return index < 0 ? lua_gettop(m_state) + index + 1 : index; }

    lua_State* m_state;
    std::set<const void*> m_seen;
};

/// Calls the generator at `path` of the sandbox with Lua text arguments and visits what it answers
/// first under `label`.
void visitGenerated(Walk& walk, lua_State* s, const char* path, const char* arguments, const char* label) {
    const std::string chunk = std::string("return ") + path + "(" + arguments + ")";
    if (luaL_loadstring(s, chunk.c_str()) != 0) {
        lua_pop(s, 1);
        return;
    }
    lbl::PushSandbox(s);
    lua_setfenv(s, -2);
    if (lua_pcall(s, 0, 1, 0) == 0)
        walk.visit(-1, label);
    lua_pop(s, 1);
}

} // namespace

const char* const kSampleLevel = "-- title=Samples\n"
                                 "local s = support\n"
                                 "s.ground('ground')\n"
                                 "cannon = s.cannon('cannon', 100, 70, 30, { active = true })\n"
                                 "target = s.target('target', 300, 120, 96)\n"
                                 "crate = s.crate('crate', 200, 100, 40, 40)\n"
                                 "geom = crate:getChildren()[1]\n"
                                 "ball = s.rollingBall('ball', 260, 100, 30)\n"
                                 "joint = s.hinge(crate, ball, 230, 100)\n"
                                 "bomb = s.bomb('bomb', 400, 100, 40)\n"
                                 "well = s.well('well', 500, 200, 60, 1)\n"
                                 "portal = s.portal('portal', 'portal', 600, 100, 0)\n"
                                 "region = s.region('region', 700, 200, 80, 80, 180, 1)\n"
                                 "label = s.label(100, 300, 'hello', 18, 1)\n";

bool isClassMetatable(const std::string& name) {
    lua_State* s = lbl::L;
    lua_getfield(s, LUA_REGISTRYINDEX, name.c_str());
    bool isClass = false;
    if (lua_istable(s, -1)) {
        lua_getfield(s, -1, "__metatable");
        isClass = lua_isboolean(s, -1) && !lua_toboolean(s, -1);
        lua_pop(s, 1);
    }
    lua_pop(s, 1);
    return isClass;
}

bool namesPath(const std::string& name, const std::string& path) {
    if (name == path)
        return true;
    if (name.rfind("*.", 0) != 0)
        return false;
    const std::size_t dot = path.find('.');
    return dot != std::string::npos && path.compare(dot, std::string::npos, name, 1) == 0 &&
           isClassMetatable(path.substr(0, dot));
}

std::vector<ReachableNative> reachableNatives() {
    lua_State* s = lbl::L;
    const int top = lua_gettop(s);
    Walk walk(s);
    lbl::PushSandbox(s);
    walk.visit(-1, "");
    lua_pop(s, 1);

    lua_pushliteral(s, "");
    if (lua_getmetatable(s, -1)) {
        walk.visit(-1, "(string)");
        lua_pop(s, 1);
    }
    lua_pop(s, 1);

    // The names first: the walk keeps what it finds in the registry, and a table must not be added to while
    // it is traversed (lua_next may then skip or repeat keys).
    std::vector<std::string> metatables;
    lua_pushnil(s);
    while (lua_next(s, LUA_REGISTRYINDEX) != 0) {
        if (lua_type(s, -2) == LUA_TSTRING && isClassMetatable(lua_tostring(s, -2)))
            metatables.push_back(lua_tostring(s, -2));
        lua_pop(s, 1);
    }
    for (const std::string& name : metatables) {
        lua_getfield(s, LUA_REGISTRYINDEX, name.c_str());
        walk.visit(-1, name);
        lua_pop(s, 1);
    }

    visitGenerated(walk, s, "ipairs", "{}", "ipairs()");
    visitGenerated(walk, s, "pairs", "{}", "pairs()");
    visitGenerated(walk, s, "string.gmatch", "'', ''", "string.gmatch()");
    // A pattern that may match for long over its subject: its iterator must be one the table states too.
    visitGenerated(walk, s, "string.gmatch", "('x'):rep(2000), 'x*'", "string.gmatch()");
    lua_settop(s, top);
    return walk.m_found;
}

} // namespace test
