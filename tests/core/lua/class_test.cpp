/*
 * Tests how a native class is exported to Lua, with Gadget as the sample. The fixture registers
 * the class, then its methods, static function and constant, and free functions that take or
 * return a Gadget by value, pointer, reference and const forms. Scripts pass objects through
 * these, and the tests check the result in Lua, in the shared native object g_shared, or in the
 * count of live instances, which shows whether copies are destroyed exactly once. Later tests
 * attach native field handlers to a metatable and export into classes that do not exist.
 */
#include "support/core/lua_session.h"

#include <string>

namespace lbl_test {
using test::LuaTest;
using test::LuaSession;
namespace {

/// The test class exported through the per-class templates; counts its live instances.
class Gadget {
public:
    // Tests compare this with a value taken at their start, not with zero, because g_shared and
    // g_sub are alive throughout.
    static inline int alive = 0;

    Gadget() { ++alive; }
    // The copy constructor has to count too: the destructor counts down for copies as well, so the
    // total would drift without it.
    Gadget(const Gadget& other) : m_value(other.m_value) { ++alive; }
    virtual ~Gadget() { --alive; }

    int getValue() const { return m_value; }
    void setValue(int value) { m_value = value; }
    virtual int kind() const { return 1; }
    Gadget* self() { return this; }
    Gadget const* constSelf() const { return this; }
    /// Calls back into Lua between reading its arguments and using them.
    float weigh(float const& a, float const& b) {
        // The nested call takes two const float references of its own. If argument storage were
        // shared between calls, a and b would turn into 100 and 200 and the result into 1200; with
        // 1 and 2 kept it is 12.
        lbl::RunString("nested = gadget_sum(100, 200)");
        return a * 10 + b;
    }
    static int twice(int value) { return 2 * value; }

private:
    // The scripts that expect 7 from a new Gadget rely on this default.
    int m_value = 7;
};

class SubGadget : public Gadget {
public:
    int kind() const override { return 2; }
};

// Lives for the whole run, so a value set by one test would be seen by the next; SetUp puts it
// back to 7.
Gadget g_shared;
SubGadget g_sub;

Gadget* sharedGadget() {
    return &g_shared;
}
Gadget const* constGadget() {
    return &g_shared;
}
// Returns the derived object as a plain Gadget pointer, so a script sees kind() give 2 only
// through virtual dispatch.
Gadget* subGadget() {
    return &g_sub;
}
Gadget* nullGadget() {
    return nullptr;
}
// Returns by value, so the script gets a separate object that Lua has to destroy.
Gadget copyGadget(Gadget const& gadget) {
    return gadget;
}
int valueOf(Gadget gadget) {
    return gadget.getValue();
}
int valueByPointer(Gadget* gadget) {
    return gadget->getValue();
}
int valueByReference(Gadget& gadget) {
    return gadget.getValue();
}
int valueByConstPointer(Gadget const* gadget) {
    return gadget->getValue();
}
float gadgetSum(float const& a, float const& b) {
    return a + b;
}
// Takes both by value: the copy for a already exists when converting b fails, which
// LuaErrorsUnwindNativeFrames relies on.
int twoValues(Gadget a, Gadget b) {
    return a.getValue() + b.getValue();
}
Gadget& sharedRef() {
    return g_shared;
}
Gadget const& sharedConstRef() {
    return g_shared;
}

class ClassTest : public LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        g_shared.setValue(7);
        // The class comes before its members, since exporting into a missing class table or
        // metatable only raises alerts. Gadget_MTP is the metatable of pointer objects, and a
        // later test looks it up by that name.
        lbl::ExportClass<Gadget>("Gadget", "const Gadget", "Gadget_MT", "Gadget_MTP", "Gadget_MTC");
        // The last argument tells whether a const object may call the method. setValue passes
        // false, so constGadget():setValue(1) raises an error.
        lbl::ExportMfn<Gadget>("getValue", lbl::MfncCaller<&Gadget::getValue>, true);
        lbl::ExportMfn<Gadget>("setValue", lbl::MfnCaller<&Gadget::setValue>, false);
        lbl::ExportMfn<Gadget>("kind", lbl::MfncCaller<&Gadget::kind>, true);
        lbl::ExportMfn<Gadget>("self", lbl::MfnCaller<&Gadget::self>, false);
        lbl::ExportMfn<Gadget>("constSelf", lbl::MfncCaller<&Gadget::constSelf>, true);
        lbl::ExportMfn<Gadget>("weigh", lbl::MfnCaller<&Gadget::weigh>, false);
        lbl::ExportSfn<Gadget>("twice", lbl::Caller<&Gadget::twice>);
        // ExportVal takes the value from the top of the stack, so it is pushed first.
        lua_pushnumber(lbl::L, 3);
        lbl::ExportVal<Gadget>("THREE");

