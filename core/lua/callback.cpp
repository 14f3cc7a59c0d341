#include "core/lua/callback.h"

#include "core/lua/class.h"
#include "core/lua/export.h"
#include "core/lua/limits.h"
#include "core/lua/marshal.h"
#include "core/lua/state.h"

#include <new>
#include <utility>

namespace lbl {

namespace {

/// A new reference to the registry value under `ref`.
int refAgain(int ref) {
    if (ref == LUA_NOREF || ref == LUA_REFNIL)
        return ref;
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

} // namespace

Callback::Callback() : m_call(&Callback::CallCppFn), m_self(LUA_NOREF), m_serial(g_stateSerial) {
    m_function.cpp = nullptr;
}

Callback::Callback(CppFn function)
    : m_call(&Callback::CallCppFn), m_self(LUA_NOREF), m_serial(g_stateSerial) {
    m_function.cpp = function;
}

Callback::Callback(CallOp call, int self, int function)
    : m_call(call), m_self(self), m_serial(g_stateSerial) {
    m_function.ref = function;
}

Callback::Callback(const Callback& other) : Callback() {
    Copy(other);
}

Callback::Callback(Callback&& other) noexcept
    : m_call(other.m_call), m_self(other.m_self), m_function(other.m_function), m_serial(other.m_serial) {
    other.m_call = &Callback::CallCppFn;
    other.m_self = LUA_NOREF;
    other.m_function.cpp = nullptr;
}

Callback& Callback::operator=(Callback other) noexcept {
    std::swap(m_call, other.m_call);
    std::swap(m_self, other.m_self);
    std::swap(m_function, other.m_function);
    std::swap(m_serial, other.m_serial);
    return *this;
}

Callback::~Callback() {
    release();
}

bool Callback::IsLive() const {
    if (!isLua())
        return true;
    return L && m_serial == g_stateSerial;
}

void Callback::Copy(const Callback& other) {
    m_call = other.m_call;
    m_serial = g_stateSerial;
    if (!other.isLua()) {
        m_self = other.m_self;
        m_function.cpp = other.m_function.cpp;
    } else if (other.IsLive()) {
        m_function.ref = refAgain(other.m_function.ref);
        m_self = refAgain(other.m_self);
    } else {
        // The state that made it is gone: the copy is as stale as the original.
        m_serial = other.m_serial;
        m_function.ref = LUA_NOREF;
        m_self = LUA_NOREF;
    }
}

void Callback::release() {
    if (isLua() && IsLive()) {
        luaL_unref(L, LUA_REGISTRYINDEX, m_function.ref);
        luaL_unref(L, LUA_REGISTRYINDEX, m_self);
    }
    m_call = &Callback::CallCppFn;
    m_self = LUA_NOREF;
    m_function.cpp = nullptr;
}

void Callback::operator()(Table table) const {
    (this->*m_call)(std::move(table));
}

void Callback::CallLuaFn(Table table) const {
    if (!IsLive())
        return;
    int top = lua_gettop(L);
    int handler = InstallErrorHandler();
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_function.ref);
    Table::MarshalOut(L, std::move(table));
    PCall(L, 1, 0, handler); // a failure reached the alert hook through the handler
    lua_settop(L, top);
}

void Callback::CallLuaMfn(Table table) const {
    if (!IsLive())
        return;
    int top = lua_gettop(L);
    int handler = InstallErrorHandler();
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_function.ref);
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_self);
    Table::MarshalOut(L, std::move(table));
    PCall(L, 2, 0, handler);
    lua_settop(L, top);
}

void Callback::CallCppFn(Table table) const {
    if (m_function.cpp)
        m_function.cpp(std::move(table));
}

