#pragma once
// A counted handle to a Lua table, kept alive through a registry reference. Each handle owns its own
// reference: copies take another, destruction releases it. A handle made under a state that has since
// been closed or replaced is stale: it never touches lbl::L again (its reference went with the state),
// reads give nil and writes are dropped.

#include <lua.hpp>

namespace lbl {

class Table {
public:
    /// A new empty table in lbl::L (a stale handle when there is no state).
    Table();
    /// Adopts a registry reference of lbl::L; the handle will release it.
    explicit Table(int ref);
    Table(const Table& other);
    Table(Table&& other) noexcept;
    /// Takes a reference to the other's table, then releases its own (self-assignment keeps the table).
    Table& operator=(const Table& other);
    Table& operator=(Table&& other) noexcept;
    ~Table();

    /// Pushes the table and then the value at the key (metamethods honoured): two slots, value on top.
    void GetPush(int key) const;
    void GetPush(const char* key) const;
    /// Pops the two slots of GetPush.
    void GetPop() const;
    /// True when the value at the key is not nil (false is a value); the stack is unchanged.
    bool HasKey(int key) const;
    bool HasKey(const char* key) const;
    /// Stores the value on top of the stack at the key (metamethods honoured) and pops it.
    void Set(int key) const;
    void Set(const char* key) const;

    /// The registry reference (LUA_NOREF for a handle that never had a table).
    int GetRef() const { return m_ref; }
    /// True when the handle belongs to the current state.
    bool IsLive() const;

    /// The reader of lbl::Marshal<Table>: the value must be a table ("table" type error).
    static Table MarshalIn(lua_State* state, int index);
    /// The writer of lbl::Marshal<Table>: pushes the table (nil for a stale handle).
    static void MarshalOut(lua_State* state, Table table);

private:
    /// Pushes the table, or nil when the handle is stale. Returns true for a live table.
    bool push(lua_State* state) const;
    /// A new reference to the same table (LUA_NOREF when stale).
    int copyRef() const;
    void release();

    int m_ref;
    unsigned m_serial; ///< lbl::g_stateSerial when the reference was taken
};

} // namespace lbl
