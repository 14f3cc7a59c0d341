/*
 * Keeps Lua tables reachable from C++ through registry references, one per live handle. push,
 * copyRef and release all ask IsLive() first, which compares the handle's serial with
 * g_stateSerial. A slot number from a replaced state is therefore neither read nor freed, since
 * the new state may use that number for something else. Reads leave two values on the stack until
 * GetPop() removes them.
 */
#include "core/lua/table.h"

#include "core/lua/state.h"

#include <utility>

namespace lbl {

Table::Table() : m_ref(LUA_NOREF), m_serial(g_stateSerial) {
    if (!L)
        return;
    lua_newtable(L);
    m_ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

// Stamps the current serial, so the reference must come from the present state.
Table::Table(int ref) : m_ref(ref), m_serial(g_stateSerial) {}

Table::Table(const Table& other) : m_ref(other.copyRef()), m_serial(g_stateSerial) {}

Table::Table(Table&& other) noexcept : m_ref(other.m_ref), m_serial(other.m_serial) {
    other.m_ref = LUA_NOREF;
}

Table& Table::operator=(const Table& other) {
    // Copied before release(): in a self-assignment, releasing first would leave nothing to copy.
    int ref = other.copyRef();
    release();
    m_ref = ref;
    m_serial = g_stateSerial;
    return *this;
}

Table& Table::operator=(Table&& other) noexcept {
    if (this != &other) {
        release();
        m_ref = std::exchange(other.m_ref, LUA_NOREF);
        // Keeps the source's serial; the current one would make a stale reference look live.
        m_serial = other.m_serial;
    }
    return *this;
}

Table::~Table() {
    release();
}

bool Table::IsLive() const {
    return L && m_serial == g_stateSerial && m_ref != LUA_NOREF;
}

bool Table::push(lua_State* state) const {
    if (!IsLive()) {
        lua_pushnil(state);
        return false;
    }
    lua_rawgeti(state, LUA_REGISTRYINDEX, m_ref);
    // One slot is pushed whatever the result, so callers can pop a fixed number.
    return lua_istable(state, -1);
}

int Table::copyRef() const {
    if (!IsLive())
        return LUA_NOREF;
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_ref);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

void Table::release() {
    if (IsLive())
        luaL_unref(L, LUA_REGISTRYINDEX, m_ref);
    m_ref = LUA_NOREF;
}

// Indexing anything but a table would raise an unprotected error; a stale or non-table handle reads
// nil instead.
void Table::GetPush(int key) const {
    if (!L)
        return;
    if (push(L)) {
        lua_pushinteger(L, key);
        lua_gettable(L, -2);
    } else {
        // A second nil stands for the value, so GetPop() still finds two slots.
        lua_pushnil(L);
    }
}

void Table::GetPush(const char* key) const {
    if (!L)
        return;
    if (push(L))
        lua_getfield(L, -1, key);
    else
        lua_pushnil(L);
}

void Table::GetPop() const {
    if (L)
        lua_pop(L, 2);
}

bool Table::HasKey(int key) const {
    if (!L)
        return false;
    GetPush(key);
    bool has = !lua_isnil(L, -1);
    GetPop();
    return has;
}

bool Table::HasKey(const char* key) const {
    if (!L)
        return false;
    GetPush(key);
    bool has = !lua_isnil(L, -1);
    GetPop();
    return has;
}

void Table::Set(int key) const {
    if (!L)
        return;
    if (push(L)) {
        lua_pushinteger(L, key);
        // The stack is value, table, key, so -3 is the value; pushing its copy moves the table to
        // -3.
        lua_pushvalue(L, -3);
        lua_settable(L, -3);
    }
    lua_pop(L, 2); // the table (or nil) and the value
}

void Table::Set(const char* key) const {
    if (!L)
        return;
    if (push(L)) {
        lua_pushvalue(L, -2);
        lua_setfield(L, -2, key);
    }
    lua_pop(L, 2);
}

Table Table::MarshalIn(lua_State* state, int index) {
    luaL_checktype(state, index, LUA_TTABLE);
    // luaL_ref pops what it references, so a copy is pushed and the argument stays in place.
    lua_pushvalue(state, index);
    return Table(luaL_ref(state, LUA_REGISTRYINDEX));
}

void Table::MarshalOut(lua_State* state, Table table) {
    table.push(state);
}

} // namespace lbl
