#pragma once
// Localised texts: the string tables of a bundle folder and the game's main table.
//
// A bundle folder holds one folder per language, "<language>.lproj", with the tables in it
// ("Localizable.strings" is the default table). The game's main table is the resource folder's
// "en.lproj/Localizable.strings" (data/en.lproj/Localizable.strings); a room bundle's is
// "Contents/Resources/en.lproj/Localizable.strings" inside the bundle. English is the development
// language: a key missing from the player's language is looked up in English, then shown as it is.

#include "platform/checked_format.h"
#include "platform/strings_table.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// The string tables of one bundle folder, read on first use and kept. Main thread only.
class StringsBundle {
public:
    /// `folder` is the one that holds the "<language>.lproj" folders. `languages` are the player's
    /// languages, most wanted first ("de", "fr"); empty: `preferredLanguages()`.
    explicit StringsBundle(std::string folder, std::vector<std::string> languages = {});

    const std::string& folder() const { return m_folder; }
    /// The languages looked in, in order; always ends with "en".
    const std::vector<std::string>& languages() const { return m_languages; }

    /// The text of `key` in `table` (without ".strings"): the first language that has it; else
    /// `value` when it is not empty; else the key itself.
    std::string localizedString(std::string_view key, std::string_view value = {},
                                std::string_view table = "Localizable") const;
    /// Whether any language's table has the key.
    bool hasLocalizedString(std::string_view key, std::string_view table = "Localizable") const;
    /// The English text of `key` (the key itself when English has none).
    std::string englishString(std::string_view key, std::string_view table = "Localizable") const;

    /// The text of `key` formatted with `args`. A translation whose placeholders do not match the
    /// arguments is not used: the English text is formatted instead, and when that does not match
    /// either, the key is shown as it is (each logged once).
    std::string localizedFormat(std::string_view key, const std::vector<FormatArg>& args,
                                std::string_view table = "Localizable") const;

private:
    const StringsTable* tableFor(const std::string& language, std::string_view table) const;

    std::string m_folder;
    std::vector<std::string> m_languages;
    /// (language, table) → the table, or null when the file is missing or malformed.
    mutable std::map<std::pair<std::string, std::string>, std::unique_ptr<StringsTable>> m_tables;
};

/// The player's languages from $LANGUAGE, $LC_ALL, $LC_MESSAGES and $LANG ("de_DE.UTF-8" gives
/// "de_DE" then "de"), most wanted first, ending with "en".
std::vector<std::string> preferredLanguages();

/// The game's main string tables (the resource folder's), made on first use.
StringsBundle& mainStringsBundle();
/// Forgets the main tables so the next use reads them again (tests that change $ZD_DATA_DIR).
void resetMainStringsBundle();

/// The main table's text for `key`; the key itself when there is none. `localized("MM_CONTINUE")`.
std::string localized(std::string_view key);

/// The main table's text for `key` formatted with the arguments, checked as
/// `StringsBundle::localizedFormat` does: `localizedFormat("LS Unlock Other Room", roomName)`.
template <class... Args> std::string localizedFormat(std::string_view key, Args&&... args) {
    return mainStringsBundle().localizedFormat(key, std::vector<FormatArg>{FormatArg(std::forward<Args>(args))...});
}

} // namespace platform
