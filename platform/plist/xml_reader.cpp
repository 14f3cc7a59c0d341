/*
 * Builds a Value tree straight from XML text in one forward pass, without recursion. readXml()
 * hands the bytes to a Reader, whose run() takes one piece of markup at a time: step() picks the
 * kind, open() starts a container or reads a whole leaf element, and close() finishes a container.
 * Unfinished containers wait on the stack m_open; attach() puts a finished value into the
 * innermost one or makes it the root. The first failure is kept in m_why, which makes run() stop
 * and discard the result.
 */
#include "platform/plist/xml_reader.h"

#include "platform/base64.h"
#include "platform/hex.h"
#include "platform/utf8.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace platform::plist {
namespace {

// The four white-space characters of XML; unlike std::isspace this does not depend on the locale
// or accept form feeds.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The colon counts as part of a name, so a prefixed tag such as "a:dict" is a different name from
// "dict" and is refused as unknown.
bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == ':' || c == '.';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Accepts an optional sign, then decimal digits or "0x" and hexadecimal ones: "-0x10" gives -16.
// Empty text, a stray character or a number that does not fit gives no value.
std::optional<std::int64_t> parseInteger(std::string_view text) {
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // A bare "0x" is too short to count as a prefix; it is read as decimal and refused at the "x".
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        const int digit = hexValue(c);
        if (digit < 0 || digit >= base)
            return std::nullopt;
        // Checked before multiplying, since unsigned overflow would wrap silently. In decimal,
        // 1844674407370955161 may take a further digit 5, which gives the 64-bit maximum, but not
        // a 6.
        if (value > (UINT64_MAX - std::uint64_t(digit)) / std::uint64_t(base))
            return std::nullopt;
        value = value * std::uint64_t(base) + std::uint64_t(digit);
    }
    // Written as unsigned 64 bits when positive (a value above the signed range keeps its bits), like
    // the binary form does.
    if (negative) {
        // A negative magnitude may be one above INT64_MAX. That single case returns INT64_MIN
        // directly, because 9223372036854775808 has no positive signed form to negate.
        if (value > std::uint64_t(INT64_MAX) + 1)
            return std::nullopt;
        return value == std::uint64_t(INT64_MAX) + 1 ? INT64_MIN : -std::int64_t(value);
    }
    // 18446744073709551615 comes back as -1.
    return static_cast<std::int64_t>(value);
}

std::optional<double> parseReal(std::string_view text) {
    // strtod needs a terminated string, which a view does not promise. The end pointer must then
    // reach the end of the copy, so "1.5x" is refused.
    const std::string copy(trimmed(text));
    if (copy.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size())
        return std::nullopt;
    return value;
}

/// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, which puts the leap day last: January and February belong to
    // the year before.
    y -= m <= 2;
    // Rounds down for negative years too, so that the year within the 400-year era stays between 0
    // and 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The day within the March-based year: 1 March gives 0 and 1 January gives 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 moves the origin to 1970. For 2001-01-01 the era is 5 and
    // the day in it 306, so 730485 + 306 - 719468 = 11323.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

/// "2001-01-01T00:00:00Z" (a fraction of a second allowed) as seconds since 2001-01-01 UTC.
std::optional<double> parseDate(std::string_view text) {
    const std::string copy(trimmed(text));
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
    // %n stores where the seconds ended and does not add to the count of 6. The lower bounds are
    // needed because %d accepts a sign; second 60 is let through for leap seconds.
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) != 6 ||
        mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60 || h < 0 || mi < 0 || s < 0)
        return std::nullopt;
    double fraction = 0;
    std::string_view rest = std::string_view(copy).substr(static_cast<std::size_t>(used));
    if (!rest.empty() && rest.front() == '.') {
        // Starts at 1 to include the point, so ".25" is converted as 0.25. Copying just these
        // digits keeps strtod from reading on into an exponent.
        std::size_t digits = 1;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9')
            ++digits;
        fraction = std::strtod(std::string(rest.substr(0, digits)).c_str(), nullptr);
        rest.remove_prefix(digits);
    }
    // UTC is required: an offset such as "+01:00" or a missing "Z" is refused.
    if (rest != "Z")
        return std::nullopt;
    const std::int64_t days = daysFromCivil(y, unsigned(mo), unsigned(d)) - daysFromCivil(2001, 1, 1);
    // "2001-01-02T00:00:01.5Z" is 1 day and 1 second plus 0.5, which gives 86401.5.
    return double(days * 86400 + h * 3600 + mi * 60 + s) + fraction;
}

