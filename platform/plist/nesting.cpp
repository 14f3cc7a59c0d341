/*
 * Measures how deeply a property list nests and how many values it holds before a parser builds
 * anything from it. withinParseLimits picks the binary walk for data starting with "bplist" and
 * the XML scan for the rest. Both stop at the first limit exceeded and put the reason in `why`. A
 * true result means only that no limit was seen to be exceeded: malformed binary data also gives
 * true, so the parser must still check the format itself. Neither walk recurses, so deep input
 * cannot exhaust the call stack here.
 */
#include "platform/plist/nesting.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::plist {
namespace {

// The length is compared first, so memcmp never reads past `end`.
bool startsWith(const unsigned char* p, const unsigned char* end, const char* text) {
    const std::size_t n = std::strlen(text);
    return static_cast<std::size_t>(end - p) >= n && std::memcmp(p, text, n) == 0;
}

/// Position just past the first occurrence of `text` at or after p, or end.
const unsigned char* skipPast(const unsigned char* p, const unsigned char* end, const char* text) {
    const std::size_t n = std::strlen(text);
    // p never moves beyond `end`, which keeps the unsigned difference from wrapping. An unclosed
    // comment therefore returns `end` and finishes the scan.
    for (; static_cast<std::size_t>(end - p) >= n; ++p) {
        if (std::memcmp(p, text, n) == 0)
            return p + n;
    }
    return end;
}

bool isNameChar(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == ':' || c == '.';
}

/// XML: counts open <array> and <dict> elements; comments, CDATA and declarations are skipped.
bool xmlWithinLimits(const unsigned char* p, const unsigned char* end, std::string& why,
                     std::size_t maxNesting, std::size_t maxValues) {
    std::size_t depth = 0;
    std::size_t elements = 0;
    while (p < end) {
        if (*p != '<') {
            ++p;
            continue;
        }
        if (startsWith(p, end, "<!--")) {
            p = skipPast(p + 4, end, "-->");
            continue;
        }
        if (startsWith(p, end, "<![CDATA[")) {
            p = skipPast(p + 9, end, "]]>");
            continue;
        }
        // This must come after the comment and CDATA tests, since both also begin with "<!" and
        // may contain a '>' before their real end.
        if (startsWith(p, end, "<?") || startsWith(p, end, "<!")) {
            p = skipPast(p + 2, end, ">");
            continue;
        }
        const bool closing = startsWith(p, end, "</");
        const unsigned char* name = p + (closing ? 2 : 1);
        const unsigned char* nameEnd = name;
        while (nameEnd < end && isNameChar(*nameEnd))
            ++nameEnd;
        const unsigned char* tagEnd = nameEnd;
        while (tagEnd < end && *tagEnd != '>')
            ++tagEnd;
        // "<dict/>" counts as an element but opens no level, as no closing tag will follow to take
        // the level back.
        const bool selfClosing = tagEnd < end && tagEnd > nameEnd && tagEnd[-1] == '/';
        const std::size_t length = static_cast<std::size_t>(nameEnd - name);
        const bool container = (length == 5 && std::memcmp(name, "array", 5) == 0) ||
                               (length == 4 && std::memcmp(name, "dict", 4) == 0);
        // Every opening tag counts, including <key> and the outer <plist>, so the total runs
        // higher than the number of stored values.
        if (!closing && length > 0 && ++elements > maxValues) {
            why = "more than " + std::to_string(maxValues) + " values";
            return false;
        }
        // A stray closing tag leaves depth at 0 instead of wrapping the unsigned counter.
        if (container && closing) {
            if (depth > 0)
                --depth;
        } else if (container && !selfClosing && ++depth > maxNesting) {
            why = "nested deeper than " + std::to_string(maxNesting) + " levels";
            return false;
        }
        p = tagEnd < end ? tagEnd + 1 : end;
    }
    return true;
}

// Holds at most 8 bytes; callers keep n within that. The bytes 01 00 give 256.
std::uint64_t bigEndian(const unsigned char* p, std::size_t n) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < n; ++i)
        value = (value << 8) | p[i];
    return value;
}

