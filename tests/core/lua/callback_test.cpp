/*
 * Tests how callbacks pass between Lua scripts and native code, in both directions. The fixture
 * exports four small native functions, which scripts use to have a callback called, kept, copied
 * or handed back. They share one static slot, g_kept, which holds a callback beyond the script,
 * and at times the Lua state, that made it. The tests check calls and errors, then count registry
 * references and memory to show that copies release what they hold, and last start a second state
 * to show that older callbacks stay inert there.
 */
#include "support/core/lua_session.h"

#include <string>

namespace lbl_test {
using test::LuaSession;
using test::LuaTest;
namespace {

class CallbackTest : public LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        // The exports go into the current state, so the base class has to set up first.
        exportFunctions();
    }
    /// Lets the current state's scripts hand callbacks to native code and take them back.
    static void exportFunctions() {
        // Exports belong to one state, so a test that starts another state calls this again before
        // its scripts use these names.
        lbl::ExportFn("callWith", lbl::Caller<&callWith>);
        lbl::ExportFn("keepCallback", lbl::Caller<&keepCallback>);
        lbl::ExportFn("copyCallback", lbl::Caller<&copyCallback>);
        lbl::ExportFn("keptCallback", lbl::Caller<&keptCallback>);
    }
    void TearDown() override {
        // g_kept is static and would carry a callback into the next test. It is emptied before the
        // base class tears down.
        g_kept = lbl::Callback();
        LuaTest::TearDown();
    }

    /// Calls a callback read from Lua with a new table holding n.
    static void callWith(lbl::Callback callback, int n) {
        lbl::Table table;
        lua_pushnumber(lbl::L, n);
        // Set takes its value from the top of the Lua stack, so the push comes first.
        table.Set("n");
        callback(table);
    }
    // Assigning replaces the callback kept before, which gives up its references; only the last
    // one kept stays held.
    static void keepCallback(lbl::Callback callback) { g_kept = callback; }
    /// Native code handing a callback back to Lua: a new object holding a copy.
    static lbl::Callback copyCallback(lbl::Callback callback) { return callback; }
    static lbl::Callback keptCallback() { return g_kept; }

    static inline lbl::Callback g_kept;
};

TEST_F(CallbackTest, FunctionsAndMethodsAreCalledWithTheirTable) {
    // Comparing got with arg checks identity: the callback receives the caller's own table, not a
    // copy.
    run("f = Callback.new(function(t) got = t end) arg = {} f(arg) assert(got == arg)");
    run("obj = {} m = Callback.new(obj, function(self, t) gotSelf, got = self, t end)"
        " m(arg) assert(gotSelf == obj and got == arg)");
    // got is cleared first so that the table from the earlier call cannot satisfy the check. A nil
    // argument arrives as a new empty table.
    run("got = nil f(nil) assert(type(got) == 'table' and next(got) == nil)");
    run("got = nil m(nil) assert(type(got) == 'table' and gotSelf == obj)");
    run("assert(tostring(f) == 'Callback' and getmetatable(f) == false)");
}

TEST_F(CallbackTest, NativeCodeAcceptsCallbacksAndPlainFunctions) {
    run("callWith(function(t) plain = t.n end, 4) assert(plain == 4)");
    run("callWith(Callback.new(function(t) wrapped = t.n end), 5) assert(wrapped == 5)");
    // The self table comes first, then the argument: k is 2 and n is 6, so method becomes 12.
    run("o = { k = 2 } callWith(Callback.new(o, function(self, t) method = self.k * t.n end), 6)"
        " assert(method == 12)");
}

TEST_F(CallbackTest, WrongArgumentsRaiseTypeErrors) {
    const struct {
        const char* statement;
        const char* message;
    } cases[] = {
        {"Callback.new(5)", "function or table expected, got number"},
        {"Callback.new()", "function or table expected, got no value"},
        {"Callback.new({}, 5)", "function expected, got number"},
        {"Callback.new(print)(5)", "table expected, got number"},
        {"Callback.new(print)()", "table expected, got no value"},
        {"callWith(5, 1)", "Callback expected, got number"},
        {"Callback.new(print).x = 1", "Cannot modify x"},
    };
    // Only a part of the message is compared, as the full text may carry more around it. The
    // streamed errorOf runs the statement again only when the expectation fails.
    for (const auto& c : cases)
        EXPECT_NE(errorOf(c.statement).find(c.message), std::string::npos)
            << c.statement << " gave: " << errorOf(c.statement);
}

