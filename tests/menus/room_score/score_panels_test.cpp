// What both score panels share, the room's score and the new awards: opened by the chain after a level
// (back hidden) or from a menu (next hidden), each leaves once however often it is tapped, and hands
// over to its presenter only when its panel is out; and with the options and the network introduction
// they stand alike, so that nothing jumps as the player goes from one panel screen to the next.

#include "menus/new_awards/new_awards_view_controller.h"
#include "menus/options/options_view_controller.h"
#include "menus/plus/plus_virgin_view_controller.h"
#include "menus/room_score/room_score_view_controller.h"
#include "online/plus/corner_button.h"
#include "online/plus/kit_ui.h"
#include "platform/ui/button.h"
#include "score_screens_fixture.h"
#include "shell/kit/slide_in_view.h"

#include <algorithm>
#include <cmath>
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

/// Window points: the bounds a view shows in, or for a picture the pixels it draws (not fully
/// transparent), turned and mirrored with the view.
ui::Rect drawnInWindow(const ui::View& view) {
    auto picture = dynamic_cast<const ui::ImageView*>(&view);
    if (!picture || !picture->image())
        return view.convertRectToView(view.bounds(), nullptr);
    const ui::Image& image = *picture->image();
    const std::vector<std::uint8_t>& pixels = image.pixels();
    const float perPixelX = view.bounds().width() / float(image.width());
    const float perPixelY = view.bounds().height() / float(image.height());
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (pixels[(std::size_t(y) * std::size_t(image.width()) + std::size_t(x)) * 4 + 3] == 0)
                continue;
            for (int corner = 0; corner < 4; ++corner) {
                const ui::Point p = view.convertPointToView(
                    {float(x + corner % 2) * perPixelX, float(y + corner / 2) * perPixelY}, nullptr);
                minX = std::min(minX, p.x);
                minY = std::min(minY, p.y);
                maxX = std::max(maxX, p.x);
                maxY = std::max(maxY, p.y);
            }
        }
    return maxX < minX ? ui::Rect() : ui::Rect(minX, minY, maxX - minX, maxY - minY);
}

/// A page of the network introduction: its sheet in window points, and what the page shows on it (every
/// view of the content that shows, but for the bottom row under the sheet).
struct SheetPage {
    const char* name;
    ui::Rect sheet;
    std::vector<ui::Rect> onSheet;
};

SheetPage sheetPage(const char* name, const PlusVirginViewController& screen) {
    auto content = screen.panel()->contentView();
    SheetPage page{name, content->convertRectToView(PlusVirginViewController::kSheet, nullptr), {}};
    for (const auto& view : content->subviews()) {
        if (view->alpha() <= 0 || view->isHidden())
            continue;
        const ui::Rect drawn = drawnInWindow(*view);
        if (drawn.minY() < page.sheet.maxY())
            page.onSheet.push_back(drawn);
    }
    return page;
}

