// Property lists shaped to break the parser: nesting deep enough to overflow the stack, shared objects
// that expand to billions of copies, containers that hold themselves. Each is refused before parsing,
// quickly and without recursion; lists of ordinary shape still parse.

#include "platform/plist/nesting.h"
#include "platform/plist/serialization.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace platform::plist;

std::string nestedXml(std::size_t depth, const std::string& open = "<array>", const std::string& close = "</array>") {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    for (std::size_t i = 0; i < depth; ++i)
        text += open;
    text += "<integer>1</integer>";
    for (std::size_t i = 0; i < depth; ++i)
        text += close;
    return text + "</plist>\n";
}

/// A binary list of arrays: object i holds the objects listed in refs[i]; an object with no refs is
/// the integer 0. Object 0 is the top.
std::string binaryOf(const std::vector<std::vector<std::uint32_t>>& refs) {
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    auto bigEndian = [&](std::uint64_t value, int width) {
        for (int i = width - 1; i >= 0; --i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    for (const auto& children : refs) {
        offsets.push_back(out.size());
        if (children.empty()) {
            out += static_cast<char>(0x10);
            out += static_cast<char>(0);
            continue;
        }
        if (children.size() < 15) {
            out += static_cast<char>(0xA0 | children.size());
        } else {
            out += static_cast<char>(0xAF);
            out += static_cast<char>(0x12);
            bigEndian(children.size(), 4);
        }
        for (std::uint32_t child : children)
            bigEndian(child, 4);
    }
    const std::uint64_t table = out.size();
    for (std::uint64_t offset : offsets)
        bigEndian(offset, 4);
    out += std::string(6, '\0');
    out += static_cast<char>(4); // offset size
    out += static_cast<char>(4); // reference size
    bigEndian(refs.size(), 8);
    bigEndian(0, 8);
    bigEndian(table, 8);
    return out;
}

/// depth arrays, each holding the next `width` times; the last holds the integer 0.
std::string binaryChain(std::size_t depth, std::size_t width = 1) {
    std::vector<std::vector<std::uint32_t>> refs(depth + 1);
    for (std::size_t i = 0; i < depth; ++i)
        refs[i].assign(width, static_cast<std::uint32_t>(i + 1));
    return binaryOf(refs);
}

bool parses(const std::string& bytes, std::string* error = nullptr) {
    Value out;
    return parse(bytes.data(), bytes.size(), out, error);
}

TEST(PlistNesting, OrdinaryShapesParse) {
    std::string error;
    EXPECT_TRUE(parses(nestedXml(kMaxNesting - 1), &error)) << error;
    EXPECT_TRUE(parses(nestedXml(kMaxNesting - 1, "<dict><key>k</key>", "</dict>"), &error)) << error;
    EXPECT_TRUE(parses(binaryChain(kMaxNesting - 1), &error)) << error;
    // One object shared by many places is fine while the copies stay few.
    EXPECT_TRUE(parses(binaryChain(10, 2), &error)) << error;
    // Tags inside comments and empty containers do not nest.
    std::string commented = nestedXml(1);
    commented.insert(commented.find("<array>"), "<!--" + std::string(10000, 'x') + "<array><array><array>-->");
    EXPECT_TRUE(parses(commented, &error)) << error;
    std::string empties = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array>";
    for (int i = 0; i < 1000; ++i)
        empties += "<array/><dict/>";
    EXPECT_TRUE(parses(empties + "</array></plist>", &error)) << error;
}

TEST(PlistNesting, HostileShapesAreRefusedBeforeParsing) {
    std::vector<std::vector<std::uint32_t>> loop{{1}, {0}};
    const std::pair<const char*, std::string> cases[] = {
        {"XML one level too deep", nestedXml(kMaxNesting + 1)},
        {"XML deep enough to overflow the stack", nestedXml(300000)},
        {"XML dictionaries too deep", nestedXml(5000, "<dict><key>k</key>", "</dict>")},
        {"binary one level too deep", binaryChain(kMaxNesting + 1)},
        {"binary deep enough to overflow the stack", binaryChain(300000)},
        {"binary sharing that expands to 2^60 values", binaryChain(60, 2)},
        {"binary array holding itself", binaryOf(loop)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        std::string why;
        EXPECT_FALSE(withinParseLimits(bytes.data(), bytes.size(), why));
        EXPECT_FALSE(why.empty());
        std::string error;
        EXPECT_FALSE(parses(bytes, &error));
        EXPECT_NE(error.find("refused"), std::string::npos) << error;
    }
}

// A processing instruction or a comment holding closing tags once fooled a count made on the text before
// parsing, while the parser still nested every level: the count is now kept by the builder itself.
TEST(PlistNesting, NestingHiddenFromATextScanIsStillRefused) {
    const std::pair<const char*, std::string> hiding[] = {
        {"processing instruction", "<array><?x ></array>?>"},
        {"comment", "<array><!-- </array> -->"},
        {"CDATA-looking comment", "<array><!--[CDATA[ ]]></array>-->"},
    };
    for (const auto& [name, unit] : hiding) {
        SCOPED_TRACE(name);
        for (std::size_t depth : {kMaxNesting + 1, std::size_t(300000)}) {
            std::string text = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
            for (std::size_t i = 0; i < depth; ++i)
                text += unit;
            text += "<integer>1</integer>";
            for (std::size_t i = 0; i < depth; ++i)
                text += "</array>";
            std::string error;
            EXPECT_FALSE(parses(text + "</plist>", &error));
            EXPECT_NE(error.find("refused"), std::string::npos) << error;
        }
    }
}

TEST(PlistNesting, MalformedBinaryIsLeftToTheParser) {
    std::string truncated = binaryChain(3);
    truncated.resize(truncated.size() - 40);
    std::string badTable = binaryChain(3);
    badTable[badTable.size() - 1] = '\x7F'; // table offset past the end
    std::string badRef = binaryOf({{1}, {}});
    badRef[8 + 1 + 3] = 9; // a reference to an object that does not exist
    for (const std::string& bytes : {truncated, badTable, badRef, std::string("bplist00"), std::string("<")}) {
        std::string why;
        EXPECT_TRUE(withinParseLimits(bytes.data(), bytes.size(), why)) << why;
        EXPECT_FALSE(parses(bytes));
    }
}

} // namespace
