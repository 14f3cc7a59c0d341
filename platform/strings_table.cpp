/*
 * Turns the text of a strings file, pairs such as `"key" = "value";`, into a map that is searched
 * by key. `load` reads the file and hands its bytes to `parse`, which brings them to UTF-8, checks
 * them, runs the parser over them and last caps the values. The parser relies on that order: it
 * copies bytes through without checking their encoding again. An error at any stage gives no table
 * at all, never a partial one.
 */
#include "platform/strings_table.h"

#include "platform/hex.h"
#include "platform/private_file.h"
#include "platform/text_limit.h"
#include "platform/utf8.h"

#include <cstdint>

namespace platform {

namespace {

bool isHighSurrogate(std::uint32_t u) { return u >= 0xD800 && u < 0xDC00; }
bool isLowSurrogate(std::uint32_t u) { return u >= 0xDC00 && u < 0xE000; }

/// UTF-16 with a byte-order mark to UTF-8; false on an odd length or a broken surrogate pair.
bool utf16ToUtf8(std::string_view bytes, bool bigEndian, std::string& out) {
    if (bytes.size() % 2 != 0)
        return false;
    auto unit = [&](std::size_t i) {
        auto a = std::uint8_t(bytes[i]), b = std::uint8_t(bytes[i + 1]);
        return bigEndian ? std::uint32_t(a << 8 | b) : std::uint32_t(b << 8 | a);
    };
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        std::uint32_t u = unit(i);
        if (isHighSurrogate(u)) {
            // The low half takes bytes i + 2 and i + 3, so both must exist before `unit` reads
            // them.
            if (i + 3 >= bytes.size() || !isLowSurrogate(unit(i + 2)))
                return false;
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra step below skips the low half.
            u = 0x10000 + ((u - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (isLowSurrogate(u)) {
            return false;
        }
        appendUtf8(out, u);
    }
    return true;
}

bool isTokenChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '+' || c == '-' || c == '.' || c == '/' || c == ':';
}

// A cursor that goes once over the text, which it does not own: the caller's buffer must outlive
// it. Its methods return false on failure, and the reason with its line number is then in
// `error()`.
class Parser {
public:
    explicit Parser(std::string_view text) : m_text(text) {}

    // Each pair enters the map as soon as its ';' is read, so a failure leaves the earlier pairs
    // in `entries` and the caller must drop them. A key given twice keeps its last value. For
    // example, `a = b; c;` gives a → b and c → c.
    bool run(std::map<std::string, std::string, std::less<>>& entries) {
        for (;;) {
            if (!skipSpace())
                return false;
            if (atEnd())
                return true;
            std::string key, value;
            if (!readString(key))
                return false;
            if (!skipSpace())
                return false;
            if (peek() == ';') {
                ++m_pos;
                value = key;
            } else {
                if (peek() != '=')
                    return fail("expected '=' or ';' after a key");
                ++m_pos;
                if (!skipSpace())
                    return false;
                // Tested here because `readString` would report the end of the text as an
                // unexpected character.
                if (atEnd())
                    return fail("expected a value after '='");
                if (!readString(value))
                    return false;
                if (!skipSpace())
                    return false;
                if (peek() != ';')
                    return fail("expected ';' after a value");
                ++m_pos;
            }
            entries.insert_or_assign(std::move(key), std::move(value));
        }
    }

    const std::string& error() const { return m_error; }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    // The '\0' at the end matches no punctuation or token character, so callers can compare
    // without a bounds check.
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }
    // Has no bounds check, so callers make sure a character is left. Line breaks are counted only
    // here; code that moves `m_pos` directly must step over characters known not to be one.
    char next() {
        char c = m_text[m_pos++];
        if (c == '\n')
            ++m_line;
        return c;
    }
    bool fail(const std::string& what) {
        m_error = "line " + std::to_string(m_line) + ": " + what;
        return false;
    }

    /// Skips white space and comments; false on an unterminated comment.
    bool skipSpace() {
        while (!atEnd()) {
            char c = peek();
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
                next();
            } else if (c == '/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '*') {
                int startLine = m_line;
                m_pos += 2;
                for (;;) {
                    if (m_pos + 1 >= m_text.size()) {
                        // The error names the line where the comment opened, which helps more than
                        // the last line of the text.
                        m_line = startLine;
                        return fail("unterminated comment");
                    }
                    if (m_text[m_pos] == '*' && m_text[m_pos + 1] == '/') {
                        m_pos += 2;
                        break;
                    }
                    next();
                }
            } else if (c == '/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '/') {
                while (!atEnd() && peek() != '\n')
                    next();
            } else {
                break;
            }
        }
        return true;
    }

    bool readString(std::string& out) {
        if (peek() == '"')
            return readQuoted(out);
        if (!isTokenChar(peek()))
            return fail(std::string("unexpected character '") + peek() + "'");
        // The first character was checked above, so a bare word is never empty; a quoted string
        // may be. Slashes inside a word belong to it: `a//b` is one word, since comments are
        // looked for only between words.
        while (!atEnd() && isTokenChar(peek()))
            out += next();
        return true;
    }

