/*
 * Drives the base object type from Lua and checks the outcome from C++. Script text goes through
 * run(), and the global readers such as globalNumber fetch what the script left in global
 * variables. Objects built in C++ are handed to the script with setGlobalObject, while those the
 * script makes through object_mgr are found again in g_object_mgr.m_objects, grouped by type.
 * Script failures are read as text through errorOf. Besides the defaults of a plain object, the
 * tests pin down handles that outlive their object and the limits on priorities and names.
 */
#include "platform/utf8.h"
#include "support/world/level_test.h"
#include "world/object.h"
#include "world/object_manager.h"
#include "world/properties.h"

#include <limits>
#include <memory>
#include <string>

namespace world_test {
namespace {

using test::kHelloLevel;
using test::LevelTest;
using test::WorldLuaTest;

using zd2::Object;

class ObjectLuaTest : public WorldLuaTest {};

TEST_F(ObjectLuaTest, PlainObjectHasNoPropertiesAndTheTypeConstants) {
    run("o = Object.new() t = o:getType() n = #o:getPropertyList() s = o:getPropertyAsString('name')"
        " c = Object.NONE + Object.GEOM + Object.BODY + Object.JOINT + Object.RAGDOLL + Object.GRAVITY_REGION"
        " k = Object.NUM_TYPES");
    EXPECT_EQ(globalNumber("t"), Object::NONE);
    EXPECT_EQ(globalNumber("n"), 0);
    EXPECT_EQ(globalString("s"), "");
    // Six constants counting up from 0 add up to 0 + 1 + 2 + 3 + 4 + 5 = 15, which fits NUM_TYPES
    // being 6. A constant unknown to Lua would be nil and make the addition itself fail.
    EXPECT_EQ(globalNumber("c"), 15);
    EXPECT_EQ(globalNumber("k"), 6);
}

TEST_F(ObjectLuaTest, SelectionFlags) {
    // Primary holds only together with selected: (false, true) leaves both flags off. The rows
    // share one object, so the third must also clear the primary flag that the second has set.
    const struct {
        bool selected, primary, wantSelected, wantPrimary;
    } cases[] = {{false, true, false, false}, {true, true, true, true}, {true, false, true, false}};
    Object object;
    setGlobalObject("o", &object);
    for (const auto& c : cases) {
        run(std::string("o:setSelected(") + (c.selected ? "true" : "false") + ", " +
            (c.primary ? "true" : "false") + ")");
        EXPECT_EQ(object.isSelected(), c.wantSelected);
        EXPECT_EQ(object.isPrimarySelection(), c.wantPrimary);
    }
    run("o:setPickable(false)");
    EXPECT_FALSE(object.isPickable());
}

TEST_F(ObjectLuaTest, TwoHandlesOfOneObjectCompareEqual) {
    Object a, b;
    // Two separate calls hand over the same object, so a1 == a2 must go by the object behind the
    // handle. The third global guards against a comparison that is true for any pair.
    setGlobalObject("a1", &a);
    setGlobalObject("a2", &a);
    setGlobalObject("b", &b);
    run("same = a1 == a2 different = a1 == b");
    EXPECT_TRUE(globalBool("same"));
    EXPECT_FALSE(globalBool("different"));
}

TEST_F(ObjectLuaTest, BaseOperationsAnswerTheirDefaults) {
    Object object;
    setGlobalObject("o", &object);
    // The parent and child counts are taken before addChild runs, so the zeros describe an
    // untouched object.
    run("p = o:pick({1, 2}) r = o:pickInRegion({0, 0, 10, 10}) np = #o:getParents() nc = #o:getChildren()"
        " o:addChild(o) o:removeChild(o) o:attachToPhysics() o:detachFromPhysics()");
    EXPECT_FALSE(globalBool("p"));
    EXPECT_FALSE(globalBool("r"));
    EXPECT_EQ(globalNumber("np"), 0);
    EXPECT_EQ(globalNumber("nc"), 0);
}

TEST_F(ObjectLuaTest, AHandleToAReleasedObjectIsRefused) {
    // Ownership stays with the unique_ptr, so the reset below destroys the object while the Lua
    // global still holds its handle.
    auto object = std::make_unique<Object>();
    setGlobalObject("o", object.get());
    run("t = o:getType()");
    object.reset();
    // Another object may now live at the same address: the handle still names the released one.
    auto later = std::make_unique<Object>();
    std::string error = errorOf("o:getType()");
    EXPECT_NE(error.find("released"), std::string::npos) << error;
    error = errorOf("o:setProperty('name', 'x')");
    EXPECT_NE(error.find("released"), std::string::npos) << error;
    // A stale handle must be refused as an argument too, not only as the receiver; x itself is
    // live here.
    error = errorOf("local x = Object.new() x:addChild(o)");
    EXPECT_NE(error.find("released"), std::string::npos) << error;
}

TEST_F(ObjectLuaTest, NullObjectIsLiveAndOfTypeNone) {
    setGlobalObject("n", &Object::null);
    run("t = n:getType()");
    EXPECT_EQ(globalNumber("t"), Object::NONE);
    EXPECT_EQ(Object::null.getPropertyTable(), nullptr);
}

TEST_F(ObjectLuaTest, ObjectsOwnTableHasNameAndPriority) {
    const zd2::PropertyTable& table = zd2::PropertyTableOfType<Object>::table;
    EXPECT_FALSE(table.getBinding("name").isEmpty());
    EXPECT_FALSE(table.getBinding("priority").isEmpty());
    EXPECT_TRUE(table.getBinding("size").isEmpty());
    // A null parent ends the chain of tables that a name lookup follows.
    EXPECT_EQ(table.getParent(), nullptr);
}

// A level may give any number as a priority, on any object: objects draw at ten times theirs and a
// little more, so a priority is kept where that cannot overflow, and priorities keep their order.
TEST_F(ObjectLuaTest, ExtremePrioritiesAreKeptWhereDrawingCannotOverflow) {
    // With a 32-bit int this is 214748364 - 10 = 214748354. Ten times that is 2147483540, which
    // leaves 107 below the largest int for the little that drawing adds.
    const int kMax = std::numeric_limits<int>::max() / 10 - 10;
    // 214748365 fits an int, but ten times it does not. 1e300 fits no int at all, so the limit has
    // to be applied before the number is converted.
    const struct {
        const char* given;
        int kept;
    } cases[] = {{"-2147483648", -kMax},
                 {"-1e300", -kMax},
                 {"-214748365", -kMax},
                 {"-1000", -1000},
                 {"0", 0},
                 {"7", 7},
                 {"214748365", kMax},
                 {"2147483647", kMax},
                 {"1e300", kMax}};
    run("objects = { object_mgr:createGeometry(), object_mgr:createBody(Body.NORMAL),"
        " object_mgr:createBody(Body.CANNON), object_mgr:createJoint(Joint.HINGE) }"
        " objects[2]:addChild(objects[1])");
    for (const auto& c : cases) {
        run(std::string("for _, o in ipairs(objects) do o:setProperty('priority', ") + c.given + ") end");
        for (int type : {Object::GEOM, Object::BODY, Object::JOINT})
            for (const Object* object : zd2::g_object_mgr.m_objects[type])
                EXPECT_EQ(object->getPriority(), c.kept) << c.given << " on an object of type " << type;
    }
}

// Objects are looked up by name: the text an object was named with finds it, however long or malformed,
// and a name of stray bytes is no empty name that a lookup of "" finds.
TEST_F(ObjectLuaTest, AnObjectIsFoundByTheTextItWasNamedWith) {
    std::string e = "\xC3\xA9";
    // One byte and 750 two-byte characters make 1501 bytes. The characters start at odd offsets,
    // so a plain cut at 1024 bytes would split one; only 1 + 511 * 2 = 1023 bytes can stay.
    std::string longName = "x";
    for (int i = 0; i < 750; ++i)
        longName += e;
    const std::string texts[] = {"crate", longName, std::string(1500, '\x80'), "ab\xE2", "\xC0\xAF"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::Message()
                     << text.size() << " bytes: " << testing::PrintToString(text.substr(0, 8)));
        // Pushing the bytes with their length hands them to Lua exactly as they are, without
        // writing them as a quoted literal.
        lua_pushlstring(lbl::L, text.data(), text.size());
        lua_setglobal(lbl::L, "text");
        // The lookup gets the original text, not the stored name. It therefore has to match a name
        // that was shortened or repaired when it was set, such as the 1501-byte text kept in at
        // most 1024 bytes.
        run("o = object_mgr:createGeometry() o:setProperty('name', text)"
            " found = object_mgr:getObjectWithName(text) == o"
            " empty = object_mgr:getObjectWithName('') == o");
        EXPECT_TRUE(globalBool("found"));
        EXPECT_FALSE(globalBool("empty"));
        // Geometries of earlier rounds stay in the list, so the one just created is taken from the
        // back.
        const Object* object = zd2::g_object_mgr.m_objects[Object::GEOM].back();
        EXPECT_TRUE(platform::isUtf8(object->m_name));
        EXPECT_LE(object->m_name.size(), 1024u);
    }
}

} // namespace
} // namespace world_test
