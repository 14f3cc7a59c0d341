/*
 * Parses a format into literal and placeholder pieces, compares the placeholders with the kinds of
 * the arguments, and only then prints piece by piece. Both public functions go through split and
 * matches, so they accept exactly the same formats. The length modifiers in the text are dropped,
 * and appendPlaceholder supplies the one that fits the stored type, so snprintf gets a directive
 * rebuilt here for a single value of known type.
 */
#include "platform/checked_format.h"
#include "platform/utf8.h"

#include <cstdio>

namespace platform {

namespace {

constexpr int kMaxWidth = 4096; ///< a wider field or longer precision is refused, not allocated
constexpr int kMaxArgs = 64;

struct Placeholder {
    int index = 0; ///< argument, from 0
    FormatArg::Kind kind = FormatArg::Kind::Integer;
    char conversion = 'd';
    std::string flags;     ///< flags, width and precision as written
};

struct Piece {
    std::string literal; ///< used when `isPlaceholder` is false
    bool isPlaceholder = false;
    Placeholder placeholder;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// Reads digits at `pos` into `value` (capped); false when there are none.
bool readNumber(std::string_view s, std::size_t& pos, int& value) {
    if (pos >= s.size() || !isDigit(s[pos]))
        return false;
    long v = 0;
    while (pos < s.size() && isDigit(s[pos])) {
        v = v * 10 + (s[pos] - '0');
        // The cap stops a long run of digits from overflowing while the loop still consumes it
        // all. It lies far above kMaxArgs and kMaxWidth, so a capped number is still refused by
        // the callers.
        if (v > 1000000)
            v = 1000000;
        ++pos;
    }
    value = int(v);
    return true;
}

/// The pieces of the format, or nothing when a placeholder is malformed or the numbering is mixed.
std::optional<std::vector<Piece>> split(std::string_view format) {
    std::vector<Piece> pieces;
    std::string literal;
    int sequential = 0;
    bool anyNumbered = false, anyUnnumbered = false;
    std::size_t i = 0;
    while (i < format.size()) {
        char c = format[i++];
        if (c != '%') {
            literal += c;
            continue;
        }
        if (i >= format.size())
            return std::nullopt;
        if (format[i] == '%') {
            literal += '%';
            ++i;
            continue;
        }
        Placeholder p;
        // Leading digits may be an argument number or a width, and only a following '$' tells. In
        // "%2$d" they select argument 1; in "%05d" the position goes back to save, and the digits
        // are read again as flag 0 and width 5.
        std::size_t save = i;
        int number = 0;
        if (readNumber(format, i, number) && i < format.size() && format[i] == '$') {
            if (number < 1 || number > kMaxArgs)
                return std::nullopt;
            p.index = number - 1;
            anyNumbered = true;
            ++i;
        } else {
            i = save;
            if (sequential >= kMaxArgs)
                return std::nullopt;
            p.index = sequential++;
            anyUnnumbered = true;
        }
        while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos)
            p.flags += format[i++];
        int width = 0;
        std::size_t widthStart = i;
        if (readNumber(format, i, width)) {
            if (width > kMaxWidth)
                return std::nullopt;
            // The width is copied as written, since snprintf will read it again. A '*' is no
            // digit, so it is left for the conversion switch, which refuses it.
            p.flags += format.substr(widthStart, i - widthStart);
        }
        if (i < format.size() && format[i] == '.') {
            ++i;
            int precision = 0;
            std::size_t precisionStart = i;
            // The result may be ignored: a '.' without digits is legal in printf and means
            // precision 0, and precision then stays 0 here as well.
            readNumber(format, i, precision);
            if (precision > kMaxWidth)
                return std::nullopt;
            p.flags += '.';
            p.flags += format.substr(precisionStart, i - precisionStart);
        }
        // Length modifiers say how the caller passed the value; ours are typed, so they are dropped.
        while (i < format.size() && std::string_view("hlqjztL").find(format[i]) != std::string_view::npos)
            ++i;
        if (i >= format.size())
            return std::nullopt;
        p.conversion = format[i++];
        switch (p.conversion) {
        case 'd': case 'i': case 'u': case 'o': case 'x': case 'X': case 'c':
            p.kind = FormatArg::Kind::Integer;
            break;
        case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
            p.kind = FormatArg::Kind::Real;
            break;
        case 's': case '@':
            p.kind = FormatArg::Kind::Text;
            break;
        default:
            return std::nullopt; // %n, %p, '*' and anything unknown
        }
        // Text gathered so far goes out before the placeholder to keep the pieces in order. A "%%"
        // has only added a '%' to that text and made no piece.
        if (!literal.empty()) {
            pieces.push_back(Piece{std::move(literal), false, {}});
            literal.clear();
        }
        pieces.push_back(Piece{{}, true, p});
    }
    // Checked at the end because either style may come first: "%1$s %s" and "%s %1$s" are both
    // refused.
    if (anyNumbered && anyUnnumbered)
        return std::nullopt;
    if (!literal.empty())
        pieces.push_back(Piece{std::move(literal), false, {}});
    return pieces;
}

bool matches(const std::vector<Piece>& pieces, const std::vector<FormatArg::Kind>& kinds) {
    // Marks each argument that some placeholder reads. "%1$s %3$s" with three texts fails because
    // the second stays unmarked, while "%1$s %1$s" with one text passes.
    std::vector<bool> used(kinds.size(), false);
    for (const Piece& piece : pieces) {
        if (!piece.isPlaceholder)
            continue;
        const Placeholder& p = piece.placeholder;
        // The bounds test must come first, as it guards the lookup in kinds. Equal kinds are also
        // what lets appendPlaceholder call integer(), real() or text() without std::get throwing.
        if (std::size_t(p.index) >= kinds.size() || kinds[std::size_t(p.index)] != p.kind)
            return false;
        used[std::size_t(p.index)] = true;
    }
    for (bool u : used)
        if (!u)
            return false;
    return true;
}

template <class T> void appendPrintf(std::string& out, const std::string& directive, T value) {
    // The first call only measures and the second writes, with one more byte for the NUL that the
    // resize removes. An error or an empty result, such as "%s" with an empty text, appends
    // nothing.
    int n = std::snprintf(nullptr, 0, directive.c_str(), value);
    if (n <= 0)
        return;
    std::string buffer(std::size_t(n) + 1, '\0');
    std::snprintf(buffer.data(), buffer.size(), directive.c_str(), value);
    buffer.resize(std::size_t(n));
    out += buffer;
}

void appendPlaceholder(std::string& out, const Placeholder& p, const FormatArg& arg) {
    std::string directive = "%" + p.flags;
    switch (p.kind) {
    case FormatArg::Kind::Integer:
        // The value is taken as a whole code point and does not go through snprintf, whose %c
        // writes a single byte. Values outside 0..0x10FFFF become U+FFFD.
        if (p.conversion == 'c') {
            const long long c = arg.integer();
            appendUtf8(out, c < 0 || c > 0x10FFFF ? U'\uFFFD' : char32_t(c));
        } else if (p.conversion == 'd' || p.conversion == 'i') {
            appendPrintf(out, directive + "lld", arg.integer());
        } else {
            // These conversions expect an unsigned argument, so a negative value wraps: -1 with %x
            // prints sixteen f digits.
            appendPrintf(out, directive + "ll" + p.conversion, static_cast<unsigned long long>(arg.integer()));
        }
        break;
    case FormatArg::Kind::Real:
        appendPrintf(out, directive + p.conversion, arg.real());
        break;
    case FormatArg::Kind::Text:
        // Both 's' and '@' print through %s, since snprintf does not know '@'.
        appendPrintf(out, directive + "s", arg.text().c_str());
        break;
    }
}

std::vector<FormatArg::Kind> kindsOf(const std::vector<FormatArg>& args) {
    std::vector<FormatArg::Kind> kinds;
    kinds.reserve(args.size());
    for (const FormatArg& a : args)
        kinds.push_back(a.kind());
    return kinds;
}

} // namespace

bool formatMatches(std::string_view format, const std::vector<FormatArg::Kind>& kinds) {
    auto pieces = split(format);
    return pieces && matches(*pieces, kinds);
}

std::optional<std::string> formatChecked(std::string_view format, const std::vector<FormatArg>& args) {
    auto pieces = split(format);
    // Nothing is printed until the whole format has passed, so a mismatch never yields partial
    // text, and the index into args below is within range.
    if (!pieces || !matches(*pieces, kindsOf(args)))
        return std::nullopt;
    std::string out;
    for (const Piece& piece : *pieces) {
        if (piece.isPlaceholder)
            appendPlaceholder(out, piece.placeholder, args[std::size_t(piece.placeholder.index)]);
        else
            out += piece.literal;
    }
    return out;
}

} // namespace platform