/// Binary: walks the object graph from the top object with an explicit stack, measuring the nesting
/// of containers and how many values the parser would make (a shared object counts at every place).
bool binaryWithinLimits(const unsigned char* bytes, std::size_t size, std::string& why,
                        std::size_t maxNesting, std::size_t maxValues) {
    if (size < 8 + 32)
        return true;
    const unsigned char* trailer = bytes + size - 32;
    const std::size_t offsetSize = trailer[6];
    const std::size_t refSize = trailer[7];
    const std::uint64_t count = bigEndian(trailer + 8, 8);
    const std::uint64_t top = bigEndian(trailer + 16, 8);
    const std::uint64_t table = bigEndian(trailer + 24, 8);
    const std::size_t body = size - 32;
    // Dividing the space left, rather than multiplying count by offsetSize, avoids overflow on
    // huge counts. Past this test the whole offset table lies within the body, and count is at
    // most the file's size, which also bounds the three vectors below.
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || count == 0 || top >= count ||
        table > body || count > (body - table) / offsetSize)
        return true; // malformed: the parser refuses it

    struct Children {
        std::uint64_t first = 0; ///< byte position of the first reference
        std::uint64_t count = 0; ///< references
    };
    // The references of a container object; none for any other object or a malformed one.
    auto childrenOf = [&](std::uint64_t object) {
        Children none;
        // Needs object < count, which is checked for the top object above and for each child
        // before it is pushed.
        const std::uint64_t offset = bigEndian(bytes + table + object * offsetSize, offsetSize);
        if (offset >= body)
            return none;
        // The high four bits give the kind: 0xA is an array, 0xC a set and 0xD a dictionary.
        const unsigned type = bytes[offset] >> 4;
        if (type != 0xA && type != 0xC && type != 0xD)
            return none;
        std::uint64_t n = bytes[offset] & 0x0F;
        std::uint64_t first = offset + 1;
        // A low nibble of 15 means the real count follows as an integer object, whose own low
        // nibble is the power of two of its width. For DF 11 01 00 the width is 2, n becomes 256
        // and the references start at offset + 4.
        if (n == 0x0F) {
            if (first >= body || (bytes[first] >> 4) != 0x1)
                return none;
            const std::size_t width = std::size_t(1) << (bytes[first] & 0x0F);
            if (width > 8 || first + 1 + width > body)
                return none;
            n = bigEndian(bytes + first + 1, width);
            first += 1 + width;
        }
        // A dictionary stores one reference per key and one per value, so 256 entries have 512
        // references. Bounding n first keeps the doubling from wrapping.
        if (type == 0xD) {
            if (n > body)
                return none;
            n *= 2;
        }
        // Ensures that every reference read later through first and count lies inside the body.
        if (n > (body - first) / refSize)
            return none;
        return Children{first, n};
    };

    // Open marks objects on the stack, the ancestors of the one being visited; Done marks those
    // whose depth and value count are final.
    enum : unsigned char { Unvisited, Open, Done };
    std::vector<unsigned char> state(count, Unvisited);
    std::vector<std::uint32_t> depthOf(count, 0);
    std::vector<std::uint64_t> valuesOf(count, 0);
    struct Frame {
        std::uint64_t object;
        Children children;
        std::uint64_t next;
    };
    std::vector<Frame> stack;
    stack.push_back({top, childrenOf(top), 0});
    state[top] = Open;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < frame.children.count) {
            const std::uint64_t child =
                bigEndian(bytes + frame.children.first + frame.next * refSize, refSize);
            // Advanced before any push, because push_back may move the stack's storage and leave
            // `frame` dangling.
            ++frame.next;
            if (child >= count)
                return true; // malformed
            // An Open child is an ancestor of this object, so following it would never end. A Done
            // child is merely shared: it is not walked again and its stored results are reused.
            if (state[child] == Open) {
                why = "an array or dictionary that contains itself";
                return false;
            }
            if (state[child] == Unvisited) {
                // With maxNesting 2, an array in an array holding a string puts three frames on
                // the stack and passes; a fourth frame is refused.
                if (stack.size() > maxNesting) {
                    why = "nested deeper than " + std::to_string(maxNesting) + " levels";
                    return false;
                }
                state[child] = Open;
                stack.push_back({child, childrenOf(child), 0});
            }
            continue;
        }
        // Every child is done: this object's nesting and expanded size are known.
        const Frame done = frame;
        // `done` is a copy because this call destroys the frame that `frame` refers to.
        stack.pop_back();
        std::uint32_t depth = 0;
        // The object itself counts as one. Ten references to an array that refers ten times to one
        // string give 1 + 10 * 11 = 111 values, though only three objects are stored.
        std::uint64_t values = 1;
        for (std::uint64_t i = 0; i < done.children.count; ++i) {
            const std::uint64_t child = bigEndian(bytes + done.children.first + i * refSize, refSize);
            if (child >= count)
                continue;
            depth = std::max(depth, depthOf[child]);
            values += valuesOf[child];
            // Checking after each addition stops the sum early, so repeated sharing cannot grow it
            // until it wraps.
            if (values > maxValues) {
                why = "more than " + std::to_string(maxValues) + " values";
                return false;
            }
        }
        depthOf[done.object] = depth + (done.children.count > 0 ? 1 : 0);
        // The stack test sees only the path by which an object was first reached. A shared object
        // met again at a deeper place is already Done and never pushed, so its depth is caught
        // here instead.
        if (depthOf[done.object] > maxNesting) {
            why = "nested deeper than " + std::to_string(maxNesting) + " levels";
            return false;
        }
        valuesOf[done.object] = values;
        state[done.object] = Done;
    }
    return true;
}

} // namespace

bool withinParseLimits(const void* bytes, std::size_t size, std::string& why, std::size_t maxNesting,
                       std::size_t maxValues) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    // No data means nothing to exceed a limit; returning here also keeps a null pointer away from
    // the scanners.
    if (!p || size == 0)
        return true;
    if (startsWith(p, p + size, "bplist"))
        return binaryWithinLimits(p, size, why, maxNesting, maxValues);
    return xmlWithinLimits(p, p + size, why, maxNesting, maxValues);
}

} // namespace platform::plist