// A reader for one run over one buffer. It does not own the bytes, which must outlive it, and
// run() moves the root out, so a second document needs a new Reader.
class Reader {
public:
    Reader(const char* bytes, std::size_t size, std::size_t maxNesting, std::size_t maxValues)
        : m_p(bytes), m_end(bytes + size), m_maxNesting(maxNesting), m_maxValues(maxValues) {}

    bool run(Value& out, std::string& why) {
        // A byte order mark is skipped here, or it would count as text outside an element.
        if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0)
            m_p += 3;
        // XML is UTF-8; any other bytes could not be written back as a string of any property-list form.
        if (!isUtf8(std::string_view(m_p, std::size_t(m_end - m_p)))) {
            why = "not UTF-8 text";
            return false;
        }
        while (m_why.empty()) {
            while (m_p < m_end && isSpace(*m_p))
                ++m_p;
            if (m_p == m_end)
                break;
            if (*m_p != '<') {
                fail("text outside an element");
                break;
            }
            step();
        }
        // m_open does not hold the plist element, so its flag is tested separately. The wrapper is
        // optional: a bare top-level value is accepted.
        if (m_why.empty() && (!m_open.empty() || m_plistOpen))
            fail("ends inside an element");
        if (m_why.empty() && !m_root)
            fail("holds no value");
        if (!m_why.empty()) {
            why = m_why;
            return false;
        }
        out = std::move(*m_root);
        return true;
    }

private:
    // A container whose closing tag has not been reached. `items` serves arrays and `entries`
    // dictionaries; `key` is set between a key element and the value that uses it up.
    struct Open {
        bool isDict = false;
        Array items;
        Dictionary entries;
        std::optional<std::string> key;
    };

    // Keeps the first reason, so later failures caused by it do not hide it. `why` must not be
    // empty, because an empty m_why means success. Callers have to return by themselves.
    void fail(std::string why) {
        if (m_why.empty())
            m_why = std::move(why);
    }

    void overLimit(std::string why) {
        // Set before fail(), which fills m_why and would make this test false. An earlier failure
        // of another kind thus keeps its own class of message.
        m_overLimit = m_why.empty();
        fail(std::move(why));
    }

public:
    bool overLimit() const { return m_overLimit; }

