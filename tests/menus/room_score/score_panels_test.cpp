// What both score panels share, the room's score and the new awards: opened by the chain after a level
// (back hidden) or from a menu (next hidden), each leaves once however often it is tapped, and hands
// over to its presenter only when its panel is out; and with the options they stand alike, so that
// nothing jumps as the player goes from one panel screen to the next.

#include "menus/new_awards/new_awards_view_controller.h"
#include "menus/options/options_view_controller.h"
#include "menus/room_score/room_score_view_controller.h"
#include "online/plus/kit_ui.h"
#include "platform/ui/button.h"
#include "score_screens_fixture.h"
#include "shell/kit/slide_in_view.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

using namespace score_screens_test;

struct NewAwardsPanel {
    using Screen = NewAwardsViewController;
    static constexpr bool kGoingKeepsNetworkButton = false;
    static std::shared_ptr<Screen> make() { return Screen::create({7}); }
};

struct RoomScorePanel {
    using Screen = RoomScoreViewController;
    /// The room score hides the network's button only when one of its own buttons leaves.
    static constexpr bool kGoingKeepsNetworkButton = true;
    static std::shared_ptr<Screen> make() {
        auto rooms = std::make_shared<Rooms>(
            std::vector<Room>{{"Tin", {"Tin 1", "Tin 2", "Tin 3", "Tin 4"}, 2, 1500, "Tin Room"}});
        return Screen::create(rooms, 0);
    }
};

template <class Panel> class ScorePanelTest : public ScoreScreensTest {
protected:
    /// The panel pushed and slid in, as the chain after a level opens it or, `fromMenu`, as a menu does.
    std::shared_ptr<typename Panel::Screen> open(bool fromMenu) {
        return this->slideIn(Panel::make(), fromMenu, LevelIndexPath{0, 3});
    }
};

using Panels = ::testing::Types<NewAwardsPanel, RoomScorePanel>;
TYPED_TEST_SUITE(ScorePanelTest, Panels);

TYPED_TEST(ScorePanelTest, NextLeavesOnceHoweverOftenItIsTapped) {
    auto screen = this->open(false);
    EXPECT_TRUE(screen->panel()->backButton()->isHidden());
    ASSERT_TRUE(plus::KitUI::shared().isCornerButtonShown()) << "the network's button shows over the screen";
    const ui::Point next = this->centreOf(*screen->nextButton());
    for (int tap = 0; tap < 3; ++tap)
        this->tap(next);
    EXPECT_EQ(this->sounds.count("snd/exit_options_&_level_screen.wav"), 1);
    EXPECT_FALSE(plus::KitUI::shared().isCornerButtonShown())
        << "hidden at the tap, not when the panel is out";
    EXPECT_TRUE(this->presenter->finished.empty()) << "the panel is still sliding out";
    this->step(0.8);
    this->step(0.8);
    ASSERT_EQ(this->presenter->finished.size(), 1u);
    EXPECT_EQ(this->presenter->finished[0].screen, screen.get());
    EXPECT_EQ(this->presenter->finished[0].next.level(), (LevelIndexPath{0, 3}));
    EXPECT_EQ(this->stack(), (std::vector<std::string>{"splash", "game"}));
    screen->panel()->animateOut();
    this->step(0.8);
    EXPECT_EQ(this->presenter->finished.size(), 1u) << "a late slide-out hands over nothing more";
}