        lbl::ExportFn("sharedGadget", lbl::Caller<&sharedGadget>);
        lbl::ExportFn("constGadget", lbl::Caller<&constGadget>);
        lbl::ExportFn("subGadget", lbl::Caller<&subGadget>);
        lbl::ExportFn("nullGadget", lbl::Caller<&nullGadget>);
        lbl::ExportFn("copyGadget", lbl::Caller<&copyGadget>);
        lbl::ExportFn("valueOf", lbl::Caller<&valueOf>);
        lbl::ExportFn("valueByPointer", lbl::Caller<&valueByPointer>);
        lbl::ExportFn("valueByReference", lbl::Caller<&valueByReference>);
        lbl::ExportFn("valueByConstPointer", lbl::Caller<&valueByConstPointer>);
        lbl::ExportFn("gadget_sum", lbl::Caller<&gadgetSum>);
        lbl::ExportFn("sharedRef", lbl::Caller<&sharedRef>);
        lbl::ExportFn("sharedConstRef", lbl::Caller<&sharedConstRef>);
        EXPECT_TRUE(alerts().empty()) << alertText();
    }
};

TEST_F(ClassTest, NewMakesAValueThatLuaOwns) {
    int before = Gadget::alive;
    // Arguments to new are accepted and ignored: the value is still the default 7. g is local, so
    // it is garbage once the chunk ends.
    run("local g = Gadget.new(1, 2, 3) assert(g:getValue() == 7) g:setValue(9) assert(g:getValue() == 9)");
    run("collectgarbage() collectgarbage()");
    EXPECT_EQ(Gadget::alive, before);
}

TEST_F(ClassTest, ValuesPointersAndConstPointersReachNativeCode) {
    run("v = Gadget.new() v:setValue(5)");
    run("assert(valueOf(v) == 5 and valueByPointer(v) == 5 and valueByReference(v) == 5)");
    run("assert(valueByConstPointer(v) == 5)");
    run("p = sharedGadget() assert(valueOf(p) == 7 and valueByPointer(p) == 7 and valueByConstPointer(p) == "
        "7)");
    // A const object can be copied or read through a const pointer;
    // WrongObjectsRaiseThePartsErrors covers the non-const forms it is refused for.
    run("c = constGadget() assert(valueOf(c) == 7 and valueByConstPointer(c) == 7 and c:getValue() == 7)");
    run("p:setValue(11)");
    EXPECT_EQ(g_shared.getValue(), 11) << "a pointer object reaches the native object itself";
    // The reference leads to the same native object, so it shows the 11 just set, where a copy
    // made earlier would show 7.
    run("assert(sharedRef():getValue() == 11 and tostring(sharedConstRef()) == 'const Gadget')");
}

TEST_F(ClassTest, ValueCopiesAreIndependent) {
    int before = Gadget::alive;
    run("local copy = copyGadget(sharedGadget()) copy:setValue(1) assert(sharedGadget():getValue() == 7)");
    run("collectgarbage() collectgarbage()");
    EXPECT_EQ(Gadget::alive, before);
}

TEST_F(ClassTest, MethodsDispatchOnTheRealClassAndStaticsLiveOnTheClassTable) {
    run("assert(subGadget():kind() == 2 and sharedGadget():kind() == 1)");
    run("assert(Gadget.twice(21) == 42 and Gadget.THREE == 3)");
    // A method is also a field of the class table, where the object is passed explicitly as the
    // first argument.
    run("local p = sharedGadget() assert(Gadget.getValue(p) == 7)");
    run("local p = sharedGadget() assert(valueByPointer(p:self()) == 7 and tostring(p:constSelf()) == 'const "
        "Gadget')");
}

