/*
 * Checks that values survive being written and parsed again, and that malformed input is refused
 * with a message. The parameterised tests send their values through roundTrip once as XML and once
 * as binary. A file keeps only 64-bit integers and doubles, so scalars are compared with
 * expectSameAfterFile, which allows for that widening, while whole containers are compared with
 * plain equality. The remaining tests feed literal text to the parser or pin behaviour that
 * differs between the formats.
 */
#include "platform/plist/serialization.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace platform::plist;

// Errors are recorded without stopping, so the caller always gets a value; after a failed parse it
// is the placeholder string "unset".
Value roundTrip(const Value& in, Format format) {
    std::vector<unsigned char> bytes;
    std::string error;
    EXPECT_TRUE(serialize(in, format, bytes, &error)) << error;
    Value out = Value::string("unset");
    EXPECT_TRUE(parse(bytes.data(), bytes.size(), out, &error)) << error;
    return out;
}

// Same type after the file's widening (32-bit to 64-bit integers, float to double) and the same bits.
void expectSameAfterFile(const Value& written, const Value& read) {
    switch (written.type()) {
    case Type::Int32:
    case Type::Int64:
        // A fatal assertion leaves only this helper. It keeps the accessor below from running on
        // the wrong type, while the caller goes on to its next case.
        ASSERT_EQ(read.type(), Type::Int64);
        EXPECT_EQ(read.int64Value(), written.int64Value());
        break;
    case Type::Float:
    case Type::Double:
        ASSERT_EQ(read.type(), Type::Double);
        // NaN is unequal to itself, so it gets a check of its own that asks nothing of its bits.
        // Other numbers are compared bit by bit, which also tells 0.0 from -0.0. For a float the
        // reference is its widened value: 0.1f must return as the double nearest to that float,
        // not as 0.1.
        if (std::isnan(written.doubleValue()))
            EXPECT_TRUE(std::isnan(read.doubleValue()));
        else
            EXPECT_EQ(std::bit_cast<std::uint64_t>(read.doubleValue()),
                      std::bit_cast<std::uint64_t>(written.doubleValue()))
                << written.doubleValue() << " came back as " << read.doubleValue();
        break;
    default:
        EXPECT_EQ(read, written);
    }
}

// The class holds nothing of its own; it carries the format that GetParam returns in each run.
class PlistSerialization : public testing::TestWithParam<Format> {};

TEST_P(PlistSerialization, EveryScalarKindRoundTrips) {
    const std::pair<const char*, Value> cases[] = {
        {"true", Value::boolean(true)},
        {"false", Value::boolean(false)},
        {"zero", Value::int32(0)},
        {"negative int32", Value::int32(-5)},
        {"int32 min", Value::int32(std::numeric_limits<std::int32_t>::min())},
        {"int32 max", Value::int32(std::numeric_limits<std::int32_t>::max())},
        {"large int64", Value::int64(std::int64_t(1) << 40)},
        {"int64 min", Value::int64(std::numeric_limits<std::int64_t>::min())},
        {"int64 max", Value::int64(std::numeric_limits<std::int64_t>::max())},
        {"third", Value::real64(1.0 / 3.0)},
        {"negative double", Value::real64(-123456.789e-30)},
        {"denormal", Value::real64(std::numeric_limits<double>::denorm_min())},
        {"largest double", Value::real64(std::numeric_limits<double>::max())},
        {"minus infinity", Value::real64(-std::numeric_limits<double>::infinity())},
        {"nan", Value::real64(std::numeric_limits<double>::quiet_NaN())},
        {"float", Value::real32(0.1f)},
        {"ascii", Value::string("plain text")},
        {"non-ASCII", Value::string("héllo wörld – 日本語 😀")},
        {"markup and controls", Value::string("a<b>&c\"d'e ]]> \t\n\x01")},
        {"empty string", Value::string("")},
        {"data", Value::data({0, 1, 2, 0xfe, 0xff})},
        {"empty data", Value::data({})},
        {"date", Value::date(Date{86400.0 * 365})},
    };
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        // Inside a dictionary, as the stores keep them, and at the top level.
        Value in = Value::dictionary({{name, value}});
        Value out = roundTrip(in, GetParam());
        ASSERT_TRUE(out.isDictionary());
        ASSERT_EQ(out.dictionaryValue()->count(name), 1u);
        expectSameAfterFile(value, out.dictionaryValue()->at(name));
        // The same value again with no dictionary around it, since a list may have a bare scalar
        // as its top.
        expectSameAfterFile(value, roundTrip(value, GetParam()));
    }
}

TEST_P(PlistSerialization, NestedContainersRoundTrip) {
    // The numbers here are already 64-bit integers and doubles, so nothing is widened and plain
    // equality holds. An empty key, a non-ASCII key and empty containers are included because they
    // are easily lost or merged on the way.
    Value in = Value::dictionary({
        {"", Value::string("empty key")},
        {"é-key", Value::boolean(true)},
        {"group", Value::dictionary({{"scores", Value::dictionary({{"level 1", Value::int64(3)}})},
                                     {"empty", Value::dictionary()}})},
        {"list", Value::array({Value::string("a"), Value::array(), Value::data({9}),
                               Value::dictionary({{"x", Value::real64(0.25)}})})},
    });
    EXPECT_EQ(roundTrip(in, GetParam()), in);
}

// The last argument names each run. GoogleTest needs these names to be unique, and everything but
// XML is called "Binary", so a further format would need a name of its own here.
INSTANTIATE_TEST_SUITE_P(Formats, PlistSerialization, testing::Values(Format::Xml, Format::Binary),
                         [](const auto& info) { return info.param == Format::Xml ? "Xml" : "Binary"; });

