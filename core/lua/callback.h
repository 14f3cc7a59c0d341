#pragma once
// A callable that native code holds and calls with one table: a Lua function, a Lua method (function
// plus the table passed as self) or a native function. Lua kinds held by native code own registry
// references to their function and self table; copies take their own and destruction releases them. A
// failing Lua callback is reported through the alert hook and its caller goes on.
//
// Scripts see the class "Callback": Callback.new(f) or Callback.new(t, f) makes one, and calling it
// with a table (or nil for a new empty one) runs it. Plain Lua functions are accepted wherever native
// code reads an lbl::Callback. A "Callback" object keeps its function and self table in its own
// environment, never in the registry: the collector sees what it holds, so an object whose function
// or self table leads back to it is garbage like any other cycle once nothing else holds it.

#include "core/lua/table.h"

#include <lua.hpp>

namespace lbl {

class Callback {
public:
    using CppFn = void (*)(Table table);

    /// A callback that does nothing when called.
    Callback();
    /// Calls the native function with a copy of the table.
    explicit Callback(CppFn function);
    Callback(const Callback& other);
    Callback(Callback&& other) noexcept;
    Callback& operator=(Callback other) noexcept;
    ~Callback();

    /// Runs the call operation with the table.
    void operator()(Table table) const;

    /// True for a Lua function or method of the current state (or a native function).
    bool IsLive() const;

    /// Callback.new(function) or Callback.new(table, function): a by-value "Callback" object.
    static int New(lua_State* state);
    /// __call of "Callback" objects: callback(table or nil); no results.
    static int Call(lua_State* state);
    /// The reader of lbl::Marshal<Callback>: a Lua function, or a "Callback" object (copied).
    static Callback MarshalIn(lua_State* state, int index);
    /// The writer of lbl::Marshal<Callback>: a new "Callback" object calling what the callback calls.
    static void MarshalOut(lua_State* state, Callback callback);

private:
    using CallOp = void (Callback::*)(Table table) const;

    Callback(CallOp call, int self, int function);
    /// Pushes a "Callback" object calling `call`, with the function and the self table (0: none) at
    /// those indices in its environment.
    static void pushObject(lua_State* state, CallOp call, int function, int self);
    /// True for the two Lua kinds, which hold registry references.
    bool isLua() const { return m_call != &Callback::CallCppFn; }
    /// New references of this callback's function and self, for a copy.
    void Copy(const Callback& other);
    void release();

    void CallLuaFn(Table table) const;
    void CallLuaMfn(Table table) const;
    void CallCppFn(Table table) const;

    CallOp m_call;
    int m_self; ///< registry reference of the self table; LUA_NOREF (-2) for a plain function
    union {
        int ref;   ///< registry reference of the Lua function
        CppFn cpp; ///< the native function (may be null: calls do nothing)
    } m_function;
    unsigned m_serial; ///< lbl::g_stateSerial when the references were taken
};

/// Exports the "Callback" class and installs its marshal hooks; part of Initialize.
void InitCallback();

} // namespace lbl