TEST_F(ClassTest, ObjectsShowTheirClassAndHideTheirMetatable) {
    run("assert(tostring(Gadget.new()) == 'Gadget' and tostring(sharedGadget()) == 'Gadget')");
    run("assert(tostring(constGadget()) == 'const Gadget')");
    run("assert(getmetatable(Gadget.new()) == false and getmetatable(constGadget()) == false)");
    // Reading an unknown name or a key that is not a string gives nil; only writing raises an
    // error.
    run("assert(sharedGadget().unknown == nil and sharedGadget()[3] == nil)");
}

// The metatable's own fields are the class's, shared by every object and every level: none is a field
// of an object, so that no script can leave data in them.
TEST_F(ClassTest, TheMetatablesOwnFieldsAreNotFieldsOfTheObject) {
    // Covers a pointer, a value, a const object and a callback, since their metatables differ.
    for (const char* object : {"sharedGadget()", "Gadget.new()", "constGadget()", "Callback.new(print)"}) {
        for (const char* field : {"__access", "__modify", "__index", "__newindex", "__gc", "__tostring",
                                  "__metatable"}) {
            SCOPED_TRACE(std::string(object) + "." + field);
            run(std::string("assert(") + object + "." + field + " == nil)");
            // The field reads as nil, so indexing it for the assignment has to raise an error. Had
            // the read returned the shared table, the write would succeed and stay there.
            EXPECT_FALSE(errorOf(std::string(object) + "." + field + ".kept = 1").empty());
        }
    }
    // Real methods must still be found, otherwise a lookup that finds nothing would pass the loop
    // above.
    run("assert(sharedGadget().getValue and Gadget.new():getValue() == 7)");
}

// Each statement fails while its arguments are checked or at a field write, and the text names the
// expected and the actual type or the refused key. io.stdout stands for userdata of another
// library: being userdata is not enough to pass as a Gadget.
TEST_F(ClassTest, WrongObjectsRaiseThePartsErrors) {
    const struct {
        const char* statement;
        const char* message;
    } cases[] = {
        {"valueByPointer({})", "bad argument #1 to 'valueByPointer' (Gadget expected, got table)"},
        {"valueOf(Callback.new(print))", "Gadget expected, got userdata"},
        {"valueByConstPointer(5)", "const Gadget expected, got number"},
        {"valueByPointer(io.stdout)", "Gadget expected, got userdata"},
        {"valueByPointer(constGadget())", "Cannon pass const Gadget as Gadget."},
        {"valueByReference(constGadget())", "Cannon pass const Gadget as Gadget."},
        {"constGadget():setValue(1)", "Cannot access non-const member function on const object"},
        {"sharedGadget().value = 1", "Cannot modify value"},
        {"Gadget.new()[1] = 1", "Cannot modify 1"},
        {"constGadget().value = 1", "Cannot modify const reference to object."},
        {"Gadget.getValue({})", "const Gadget expected, got table"},
        {"Gadget.setValue(sharedGadget(), 'x')", "number expected, got string"},
    };
    for (const auto& c : cases)
        EXPECT_NE(errorOf(c.statement).find(c.message), std::string::npos)
            << c.statement << " gave: " << errorOf(c.statement);
    // Neither the refused writes nor the call with 'x' reached the shared object.
    EXPECT_EQ(g_shared.getValue(), 7);
}

TEST_F(ClassTest, NullObjectsRaiseInsteadOfReachingNativeCode) {
    // A null pointer still becomes an object of the class, so printing it works; the error comes
    // only when it is used.
    run("n = nullGadget() assert(tostring(n) == 'Gadget')");
    for (const char* statement : {"n:getValue()", "n:setValue(1)", "valueOf(n)", "valueByPointer(n)",
                                  "valueByReference(n)", "valueByConstPointer(n)"})
        EXPECT_NE(errorOf(statement).find("Gadget is null"), std::string::npos) << statement;
}

