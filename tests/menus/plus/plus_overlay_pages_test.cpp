// The game's pages in the network's overlay: served through the route table for the awards and
// leaderboards paths (a single leaderboard stays the kit's own page), the awards page's unlocked count
// and rows, and the leaderboards page's best scores (fewest first, "-" when there is none or the network
// cannot say) beside the player's own.

#include "../catalogue/catalogue_fixture.h"
#include "../catalogue/fake_level_data_source.h"
#include "../progression/progression_fixture.h"
#include "menus/plus/plus_awards_page.h"
#include "menus/plus/plus_leaderboards_page.h"
#include "menus/plus/plus_overlay_pages.h"
#include "menus/screen_routes.h"
#include "menus/progression/awards.h"
#include "online/plus/kit_ui.h"
#include "online/plus/leaderboard_page.h"
#include "online/plus/local_kit.h"
#include "online/plus/overlay_view.h"
#include "online/plus/plus_leaderboards.h"
#include "platform/ui/window.h"
#include "support/temp_dir.h"
#include "support/ui_fixture.h"

#include <optional>

namespace {

using catalogue_test::FakeRoom;
using catalogue_test::FixturePlayer;
using namespace platform::ui;

// Gives each room its leaderboard number from a list parallel to the rooms: entry i belongs to
// room i, and nullopt means the room has none. Both leaderboard overrides read the same list, so
// they cannot disagree. The list needs an entry for each room that is asked about, since at()
// throws past its end.
class BoardCatalogue : public catalogue_test::FakeLevelDataSource {
public:
    BoardCatalogue(std::vector<FakeRoom> rooms, std::vector<std::optional<int>> boards)
        : FakeLevelDataSource(std::move(rooms)), m_boards(std::move(boards)) {}
    bool roomHasLeaderboard(unsigned room) const override { return m_boards.at(room).has_value(); }
    std::optional<int> leaderboardIndexForRoom(unsigned room) const override { return m_boards.at(room); }
    std::string localizedRoomName(unsigned room) const override { return roomId(room) + " Room"; }

private:
    std::vector<std::optional<int>> m_boards;
};

// Runs a local kit in a temporary directory behind the shared Kit and KitUI, so pages,
// leaderboards and overlay reach the same one as the test.
class OverlayPagesTest : public ui_test::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        kit = std::make_shared<plus::LocalKit>(dir.file("plus"));
        kit->launch();
        plus::Kit::setShared(kit);
        plus::KitUI::shared().setKit(kit);
        plus::KitUI::shared().setWindow(window);
        // The tests count as online whatever the machine's own network state.
        PlusLeaderboards::setConnectivityForTesting([] { return true; });
    }
    // The hook and the shared kit outlive a test object, so they are cleared here, in the reverse
    // order of SetUp, before the base fixture goes.
    void TearDown() override {
        PlusLeaderboards::setConnectivityForTesting(nullptr);
        plus::KitUI::resetShared();
        plus::Kit::setShared(nullptr);
        UiFixture::TearDown();
    }
    // Switches players by logging the present one out first. The result callback is ignored; the
    // two zero-length steps let the login finish before it is checked. A failed ASSERT leaves only
    // this helper, and the calling test runs on.
    void login(const std::string& name) {
        if (kit->isLoggedIn())
            kit->logout();
        kit->login({name, "", true}, [](const plus::KitResult&) {});
        step(0);
        step(0);
        ASSERT_TRUE(kit->isLoggedIn());
    }
    // Null means either no overlay or a page of another type, so a test expecting null must check
    // separately that a page is there.
    template <class Page> std::shared_ptr<Page> page() {
        auto overlay = plus::KitUI::shared().overlay();
        return overlay ? std::dynamic_pointer_cast<Page>(overlay->page()) : nullptr;
    }

    test::TempDir dir;
    FixturePlayer player;
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<plus::LocalKit> kit;
};

