/*
 * Checks the event-driven JSON parser by turning each callback into a short text token and
 * comparing the whole sequence with an expected list. The table-driven test also ties the parser's
 * result to its log, since the failure message must appear exactly when parsing fails. Separate
 * tests cover the nesting limit and a parse with an empty callback. Each parse gets a fresh
 * recorder, because tokens pile up in it and are never cleared.
 */
#include "core/json.h"
#include "platform/log.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Records every token as text: "{", "}", "[", "]", "i:5", "f:1.5", "null", "true", "false", "s:x", "k:x".
struct Tokens {
    std::vector<std::string> seen;
    void onEvent(void* payload) {
        const auto* e = static_cast<const json::ParseEvent*>(payload);
        switch (e->type) {
        case json::ARRAY_BEGIN:
            seen.push_back("[");
            break;
        case json::ARRAY_END:
            seen.push_back("]");
            break;
        case json::OBJECT_BEGIN:
            seen.push_back("{");
            break;
        case json::OBJECT_END:
            seen.push_back("}");
            break;
        case json::INTEGER:
            seen.push_back("i:" + std::to_string(e->value->integer));
            break;
        case json::FLOAT: {
            char buffer[64];
            // %g keeps six significant digits and drops trailing zeros, so 3e2 is recorded as
            // "f:300" and 92233720368547758070 as "f:9.22337e+19"; expected tokens must be written
            // in that form.
            std::snprintf(buffer, sizeof buffer, "f:%g", e->value->number);
            seen.push_back(buffer);
            break;
        }
        case json::NULL_VALUE:
            seen.push_back("null");
            break;
        case json::TRUE_VALUE:
            seen.push_back("true");
            break;
        case json::FALSE_VALUE:
            seen.push_back("false");
            break;
        case json::STRING:
        case json::OBJECT_KEY:
            // The text must be NUL-terminated just past its length, while the token itself is
            // built from the length, so a NUL inside the text would not cut it short.
            EXPECT_EQ(e->value->text[e->value->length], '\0');
            seen.push_back((e->type == json::STRING ? "s:" : "k:") +
                           std::string(e->value->text, e->value->length));
            break;
        default:
            seen.push_back("?");
        }
        // Only these four kinds carry a value; brackets, null, true and false must arrive with a
        // null pointer.
        const bool has_value = e->type == json::INTEGER || e->type == json::FLOAT ||
                               e->type == json::STRING || e->type == json::OBJECT_KEY;
        EXPECT_EQ(e->value != nullptr, has_value) << json::eventTypeName(e->type);
    }
};

struct ParseCase {
    const char* name;
    std::string text;
    bool ok;
    // For bad input these are the tokens delivered before the error: "[1, tru]" still yields "["
    // and "i:1".
    std::vector<std::string> tokens;
};

class JsonParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(JsonParse, DeliversTheTokensAndTellsGoodFromBad) {
    const ParseCase& c = GetParam();
    platform::LogCapture log;
    Tokens t;
    EXPECT_EQ(json::parse(c.text, evt::memberCallback(&t, &Tokens::onEvent)), c.ok);
    EXPECT_EQ(t.seen, c.tokens);
    EXPECT_EQ(log.contains("Failed to parse JSON data!"), !c.ok);
}

// The name of each case becomes part of the test's name, so it must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Json, JsonParse,
    ::testing::Values(
        ParseCase{"every_kind",
                  R"({"a": [1, -2.5, 3e2, null, true, false, "x"], "b": {}})",
                  true,
                  {"{", "k:a", "[", "i:1", "f:-2.5", "f:300", "null", "true", "false", "s:x", "]", "k:b", "{",
                   "}", "}"}},
        ParseCase{"comments", "/* c */ [1, // line\n 2]", true, {"[", "i:1", "i:2", "]"}},
        ParseCase{"non_ascii_and_invalid_utf8",
                  "[\"caf\xc3\xa9\", \"\xff\xfe\"]",
                  true,
                  {"[", "s:caf\xc3\xa9", "s:\xff\xfe", "]"}},
        ParseCase{"escapes", R"(["a\nb\u0041"])", true, {"[", "s:a\nbA", "]"}},
        ParseCase{"int64_limits",
                  "[9223372036854775807, -9223372036854775808]",
                  true,
                  {"[", "i:9223372036854775807", "i:-9223372036854775808", "]"}},
        ParseCase{"too_large_for_int64", "[92233720368547758070]", true, {"[", "f:9.22337e+19", "]"}},
        ParseCase{"truncated", R"({"frames": [1, 2)", false, {"{", "k:frames", "[", "i:1", "i:2"}},
        ParseCase{"garbage_after_value", "[1] x", false, {"[", "i:1", "]"}},
        ParseCase{"bad_token", "[1, tru]", false, {"[", "i:1"}}, ParseCase{"empty", "", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Json, NestingIsLimitedTo127Levels) {
    Tokens t;
    const std::string deep127 = std::string(127, '[') + std::string(127, ']');
    EXPECT_TRUE(json::parse(deep127, evt::memberCallback(&t, &Tokens::onEvent)));
    // One event for each bracket: 127 openings plus 127 closings make 254.
    EXPECT_EQ(t.seen.size(), 254u);

    Tokens u;
    const std::string deep128 = std::string(128, '[') + std::string(128, ']');
    EXPECT_FALSE(json::parse(deep128, evt::memberCallback(&u, &Tokens::onEvent)));
    EXPECT_EQ(u.seen.size(), 127u); // the events before the 128th opening
}

TEST(Json, AnEmptyCallbackStillParses) {
    EXPECT_TRUE(json::parse("{\"a\": 1}", evt::Callback()));
}

} // namespace
