#pragma once
// A stand for the room score and new awards screens: the menu screens' stand (window, navigation stack,
// player data, manual clock) with the window made key for alerts, the connectivity the test chooses,
// posting services that record what they were given, a presenter that records each hand-over, and a
// catalogue of rooms written by the test.

#include "menus/catalogue/level_data_source.h"
#include "menus/progression/game_transition_view_controller.h"
#include "menus/room_score/screen_connectivity.h"
#include "menus/room_score/social_posts.h"
#include "online/net/json_value.h"
#include "online/plus/kit_ui.h"
#include "online/plus/local_kit.h"
#include "online/plus/login_page.h"
#include "online/plus/overlay_view.h"
#include "platform/paths.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/image.h"
#include "support/menus/menu_screen_test.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace score_screens_test {

namespace ui = platform::ui;

struct Room {
    std::string id;
    std::vector<std::string> levels;
    std::optional<int> leaderboard; ///< its index; none: no leaderboard
    unsigned par = 0;
    std::string name;
};

/// Rooms as the test lists them, each with the tutorial's logo.
class Rooms : public LevelDataSource {
public:
    explicit Rooms(std::vector<Room> rooms) : m_rooms(std::move(rooms)) {
        m_logo = ui::Image::fromFile(platform::resourceDir() +
                                     "/rooms/Tutorial.bundle/Contents/Resources/logo.png");
    }
    unsigned roomCount() const override { return unsigned(m_rooms.size()); }
    unsigned levelCountForRoom(unsigned room) const override {
        return unsigned(m_rooms.at(room).levels.size());
    }
    bool roomHasLeaderboard(unsigned room) const override { return m_rooms.at(room).leaderboard.has_value(); }
    std::optional<int> leaderboardIndexForRoom(unsigned room) const override {
        return m_rooms.at(room).leaderboard;
    }
    std::string levelName(unsigned level, unsigned room) const override {
        return m_rooms.at(room).levels.at(level);
    }
    std::string roomId(unsigned room) const override { return m_rooms.at(room).id; }
    std::string localizedRoomName(unsigned room) const override { return m_rooms.at(room).name; }
    unsigned parScoreForRoom(unsigned room) const override { return m_rooms.at(room).par; }
    std::shared_ptr<ui::Image> roomLogo(unsigned) const override { return m_logo; }

    std::vector<Room> m_rooms;
    std::shared_ptr<ui::Image> m_logo;
};

/// A JSON text parsed (null when it is not JSON) and a string member of it.
inline net::JsonValue json(const std::string& text) {
    std::optional<net::JsonValue> value = net::JsonValue::parse(text);
    EXPECT_TRUE(value) << text;
    return value ? *value : net::JsonValue();
}
inline std::string member(const net::JsonValue& value, const char* key) {
    return value.stringAt(key).value_or("<absent>");
}
inline const net::JsonValue& element(const net::JsonValue& value, std::size_t i) {
    static const net::JsonValue none;
    return i < value.elements().size() ? value.elements()[i] : none;
}

/// The network kept in a folder, its pages over `window`, for the life of this object: the network
/// introduction's Sign Up opens its login page, and `signUp` joins there as a player kept on this computer.
class LocalNetwork {
public:
    LocalNetwork(const std::string& folder, const std::shared_ptr<ui::Window>& window)
        : m_kit(std::make_shared<plus::LocalKit>(folder)) {
        m_kit->launch();
        plus::Kit::setShared(m_kit);
        plus::KitUI::shared().setKit(m_kit);
        plus::KitUI::shared().setWindow(window);
    }
    ~LocalNetwork() {
        plus::KitUI::resetShared();
        plus::Kit::setShared(nullptr);
    }
    LocalNetwork(const LocalNetwork&) = delete;
    LocalNetwork& operator=(const LocalNetwork&) = delete;

    /// Joins with `name` on the open login page; false when there is none.
    bool signUp(const std::string& name) {
        auto overlay = plus::KitUI::shared().overlay();
        auto login = overlay ? std::dynamic_pointer_cast<plus::LoginPage>(overlay->page()) : nullptr;
        if (!login)
            return false;
        login->nameField()->setText(name);
        login->submit(true);
        return true;
    }

private:
    std::shared_ptr<plus::LocalKit> m_kit;
};

/// Records every hand-over and, like the game screen, replaces the finished screen by nothing: pops it.
class Presenter : public GameTransitionViewControllerDelegate {
public:
    void transitionViewControllerFinished(GameTransitionViewControllerTarget& screen,
                                          GameTransitionResult next) override {
        finished.push_back({&screen, next});
        auto controller = screen.transitionViewController();
        if (auto* navigation = controller->navigationController())
            if (navigation->topViewController() == controller)
                navigation->popViewController(false);
    }
    struct Call {
        GameTransitionViewControllerTarget* screen;
        GameTransitionResult next;
    };
    std::vector<Call> finished;
};

class ScoreScreensTest : public menus_test::MenuScreenTest {
protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        window->makeKeyAndVisible();
        setScreenConnectivitySource([this] { return connectivity; });
        ScreenRoutes& posting = routes();
        if (installPosting) {
            posting.publishFeedStory = [this](const FacebookStory& story) { stories.push_back(story); };
            posting.publishTweet = [this](const std::string& text, const std::string& suffix) {
                tweets.push_back(text + " " + suffix);
            };
        }
        // The score panels open over the game screen they follow.
        navigation->pushViewController(std::make_shared<menus_test::NamedScreen>("game"), false);
    }
    void TearDown() override {
        plus::KitUI::resetShared();
        setScreenConnectivitySource(nullptr);
        MenuScreenTest::TearDown();
    }

    /// `screen` pushed and slid in, as the chain after a level opens it (back hidden) or, `fromMenu`,
    /// as a menu does (next hidden), going on to `next`.
    template <class Screen>
    std::shared_ptr<Screen> slideIn(std::shared_ptr<Screen> screen, bool fromMenu, LevelIndexPath next) {
        if (fromMenu)
            screen->setNextButtonHidden(true);
        else
            screen->setBackButtonHidden(true);
        screen->setTransitionDelegate(presenter);
        screen->setNext(next);
        navigation->pushViewController(screen, false);
        step(0.8);
        return screen;
    }

    /// The alerts shown in the window, oldest first.
    std::vector<std::shared_ptr<ui::AlertView>> alerts() const {
        std::vector<std::shared_ptr<ui::AlertView>> shown;
        for (const auto& view : window->subviews())
            if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(view))
                shown.push_back(alert);
        return shown;
    }
    /// The middle of a view in window points.
    static ui::Point centreOf(const ui::View& view) {
        return view.superview()->convertPointToView(view.center(), nullptr);
    }
    void win(const std::string& roomId, const std::string& level, int score) {
        zd2::UserData().setBestScore(roomId, level, score);
    }

    int connectivity = 1;
    bool installPosting = true; ///< set before SetUp runs (in a subclass's constructor)
    std::vector<FacebookStory> stories;
    std::vector<std::string> tweets;
    std::shared_ptr<Presenter> presenter = std::make_shared<Presenter>();
    menus_test::TextRecorder analytics{"sendAnalyticsEvent"};
    menus_test::TextRecorder sounds{"playSound"};
};

} // namespace score_screens_test