TEST_F(ClassTest, ACollectorCalledByHandRunsTheDestructorOnce) {
    int before = Gadget::alive;
    run("g = Gadget.new()");
    // Exactly one more: a temporary made while creating the object would have to be gone by now.
    EXPECT_EQ(Gadget::alive, before + 1);
    // debug.getmetatable reaches __gc, which a script can call as often as it likes.
    run("local gc = debug.getmetatable(g).__gc gc(g) gc(g) gc(5) gc(sharedGadget())");
    EXPECT_EQ(Gadget::alive, before);
    // Once destroyed, the object behaves like a null one, so its methods no longer reach freed
    // state.
    EXPECT_NE(errorOf("g:getValue()").find("Gadget is null"), std::string::npos);
    // The ordinary collection runs the finalizer on g once more, and the count must not fall below
    // the start.
    run("g = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(Gadget::alive, before);
}

TEST_F(ClassTest, NestedCallsDoNotOverwriteConstReferenceArguments) {
    run("w = sharedGadget():weigh(1, 2) assert(nested == 300, tostring(nested))");
    EXPECT_EQ(globalNumber("w"), 12);
}

TEST_F(ClassTest, LuaErrorsUnwindNativeFrames) {
    // A failing later argument must not leak the copy made for an earlier one.
    int before = Gadget::alive;
    lbl::ExportFn("twoValues", lbl::Caller<&twoValues>);
    // The first argument is copied, then the table fails as the second. If the error skipped C++
    // destructors, that copy would stay counted and alive would end at before + 1.
    EXPECT_NE(errorOf("twoValues(Gadget.new(), {})").find("Gadget expected"), std::string::npos);
    run("collectgarbage() collectgarbage()");
    EXPECT_EQ(Gadget::alive, before);
}

} // namespace
} // namespace lbl_test

namespace lbl_test {
namespace {

int answerAccessor(lua_State* state) {
    // (object, key)
    lua_pushfstring(state, "%s of %s", lua_tostring(state, 2), luaL_typename(state, 1));
    return 1;
}

int recordModifier(lua_State* state) {
    // (object, key, value)
    lua_setglobal(state, "modified");
    return 0;
}

TEST_F(ClassTest, NativeAccessorsAndModifiersAreCalledWithTheObjectAndKey) {
    // The metatable stays on the stack while its two handler tables are fetched in turn. The first
    // pop removes only __access, the last removes __modify and the metatable together.
    luaL_getmetatable(lbl::L, "Gadget_MTP");
    lua_getfield(lbl::L, -1, "__access");
    lua_pushcfunction(lbl::L, &answerAccessor);
    lua_setfield(lbl::L, -2, "answer");
    lua_pop(lbl::L, 1);
    lua_getfield(lbl::L, -1, "__modify");
    lua_pushcfunction(lbl::L, &recordModifier);
    lua_setfield(lbl::L, -2, "answer");
    lua_pop(lbl::L, 2);

    run("assert(sharedGadget().answer == 'answer of userdata') sharedGadget().answer = 5 assert(modified == "
        "5)");
    // Only the registered key became writable; other names are still refused.
    EXPECT_NE(errorOf("sharedGadget().other = 1").find("Cannot modify other"), std::string::npos);
    // Value objects have a metatable of their own, so a handler added for pointers does not show
    // on them.
    run("assert(Gadget.new().answer == nil)");
}

using ExportTest = LuaTest;

// Runs on the plain fixture, without the Gadget exports. The six alerts match the missing names
// passed: one for ExportSfn, four for ExportMfn (the class table and three metatables) and one for
// ExportVal.
TEST_F(ExportTest, MissingClassTablesAndMetatablesAreReportedAndLeftAlone) {
    int top = lua_gettop(lbl::L);
    lbl::ExportSfn("f", "Nowhere", lbl::Caller<&Gadget::twice>);
    lbl::ExportMfn("f", "Nowhere", "No_MT", "No_MTP", "No_MTC", lbl::Caller<&Gadget::twice>, true);
    // ExportVal has to take this value off the stack even when it has nowhere to put it, as the
    // height check below shows.
    lua_pushnumber(lbl::L, 1);
    lbl::ExportVal("ONE", "Nowhere");
    EXPECT_EQ(lua_gettop(lbl::L), top);
    EXPECT_EQ(alerts().size(), 6u) << alertText();
    // A failed export must not create the missing class table as a side effect.
    run("assert(Nowhere == nil)");
}

} // namespace
} // namespace lbl_test
