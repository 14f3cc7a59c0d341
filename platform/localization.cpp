/*
 * Finds the text for a key in the player's languages, with English as the last one tried.
 * preferredLanguages turns the environment into an ordered list; a StringsBundle walks its list,
 * and tableFor loads a table when a lookup first reaches it and keeps the outcome. localizedFormat
 * builds on these lookups and checks a text against its arguments before using it. The free
 * functions share one bundle for the process, made from the resource folder on first use.
 */
#include "platform/localization.h"

#include "platform/log.h"
#include "platform/paths.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace platform {

namespace {

/// Each problem of the tables is logged once per process, not on every lookup.
void logOnce(const std::string& message) {
    static std::set<std::string> logged;
    if (logged.insert(message).second)
        log(LogLevel::Warning, "%s", message.c_str());
}

void addLanguage(std::vector<std::string>& list, const std::string& language) {
    if (!language.empty() && std::find(list.begin(), list.end(), language) == list.end())
        list.push_back(language);
}

/// "de_DE.UTF-8@euro" → "de_DE", then "de"; "C" and "POSIX" name no language.
void addLocale(std::vector<std::string>& list, std::string locale) {
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX")
        return;
    addLanguage(list, locale);
    // Without an underscore the whole locale is taken again, and addLanguage drops the duplicate.
    addLanguage(list, locale.substr(0, locale.find('_')));
}

} // namespace

// LANGUAGE is a list and goes first; of the other three variables only the first that is not empty
// counts. LANGUAGE "fr:de_AT" with LANG "de_DE.UTF-8" and the other two unset gives fr, de_AT, de,
// de_DE, en.
std::vector<std::string> preferredLanguages() {
    std::vector<std::string> list;
    if (const char* language = std::getenv("LANGUAGE"); language != nullptr) {
        std::string all = language;
        std::size_t start = 0;
        // After the last entry start is the size plus one, which ends the loop. Empty entries, as
        // in "de::fr", reach addLocale and are ignored there.
        while (start <= all.size()) {
            std::size_t end = all.find(':', start);
            if (end == std::string::npos)
                end = all.size();
            addLocale(list, all.substr(start, end - start));
            start = end + 1;
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
            addLocale(list, value);
            break;
        }
    }
    addLanguage(list, "en");
    return list;
}

StringsBundle::StringsBundle(std::string folder, std::vector<std::string> languages)
    : m_folder(std::move(folder)), m_languages(std::move(languages)) {
    if (m_languages.empty())
        m_languages = preferredLanguages();
    std::erase(m_languages, std::string("en"));
    m_languages.push_back("en");
}

// A failed load is kept as null, so a missing or malformed file is tried once per bundle and later
// lookups go straight on to the next language. The table returned belongs to m_tables; callers
// must not keep it beyond the bundle.
const StringsTable* StringsBundle::tableFor(const std::string& language, std::string_view table) const {
    auto key = std::make_pair(language, std::string(table));
    auto it = m_tables.find(key);
    if (it == m_tables.end()) {
        std::string path = m_folder + "/" + language + ".lproj/" + std::string(table) + ".strings";
        std::string error;
        auto loaded = StringsTable::load(path, &error);
        std::unique_ptr<StringsTable> held;
        // The test below relies on the wording of the load error: if "cannot open" no longer began
        // it, each language without a table would be logged.
        if (loaded)
            held = std::make_unique<StringsTable>(std::move(*loaded));
        else if (error.rfind("cannot open", 0) != 0)
            logOnce("strings: " + error + " (table not used)"); // a missing language is no problem
        it = m_tables.emplace(std::move(key), std::move(held)).first;
    }
    return it->second.get();
}

std::string StringsBundle::localizedString(std::string_view key, std::string_view value,
                                           std::string_view table) const {
    // Finding the key decides, not its text: a translation that is empty is returned as it is, and
    // neither the next language nor `value` is tried.
    for (const std::string& language : m_languages)
        if (const StringsTable* t = tableFor(language, table))
            if (const std::string* text = t->find(key))
                return *text;
    return std::string(value.empty() ? key : value);
}

bool StringsBundle::hasLocalizedString(std::string_view key, std::string_view table) const {
    for (const std::string& language : m_languages)
        if (const StringsTable* t = tableFor(language, table); t != nullptr && t->contains(key))
            return true;
    return false;
}

std::string StringsBundle::englishString(std::string_view key, std::string_view table) const {
    const StringsTable* t = tableFor("en", table);
    return t != nullptr ? t->lookup(key) : std::string(key);
}

std::string StringsBundle::localizedFormat(std::string_view key, const std::vector<FormatArg>& args,
                                           std::string_view table) const {
    std::string text = localizedString(key, {}, table);
    if (auto out = formatChecked(text, args))
        return *out;
    std::string english = englishString(key, table);
    // When the text that failed was already the English one, formatting it again would fail the
    // same way, so the key is next.
    if (english != text) {
        logOnce("strings: the translation of \"" + std::string(key) + "\" does not match its arguments; " +
                "English is shown");
        if (auto out = formatChecked(english, args))
            return *out;
    }
    logOnce("strings: \"" + std::string(key) + "\" does not match its arguments; the key is shown");
    return std::string(key);
}

namespace {
std::unique_ptr<StringsBundle>& mainBundleSlot() {
    static std::unique_ptr<StringsBundle> bundle;
    return bundle;
}
} // namespace

StringsBundle& mainStringsBundle() {
    auto& slot = mainBundleSlot();
    if (!slot)
        slot = std::make_unique<StringsBundle>(resourceDir());
    return *slot;
}

// References got from mainStringsBundle are invalid after this; its next call asks resourceDir
// again and starts with no tables loaded.
void resetMainStringsBundle() {
    mainBundleSlot().reset();
}

std::string localized(std::string_view key) {
    return mainStringsBundle().localizedString(key);
}

} // namespace platform