void Callback::pushObject(lua_State* state, CallOp call, int function, int self) {
    // The block exists before its environment is made, so an allocation error leaves nothing the
    // collector cannot free: its header stays unbuilt (the finalizer passes it by) until the callback is
    // in place.
    void* block = detail::newBlock<Callback>(state, Metatable<Callback>::szMeta);
    lua_createtable(state, 2, 0);
    lua_pushvalue(state, function);
    lua_rawseti(state, -2, 1);
    if (self != 0) {
        lua_pushvalue(state, self);
        lua_rawseti(state, -2, 2);
    }
    lua_setfenv(state, -2);
    ::new (PayloadOf(block)) Callback(call, LUA_NOREF, LUA_NOREF);
    *HeaderOf(block) = {Metatable<Callback>::szMeta, kValue};
}

int Callback::New(lua_State* state) {
    int type = lua_type(state, 1);
    if (type != LUA_TFUNCTION && type != LUA_TTABLE)
        luaL_typerror(state, 1, "function or table");
    if (type == LUA_TTABLE)
        luaL_checktype(state, 2, LUA_TFUNCTION);
    if (type == LUA_TFUNCTION)
        pushObject(state, &Callback::CallLuaFn, 1, 0);
    else
        pushObject(state, &Callback::CallLuaMfn, 2, 1);
    return 1;
}

int Callback::Call(lua_State* state) {
    Callback callback = MarshalIn(state, 1);
    int type = lua_type(state, 2);
    if (type == LUA_TNIL)
        callback(Table());
    else if (type == LUA_TTABLE)
        callback(Table::MarshalIn(state, 2));
    else
        luaL_typerror(state, 2, "table");
    return 0;
}

Callback Callback::MarshalIn(lua_State* state, int index) {
    if (lua_type(state, index) == LUA_TFUNCTION) {
        lua_pushvalue(state, index);
        return Callback(&Callback::CallLuaFn, LUA_NOREF, luaL_ref(state, LUA_REGISTRYINDEX));
    }
    const Callback* object = detail::checkedObject<Callback>(state, index, "Callback", true);
    // A native function, or a callback of a closed state that native code handed to this one: its
    // environment holds nothing of its own, and the copy does nothing when called, as the original does.
    if (!object->isLua() || !object->IsLive())
        return *object;
    // Native code keeps what the object's environment holds through references of its own.
    lua_getfenv(state, index);
    lua_rawgeti(state, -1, 1);
    Callback copy(object->m_call, LUA_NOREF, luaL_ref(state, LUA_REGISTRYINDEX));
    if (copy.m_call == &Callback::CallLuaMfn) {
        lua_rawgeti(state, -1, 2);
        copy.m_self = luaL_ref(state, LUA_REGISTRYINDEX);
    }
    lua_pop(state, 1);
    return copy;
}

void Callback::MarshalOut(lua_State* state, Callback callback) {
    if (!callback.isLua() || !callback.IsLive()) {
        // A native function, or one of a closed state: the copy holds no references.
        MarshalValOut<Callback>(state, std::move(callback));
        return;
    }
    lua_rawgeti(state, LUA_REGISTRYINDEX, callback.m_function.ref);
    const int function = lua_gettop(state);
    int self = 0;
    if (callback.m_call == &Callback::CallLuaMfn) {
        lua_rawgeti(state, LUA_REGISTRYINDEX, callback.m_self);
        self = lua_gettop(state);
    }
    pushObject(state, callback.m_call, function, self);
    lua_replace(state, function);
    lua_settop(state, function);
}

void InitCallback() {
    Metatable<Callback>::szName = "Callback";
    Metatable<Callback>::szMeta = "Callback_MT";
    Marshal<Callback>::pfnIn = &Callback::MarshalIn;
    Marshal<Callback>::pfnOut = &Callback::MarshalOut;
    ExportObj("Callback", "Callback_MT", nullptr, nullptr, &Callback::New, &Destroy<Callback>,
              &ToString<Callback>, nullptr);
    luaL_getmetatable(L, "Callback_MT");
    lua_pushcfunction(L, &Callback::Call);
    lua_setfield(L, -2, "__call");
    lua_pop(L, 1);
}

} // namespace lbl
