#pragma once
// One localised string table: the key = value text form of ".strings" files.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// The entries of one ".strings" file. The text form, in UTF-8 (UTF-16 when it starts with a byte-order
/// mark):
///   /* a comment */   // a comment to the end of the line
///   "key" = "value";
///   plain_key = "value";    (unquoted tokens: letters, digits and _ $ + - . / :)
///   "key";                  (the value is the key)
/// Quoted strings take the escapes \" \' \\ \n \t \r \a \b \f \v, octal \ooo and \Uxxxx / \uxxxx
/// (four hex digits; a surrogate pair makes one character). A later entry of the same key wins.
class StringsTable {
public:
    /// The table of `text`, or nothing when the text is malformed anywhere (an unterminated string or
    /// comment, a missing '=' or ';', a bad escape, invalid UTF-8): a half-read table would show some
    /// keys raw and others not. `error` (when given) gets "line N: what".
    /// A value longer than `kMaxTextBytes` is cut to it.
    static std::optional<StringsTable> parse(std::string_view text, std::string* error = nullptr);
    /// The largest table file read: tables of texts are a few kilobytes.
    static constexpr std::size_t kMaxFileBytes = 1u << 20;
    /// The table of the file, or nothing (and the reason in `error`) when it is missing or malformed, or
    /// is no regular file of at most `kMaxFileBytes` (a FIFO or a device is refused without blocking).
    static std::optional<StringsTable> load(const std::string& path, std::string* error = nullptr);

    StringsTable() = default;

    /// The value of the key, or null when the table has no entry for it.
    const std::string* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    /// The value of the key; the key itself when the table has no entry for it.
    std::string lookup(std::string_view key) const;
    std::size_t size() const { return m_entries.size(); }
    const std::map<std::string, std::string, std::less<>>& entries() const { return m_entries; }

private:
    std::map<std::string, std::string, std::less<>> m_entries;
};

} // namespace platform
