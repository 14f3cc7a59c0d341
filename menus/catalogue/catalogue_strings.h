#pragma once
// The localised texts the catalogue shows: a room bundle's own table ("Room Name", level titles) and
// the game's main table (the locked-room labels). One narrow place, over the platform's string tables.

#include <memory>
#include <optional>
#include <string>

namespace catalogue_strings {

/// The string tables of one room bundle, read on first use.
class RoomStrings {
public:
    /// `resourcesFolder` is the bundle's "Contents/Resources", which holds the "<language>.lproj" folders.
    explicit RoomStrings(std::string resourcesFolder);
    ~RoomStrings();
    RoomStrings(const RoomStrings&) = delete;
    RoomStrings& operator=(const RoomStrings&) = delete;

    /// The bundle's text for the key, or none when no table of the bundle has it.
    std::optional<std::string> find(const std::string& key) const;
    /// The English table exists and reads.
    bool readable() const;

private:
    struct Tables;
    std::unique_ptr<Tables> m_tables;
};

/// The main table's text for the key; the key itself when there is none.
std::string localized(const std::string& key);
/// The main table's text for the key with its one text placeholder filled; checked before use.
std::string localizedFormat(const std::string& key, const std::string& argument);

} // namespace catalogue_strings
