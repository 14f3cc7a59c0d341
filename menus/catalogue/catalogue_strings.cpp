#include "menus/catalogue/catalogue_strings.h"

// Until the platform's string tables land, no table has any text: room names fall back to their ids,
// level titles to their names and labels to their keys.

namespace catalogue_strings {

struct RoomStrings::Tables {
    std::string folder;
};

RoomStrings::RoomStrings(std::string resourcesFolder) : m_tables(new Tables{std::move(resourcesFolder)}) {}

RoomStrings::~RoomStrings() = default;

std::optional<std::string> RoomStrings::find(const std::string&) const {
    return std::nullopt;
}

bool RoomStrings::readable() const {
    return false;
}

std::string localized(const std::string& key) {
    return key;
}

std::string localizedFormat(const std::string& key, const std::string&) {
    return key;
}

} // namespace catalogue_strings
