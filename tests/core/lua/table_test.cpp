/*
 * Exercises lbl::Table, the C++ handle to a Lua table, against the live Lua state in lbl::L.
 * Values travel over the Lua stack: a test pushes one and calls Set, which consumes it, or calls
 * GetPush, reads the top slot and calls GetPop. Several tests compare lua_gettop before and after,
 * because one forgotten slot would shift what later calls see. The later tests look at the
 * reference behind each handle: how copies hold it, when it is given back, and what becomes of it
 * once its state is closed.
 */
#include "support/core/lua_session.h"

#include <string>
#include <vector>

namespace lbl_test {
using test::LuaTest;
using test::LuaSession;
namespace {

using TableTest = LuaTest;

/// The number stored under key "n" of a table handle, or -1 when there is none.
double numberAt(const lbl::Table& table, const char* key) {
    // GetPush leaves the value on top, so it must be read before GetPop. A missing key gives nil,
    // which fails lua_isnumber and yields -1.
    table.GetPush(key);
    double value = lua_isnumber(lbl::L, -1) ? lua_tonumber(lbl::L, -1) : -1;
    table.GetPop();
    return value;
}

lbl::Table roundTrip(lbl::Table table) {
    return table;
}

lbl::Table fresh() {
    lbl::Table table;
    lua_pushstring(lbl::L, "yes");
    table.Set("made");
    return table;
}

TEST_F(TableTest, SetThenGetPushReturnsTheValueAndRestoresTheStack) {
    lbl::Table table;
    int top = lua_gettop(lbl::L);
    lua_pushnumber(lbl::L, 4);
    table.Set("n");
    lua_pushstring(lbl::L, "first");
    table.Set(1);
    EXPECT_EQ(lua_gettop(lbl::L), top);

    table.GetPush("n");
    // GetPush adds two slots, the table and above it the value, so each GetPush needs exactly one
    // GetPop to remove both.
    EXPECT_EQ(lua_gettop(lbl::L), top + 2);
    EXPECT_EQ(lua_tonumber(lbl::L, -1), 4);
    EXPECT_TRUE(lua_istable(lbl::L, -2));
    table.GetPop();
    table.GetPush(1);
    EXPECT_STREQ(lua_tostring(lbl::L, -1), "first");
    table.GetPop();
    EXPECT_EQ(lua_gettop(lbl::L), top);
}

TEST_F(TableTest, HasKeyCountsFalseAsAValue) {
    lbl::Table table;
    lua_pushboolean(lbl::L, 0);
    table.Set("off");
    int top = lua_gettop(lbl::L);
    EXPECT_TRUE(table.HasKey("off"));
    EXPECT_FALSE(table.HasKey("missing"));
    EXPECT_FALSE(table.HasKey(1));
    EXPECT_EQ(lua_gettop(lbl::L), top);
}

TEST_F(TableTest, LookupsHonourMetamethods) {
    run("proxy = setmetatable({}, { __index = function(t, k) return k .. '!' end,"
        " __newindex = function(t, k, v) rawset(t, k, v * 2) end })");
    lua_getglobal(lbl::L, "proxy");
    lbl::Table table = lbl::Table::MarshalIn(lbl::L, -1);
    // The handle must keep working without the stack slot it was made from.
    lua_pop(lbl::L, 1);
    table.GetPush("hey");
    EXPECT_STREQ(lua_tostring(lbl::L, -1), "hey!");
    table.GetPop();
    lua_pushnumber(lbl::L, 5);
    table.Set("n");
    // Set passes 5 through __newindex, which stores 5 * 2 = 10; the key then exists, so __index is
    // not asked.
    EXPECT_EQ(numberAt(table, "n"), 10);
}

TEST_F(TableTest, CopiesShareTheTableAndOutliveTheOriginal) {
    auto* original = new lbl::Table;
    lua_pushnumber(lbl::L, 1);
    original->Set("n");
    lbl::Table copy(*original);
    delete original;
    EXPECT_EQ(numberAt(copy, "n"), 1);

    lbl::Table other;
    other = copy;
    lua_pushnumber(lbl::L, 2);
    other.Set("n");
    EXPECT_EQ(numberAt(copy, "n"), 2) << "both handles name one table";

    lbl::Table& alias = copy;
    copy = alias;
    EXPECT_EQ(numberAt(copy, "n"), 2) << "self-assignment keeps the table";
}

TEST_F(TableTest, MarshalHooksPassTablesBothWays) {
    lbl::ExportFn("roundTrip", lbl::Caller<&roundTrip>);
    lbl::ExportFn("fresh", lbl::Caller<&fresh>);
    // Lua compares tables by identity, so a marshalled copy of the contents would fail here.
    run("local t = {} assert(roundTrip(t) == t)");
    run("assert(fresh().made == 'yes')");
    EXPECT_NE(errorOf("roundTrip(5)").find("table expected, got number"), std::string::npos);
}

TEST_F(TableTest, HandlesReleaseTheirReferences) {
    int before = liveRefs();
    {
        std::vector<lbl::Table> tables;
        for (int i = 0; i < 1000; ++i) {
            lbl::Table table;
            tables.push_back(table);
            lbl::Table copy = table;
            // Assignment has to drop the reference to this turn's table and take one on the first;
            // the vector alone keeps the 1000 tables referenced.
            copy = tables.front();
        }
        EXPECT_GE(liveRefs(), before + 1000);
    }
    lbl::ExportFn("keep", lbl::Caller<&roundTrip>);
    run("for i = 1, 1000 do keep({}) end");
    EXPECT_EQ(liveRefs(), before);
}

TEST_F(TableTest, StaleHandlesNeverTouchALaterState) {
    auto* stale = new lbl::Table;
    lua_pushnumber(lbl::L, 1);
    stale->Set("n");
    int staleRef = stale->GetRef();

    ASSERT_TRUE(lbl::Initialize(nullptr, &recordAlert, nullptr, nullptr)); // closes the first state
    EXPECT_FALSE(stale->IsLive());

    // The new state hands out the same reference number to a table of its own.
    lbl::Table fresh;
    // The checks below prove something only if both handles carry the same number, hence ASSERT.
    ASSERT_EQ(fresh.GetRef(), staleRef);
    lua_pushnumber(lbl::L, 2);
    fresh.Set("n");

    int top = lua_gettop(lbl::L);
    EXPECT_FALSE(stale->HasKey("n"));
    stale->GetPush("n");
    EXPECT_TRUE(lua_isnil(lbl::L, -1));
    stale->GetPop();
    lua_pushnumber(lbl::L, 3);
    // Even a dead handle must consume the pushed 3, or the stack check below fails.
    stale->Set("n");
    lbl::Table copyOfStale(*stale);
    EXPECT_FALSE(copyOfStale.IsLive());
    EXPECT_EQ(lua_gettop(lbl::L), top);
    delete stale;

    EXPECT_EQ(numberAt(fresh, "n"), 2) << "the stale handle released nothing of the new state";
    lbl::Shutdown();
    lbl::Table afterShutdown; // no state: a handle without a table
    EXPECT_FALSE(afterShutdown.IsLive());
    EXPECT_FALSE(afterShutdown.HasKey("n"));
}

} // namespace
} // namespace lbl_test
