/*
 * Exercises the properties that scripts read and write by name: lookup, conversion of each value
 * type both ways, text forms, defaults and listing. Gizmo supplies the members, and the fixture
 * binds them in a table whose parent is Object's, so a name missing from the first is looked for
 * in the second. Values set by a script are compared with the members themselves, and the hooks
 * leave their trace in hookLog(), which is emptied before each test.
 */
#include "platform/utf8.h"
#include "support/world/level_test.h"
#include "world/object.h"
#include "world/properties.h"

#include <memory>
#include <string>
#include <utility>

namespace world_test {
namespace {

using test::kHelloLevel;
using test::LevelTest;
using test::WorldLuaTest;

using zd2::Object;
using zd2::PropertyTableOfType;

// Outlives the single tests and objects, so a hook can write to it and a test can read it without
// either knowing the other.
std::vector<std::string>& hookLog() {
    static std::vector<std::string> log;
    return log;
}

/// A level object with one property of every kind; "priority" is bound again with its own hook.
class Gizmo : public Object {
public:
    Gizmo() : Object(BODY, &PropertyTableOfType<Gizmo>::table) {}

    // Logs the field itself, which shows that the hook runs after the new value has been stored.
    void onPriority() { hookLog().push_back("gizmo priority " + std::to_string(m_priority)); }
    void onCount() { hookLog().push_back("count"); }

    int m_count = 4;
    unsigned short m_bits = 0xFFFF;
    float m_weight = 1.5f;
    bool m_flag = true;
    std::string m_label = "plain";
    Vector2<float> m_where{10, 20};
    Color<float> m_tint{1, 0.5f, 0.25f, 1};
    lbl::Table m_info;
};

class PropertiesTest : public WorldLuaTest {
protected:
    void SetUp() override {
        WorldLuaTest::SetUp();
        hookLog().clear();
        // The table is static, but this runs before each test, so filling it again must not list a
        // name twice.
        zd2::PropertyRows<Gizmo>(&PropertyTableOfType<Object>::table)
            .add("priority", &Object::m_priority, &zd2::callPropertyOnSet<Gizmo, &Gizmo::onPriority>)
            .add("count", &Gizmo::m_count, &zd2::callPropertyOnSet<Gizmo, &Gizmo::onCount>)
            .add("bits", &Gizmo::m_bits)
            .add("weight", &Gizmo::m_weight)
            .add("flag", &Gizmo::m_flag)
            .add("label", &Gizmo::m_label)
            .add("where", &Gizmo::m_where)
            .add("tint", &Gizmo::m_tint)
            .add("info", &Gizmo::m_info);
        gizmo = std::make_unique<Gizmo>();
        setGlobalObject("g", gizmo.get());
    }
    void TearDown() override {
        // The gizmo holds a Lua table, so it has to go before the base class takes down what it
        // has set up.
        gizmo.reset();
        WorldLuaTest::TearDown();
    }