// This and the tests below run once and pick their format themselves. They can share the suite
// name because the parameterised tests are registered under the prefix "Formats/".
TEST(PlistSerialization, XmlLosesTheSignOfNegativeZeroAndDateFractions) {
    // Known limits of the XML writer; the hashed store relies on hashing what comes back, not what went in.
    const Value negZero = roundTrip(Value::real64(-0.0), Format::Xml);
    EXPECT_EQ(negZero.doubleValue(), 0.0);
    // 0.0 and -0.0 compare equal, so the check above passes for either; the sign bit alone shows
    // the loss.
    EXPECT_FALSE(std::signbit(negZero.doubleValue()));
    EXPECT_TRUE(std::signbit(roundTrip(Value::real64(-0.0), Format::Binary).doubleValue()));

    // XML writes a date as text in whole seconds, so 10.5 comes back as 10. Binary stores the
    // seconds as a double and keeps the half.
    EXPECT_EQ(roundTrip(Value::date(Date{10.5}), Format::Xml).dateValue()->seconds, 10.0);
    EXPECT_EQ(roundTrip(Value::date(Date{10.5}), Format::Binary).dateValue()->seconds, 10.5);
}

TEST(PlistSerialization, RejectsWhatIsNotAPropertyList) {
    // The truncated binary is given with its length: 8 bytes of header and 3 of a dictionary,
    // ending before any offset table or trailer.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"garbage", "garbage"},
        {"truncated XML", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><integer>1"},
        {"truncated binary", std::string("bplist00\xd1\x01\x02", 11)},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        // The output is filled first to show that a refused parse does not touch it.
        Value out = Value::string("untouched");
        std::string error;
        EXPECT_FALSE(parse(text.data(), text.size(), out, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(out, Value::string("untouched"));
    }
}

TEST(PlistSerialization, ReadsAnyTopLevelValue) {
    const std::string array = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>-1</integer>"
                              "<real>2.5</real></array></plist>";
    Value out;
    ASSERT_TRUE(parse(array.data(), array.size(), out));
    EXPECT_EQ(out, Value::array({Value::int64(-1), Value::real64(2.5)}));
}

// XML lists are read by our own builder: what other writers put in a list reads the same as it does
// with the library that writes ours, and anything else is refused rather than guessed at.
TEST(PlistSerialization, XmlWrittenByOtherToolsReadsWhole) {
    // The text opens with the UTF-8 byte order mark, which must be skipped before the XML
    // declaration.
    const std::string text =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\"><!-- a comment --><dict>\n"
        "  <key>text</key><string>a&lt;b&amp;c&#x41;&#66;<![CDATA[<raw>]]>&#233;</string>\n"
        "  <key>empty</key><string/>\n"
        "  <key>numbers</key><array><integer> -5 </integer><integer>0x10</integer><real>2.5</real>"
        "<true/><false></false></array>\n"
        "  <key>data</key><data>\n  AAE=\n</data>\n"
        "  <key>when</key><date>2001-01-02T00:00:10Z</date>\n"
        "  <key>nothing</key><dict/>\n"
        "</dict></plist>\n";
    Value out;
    std::string error;
    ASSERT_TRUE(parse(text.data(), text.size(), out, &error)) << error;
    Dictionary expected;
    // Plain text, named and numeric references and a CDATA section are joined into one string:
    // &#x41; gives A, &#66; gives B, and &#233; gives é, the two bytes C3 A9 in UTF-8.
    expected["text"] = Value::string("a<b&cAB<raw>\xC3\xA9");
    expected["empty"] = Value::string("");
    // Spaces around an integer are ignored, and 0x10 is read as hexadecimal, giving 16.
    expected["numbers"] = Value::array(
        {Value::int64(-5), Value::int64(16), Value::real64(2.5), Value::boolean(true), Value::boolean(false)});
    expected["data"] = Value::data({0, 1});
    // Dates count seconds from the start of 2001 in UTC: one day and ten seconds is 86400 + 10 =
    // 86410.
    expected["when"] = Value::date(Date{86410});
    expected["nothing"] = Value::dictionary();
    EXPECT_EQ(out, Value::dictionary(expected));

    // Among these are a dictionary value without a key, a closing tag that does not match, two
    // top-level values, and an element inside a string. In the last one F0 opens a four-byte UTF-8
    // sequence that "ar" does not continue; the literal is split there so that the "a" is not
    // taken as another hex digit.
    for (const char* bad : {"<plist><dict><integer>1</integer></dict></plist>", "<plist><string>a</strong></plist>",
                            "<plist><integer>x</integer></plist>", "<plist><string>&bogus;</string></plist>",
                            "<plist><data>A</data></plist>", "<plist><array></dict></plist>",
                            "<plist><string>a</string><string>b</string></plist>", "<plist><date>yesterday</date></plist>",
                            "<plist><unknown/></plist>", "<plist><string>a<b/></string></plist>",
                            "<plist><string>\xF0" "ar</string></plist>"}) {
        EXPECT_FALSE(parse(bad, std::strlen(bad), out, &error)) << bad;
    }
}

TEST(PlistSerialization, DateOutsideTheFileRangeIsRefused) {
    std::vector<unsigned char> bytes;
    std::string error;
    // 1e12 seconds is some 31,700 years past 2001, so the year no longer fits the four digits of
    // an XML date.
    EXPECT_FALSE(serialize(Value::date(Date{1e12}), Format::Xml, bytes, &error));
    EXPECT_FALSE(error.empty());
    // The date sits inside an array to show that a refusal deep in the tree fails the whole write.
    // Binary could hold the bits of a NaN, yet it is refused there too.
    EXPECT_FALSE(serialize(Value::array({Value::date(Date{NAN})}), Format::Binary, bytes, &error));
}

} // namespace
