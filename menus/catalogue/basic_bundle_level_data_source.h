#pragma once
// One room read from one room bundle:
//
//   <name>.bundle/Contents/Info.plist                           room attributes ("id", ...)
//   <name>.bundle/Contents/Resources/levels/*.lvl               the level files; a level's name is its file
//   name <name>.bundle/Contents/Resources/levels/metadata.plist      level name -> order number
//   <name>.bundle/Contents/Resources/logo.png                   the room's title image (optional)
//   <name>.bundle/Contents/Resources/<language>.lproj/Localizable.strings
//                                                               "Room Name" and level name -> display texts
//
// Levels play in order of their numbers; a level the order leaves out plays after all listed ones.
// Bundles are only read. The room argument of every operation is ignored: there is one room.

#include "menus/catalogue/catalogue_strings.h"
#include "menus/catalogue/level_data_source.h"
#include "platform/plist/value.h"

#include <string>
#include <vector>

class BasicBundleLevelDataSource : public LevelDataSource {
public:
    /// Opens the bundle directory and orders its levels.
    explicit BasicBundleLevelDataSource(const std::string& bundlePath);
    /// The bundle "<name>.bundle" in the resource folder "rooms".
    static std::shared_ptr<BasicBundleLevelDataSource> withBundleName(const std::string& name);
    /// The path of the bundle "<name>.bundle" in the resource folder "rooms".
    static std::string bundlePathForName(const std::string& name);

    unsigned roomCount() const override { return 1; }
    unsigned levelCountForRoom(unsigned room) const override;
    std::string levelName(unsigned level, unsigned room) const override;
    std::string levelPath(unsigned level, unsigned room) const override;
    /// The bundle's text for the level name; the level name when there is none.
    std::string localizedLevelName(unsigned level, unsigned room) const override;
    /// Info.plist "id"; "" when there is none.
    std::string roomId(unsigned room) const override;
    /// The bundle's text for "Room Name"; the room id when there is none.
    std::string localizedRoomName(unsigned room) const override;
    /// logo.png of the bundle's resources; null when there is none.
    std::shared_ptr<platform::ui::Image> roomLogo(unsigned room) const override;
    /// Info.plist has "leaderboardIndex".
    bool roomHasLeaderboard(unsigned room) const override;

    /// The bundle directory's path.
    const std::string& bundlePath() const { return m_bundle.path; }
    /// The directory name without ".bundle".
    std::string bundleName() const;
    /// Info.plist's dictionary (empty when the file is missing or not a dictionary).
    const platform::plist::Dictionary& infoDictionary() const { return m_bundle.info; }

    /// Orders level names as the room plays them: by their number in `order`, names without one after
    /// all others (each logged once), equal numbers by name regardless of case, then by bytes.
    static std::vector<std::string> sortLevelNames(std::vector<std::string> names,
                                                   const platform::plist::Dictionary& order);

private:
    struct Bundle {
        std::string path;
        platform::plist::Dictionary info;
        std::unique_ptr<catalogue_strings::RoomStrings> strings;
        mutable std::shared_ptr<platform::ui::Image> logo;
        mutable bool logoLoaded = false;
    };

    Bundle m_bundle;
    std::vector<std::string> m_levelPaths; ///< full paths, in play order
    std::vector<std::string> m_levelNames; ///< in the same order
};
