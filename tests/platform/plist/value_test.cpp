/*
 * Pins how a Value converts, compares and copies. Conversions do not fail: a value of another kind
 * reads as the number 0, and one too large for the result is cut down by a rule that depends on
 * its type. Equality and compareNumbers answer different questions: boolean true and int32 1 are
 * unequal as values, yet compareNumbers returns 0 for them.
 */
#include "platform/plist/value.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using platform::plist::Dictionary;
using platform::plist::Type;
using platform::plist::Value;

// One value together with what each conversion must make of it; the name labels the row when a
// check fails.
struct NumberCase {
    const char* name;
    Value value;
    bool asBool;
    std::int32_t asInt;
    double asDouble;
    char code;
};

TEST(PlistValue, NumberConversionsFollowTheKind) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Integers and doubles shrink to 32 bits differently. The integer 2^32 + 5 = 4294967301 keeps
    // its low 32 bits and gives 5, while the double 1e20 stops at the largest 32-bit integer.
    const NumberCase cases[] = {
        {"true", Value::boolean(true), true, 1, 1.0, 'c'},
        {"false", Value::boolean(false), false, 0, 0.0, 'c'},
        {"int32 negative", Value::int32(-7), true, -7, -7.0, 'i'},
        {"int64 keeps low 32 bits", Value::int64((std::int64_t(1) << 32) + 5), true, 5, 4294967301.0, 'q'},
        {"int64 negative", Value::int64(-3), true, -3, -3.0, 'q'},
        {"double truncates toward zero", Value::real64(2.75), true, 2, 2.75, 'd'},
        {"negative double truncates toward zero", Value::real64(-2.75), true, -2, -2.75, 'd'},
        {"huge double saturates", Value::real64(1e20), true, std::numeric_limits<std::int32_t>::max(), 1e20,
         'd'},
        {"huge negative double saturates", Value::real64(-1e20), true,
         std::numeric_limits<std::int32_t>::min(), -1e20, 'd'},
        {"float", Value::real32(0.5f), true, 0, 0.5, 'f'},
        {"zero double is false", Value::real64(-0.0), false, 0, -0.0, 'd'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.value.isNumber());
        EXPECT_EQ(c.value.boolValue(), c.asBool);
        EXPECT_EQ(c.value.intValue(), c.asInt);
        // Exact comparison is right here, since each row's number is held by a double without
        // rounding; 4294967301 is far below 2^53.
        EXPECT_EQ(c.value.doubleValue(), c.asDouble);
        EXPECT_EQ(c.value.typeCode(), c.code);
    }
    // NaN stays out of the table because it would fail the equality check on doubleValue. As an
    // integer it reads as 0, yet as a boolean it is true.
    EXPECT_EQ(Value::real64(nan).intValue(), 0);
    EXPECT_EQ(Value::real64(nan).int64Value(), 0);
    EXPECT_TRUE(Value::real64(nan).boolValue());
}

TEST(PlistValue, OtherClassesAreNotNumbers) {
    // The string "12" is included to show that text is not parsed into a number.
    for (const Value& v : {Value::string("12"), Value::data({1}), Value::array(), Value::dictionary()}) {
        EXPECT_FALSE(v.isNumber());
        EXPECT_EQ(v.intValue(), 0);
        EXPECT_EQ(v.typeCode(), 0);
    }
    // A default-constructed value is a dictionary, so there is no separate null state to test for.
    EXPECT_EQ(Value().type(), Type::Dictionary);
    EXPECT_STREQ(platform::plist::typeName(Type::Int64), "int64");
    EXPECT_STREQ(platform::plist::typeName(Type::Dictionary), "dictionary");
}

TEST(PlistValue, CompareNumbersIsExactAcrossKinds) {
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    // 2^63 as a double is one above the largest 64-bit integer; a comparison through double would call
    // them equal.
    EXPECT_LT(Value::compareNumbers(Value::int64(big), Value::real64(9223372036854775808.0)), 0);
    // As doubles, 2^63 - 2 and 2^63 - 1 both round to 2^63, so two integers must be compared as
    // integers to be told apart.
    EXPECT_LT(Value::compareNumbers(Value::int64(big - 1), Value::int64(big)), 0);
    EXPECT_EQ(Value::compareNumbers(Value::boolean(true), Value::int32(1)), 0);
    // Truncating 1.5 to an integer before comparing would make the two equal.
    EXPECT_GT(Value::compareNumbers(Value::real32(1.5f), Value::int32(1)), 0);
    EXPECT_EQ(Value::compareNumbers(Value::real64(-0.0), Value::int64(0)), 0);
    EXPECT_LT(Value::compareNumbers(Value::int32(-1), Value::int64(0)), 0);
}

TEST(PlistValue, CopiesAreDeep) {
    Dictionary inner{{"n", Value::int32(1)}};
    Value original = Value::dictionary({{"group", Value::dictionary(inner)}});
    // The change below is made two levels down. Had the copy shared its inner dictionary with the
    // original, the original would read 2 as well.
    Value copy = original;
    (*(*copy.dictionaryValue())["group"].dictionaryValue())["n"] = Value::int32(2);
    EXPECT_EQ(original.dictionaryValue()->at("group").dictionaryValue()->at("n").intValue(), 1);
    EXPECT_NE(original, copy);

    // The nested change must travel with the move, so the new owner reads 2.
    Value moved = std::move(copy);
    EXPECT_EQ(moved.dictionaryValue()->at("group").dictionaryValue()->at("n").intValue(), 2);
    // A moved-from value is still a usable (empty) container.
    ASSERT_NE(copy.dictionaryValue(), nullptr);
}

TEST(PlistValue, EqualityComparesTypeAndContent) {
    EXPECT_NE(Value::int32(1), Value::int64(1));
    EXPECT_NE(Value::int32(1), Value::boolean(true));
    EXPECT_EQ(Value::string("é"), Value::string("é"));
    EXPECT_EQ(Value::array({Value::data({1, 2})}), Value::array({Value::data({1, 2})}));
    // The arrays differ in one byte of a nested element, so equality has to look into the contents
    // and not stop at types and sizes.
    EXPECT_NE(Value::array({Value::data({1, 2})}), Value::array({Value::data({1, 3})}));
}

} // namespace
