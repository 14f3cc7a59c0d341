#pragma once
// A level select on a navigation stack in a window, over a catalogue of rooms written by the test and a
// player whose data lives in a temporary folder; the game screen and the room's score screen are
// stand-ins that say what they were made for.

#include "core/file_mgr.h"
#include "core/storage/file_backend.h"
#include "gameplay/user_data.h"
#include "menus/catalogue/level_data_source.h"
#include "menus/level_select/level_select_view_controller.h"
#include "menus/progression/game_transition_view_controller.h"
#include "menus/screen_routes.h"
#include "platform/paths.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "support/temp_dir.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace level_select_test {

namespace ui = platform::ui;

struct Room {
    std::string id;
    std::vector<std::string> levels;
    bool unlocked = true;
    bool leaderboard = true;
    std::string lockLabel = "Finish the Tutorial to unlock";
    std::string prefix = "";
};

/// Rooms and levels as the test lists them; every room shows the tutorial's logo.
class Rooms : public LevelDataSource {
public:
    explicit Rooms(std::vector<Room> rooms) : m_rooms(std::move(rooms)) {
        m_logo = ui::Image::fromFile(platform::resourceDir() + "/rooms/Tutorial.bundle/Contents/Resources/logo.png");
    }
    unsigned roomCount() const override { return unsigned(m_rooms.size()); }
    unsigned levelCountForRoom(unsigned room) const override { return unsigned(m_rooms.at(room).levels.size()); }
    bool roomHasLeaderboard(unsigned room) const override { return m_rooms.at(room).leaderboard; }
    bool roomIsUnlocked(unsigned room) const override { return m_rooms.at(room).unlocked; }
    std::string labelForLockedRoom(unsigned room) const override { return m_rooms.at(room).lockLabel; }
    std::string levelName(unsigned level, unsigned room) const override { return m_rooms.at(room).levels.at(level); }
    std::string levelPath(unsigned level, unsigned room) const override { return "/" + levelName(level, room); }
    std::string roomId(unsigned room) const override { return m_rooms.at(room).id; }
    std::string levelNumberDescription(unsigned level, unsigned room) const override {
        return m_rooms.at(room).prefix + std::to_string(level + 1) + ".";
    }
    std::shared_ptr<ui::Image> roomLogo(unsigned) const override { return m_logo; }

    std::vector<Room> m_rooms;
    std::shared_ptr<ui::Image> m_logo;
};

/// `count` level names "<id> 1" … "<id> count".
inline std::vector<std::string> levels(const std::string& id, int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i)
        names.push_back(id + " " + std::to_string(i));
    return names;
}

/// A screen that says what it was opened for.
class StandIn : public ui::ViewController, public GameTransitionViewControllerTarget {
public:
    explicit StandIn(std::string what) : what(std::move(what)) {}
    std::shared_ptr<ui::ViewController> transitionViewController() override { return ptr(); }
    std::string what;
};

/// The player's data in a temporary file for the life of the object.
class Player {
public:
    Player() { zd2::UserData::init(new storage::FileBackend(m_dir.file("userdata.plist"), true)); }
    ~Player() { zd2::UserData::release(); }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void win(const std::string& level, int score) { zd2::UserData().setBestScore("", level, score); }
    void lastPlayed(const std::string& roomId, const std::string& level) {
        zd2::UserData().setLastLevel(roomId, level);
    }

private:
    test::TempDir m_dir;
};

/// A window whose navigation stack holds a plain root screen; the level select goes on top of it.
class Stage {
public:
    explicit Stage(std::vector<Room> rooms) : rooms(std::make_shared<Rooms>(std::move(rooms))) {
        file::FileMgr::addPath(platform::resourceDir());
        window->setRootViewController(navigation);
        ScreenRoutes& screens = m_routes.routes();
        screens.game = [this](LevelIndexPath level, LevelDataSource::Ptr) {
            auto game = std::make_shared<StandIn>("game " + std::to_string(level.room) + "/" +
                                                  std::to_string(level.level));
            opened.push_back(game->what);
            return game;
        };
        screens.roomDetails = [this](LevelDataSource::Ptr, unsigned room) {
            auto details = std::make_shared<StandIn>("room " + std::to_string(room));
            opened.push_back(details->what);
            return details;
        };
        screens.gameOver = [this] {
            auto ending = std::make_shared<StandIn>("ending");
            opened.push_back(ending->what);
            return ending;
        };
    }

    /// Pushes a new level select (without the navigation's slide, as the main menu does).
    LevelSelectViewController::Ptr show(bool startImmediately = false) {
        screen = LevelSelectViewController::create(rooms, startImmediately);
        navigation->pushViewController(screen, false);
        return screen;
    }
    std::shared_ptr<ui::TableView> table() const { return screen->tableView(); }

    ScreenRoutes::Installed m_routes{ScreenRoutes{}}; ///< the stand-in makers, for the stage's life
    Player player;
    std::shared_ptr<Rooms> rooms;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    std::shared_ptr<ui::NavigationController> navigation = std::make_shared<ui::NavigationController>(root);
    LevelSelectViewController::Ptr screen;
    std::vector<std::string> opened; ///< what the stand-in makers made, in order
};

/// Four unlocked rooms of 6, 15, 3 and 10 levels, a locked room and a last unlocked room of 2.
inline std::vector<Room> sixRooms() {
    return {{"Tutorial", levels("Tut", 6), true, true, "", "T"},
            {"Wood", levels("Wood", 15)},
            {"Tin", levels("Tin", 3), true, false},
            {"Steel", levels("Steel", 10)},
            {"Locked", levels("Locked", 4), false, true, "Complete two other rooms to unlock"},
            {"Last", levels("Last", 2)}};
}

} // namespace level_select_test