    // Moves `m_pos` only when all four digits are good; on failure `value` may hold a part of the
    // number.
    bool readHex4(std::uint32_t& value) {
        if (m_pos + 4 > m_text.size())
            return false;
        value = 0;
        for (int k = 0; k < 4; ++k) {
            int h = hexValue(m_text[m_pos + std::size_t(k)]);
            if (h < 0)
                return false;
            value = value << 4 | std::uint32_t(h);
        }
        m_pos += 4;
        return true;
    }

    // Starts on the opening quote and stops after the closing one. A plain line break inside the
    // string is kept as text.
    bool readQuoted(std::string& out) {
        int startLine = m_line;
        ++m_pos; // the opening quote
        for (;;) {
            if (atEnd()) {
                m_line = startLine;
                return fail("unterminated string");
            }
            char c = next();
            if (c == '"')
                return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (atEnd()) {
                m_line = startLine;
                return fail("unterminated string");
            }
            char e = next();
            switch (e) {
            case '"': out += '"'; break;
            case '\'': out += '\''; break;
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'a': out += '\a'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'v': out += '\v'; break;
            case '\n': out += '\n'; break; // an escaped line break keeps the break
            case 'U':
            case 'u': {
                std::uint32_t cp = 0;
                if (!readHex4(cp))
                    return fail("\\U needs four hex digits");
                if (isHighSurrogate(cp)) {
                    std::uint32_t low = 0;
                    // The low half must follow directly as a second escape, as in `\UD83D\UDE00`;
                    // alone, neither half is a character.
                    if (m_pos + 2 > m_text.size() || m_text[m_pos] != '\\' ||
                        (m_text[m_pos + 1] != 'U' && m_text[m_pos + 1] != 'u'))
                        return fail("a high surrogate without its low half");
                    m_pos += 2;
                    if (!readHex4(low) || !isLowSurrogate(low))
                        return fail("a high surrogate without its low half");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (isLowSurrogate(cp)) {
                    return fail("a low surrogate without its high half");
                }
                appendUtf8(out, cp);
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    unsigned v = unsigned(e - '0');
                    // Takes at most two more digits: `\101` is 1, then 8, then 65, the letter A,
                    // and in `\1012` the 2 stays ordinary text.
                    for (int k = 0; k < 2 && !atEnd() && peek() >= '0' && peek() <= '7'; ++k)
                        v = v * 8 + unsigned(next() - '0');
                    // A larger value would put a lone non-ASCII byte into the string, and the
                    // UTF-8 check has already run by now.
                    if (v > 0x7F)
                        return fail("an octal escape above \\177");
                    out += char(v);
                } else {
                    return fail(std::string("unknown escape '\\") + e + "'");
                }
            }
        }
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    int m_line = 1;
    std::string m_error;
};

} // namespace

std::optional<StringsTable> StringsTable::parse(std::string_view text, std::string* error) {
    // `text` may be pointed at this buffer below, so it has to live until the parser is done.
    std::string utf8;
    auto starts = [&](std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; };
    if (starts("\xFE\xFF") || starts("\xFF\xFE")) {
        if (!utf16ToUtf8(text.substr(2), starts("\xFE\xFF"), utf8)) {
            if (error != nullptr)
                *error = "broken UTF-16";
            return std::nullopt;
        }
        text = utf8;
    } else if (starts("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    // Checked after conversion and removal of the byte-order mark, so the line is counted in the
    // text the parser would see.
    if (std::size_t bad = invalidUtf8At(text); bad != std::string_view::npos) {
        if (error != nullptr) {
            std::size_t line = 1;
            for (std::size_t i = 0; i < bad; ++i)
                line += text[i] == '\n';
            *error = "line " + std::to_string(line) + ": invalid UTF-8";
        }
        return std::nullopt;
    }
    StringsTable table;
    Parser parser(text);
    if (!parser.run(table.m_entries)) {
        if (error != nullptr)
            *error = parser.error();
        return std::nullopt;
    }
    // Only values are capped; keys stay whole, so lookups still match them.
    for (auto& [key, value] : table.m_entries)
        value = capText(std::move(value));
    return table;
}

std::optional<StringsTable> StringsTable::load(const std::string& path, std::string* error) {
    // Read without blocking and within a cap: a FIFO or a link to an endless device is no table.
    std::string bytes, why;
    if (readFileText(path, bytes, &why, kMaxFileBytes) != ReadStatus::Ok) {
        // A missing file is no error to the reader, so `why` may be empty and a message is made up
        // here.
        if (error != nullptr)
            *error = why.empty() ? "cannot open " + path : why;
        return std::nullopt;
    }
    auto table = parse(bytes, &why);
    if (!table && error != nullptr)
        *error = path + ": " + why;
    return table;
}

// The map's `std::less<>` lets a view be searched for without building a string. The pointer leads
// into this table and is valid only while the entry is.
const std::string* StringsTable::find(std::string_view key) const {
    auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : &it->second;
}

// A missing key comes back as its own text; use `find` to tell that from a value equal to its key.
std::string StringsTable::lookup(std::string_view key) const {
    const std::string* value = find(key);
    return value != nullptr ? *value : std::string(key);
}

} // namespace platform