// The room score, the new awards, the options and the two pages of the network introduction one after
// the other: the heading and the wide bottom button stand midway between the panel's left rail and the
// window's right edge, the next arrow as far from that edge on every page that has one, and every button
// and switch of the bottom row ends above the bottom rail, none over another. On the network
// introduction's sheet every text, button and picture keeps clear of the sheet's edges.
TEST_F(ScoreScreensTest, ThePanelScreensStandAlikeWithEveryButtonAboveTheBottomRail) {
    auto roomScore = slideIn(RoomScorePanel::make(), false, LevelIndexPath{0, 3});
    auto inWindow = [](const std::shared_ptr<ui::View>& v) {
        return v ? v->convertRectToView(v->bounds(), nullptr) : ui::Rect();
    };
    struct Layout {
        const char* name;
        std::vector<ui::Rect> centred; ///< the heading and the wide bottom button or pair of buttons
        std::optional<ui::Rect> next;  ///< none: the page has no next arrow
        std::vector<ui::Rect> bottomRow;
    };
    std::vector<SheetPage> sheetPages;
    std::vector<Layout> layouts;
    layouts.push_back({"room score",
                       {inWindow(roomScore->view()->viewWithTag(RoomScoreViewController::kLogoTag)),
                        inWindow(roomScore->leaderboardButton())},
                       inWindow(roomScore->nextButton()),
                       {inWindow(roomScore->facebookButton()), inWindow(roomScore->twitterButton()),
                        inWindow(roomScore->leaderboardButton()), inWindow(roomScore->nextButton())}});
    navigation->popViewController(false);

    auto newAwards = slideIn(NewAwardsPanel::make(), false, LevelIndexPath{0, 3});
    layouts.push_back({"new awards",
                       {inWindow(newAwards->view()->viewWithTag(NewAwardsViewController::kHeadingTag)),
                        inWindow(newAwards->seeAllButton())},
                       inWindow(newAwards->nextButton()),
                       {inWindow(newAwards->facebookButton()), inWindow(newAwards->twitterButton()),
                        inWindow(newAwards->seeAllButton()), inWindow(newAwards->nextButton())}});
    navigation->popViewController(false);

    auto options = OptionsViewController::create();
    navigation->pushViewController(options, false);
    step(0.8);
    layouts.push_back({"options",
                       {inWindow(options->view()->viewWithTag(OptionsViewController::kTitleTag))},
                       std::nullopt,
                       {inWindow(options->view()->viewWithTag(OptionsViewController::kSoundTag)),
                        inWindow(options->view()->viewWithTag(OptionsViewController::kMusicTag)),
                        inWindow(options->view()->viewWithTag(OptionsViewController::kLaserSightTag))}});
    navigation->popViewController(false);

    // The network introduction, then its thanks page once the player has joined.
    LocalNetwork network(m_dir.file("plus"), window);
    auto introduction = PlusVirginViewController::create();
    navigation->pushViewController(introduction, false);
    step(0.8);
    const ui::Rect noThanks = inWindow(introduction->noThanksButton());
    const ui::Rect signUp = inWindow(introduction->signUpButton());
    sheetPages.push_back(sheetPage("network introduction", *introduction));
    layouts.push_back(
        {"network introduction",
         {inWindow(introduction->view()->viewWithTag(PlusVirginViewController::kDescriptionTag)),
          noThanks.unionWith(signUp)},
         std::nullopt,
         {noThanks, signUp}});
    introduction->signUpButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(network.signUp("Ann"));
    step(0);
    step(0);
    ASSERT_TRUE(introduction->showsThanks());
    step(2.5); // the first page's views have faded out, the thanks page's in
    sheetPages.push_back(sheetPage("network thanks", *introduction));
    layouts.push_back({"network thanks",
                       {},
                       inWindow(introduction->nextButton()),
                       {inWindow(introduction->leaderboardButton()), inWindow(introduction->awardsButton()),
                        inWindow(introduction->nextButton())}});
    // "Your home"'s arrow points at the network's corner button: the line along it runs on from its head
    // through the button, near its middle.
    auto homeArrow = introduction->view()->viewWithTag(PlusVirginViewController::kHomeArrowTag);
    ASSERT_TRUE(homeArrow);
    const ui::Rect arrowBounds = homeArrow->bounds();
    const ui::Point tail = homeArrow->convertPointToView({0, arrowBounds.midY()}, nullptr);
    const ui::Point head = homeArrow->convertPointToView({arrowBounds.maxX(), arrowBounds.midY()}, nullptr);
    const ui::Point button = plus::CornerButton::kFrame.center();
    const ui::Point along = head - tail, toButton = button - head;
    const float length = std::hypot(along.x, along.y);
    EXPECT_GT(along.x * toButton.x + along.y * toButton.y, 0) << "the button lies ahead of the arrow's head";
    const float offLine = std::abs(along.x * toButton.y - along.y * toButton.x) / length;
    EXPECT_LT(offLine, plus::CornerButton::kFrame.width() / 4)
        << "points from the button's middle to the arrow's line";

    const float middle = (SlideInView::kBorderWidth + 480) / 2;
    const float nextMargin = 480 - layouts[1].next->maxX();
    EXPECT_GT(nextMargin, 10) << "the arrow keeps clear of the window's edge";
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        for (const ui::Rect& centred : layout.centred) {
            EXPECT_GT(centred.width(), 0);
            EXPECT_NEAR(centred.midX(), middle, 0.5f)
                << "centred: " << centred.minX() << "," << centred.minY();
        }
        if (layout.next) {
            EXPECT_NEAR(480 - layout.next->maxX(), nextMargin, 0.5f) << "the next arrow's margin";
            EXPECT_EQ(layout.next->maxY(), layouts[1].next->maxY()) << "the next arrow's height";
        }
        for (std::size_t i = 0; i < layout.bottomRow.size(); ++i) {
            const ui::Rect& button = layout.bottomRow[i];
            EXPECT_GT(button.height(), 0);
            EXPECT_LE(button.maxY(), SlideInView::kBottomRailTop) << button.minX() << "," << button.minY();
            EXPECT_GE(button.minX(), SlideInView::kBorderWidth) << button.minX() << "," << button.minY();
            EXPECT_LE(button.maxX(), 480.f) << button.minX() << "," << button.minY();
            for (std::size_t j = i + 1; j < layout.bottomRow.size(); ++j) {
                const ui::Rect& other = layout.bottomRow[j];
                const bool apart = button.maxX() <= other.minX() || other.maxX() <= button.minX() ||
                                   button.maxY() <= other.minY() || other.maxY() <= button.minY();
                EXPECT_TRUE(apart) << "buttons at " << button.minX() << " and " << other.minX() << " overlap";
            }
        }
    }
    // The sheet's outline and a little air: none of the texts, buttons or pictures on it meets its edges.
    constexpr float kSheetMargin = 3;
    for (const SheetPage& page : sheetPages) {
        SCOPED_TRACE(page.name);
        const ui::Rect& sheet = page.sheet;
        EXPECT_GT(page.onSheet.size(), 4u) << "the page's rows";
        for (const ui::Rect& shown : page.onSheet) {
            const bool clear =
                shown.minX() >= sheet.minX() + kSheetMargin && shown.maxX() <= sheet.maxX() - kSheetMargin &&
                shown.minY() >= sheet.minY() + kSheetMargin && shown.maxY() <= sheet.maxY() - kSheetMargin;
            EXPECT_TRUE(clear) << shown.minX() << "," << shown.minY() << " to " << shown.maxX() << ","
                               << shown.maxY() << " on the sheet " << sheet.minX() << "," << sheet.minY()
                               << " to " << sheet.maxX() << "," << sheet.maxY();
        }
    }
}

} // namespace
