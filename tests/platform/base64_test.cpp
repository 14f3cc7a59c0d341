#include "platform/base64.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

using platform::Base64Layout;

std::vector<unsigned char> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(Base64, EncodesWithPaddingOnOneLine) {
    // RFC 4648, section 10.
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::base64Encode(bytes(c.text)), c.encoded) << c.text;
        std::vector<unsigned char> back;
        ASSERT_TRUE(platform::base64Decode(c.encoded, back)) << c.encoded;
        EXPECT_EQ(back, bytes(c.text));
    }
    const unsigned char all[] = {0x00, 0xFB, 0xFF, 0x3E, 0x7F};
    EXPECT_EQ(platform::base64Encode(all, sizeof all), "APv/Pn8=") << "the last two digits are + and /";
}

// Payloads are read strictly; property lists as other tools wrap them. The same text in both layouts.
TEST(Base64, StrictAndWrappedLayoutsAcceptWhatTheirWritersWrite) {
    const struct {
        const char* text;
        std::optional<std::string> strict, wrapped; // nullopt: refused
    } cases[] = {
        {"", "", ""},
        {"Zm9vYmFy", "foobar", "foobar"},
        {"Zg==", "f", "f"},
        {"Zm8=", "fo", "fo"},
        // White space and line breaks, as property-list writers wrap long data.
        {"Zm9v\nYmFy", std::nullopt, "foobar"},
        {"\tZm9v YmFy\r\n", std::nullopt, "foobar"},
        {" Zg = = ", std::nullopt, "f"},
        // Padding: optional and unlimited when wrapped, exactly as needed when strict.
        {"Zg", std::nullopt, "f"},
        {"Zm8", std::nullopt, "fo"},
        {"Zg=", std::nullopt, "f"},
        {"Zg===", std::nullopt, "f"},
        {"====", std::nullopt, ""},
        {"Z===", std::nullopt, std::nullopt},
        // Refused by both: a lone leftover digit, digits after padding, characters outside the alphabet.
        {"Z", std::nullopt, std::nullopt},
        {"Zm9vY", std::nullopt, std::nullopt},
        {"Zg==Zg==", std::nullopt, std::nullopt},
        {"Zm=v", std::nullopt, std::nullopt},
        {"Zg=a", std::nullopt, std::nullopt},
        {"Zm9-", std::nullopt, std::nullopt},
        {"Zm9_", std::nullopt, std::nullopt},
        {"Zm9v!A==", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        for (Base64Layout layout : {Base64Layout::Strict, Base64Layout::Wrapped}) {
            const auto& expected = layout == Base64Layout::Strict ? c.strict : c.wrapped;
            std::vector<unsigned char> out = bytes("kept");
            EXPECT_EQ(platform::base64Decode(c.text, out, layout), expected.has_value())
                << '"' << c.text << (layout == Base64Layout::Strict ? "\" strict" : "\" wrapped");
            EXPECT_EQ(out, bytes(expected ? *expected : "kept")) << c.text;
        }
    }
}

} // namespace