// An error inside a callback ends that callback only: it becomes one alert, and the statement
// after the call still runs. The stack height taken here is compared at the end, so neither a
// failing call from a script nor one from native code may leave values behind.
TEST_F(CallbackTest, AFailingCallbackIsReportedOnceAndItsCallerGoesOn) {
    int top = lua_gettop(lbl::L);
    run("Callback.new(function(t) error('inside') end)({}) after = true");
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_NE(alerts()[0].find("inside"), std::string::npos);
    EXPECT_EQ(globalString("after"), "<not a string>");
    // after holds a boolean, which globalString cannot show, so the script itself checks the
    // value.
    run("assert(after == true)");

    run("keepCallback(function(t) error('again') end)");
    g_kept(lbl::Table());
    // The count is cumulative: one alert from the script's call and one from the native call.
    EXPECT_EQ(alerts().size(), 2u);
    EXPECT_EQ(lua_gettop(lbl::L), top);
}

int g_nativeCalls = 0;
void nativeTarget(lbl::Table table) {
    ++g_nativeCalls;
    EXPECT_TRUE(table.IsLive());
}

TEST_F(CallbackTest, NativeCallbacksCopyAndCall) {
    // The counter is a global, so it starts again from zero here; the copy and the original then
    // add one each.
    g_nativeCalls = 0;
    lbl::Callback native(&nativeTarget);
    lbl::Callback copy = native;
    copy(lbl::Table());
    native(lbl::Table());
    lbl::Callback()(lbl::Table()); // an empty callback does nothing
    EXPECT_EQ(g_nativeCalls, 2);
}

TEST_F(CallbackTest, HeldCallbacksOutliveTheirLuaObject) {
    run("count = 0 keepCallback(Callback.new(function(t) count = count + t.n end))");
    // After the chunk ends only g_kept holds the function, so these collections would free it if
    // the native copy had no reference of its own.
    run("collectgarbage() collectgarbage()");
    lbl::Table table;
    lua_pushnumber(lbl::L, 3);
    table.Set("n");
    g_kept(table);
    lbl::Callback copy = g_kept;
    // Emptying the original before the copy is called shows that each holds the function
    // separately. The two calls add 3 each, hence the 6 below.
    g_kept = lbl::Callback();
    copy(table);
    EXPECT_EQ(globalNumber("count"), 6);
}

TEST_F(CallbackTest, CreatingAndDroppingCallbacksLeaksNoReferences) {
    run("collectgarbage() collectgarbage()");
    // The baseline is taken after a full collection, so that earlier garbage still holding
    // references does not distort the difference.
    int before = liveRefs();
    run("local o = {}\n"
        "for i = 1, 2000 do\n"
        "  local c = Callback.new(function(t) end)\n"
        "  local m = Callback.new(o, function(self, t) end)\n"
        "  c({}) m(nil) callWith(c, i) callWith(m, i) callWith(function() end, i)\n"
        "  keepCallback(m) keepCallback(c)\n"
        "end\n"
        "collectgarbage() collectgarbage()");
    // The loop keeps m and then c, so c of the last turn remains. It has a function but no self
    // table, hence one reference.
    EXPECT_EQ(liveRefs(), before + 1) << "only the kept callback's function";
    g_kept = lbl::Callback();
    EXPECT_EQ(liveRefs(), before);
}