    std::unique_ptr<Gizmo> gizmo;
};

TEST_F(PropertiesTest, LookupFollowsTheChainAndTheSubclassBindingWins) {
    run("g:setProperty('name', 'crate') g:setProperty('priority', 3)");
    EXPECT_EQ(gizmo->m_name, "crate");
    EXPECT_EQ(gizmo->m_priority, 3);
    // A single entry shows that setting one property stops at the first table that knows the name.
    EXPECT_EQ(hookLog(), std::vector<std::string>{"gizmo priority 3"});
    run("n = g:getProperty('name') p = g:getProperty('priority')");
    EXPECT_EQ(globalString("n"), "crate");
    EXPECT_EQ(globalNumber("p"), 3);
}

TEST_F(PropertiesTest, GetAndSetEveryType) {
    // The values are chosen to need conversion: 3.7 is cut to 3 for an int, and the number 12
    // becomes the text "12". A vector may be given by position and is read back with x and y.
    run("g:setProperty('count', 3.7) g:setProperty('bits', 255) g:setProperty('weight', 0.25)"
        " g:setProperty('flag', false) g:setProperty('label', 12) g:setProperty('where', {3, 4})"
        " g:setProperty('tint', {r=0, g=1, b=0, a=0.5}) g:setProperty('info', {k = 'v'})");
    EXPECT_EQ(gizmo->m_count, 3);
    EXPECT_EQ(gizmo->m_bits, 255);
    EXPECT_EQ(gizmo->m_weight, 0.25f);
    EXPECT_FALSE(gizmo->m_flag);
    EXPECT_EQ(gizmo->m_label, "12");
    EXPECT_EQ(gizmo->m_where, Vector2<float>(3, 4));
    EXPECT_EQ(gizmo->m_tint, Color<float>(0, 1, 0, 0.5f));
    run("w = g:getProperty('where') t = g:getProperty('tint') i = g:getProperty('info')"
        " ok = w.x == 3 and w.y == 4 and t.g == 1 and t.a == 0.5 and i.k == 'v'"
        " f = g:getProperty('flag') b = g:getProperty('bits')");
    EXPECT_TRUE(globalBool("ok"));
    EXPECT_FALSE(globalBool("f"));
    EXPECT_EQ(globalNumber("b"), 255);
}

TEST_F(PropertiesTest, StringsKeepTheirFullLengthThroughZeroBytes) {
    // The doubled backslash leaves the escape for Lua to turn into a zero byte. The 12 bytes are 6
    // + 1 + 5, and an explicit length is needed because a plain C string would end at the zero.
    run("g:setProperty('label', 'before\\0after') back = g:getProperty('label')");
    EXPECT_EQ(gizmo->m_label, std::string("before\0after", 12));
    EXPECT_EQ(globalString("back"), std::string("before\0after", 12));
}

TEST_F(PropertiesTest, UnknownNames) {
    // Reading an unknown name gives nil or an empty text; only writing one raises an error.
    run("v = g:getProperty('nope') d = g:getPropertyDefault('nope') s = g:getPropertyAsString('nope')");
    lua_getglobal(lbl::L, "v");
    EXPECT_TRUE(lua_isnil(lbl::L, -1));
    lua_getglobal(lbl::L, "d");
    EXPECT_TRUE(lua_isnil(lbl::L, -1));
    lua_pop(lbl::L, 2);
    EXPECT_EQ(globalString("s"), "");
    EXPECT_NE(errorOf("g:setProperty('nope', 1)").find("attempt to set property that does not exist: nope"),
              std::string::npos);
}

TEST_F(PropertiesTest, WrongValueTypesRaiseTheHooksTypeErrors) {
    // {x = 1} passes as a table but lacks y, so the complaint is about a number and not about v2f.
    const struct {
        const char* statement;
        const char* typeName;
    } cases[] = {{"g:setProperty('flag', 1)", "boolean"},       {"g:setProperty('where', 5)", "v2f"},
                 {"g:setProperty('where', {x = 1})", "number"}, {"g:setProperty('tint', 'red')", "colorf"},
                 {"g:setProperty('label', {})", "string"},      {"g:setProperty('info', 3)", "table"}};
    for (const auto& c : cases) {
        std::string error = errorOf(c.statement);
        EXPECT_NE(error.find(c.typeName), std::string::npos) << c.statement << ": " << error;
    }
    // A refused value must leave the field as it was. In particular, {x = 1} must not store x
    // before y is found missing.
    EXPECT_TRUE(gizmo->m_flag);
    EXPECT_EQ(gizmo->m_where, Vector2<float>(10, 20));
}

TEST_F(PropertiesTest, DefaultsComeFromAFreshObject) {
    // The members are changed first, so a default taken from this object would show up as 77 where
    // 4 is expected.
    gizmo->m_name = "held";
    gizmo->m_priority = 9;
    gizmo->m_count = 77;
    run("n = g:getPropertyDefault('name') p = g:getPropertyDefault('priority')"
        " c = g:getPropertyDefault('count') w = g:getPropertyDefault('where')"
        " i = g:getPropertyDefault('info') ok = w.x == 10 and w.y == 20 and next(i) == nil");
    EXPECT_EQ(globalString("n"), "");
    EXPECT_EQ(globalNumber("p"), 0);
    EXPECT_EQ(globalNumber("c"), 4);
    EXPECT_TRUE(globalBool("ok"));
}

TEST_F(PropertiesTest, TextForms) {
    gizmo->m_bits = 255;
    gizmo->m_weight = 0.5f;
    gizmo->m_where = {1.5f, -2};
    // Each form follows the member's type: the unsigned short is written as four hexadecimal
    // digits, so 255 gives 0x00FF, while the int stays decimal. Strings carry their quotes.
    const struct {
        const char* name;
        const char* text;
    } cases[] = {{"count", "4"},
                 {"bits", "0x00FF"},
                 {"weight", "0.5"},
                 {"flag", "true"},
                 {"label", "\"plain\""},
                 {"where", "{x=1.5,y=-2}"},
                 {"tint", "{r=1,g=0.5,b=0.25,a=1}"},
                 {"info", "{}"},
                 {"priority", "0"},
                 {"name", "\"\""}};
    for (const auto& c : cases)
        EXPECT_EQ(gizmo->getPropertyAsString(c.name), c.text) << c.name;
}

TEST_F(PropertiesTest, StringsAreQuotedSoTheyReadBackUnchanged) {
    // Double quotes come first, single quotes serve a text containing double ones, and long
    // brackets a text with both kinds or a line break. Lua drops a line break right after the
    // opening bracket, turns CR LF into one break, and ends at the first matching bracket, so the
    // harder texts are checked by reading them back.
    const struct {
        std::string text;
        std::string quoted; ///< empty: only the round trip is checked
    } cases[] = {
        {"two words", "\"two words\""},
        {"say \"hi\"", "'say \"hi\"'"},
        {"it's \"quoted\"", "[[it's \"quoted\"]]"},
        {"line\nbreak", "[[line\nbreak]]"},
        {"back\\slash", ""},
        {"ends]]here\nx", ""},
        {"both ' \" and ]]", ""},
        {"\nleading break", ""},
        {"tail ]", "\"tail ]\""},
        {"'x\"]", ""},
        {"cr\r\nlf", ""},
        {"tab\there", ""},
    };
    for (const auto& c : cases) {
        std::string quoted = zd2::quoteLuaString(c.text);
        if (!c.quoted.empty()) {
            EXPECT_EQ(quoted, c.quoted);
        }
        ASSERT_TRUE(lbl::RunString(("back = " + quoted).c_str())) << quoted;
        EXPECT_EQ(globalString("back"), c.text) << quoted;
        // Through the property, too.
        gizmo->m_label = c.text;
        // The text form is itself a Lua expression: evaluating it and setting the result must
        // leave the label unchanged.
        run("g:setProperty('label', loadstring('return ' .. g:getPropertyAsString('label'))())");
        EXPECT_EQ(gizmo->m_label, c.text);
    }
}

std::string times(const std::string& text, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += text;
    return out;
}

// A text row keeps 8 KB and a name 1 KB, of well-formed UTF-8 whatever the level gives: characters of
// two, three and four bytes straddle the bound at odd offsets, a lead byte stands at the cut, and bytes
// that are no text are each kept as U+FFFD, so a name of stray bytes never becomes the empty name.
TEST_F(PropertiesTest, TextsAreKeptAsWellFormedUtf8WithinTheirLimits) {
    // U+FFFD takes three bytes, so replacing a single stray byte makes the text longer. The bound
    // therefore applies to the repaired text, not to the given one.
    const std::string r = "\xEF\xBF\xBD"; // U+FFFD
    const std::string e = "\xC3\xA9", euro = "\xE2\x82\xAC", smile = "\xF0\x9F\x98\x80";
    for (const auto& [row, bound] : {std::pair<const char*, std::size_t>{"label", 8192}, {"name", 1024}}) {
        // For the label, "x" and 4095 two-byte characters make 8191 bytes; one more would pass
        // 8192, so a byte stays unused. A broken lead byte three bytes before the bound leaves
        // just enough room for its replacement, but two bytes before it the replacement is
        // dropped. For a name of stray bytes, 1024 / 3 gives 341 replacements, or 1023 bytes.
        const struct {
            std::string text, kept;
        } cases[] = {
            {"x" + times(e, bound), "x" + times(e, (bound - 1) / 2)},
            {"xy" + times(euro, bound), "xy" + times(euro, (bound - 2) / 3)},
            {"xyz" + times(smile, bound), "xyz" + times(smile, (bound - 3) / 4)},
            {"x" + times(smile, bound), "x" + times(smile, (bound - 1) / 4)},
            {std::string(bound - 1, 'a') + euro, std::string(bound - 1, 'a')},
            {std::string(bound - 2, 'a') + "\xE2yz", std::string(bound - 2, 'a')},
            {std::string(bound - 3, 'a') + "\xE2yz", std::string(bound - 3, 'a') + r},
            {std::string(bound + 500, '\x80'), times(r, bound / 3)},
            {"\x80\x80", r + r},
            {"ab\xE2", "ab" + r},
            {"\xC0\xAF", r},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << row << " given " << c.text.size() << " bytes: "
                                            << testing::PrintToString(c.text.substr(0, 8)) << "...");
            lua_pushlstring(lbl::L, c.text.data(), c.text.size());
            lua_setglobal(lbl::L, "text");
            run(std::string("g:setProperty('") + row + "', text) back = g:getProperty('" + row + "')");
            // The name belongs to Object's table and the label to Gizmo's, so each bound is
            // checked on the member its row writes.
            const std::string& kept = std::string(row) == "name" ? gizmo->m_name : gizmo->m_label;
            EXPECT_EQ(kept, c.kept);
            EXPECT_TRUE(platform::isUtf8(kept));
            EXPECT_LE(kept.size(), bound);
            EXPECT_EQ(globalString("back"), kept);
        }
    }
}

TEST_F(PropertiesTest, SetPropertiesVisitsClassRowsFirstInNameOrderAndIgnoresUnknownKeys) {
    // Unlike setProperty, which raises an error for an unknown name, this call passes over the key
    // "unknown". The order in which the keys are written has no effect on the order of the hooks.
    run("g:setProperties({priority = 2, name = 'n', count = 5, weight = 3, unknown = 1, flag = false})");
    EXPECT_EQ(gizmo->m_name, "n");
    EXPECT_EQ(gizmo->m_count, 5);
    EXPECT_EQ(gizmo->m_weight, 3.0f);
    EXPECT_FALSE(gizmo->m_flag);
    // Gizmo's rows in name order ("count" before "priority"); Object's own "priority" row sets the
    // field again afterwards, without Gizmo's hook.
    EXPECT_EQ(hookLog(), (std::vector<std::string>{"count", "gizmo priority 2"}));
    EXPECT_EQ(gizmo->m_priority, 2);
}

TEST_F(PropertiesTest, PropertyListNamesEachFieldOnceWithoutHoles) {
    run("list = g:getPropertyList() n = #list text = table.concat(list, ',')");
    // Gizmo's nine names come first in order, then the one that only Object adds. The priority has
    // a row in both tables but is listed once, and skipping the second must not leave a nil, which
    // would upset # and table.concat.
    EXPECT_EQ(globalString("text"), "bits,count,flag,info,label,priority,tint,weight,where,name");
    EXPECT_EQ(globalNumber("n"), 10);
}

} // namespace
} // namespace world_test