private:
    bool startsWith(const char* text) const {
        const std::size_t n = std::strlen(text);
        return std::size_t(m_end - m_p) >= n && std::memcmp(m_p, text, n) == 0;
    }

    /// Moves past the next `text`; fails when there is none.
    void skipPast(const char* text, const char* what) {
        const std::size_t n = std::strlen(text);
        for (; std::size_t(m_end - m_p) >= n; ++m_p) {
            if (std::memcmp(m_p, text, n) == 0) {
                m_p += n;
                return;
            }
        }
        // Moving to the end leaves nothing that could be read as markup after the failure.
        m_p = m_end;
        fail(std::string("unterminated ") + what);
    }

    /// A document type declaration, with its internal subset in brackets.
    void skipDeclaration() {
        // A ">" inside the internal subset does not end the declaration. Declared entities are
        // skipped, not stored, so a reference to one fails later as unknown.
        int brackets = 0;
        for (; m_p < m_end; ++m_p) {
            if (*m_p == '[')
                ++brackets;
            else if (*m_p == ']')
                --brackets;
            else if (*m_p == '>' && brackets <= 0) {
                ++m_p;
                return;
            }
        }
        fail("unterminated declaration");
    }

    // Called with the cursor on "<". The special forms must be tested before open(), which takes
    // whatever is left and refuses it when no name follows, as with a CDATA section outside an
    // element.
    void step() {
        if (startsWith("<!--"))
            return skipPast("-->", "comment");
        if (startsWith("<?"))
            return skipPast("?>", "processing instruction");
        if (startsWith("<!DOCTYPE"))
            return skipDeclaration();
        if (startsWith("</"))
            return close();
        open();
    }

    std::string_view readName() {
        const char* start = m_p;
        while (m_p < m_end && isNameChar(*m_p))
            ++m_p;
        return {start, std::size_t(m_p - start)};
    }

    /// Moves past the rest of a start tag (its attributes); true when it closes itself ("/>").
    bool finishStartTag() {
        // Inside quotes neither ">" nor "<" has a meaning, so an attribute value may hold them.
        char quote = 0;
        for (; m_p < m_end; ++m_p) {
            const char c = *m_p;
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                // Looking back one byte stays inside the buffer, because open() has already passed
                // "<" and a name.
                const bool self = m_p[-1] == '/';
                ++m_p;
                return self;
            } else if (c == '<') {
                break;
            }
        }
        fail("unterminated tag");
        return false;
    }

    // Handles plist, dict and array; the closing tag of a leaf element is consumed by readText().
    void close() {
        m_p += 2;
        const std::string_view name = readName();
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
        if (m_p == m_end || *m_p != '>')
            return fail("unterminated closing tag");
        ++m_p;
        if (name == "plist") {
            if (!m_plistOpen || !m_open.empty())
                return fail("misplaced </plist>");
            m_plistOpen = false;
            return;
        }
        const bool dict = name == "dict";
        if ((!dict && name != "array") || m_open.empty() || m_open.back().isDict != dict)
            return fail("unexpected </" + std::string(name) + ">");
        if (m_open.back().key)
            return fail("a key without a value");
        // The container has to leave the stack before attach(), which adds to the top entry: that
        // must now be the parent.
        Open done = std::move(m_open.back());
        m_open.pop_back();
        attach(dict ? Value::dictionary(std::move(done.entries)) : Value::array(std::move(done.items)));
    }

    void open() {
        ++m_p;
        const std::string name(readName());
        if (name.empty())
            return fail("not an element");
        const bool selfClosing = finishStartTag();
        if (!m_why.empty())
            return;
        if (name == "plist") {
            if (m_plistOpen || m_root || !m_open.empty())
                return fail("misplaced <plist>");
            m_plistOpen = !selfClosing;
            return;
        }
        // Counted before anything is built, so memory use stops at the limit.
        if (++m_values > m_maxValues)
            return overLimit("more than " + std::to_string(m_maxValues) + " values");
        if (name == "array" || name == "dict") {
            if (selfClosing)
                return attach(name == "dict" ? Value::dictionary() : Value::array());
            // The stack size is the depth before this container is pushed, so with a limit of 128
            // the 129th open container is refused.
            if (m_open.size() >= m_maxNesting)
                return overLimit("nested deeper than " + std::to_string(m_maxNesting) + " levels");
            Open container;
            container.isDict = name == "dict";
            m_open.push_back(std::move(container));
            return;
        }
        if (name == "true" || name == "false") {
            // A failure in readText() needs no test here: its reason stays the first one, and
            // run() discards whatever is attached afterwards.
            const std::string text = selfClosing ? std::string() : readText(name);
            if (!trimmed(text).empty())
                return fail("<" + name + "> holds text");
            return attach(Value::boolean(name == "true"));
        }
        if (name != "key" && name != "string" && name != "integer" && name != "real" && name != "date" &&
            name != "data")
            return fail("unknown element <" + name + ">");
        std::string text = selfClosing ? std::string() : readText(name);
        // After a failure the text may be incomplete and must not be converted.
        if (!m_why.empty())
            return;
        if (name == "key") {
            if (m_open.empty() || !m_open.back().isDict || m_open.back().key)
                return fail("a key outside a dictionary or after another key");
            // With a limit of 2, a dictionary with one entry passes: the dictionary makes 1, the
            // key 2 and back to 1, the value 2.
            --m_values; // a key is part of its entry, not a value
            m_open.back().key = std::move(text);
        } else if (name == "string") {
            attach(Value::string(std::move(text)));
        } else if (name == "integer") {
            const auto value = parseInteger(text);
            return value ? attach(Value::int64(*value)) : fail("not an integer");
        } else if (name == "real") {
            const auto value = parseReal(text);
            return value ? attach(Value::real64(*value)) : fail("not a number");
        } else if (name == "date") {
            const auto value = parseDate(text);
            return value ? attach(Value::date(Date{*value})) : fail("not a date");
        } else {
            Data value;
            return base64Decode(text, value, Base64Layout::Wrapped) ? attach(Value::data(std::move(value)))
                                                                    : fail("not base64 data");
        }
    }

    /// The decoded text of the element `name` up to its closing tag (which is consumed).
    std::string readText(const std::string& name) {
        // Alternates between a run of plain text and the markup that ends it. Comments and
        // processing instructions add nothing, while a CDATA section is copied without decoding:
        // "a&amp;<![CDATA[<b>]]>" gives "a&<b>".
        std::string out;
        while (m_why.empty()) {
            const char* lt = static_cast<const char*>(std::memchr(m_p, '<', std::size_t(m_end - m_p)));
            const char* stop = lt ? lt : m_end;
            appendDecoded(out, m_p, stop);
            m_p = stop;
            if (!lt) {
                fail("unterminated <" + name + ">");
                break;
            }
            if (startsWith("<![CDATA[")) {
                m_p += 9;
                const char* start = m_p;
                skipPast("]]>", "CDATA section");
                // The cursor is now past the three characters of "]]>", which are left out. After
                // a failure it stands at the end of the input, and this length would be wrong.
                if (m_why.empty())
                    out.append(start, std::size_t(m_p - 3 - start));
            } else if (startsWith("<!--")) {
                skipPast("-->", "comment");
            } else if (startsWith("<?")) {
                skipPast("?>", "processing instruction");
            } else if (startsWith("</")) {
                m_p += 2;
                if (readName() != name || m_p == m_end || *m_p != '>')
                    fail("<" + name + "> closed by another tag");
                else
                    ++m_p;
                break;
            } else {
                fail("an element inside <" + name + ">");
            }
        }
        return out;
    }

    void appendDecoded(std::string& out, const char* p, const char* end) {
        while (p < end) {
            const char* amp = static_cast<const char*>(std::memchr(p, '&', std::size_t(end - p)));
            if (!amp) {
                out.append(p, std::size_t(end - p));
                return;
            }
            out.append(p, std::size_t(amp - p));
            const char* semi = static_cast<const char*>(std::memchr(amp, ';', std::size_t(end - amp)));
            // The distance limit stops a stray "&" from pairing with a semicolon far away; the
            // longest plain form, "&#x10FFFF;", has a distance of 9.
            if (!semi || semi - amp > 12)
                return fail("a broken entity");
            const std::string_view entity(amp + 1, std::size_t(semi - amp - 1));
            if (entity == "lt")
                out += '<';
            else if (entity == "gt")
                out += '>';
            else if (entity == "amp")
                out += '&';
            else if (entity == "quot")
                out += '"';
            else if (entity == "apos")
                out += '\'';
            else if (entity.size() > 1 && entity[0] == '#') {
                const bool hex = entity[1] == 'x' || entity[1] == 'X';
                const std::string digits(entity.substr(hex ? 2 : 1));
                char* stop = nullptr;
                // strtoul reports overflow through errno but does not clear it on success, so an
                // old value would look like a failure.
                errno = 0;
                const unsigned long code = digits.empty() ? 0 : std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
                // The empty case must come first, because `stop` is still null then. Zero,
                // surrogates and codes above the Unicode range are refused, and the test of the
                // first digit rejects the sign or space strtoul would accept.
                if (digits.empty() || errno != 0 || *stop != '\0' || code == 0 || code > 0x10FFFF ||
                    (code >= 0xD800 && code <= 0xDFFF) || !std::isxdigit(static_cast<unsigned char>(digits[0])))
                    return fail("a broken character reference");
                appendUtf8(out, char32_t(code));
            } else {
                return fail("an unknown entity");
            }
            p = semi + 1;
        }
    }

    // Puts a finished value where it belongs: the root when no container is open, else the
    // innermost container. In a dictionary it uses up the waiting key.
    void attach(Value value) {
        if (m_open.empty()) {
            if (m_root)
                return fail("more than one top-level value");
            m_root = std::move(value);
            return;
        }
        Open& top = m_open.back();
        if (!top.isDict) {
            top.items.push_back(std::move(value));
            return;
        }
        if (!top.key)
            return fail("a dictionary value without a key");
        // A repeated key replaces the earlier value, so the last one wins, as in fromNode() for
        // binary lists.
        top.entries.insert_or_assign(std::move(*top.key), std::move(value));
        // Moving the string out leaves the optional engaged, so without the reset the next key
        // would be refused as following another key.
        top.key.reset();
    }

    const char* m_p;
    const char* m_end;
    std::size_t m_maxNesting;
    std::size_t m_maxValues;
    std::size_t m_values = 0;
    bool m_plistOpen = false;
    bool m_overLimit = false;
    std::vector<Open> m_open;
    // Empty until a top-level value is complete, which is how a second one is detected.
    std::optional<Value> m_root;
    std::string m_why;
};

} // namespace

bool readXml(const char* bytes, std::size_t size, Value& out, std::string* error, std::size_t maxNesting,
             std::size_t maxValues) {
    Reader reader(bytes, size, maxNesting, maxValues);
    std::string why;
    if (reader.run(out, why))
        return true;
    // The prefix tells a list that went over a limit from one that is malformed; `error` may be
    // null.
    if (error)
        *error = (reader.overLimit() ? "property list refused: " : "not a well-formed property list: ") + why;
    return false;
}

} // namespace platform::plist
