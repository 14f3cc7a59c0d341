/*
 * Checks how values cross between Lua and C++ in the lbl binding layer, by exporting small native
 * functions and calling them from Lua chunks. The MarshalTest cases share the functions that SetUp
 * exports; a script then leaves its result in a global, asserts inside Lua, or fails so that its
 * error text can be matched. Two plain TEST cases open and close the state themselves, because
 * they inspect argument slots and hook pointers directly from C++. Conversion hooks are static
 * members of lbl::Marshal<T>, so a type without them still compiles and its exported function
 * fails only when called.
 */
#include "support/core/lua_session.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace lbl_test {
using test::LuaTest;
using test::LuaSession;
namespace {

// One call exercises both directions for T: the argument is read from Lua into T, and the returned
// T is pushed back.
template <class T> T echo(T value) {
    return value;
}
const char* echoString(const char* text) {
    return text;
}
size_t dataSize(lbl::Data data) {
    return data.size;
}
// The result points into the argument's own characters, so they must stay valid until the binding
// has pushed it. strlen ends the data at the first zero byte.
lbl::Data dataOf(const char* text) {
    return {text, std::strlen(text)};
}
lbl::Data emptyData() {
    return {};
}
const char* nullText() {
    return nullptr;
}
/// Two constant-reference arguments of one call keep their own values.
float difference(float const& a, float const& b) {
    return a - b;
}
bool both(bool const& a, bool const& b) {
    return a && b;
}

class MarshalTest : public LuaTest {
protected:
    void SetUp() override {
        // The base SetUp comes first because it opens the state that the exports below are
        // registered in.
        LuaTest::SetUp();
        lbl::ExportFn("echo_bool", lbl::Caller<&echo<bool>>);
        lbl::ExportFn("echo_char", lbl::Caller<&echo<char>>);
        lbl::ExportFn("echo_uchar", lbl::Caller<&echo<unsigned char>>);
        lbl::ExportFn("echo_short", lbl::Caller<&echo<short>>);
        lbl::ExportFn("echo_ushort", lbl::Caller<&echo<unsigned short>>);
        lbl::ExportFn("echo_int", lbl::Caller<&echo<int>>);
        lbl::ExportFn("echo_uint", lbl::Caller<&echo<unsigned int>>);
        lbl::ExportFn("echo_long", lbl::Caller<&echo<long>>);
        lbl::ExportFn("echo_ulong", lbl::Caller<&echo<unsigned long>>);
        lbl::ExportFn("echo_float", lbl::Caller<&echo<float>>);
        lbl::ExportFn("echo_double", lbl::Caller<&echo<double>>);
        lbl::ExportFn("echo_string", lbl::Caller<&echoString>);
        lbl::ExportFn("data_size", lbl::Caller<&dataSize>);
        lbl::ExportFn("data_of", lbl::Caller<&dataOf>);
        lbl::ExportFn("empty_data", lbl::Caller<&emptyData>);
        lbl::ExportFn("null_text", lbl::Caller<&nullText>);
        lbl::ExportFn("difference", lbl::Caller<&difference>);
        lbl::ExportFn("both", lbl::Caller<&both>);
    }
};

// A double holds every 32-bit integer exactly, as well as infinity, so one field serves all rows
// and can be compared with EXPECT_EQ.
struct Conversion {
    const char* call;
    double expected;
};

TEST_F(MarshalTest, NumbersConvertLikeTheSinglePrecisionBuild) {
    // Fractions drop toward zero, out-of-range values stop at the 32-bit limits (for long too),
    // and NaN gives 0. Narrower types clamp to 32 bits first and then keep the low bits: 70000 -
    // 65536 = 4464 for ushort, 40000 - 65536 = -25536 for short, 300 - 256 = 44 for uchar. That
    // order is why -5 becomes 0 as a ushort rather than 65531. The -56 for echo_char(200) holds
    // where char is signed.
    const Conversion cases[] = {
        {"echo_int(3.9)", 3},
        {"echo_int(-3.9)", -3},
        {"echo_int('12')", 12},
        {"echo_int(' 0x10 ')", 16},
        {"echo_int(1e10)", 2147483647.0},
        {"echo_int(-1e10)", -2147483648.0},
        {"echo_int(0/0)", 0},
        {"echo_long(1e10)", 2147483647.0},
        {"echo_uint(-3.9)", 0},
        {"echo_uint(3.9)", 3},
        {"echo_uint(1e10)", 4294967295.0},
        {"echo_ulong(-1)", 0},
        {"echo_ushort(70000)", 4464},
        {"echo_ushort(-5)", 0},
        {"echo_short(40000)", -25536},
        {"echo_char(200)", -56},
        {"echo_char(-1)", -1},
        {"echo_uchar(300)", 44},
        {"echo_uchar(255)", 255},
        {"echo_double(0.1)", 0.1},
        {"echo_float(0.1)", static_cast<double>(0.1f)},
        {"echo_float(1e300)", std::numeric_limits<double>::infinity()},
    };
    for (const Conversion& c : cases) {
        run(std::string("result = ") + c.call);
        EXPECT_EQ(globalNumber("result"), c.expected) << c.call;
    }
}

TEST_F(MarshalTest, BooleansStringsAndData) {
    run("assert(echo_bool(true) == true and echo_bool(false) == false)");
    run("assert(echo_string('hi') == 'hi' and echo_string(12) == '12')");
    run("assert(null_text() == nil)");
    // The doubled backslash leaves the escape for Lua to decode, giving three bytes with a zero in
    // the middle, so a length taken with strlen would be 1. The number 1.5 is measured as its
    // text, also three bytes.
    run("assert(data_size('a\\0b') == 3 and data_size(nil) == 0 and data_size(1.5) == 3)");
    // Empty data comes back as an empty string, whereas the null const char* above comes back as
    // nil.
    run("assert(data_of('xyz') == 'xyz' and empty_data() == '')");
}

TEST_F(MarshalTest, ConstReferenceArgumentsOfOneCallKeepTheirValues) {
    run("assert(difference(5, 2) == 3)");
    run("assert(both(true, false) == false and both(true, true) == true)");
}

struct TypeError {
    const char* statement;
    const char* message;
};

TEST_F(MarshalTest, WrongValuesRaiseTypeErrors) {
    // Booleans are strict: neither 1 nor nil passes for one, although Lua itself would accept both
    // as conditions. Messages are matched as substrings, since Lua may put a chunk position in
    // front.
    const TypeError cases[] = {
        {"echo_bool(1)", "bad argument #1 to 'echo_bool' (boolean expected, got number)"},
        {"echo_bool(nil)", "boolean expected, got nil"},
        {"echo_int({})", "number expected, got table"},
        {"echo_int('twelve')", "number expected, got string"},
        {"echo_float(true)", "number expected, got boolean"},
        {"echo_string({})", "string expected, got table"},
        {"data_size(false)", "string expected, got boolean"},
        {"difference(1, {})", "bad argument #2 to 'difference' (number expected, got table)"},
    };
    for (const TypeError& c : cases)
        EXPECT_NE(errorOf(c.statement).find(c.message), std::string::npos)
            << c.statement << " gave: " << errorOf(c.statement);
}

// Both arguments are wrong, so the error names whichever is read first. C++ leaves the evaluation
// order of ordinary call arguments unspecified, so the binding has to impose left to right itself.
TEST_F(MarshalTest, ArgumentsAreReadInOrder) {
    EXPECT_NE(errorOf("difference({}, {})").find("bad argument #1"), std::string::npos);
}

TEST(MarshalSlotTest, ConstReferenceSlotsFollowTheStackIndex) {
    ASSERT_TRUE(lbl::Initialize(nullptr, &LuaSession::recordAlert, nullptr, nullptr));
    lua_pushnumber(lbl::L, 1);
    lua_pushnumber(lbl::L, 2);
    // A reference to a converted number needs storage that outlives the conversion. Slots are
    // separate for each stack index, so reading the second value must not overwrite the first.
    int const& first = lbl::MarshalInConstNumRef<int>(lbl::L, 1);
    int const& second = lbl::MarshalInConstNumRef<int>(lbl::L, -1); // relative index: the same slot as 2
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(&second, &lbl::MarshalInConstNumRef<int>(lbl::L, 2));
    lbl::Shutdown();
}

TEST(MarshalHookTest, InitializeInstallsTheBuiltInHooks) {
    ASSERT_TRUE(lbl::Initialize(nullptr, &LuaSession::recordAlert, nullptr, nullptr));
    EXPECT_NE(lbl::Marshal<int>::pfnIn, nullptr);
    EXPECT_NE(lbl::Marshal<unsigned short const&>::pfnIn, nullptr);
    EXPECT_NE(lbl::Marshal<bool const&>::pfnIn, nullptr);
    EXPECT_NE(lbl::Marshal<lbl::Table>::pfnOut, nullptr);
    EXPECT_NE(lbl::Marshal<lbl::Callback>::pfnIn, nullptr);
    // A const reference to int has a hook for reading but none for writing.
    EXPECT_EQ(lbl::Marshal<int const&>::pfnOut, nullptr);
    lbl::Shutdown();
}

struct Unhooked {
    int x = 0;
};
Unhooked makeUnhooked() {
    return {};
}
int readUnhooked(Unhooked) {
    return 1;
}

/// A type with value hooks only, as the game's vectors, colours and std::string have.
struct Point {
    float x = 0;
    float y = 0;
};
// The index must be absolute, because the first lua_rawgeti pushes a value and would shift a
// relative one. After both pushes, -2 is element 1 and -1 is element 2; the pop restores the
// stack.
Point readPoint(lua_State* state, int index) {
    luaL_checktype(state, index, LUA_TTABLE);
    lua_rawgeti(state, index, 1);
    lua_rawgeti(state, index, 2);
    Point point{static_cast<float>(lua_tonumber(state, -2)), static_cast<float>(lua_tonumber(state, -1))};
    lua_pop(state, 2);
    return point;
}
// Each pushed number leaves the table at -2, and lua_rawseti pops the number, so the table ends on
// top as the result.
void writePoint(lua_State* state, Point point) {
    lua_createtable(state, 2, 0);
    lua_pushnumber(state, point.x);
    lua_rawseti(state, -2, 1);
    lua_pushnumber(state, point.y);
    lua_rawseti(state, -2, 2);
}
// Returns a reference to one of its arguments, so the converted points must live until the result
// has been written to Lua.
Point const& farther(Point const& a, Point const& b) {
    return a.x > b.x ? a : b;
}

TEST_F(MarshalTest, ConstReferencesOfValueTypesGoThroughTheirValueHooks) {
    lbl::Marshal<Point>::pfnIn = &readPoint;
    lbl::Marshal<Point>::pfnOut = &writePoint;
    lbl::ExportFn("farther", lbl::Caller<&farther>);
    // 1 > 3 is false, so the second point is returned and comes back as {3, 4}.
    run("local r = farther({1, 2}, {3, 4}) assert(r[1] == 3 and r[2] == 4)");
    EXPECT_NE(errorOf("farther({1, 2}, 5)").find("bad argument #2 to 'farther' (table expected, got number)"),
              std::string::npos);
}

// Covers a missing hook on the way out and one on the way in; both must surface as Lua errors that
// pcall can catch.
TEST_F(MarshalTest, TypesWithoutHooksRaiseInsteadOfCallingNull) {
    lbl::ExportFn("make_unhooked", lbl::Caller<&makeUnhooked>);
    lbl::ExportFn("read_unhooked", lbl::Caller<&readUnhooked>);
    EXPECT_NE(errorOf("make_unhooked()").find("No Lua conversion"), std::string::npos);
    EXPECT_NE(errorOf("read_unhooked(1)").find("No Lua conversion"), std::string::npos);
}

} // namespace
} // namespace lbl_test
