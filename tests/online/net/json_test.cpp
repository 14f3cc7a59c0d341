/*
 * Checks the JSON writer and reader against exact strings, and feeds the writer's output back to
 * the reader in a round trip. On the writing side, any misuse must leave the text empty, so a
 * caller can't send half a document. On the reading side, parsing yields either a whole tree or
 * nothing plus an error text. Lookups of the wrong kind answer with an absent value, so callers
 * need no kind check first. The depth limit is tested on both sides of its edge.
 */
#include "online/net/json_value.h"
#include "online/net/json_writer.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using net::JsonValue;
using net::JsonWriter;

TEST(JsonWriter, EscapesEveryStringItWrites) {
    JsonWriter w;
    w.beginObject()
        .key("name")
        .string("Ann \"the \\ cannon\"\n\xc3\xa9")
        .key("score")
        .integer(-42)
        .key("ratio")
        .number(0.5)
        .key("list")
        .beginArray()
        .boolean(true)
        .null()
        .endArray()
        .endObject();
    ASSERT_TRUE(w.ok());
    const std::string text = w.text();
    // The expected text has no spaces, keeps members in call order and leaves the two UTF-8 bytes
    // unescaped. A quote in the input becomes backslash and quote, and the line feed becomes
    // backslash and n.
    EXPECT_EQ(text, "{\"name\":\"Ann \\\"the \\\\ cannon\\\"\\n\xc3\xa9\",\"score\":-42,\"ratio\":0.5,"
                    "\"list\":[true,null]}");
    auto back = JsonValue::parse(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->stringAt("name"), "Ann \"the \\ cannon\"\n\xc3\xa9");
}

TEST(JsonWriter, CallsOutOfOrderOrBadValuesGiveNoText) {
    const struct {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; each one gets a
        // fresh writer, so a failed state can't carry over to the next case.
        void (*write)(JsonWriter&);
    } cases[] = {
        {"invalid UTF-8", [](JsonWriter& w) { w.beginArray().string("\xff").endArray(); }},
        {"a number as a key", [](JsonWriter& w) { w.beginObject().integer(1).integer(2).endObject(); }},
        {"an object left open", [](JsonWriter& w) { w.beginObject(); }},
        {"NaN", [](JsonWriter& w) { w.beginArray().number(std::nan("")).endArray(); }},
        {"two top-level values", [](JsonWriter& w) { w.beginArray().endArray().beginArray().endArray(); }},
    };
    for (const auto& c : cases) {
        JsonWriter w;
        c.write(w);
        // One check covers both kinds of mistake: a bad call, such as a number where a key is due,
        // and a missing one, such as an object never closed.
        EXPECT_EQ(w.text(), "") << c.what;
    }
}

TEST(JsonValue, ReadsAnswersAndAnswersAbsentForTheWrongKind) {
    // 1e400 is beyond the range of a double, yet it must not make the whole text unreadable: the
    // other members are still read below.
    auto v = JsonValue::parse(R"({"total": 3, "items": [{"points": 7, "gamer_name": "Ann"}], "big": 1e400,
                                  "f": 1.5, "ok": true, "none": null})");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->integerAt("total"), 3);
    EXPECT_EQ(v->stringAt("total"), std::nullopt);
    ASSERT_EQ(v->find("items")->elements().size(), 1u);
    EXPECT_EQ(v->find("items")->elements()[0].integerAt("points"), 7);
    // 1.5 isn't rounded or cut to 1: a number with a fraction has no integer value, though
    // asNumber still gives it.
    EXPECT_EQ(v->integerAt("f"), std::nullopt);
    EXPECT_EQ(v->find("f")->asNumber(), 1.5);
    EXPECT_EQ(v->find("ok")->asBoolean(), true);
    EXPECT_TRUE(v->find("none")->isNull());
    EXPECT_EQ(v->find("missing"), nullptr);
    // Looking up a name in an array gives null, just as a missing member does, and a number has an
    // empty element list.
    EXPECT_EQ(v->find("items")->find("x"), nullptr);
    EXPECT_TRUE(v->find("total")->elements().empty());
}

TEST(JsonValue, RefusesMalformedDeepAndInvalidText) {
    std::string deep(100000, '[');
    std::string error;
    for (const std::string& bad : {std::string("{\"a\":"), std::string("{} trailing"), std::string("[1,]"),
                                   std::string("\"\xff\""), deep, std::string("]["), std::string("")}) {
        EXPECT_FALSE(JsonValue::parse(bad, &error)) << bad.substr(0, 20);
        EXPECT_FALSE(error.empty());
    }
    // Exactly kMaxDepth nested arrays are still accepted; the test below adds one more level and
    // expects a refusal.
    std::string ok = std::string(JsonValue::kMaxDepth, '[') + std::string(JsonValue::kMaxDepth, ']');
    EXPECT_TRUE(JsonValue::parse(ok));
    EXPECT_TRUE(JsonValue::parse(R"(["[[[[", "\"{{{"])")) << "brackets inside strings do not count";
}

// Comments are no part of JSON; a comment once hid closing brackets from a count made before the tree
// was built, so the builder nested without limit and overflowed the stack.
TEST(JsonValue, CommentsAreRefusedAndCannotHideNesting) {
    // A count that took in the comment would go from 1 down to -199999 and back up to 1, so the
    // 200000 real openings would look shallow.
    std::string hidden = "[/*" + std::string(200000, ']') + "*/" + std::string(200000, '[');
    std::string error;
    EXPECT_FALSE(JsonValue::parse(hidden, &error));
    EXPECT_FALSE(JsonValue::parse("[1, // two\n 2]"));
    EXPECT_FALSE(JsonValue::parse("/* c */ {}"));
    std::string deep = std::string(JsonValue::kMaxDepth + 1, '[') + std::string(JsonValue::kMaxDepth + 1, ']');
    EXPECT_FALSE(JsonValue::parse(deep, &error));
    // The error must name the depth, so that the refusal isn't owed to some other complaint about
    // the text.
    EXPECT_NE(error.find("deep"), std::string::npos) << error;
}

} // namespace