TEST_F(OverlayPagesTest, TheGamesPagesAnswerTheOverviewPathsOnly) {
    auto catalogue = std::make_shared<BoardCatalogue>(std::vector<FakeRoom>{{"Zinc", {"a"}}},
                                                      std::vector<std::optional<int>>{3});
    // Declared before the routes because the lambda below holds it by reference: locals are
    // destroyed in reverse, so the routes go first.
    Awards awards(progression_test::writeAwardList(dir, {{"First", 0}}), dir.file("unlocks"));
    ScreenRoutes::Installed routes{ScreenRoutes{}};
    routes.routes().overlayPage = [&awards](const std::string& path, const Rect& frame,
                                            const LevelDataSource& levelData) {
        return plusOverlayPage(path, frame, levelData, awards);
    };
    ScreenRoutes::serveOverlayPages(catalogue);
    plus::KitUI& ui = plus::KitUI::shared();

    ui.openOverlay(plus::achievementsPath());
    EXPECT_TRUE(page<PlusAwardsPage>());
    ui.openOverlay(plus::leaderboardsPath());
    EXPECT_TRUE(page<PlusLeaderboardsPage>());
    ui.openOverlay(plus::leaderboardPath(3));
    EXPECT_TRUE(page<plus::LeaderboardPage>()) << "one leaderboard: the kit's own page";

    // Drops the test's own reference; the fallback expected below depends on the route table not
    // keeping the catalogue alive.
    catalogue.reset(); // gone: the overlay's own page again
    ui.openOverlay(plus::leaderboardsPath());
    EXPECT_FALSE(page<PlusLeaderboardsPage>());
    EXPECT_TRUE(ui.overlay()->page());
    ui.closeOverlay(false);
}

TEST_F(OverlayPagesTest, TheAwardsPageCountsAndListsTheUnlocks) {
    Awards awards(progression_test::writeAwardList(dir, {{"First", 0}, {"Second", 31}, {"Third", 13}}),
                  dir.file("unlocks"));
    // Awards count from 0, so 2 is "Third".
    awards.unlockAward(2);
    PlusAwardsPage awardsPage(plus::OverlayView::kContentFrame, awards);
    EXPECT_EQ(awardsPage.countLabel()->text(), "1 of 3 unlocked");
    EXPECT_EQ(awardsPage.rowTexts(),
              (std::vector<std::string>{"First: Locked", "Second: Locked", "Third: Unlocked"}));
    EXPECT_EQ(awardsPage.list()->contentSize().height, 3 * PlusAwardsPage::kRowHeight);
}

TEST_F(OverlayPagesTest, TheLeaderboardsPageShowsTheFewestRagdollsAndADashForNoScore) {
    // Zinc has board 4, Tin 6 and Notes none. Bad claims 500, the total's number, so its row is
    // left out and 500 appears once, at the end.
    BoardCatalogue catalogue({{"Zinc", {"z1", "z2"}}, {"Tin", {"t1"}}, {"Notes", {"n1"}}, {"Bad", {"b1"}}},
                             {4, 6, std::nullopt, 500});
    login("Ann");
    PlusLeaderboards leaderboards;
    leaderboards.setScore(9, 4);
    leaderboards.setScore(30, 500);
    step(0); // posted for Ann before she leaves
    login("Bob");
    // Fewer is better: Bob's 5 beats Ann's 9 on board 4, while her 30 stays the only score on 500.
    leaderboards.setScore(5, 4);
    step(0);
    // Bob's own Zinc score is the sum of its levels, 2 + 1 = 3, shown after the slash.
    player.win("Zinc", "z1", 2);
    player.win("Zinc", "z2", 1);

    auto page = PlusLeaderboardsPage::make(plus::OverlayView::kContentFrame, catalogue);
    EXPECT_EQ(page->leaderboardIndices(), (std::vector<unsigned>{4, 6, 500}))
        << "rooms with a leaderboard, never one on the total's number, then the total";
    EXPECT_EQ(page->rowTexts(), (std::vector<std::string>{"Zinc Room: - / 3", "Tin Room: - / -",
                                                          "Total Score: - / -"}))
        << "the best scores come later";
    step(0);
    step(0);
    EXPECT_EQ(page->rowTexts(), (std::vector<std::string>{"Zinc Room: 5 / 3", "Tin Room: - / -",
                                                          "Total Score: 30 / -"}));

    // Huge scores are capped as every menu caps them.
    page->plusLeaderboardRetrievedTopScore(12345, 4);
    // The cap depends on the board: a room stops at 999, the total at 999999.
    page->plusLeaderboardRetrievedTopScore(12345678, 500);
    EXPECT_EQ(page->rowTexts()[0], "Zinc Room: 999 / 3");
    EXPECT_EQ(page->rowTexts()[2], "Total Score: 999999 / -");

    // A page that has gone hears nothing of the answers on their way.
    auto gone = PlusLeaderboardsPage::make(plus::OverlayView::kContentFrame, catalogue);
    // Released before any step has run; the steps below then pass with no page left to receive the
    // answers.
    gone.reset();
    step(0);
    step(0);

    // Its button opens that leaderboard in the overlay.
    plus::KitUI::shared().openOverlay(plus::leaderboardsPath());
    // Button 0 belongs to the first row, Zinc, hence board 4.
    page->openButton(0)->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(plus::KitUI::shared().currentPath(), plus::leaderboardPath(4));
    plus::KitUI::shared().closeOverlay(false);
}

} // namespace