// A callback object whose function or self table leads back to the object is garbage like any other
// cycle once nothing else holds it: what it holds (here 8 MB) is free after the collection, and none of
// its references stays behind in the registry.
TEST_F(CallbackTest, ACallbackThatLeadsBackToItselfIsCollected) {
    const struct {
        const char* what;
        const char* script;
    } cases[] = {
        {"a function holding its callback", "local c c = Callback.new(function(t) return big, c end)"},
        {"a self table holding its callback",
         "local o = { big = big } o.c = Callback.new(o, function(self, t) end)"},
        {"a copy native code handed back",
         "local c c = copyCallback(Callback.new(function(t) return big, c end)) c({})"},
        {"a callback called once", "local c c = Callback.new(function(t) t.big = big t.c = c end) c({})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run("collectgarbage() collectgarbage()");
        // Both baselines are taken after collecting, so that what the previous case left does not
        // count.
        const int refs = liveRefs();
        const std::size_t before = lbl::MemoryInUse();
        // Sixteen strings of 2^19 bytes make 8 MB. The appended i makes each one different, since
        // Lua stores equal strings once. big is local to the block, so afterwards only the
        // callback's cycle can keep it.
        run(std::string("do local big = {} for i = 1, 16 do big[i] = ('x'):rep(2^19) .. i end ") + c.script +
            " end");
        // Without this check the later one could pass simply because the memory was never taken.
        ASSERT_GT(lbl::MemoryInUse(), before + (std::size_t(8) << 20));
        // The first collection runs the object's finalizer, the second frees what it held.
        run("collectgarbage() collectgarbage()");
        EXPECT_LT(lbl::MemoryInUse(), before + (std::size_t(1) << 20)) << "the 8 MB are free";
        EXPECT_EQ(liveRefs(), refs);
    }
}

TEST_F(CallbackTest, StaleCallbacksNeverTouchALaterState) {
    run("keepCallback(Callback.new({}, function(self, t) called = true end))");
    lbl::Callback held = g_kept;
    // A second state starts while g_kept and held still refer to the first one.
    ASSERT_TRUE(lbl::Initialize(nullptr, &recordAlert, nullptr, nullptr));
    // Reference numbers are handed out anew in each registry, so a number from the old state may
    // now stand for something else. Releasing a stale callback must therefore leave this count
    // alone.
    int before = liveRefs();
    lbl::Table table;
    held(table);
    lbl::Callback copy = held;
    copy(table);
    EXPECT_FALSE(copy.IsLive());
    g_kept = lbl::Callback();
    held = lbl::Callback();
    EXPECT_EQ(liveRefs(), before + 1) << "only the new table";
    EXPECT_EQ(globalString("called"), "<not a string>");
    lbl::Shutdown();
    copy(table); // no state at all
}

// Native code may hand a callback it kept from a closed state to the next one: there it does nothing
// when called, by scripts or native code, as it does when native code calls it, and takes no reference.
TEST_F(CallbackTest, AStaleCallbackHandedToALaterStateDoesNothing) {
    // The three ways a callback can come about: from a function, from a self table with a
    // function, and from a plain function converted on the way in.
    const char* const kept[] = {
        "keepCallback(Callback.new(function(t) called = true end))",
        "keepCallback(Callback.new({}, function(self, t) called = true end))",
        "keepCallback(function(t) called = true end)",
    };
    for (const char* script : kept) {
        SCOPED_TRACE(script);
        ASSERT_TRUE(start());
        exportFunctions();
        run(script);
        // The second start makes the callback just kept stale; the new state needs the exports
        // again.
        ASSERT_TRUE(start());
        exportFunctions();
        const int before = liveRefs();
        // Takes the stale callback through each exported function and through direct calls with a
        // table and with nil.
        run("c = keptCallback() c({}) c(nil) callWith(c, 1) keepCallback(c) copyCallback(c)({})");
        g_kept(lbl::Table());
        EXPECT_TRUE(alerts().empty()) << alertText();
        EXPECT_EQ(globalString("called"), "<not a string>");
        EXPECT_FALSE(g_kept.IsLive());
        // c is the script's own object for the callback; it is dropped first so that the count
        // shows only what the stale callback itself might hold.
        run("c = nil collectgarbage() collectgarbage()");
        EXPECT_EQ(liveRefs(), before);
    }
}

} // namespace
} // namespace lbl_test
