/*
 * Answers text look-ups through the platform's string tables: RoomStrings asks the tables of one
 * room bundle, and the two free functions ask the game's main table.
 */
#include "menus/catalogue/catalogue_strings.h"

#include "platform/localization.h"

namespace catalogue_strings {

struct RoomStrings::Tables {
    platform::StringsBundle bundle;
};

RoomStrings::RoomStrings(std::string resourcesFolder)
    : m_tables(new Tables{platform::StringsBundle(std::move(resourcesFolder))}) {}

// Defaulted here, where Tables is complete, because unique_ptr cannot delete an incomplete type.
RoomStrings::~RoomStrings() = default;

std::optional<std::string> RoomStrings::find(const std::string& key) const {
    // Asked first so that a missing key gives none instead of whatever localizedString answers for
    // it.
    if (!m_tables->bundle.hasLocalizedString(key))
        return std::nullopt;
    return m_tables->bundle.localizedString(key);
}

bool RoomStrings::readable() const {
    return platform::StringsTable::load(m_tables->bundle.folder() + "/en.lproj/Localizable.strings")
        .has_value();
}

std::string localized(const std::string& key) {
    return platform::localized(key);
}

std::string localizedFormat(const std::string& key, const std::string& argument) {
    return platform::localizedFormat(key, argument);
}

} // namespace catalogue_strings