TYPED_TEST(ScorePanelTest, FromAMenuBackLeavesOnceAndThereIsNoNext) {
    auto screen = this->open(true);
    EXPECT_TRUE(screen->nextButton()->isHidden());
    EXPECT_FALSE(screen->panel()->backButton()->isHidden());
    screen->setBackButtonHidden(false);
    EXPECT_FALSE(screen->panel()->backButton()->isHidden());
    if constexpr (TypeParam::kGoingKeepsNetworkButton) {
        screen->viewWillDisappear(false);
        EXPECT_TRUE(plus::KitUI::shared().isCornerButtonShown()) << "only leaving by a button hides it";
    }
    const ui::Point back = this->centreOf(*screen->panel()->backButton());
    this->tap(back);
    this->tap(back);
    this->step(0.8);
    this->step(0.8);
    EXPECT_EQ(this->sounds.count("snd/exit_options_&_level_screen.wav"), 1);
    EXPECT_EQ(this->presenter->finished.size(), 1u);
    EXPECT_EQ(this->stack(), (std::vector<std::string>{"splash", "game"}));
}

// The room score, the new awards and the options one after the other: the heading stands midway between
// the panel's left rail and the window's right edge on each, the next arrow as far from that edge on
// the two that have one, and every button and switch of the bottom row ends above the bottom rail.
TEST_F(ScoreScreensTest, ThePanelScreensStandAlikeWithEveryButtonAboveTheBottomRail) {
    auto roomScore = slideIn(RoomScorePanel::make(), false, LevelIndexPath{0, 3});
    auto inWindow = [](const std::shared_ptr<ui::View>& v) {
        return v ? v->convertRectToView(v->bounds(), nullptr) : ui::Rect();
    };
    struct Layout {
        const char* name;
        ui::Rect heading;
        std::optional<ui::Rect> next; ///< none: the screen has no next arrow
        std::vector<ui::Rect> bottomRow;
    };
    std::vector<Layout> layouts;
    layouts.push_back({"room score",
                       inWindow(roomScore->view()->viewWithTag(RoomScoreViewController::kLogoTag)),
                       inWindow(roomScore->nextButton()),
                       {inWindow(roomScore->facebookButton()), inWindow(roomScore->twitterButton()),
                        inWindow(roomScore->leaderboardButton()), inWindow(roomScore->nextButton())}});
    navigation->popViewController(false);

    auto newAwards = slideIn(NewAwardsPanel::make(), false, LevelIndexPath{0, 3});
    layouts.push_back({"new awards",
                       inWindow(newAwards->view()->viewWithTag(NewAwardsViewController::kHeadingTag)),
                       inWindow(newAwards->nextButton()),
                       {inWindow(newAwards->facebookButton()), inWindow(newAwards->twitterButton()),
                        inWindow(newAwards->seeAllButton()), inWindow(newAwards->nextButton())}});
    navigation->popViewController(false);

    auto options = OptionsViewController::create();
    navigation->pushViewController(options, false);
    step(0.8);
    layouts.push_back({"options",
                       inWindow(options->view()->viewWithTag(OptionsViewController::kTitleTag)),
                       std::nullopt,
                       {inWindow(options->view()->viewWithTag(OptionsViewController::kSoundTag)),
                        inWindow(options->view()->viewWithTag(OptionsViewController::kMusicTag)),
                        inWindow(options->view()->viewWithTag(OptionsViewController::kLaserSightTag))}});

    const float middle = (SlideInView::kBorderWidth + 480) / 2;
    const float nextMargin = 480 - layouts[1].next->maxX();
    EXPECT_GT(nextMargin, 10) << "the arrow keeps clear of the window's edge";
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        EXPECT_GT(layout.heading.width(), 0);
        EXPECT_NEAR(layout.heading.midX(), middle, 0.5f) << "the heading";
        if (layout.next) {
            EXPECT_NEAR(480 - layout.next->maxX(), nextMargin, 0.5f) << "the next arrow's margin";
        }
        for (const ui::Rect& button : layout.bottomRow) {
            EXPECT_GT(button.height(), 0);
            EXPECT_LE(button.maxY(), SlideInView::kBottomRailTop) << button.minX() << "," << button.minY();
            EXPECT_GE(button.minX(), SlideInView::kBorderWidth) << button.minX() << "," << button.minY();
            EXPECT_LE(button.maxX(), 480.f) << button.minX() << "," << button.minY();
        }
    }
}

} // namespace
