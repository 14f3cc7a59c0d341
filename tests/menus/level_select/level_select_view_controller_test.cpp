// The level select on a navigation stack under a hand-stepped clock: its list, cells and gears, sliding
// in and out, starting a level behind the loading box, coming back to the level played last, the room's
// score screen, reloads of the player's data and the section scrollbar.
#include "level_select_fixture.h"

#include "gameplay/game.h"
#include "menus/level_select/gear_cell.h"
#include "menus/level_select/room_header.h"
#include "menus/level_select/total_score_cell.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "shell/kit/glowing_text_view.h"
#include "shell/kit/loading_overlay_view.h"
#include "shell/kit/room_button.h"
#include "shell/kit/texture_view.h"
#include "support/ui_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace level_select_test;
using ui::IndexPath;
using Tag = LevelSelectViewController::Tag;

const Color<float> kWhite(1, 1, 1, 1);
const Color<float> kRed(1, 0, 0, 1);

/// Records the texts published on an event while it lives.
class Recorder {
public:
    explicit Recorder(const std::string& event) : m_subscription(event, evt::Callback::fromFunction(&record, this)) {}
    const std::vector<std::string>& texts() const { return m_texts; }

private:
    static void record(void* self, void* payload) {
        static_cast<Recorder*>(self)->m_texts.push_back(payload ? static_cast<const char*>(payload) : "");
    }
    std::vector<std::string> m_texts;
    evt::Subscription m_subscription;
};

class LevelSelectTest : public ui_test::UiFixture {
protected:
    /// The screen, slid in.
    LevelSelectViewController::Ptr showAndSettle(bool startImmediately = false) {
        auto screen = stage->show(startImmediately);
        runUntil(clock.now() + 1.0);
        return screen;
    }
    /// A tap at a point of the window, held briefly.
    void tap(ui::Point p) {
        stage->window->touchDown(p);
        step(0.05);
        stage->window->touchUp(p);
        step(0.02);
    }
    /// The window point of a row's middle (the list sits at x 40 once slid in).
    ui::Point rowPoint(IndexPath row) {
        const ui::Rect r = stage->table()->rectForRow(row);
        return {40 + 150, r.midY() - stage->table()->contentOffset().y};
    }
    /// Puts the row's top at the list's top (its own jump would scroll elsewhere).
    void scrollTo(IndexPath row, float below = 0) {
        stage->table()->setContentOffset({0, stage->table()->rectForRow(row).y() - below});
    }
    template <class T> std::shared_ptr<T> cell(IndexPath row) {
        return std::dynamic_pointer_cast<T>(stage->table()->cellForRow(row));
    }
    std::shared_ptr<ui::View> tagged(int tag) { return stage->screen->view()->viewWithTag(tag); }
    /// A new stage over these rooms (the old one goes first: it holds the player's store and the makers).
    void restage(std::vector<Room> rooms) {
        stage.reset();
        stage = std::make_unique<Stage>(std::move(rooms));
    }

    std::unique_ptr<Stage> stage = std::make_unique<Stage>(sixRooms());
};

TEST_F(LevelSelectTest, OneSectionPerRoomWithHeaderLevelsAndFooterOrOneLockedPanel) {
    auto screen = showAndSettle();
    auto table = stage->table();
    ASSERT_EQ(table->numberOfSections(), 6); // the game is not complete: no total score
    const std::vector<int> rows{8, 17, 5, 12, 1, 4};
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(table->numberOfRows(s), rows[std::size_t(s)]) << "section " << s;
    EXPECT_EQ(table->rectForRow({0, 0}).height(), 205);
    EXPECT_EQ(table->rectForRow({0, 1}).height(), 54);
    EXPECT_EQ(table->rectForRow({0, 7}).height(), 105);
    EXPECT_EQ(table->rectForRow({4, 0}).height(), 309);
    // The first room starts under the 180-point chains, which stay out of the scroll range.
    EXPECT_EQ(table->rectForSection(0).y(), 180);
    EXPECT_EQ(table->contentOffset().y, 180);
    EXPECT_EQ(table->minimumContentOffset().y, 180);
    // Past the first room the chains run on up; past the last they end on counterweights.
    for (const auto& [view, image] : {std::pair{table->tableHeaderView(), LevelSelectViewController::kChainImage},
                                      std::pair{table->tableFooterView(), LevelSelectViewController::kChainEndImage}}) {
        ASSERT_TRUE(view);
        ASSERT_EQ(view->subviews().size(), 2u);
        for (const auto& piece : view->subviews()) {
            const bool tiled = std::dynamic_pointer_cast<TextureView>(piece) != nullptr;
            EXPECT_EQ(tiled, image == LevelSelectViewController::kChainImage) << image;
            EXPECT_LE(piece->frame().height(), 180) << image;
        }
    }
    auto end = std::dynamic_pointer_cast<ui::ImageView>(table->tableFooterView()->subviews().front());
    ASSERT_TRUE(end && end->image()) << "the counterweight picture is shipped";
    EXPECT_LT(end->frame().height(), 100) << "the chain ends just below the last room";

    // Only level rows can be chosen.
    for (IndexPath row : {IndexPath{0, 0}, IndexPath{0, 7}, IndexPath{4, 0}})
        EXPECT_FALSE(screen->willSelectRow(*table, row)) << row.section << "/" << row.row;
    for (IndexPath row : {IndexPath{0, 1}, IndexPath{0, 6}, IndexPath{5, 2}})
        EXPECT_EQ(screen->willSelectRow(*table, row), row);
}

TEST_F(LevelSelectTest, CellsShowTheCataloguesNamesNumbersAndScores) {
    stage->player.win("Tut 1", 3);
    stage->player.win("Tut 2", 1000);
    auto screen = showAndSettle();

    auto header = cell<RoomHeader>({0, 0});
    ASSERT_TRUE(header);
    EXPECT_EQ(header->logo(), stage->rooms->m_logo);
    EXPECT_EQ(header->logoView()->frame(), ui::Rect(5, 38, 256, 64));
    {
        // A room without a logo of its own shows the shipped default title, not nothing.
        auto own = stage->rooms->m_logo;
        stage->rooms->m_logo = nullptr;
        stage->table()->reloadData();
        auto bare = cell<RoomHeader>({0, 0});
        ASSERT_TRUE(bare && bare->logo());
        EXPECT_EQ(bare->logoView()->frame(), ui::Rect(5, 38, 256, 64));
        stage->rooms->m_logo = own;
        stage->table()->reloadData();
        header = cell<RoomHeader>({0, 0});
    }
    EXPECT_EQ(header->scoreView()->text(), "-"); // the room is not complete
    EXPECT_EQ(header->scoreView()->textColor(), ui::Color::darkGray());
    auto button = std::dynamic_pointer_cast<RoomButton>(header->viewWithTag(Tag::kHeaderButtonTag));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->room(), 0u);
    EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(button->titleForState(ui::ControlState::Normal), "Scores");
    EXPECT_EQ(button->frame(), ui::Rect(238, 109, 106, 45));

    auto first = cell<LevelCell>({0, 1});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->levelNumber(), "T1.");
    EXPECT_EQ(first->name(), "Tut 1");
    EXPECT_EQ(first->scoreView()->text(), "3");
    EXPECT_FALSE(first->scoreView()->isHidden());
    EXPECT_EQ(cell<LevelCell>({0, 2})->scoreView()->text(), "999"); // capped
    EXPECT_TRUE(cell<LevelCell>({0, 3})->scoreView()->isHidden());  // not beaten

    // The room without a leaderboard has no button; the locked room says what opens it.
    scrollTo({2, 0});
    step();
    auto tin = cell<RoomHeader>({2, 0});
    ASSERT_TRUE(tin);
    EXPECT_TRUE(tin->viewWithTag(Tag::kHeaderButtonTag)->isHidden());
    scrollTo({4, 0});
    step();
    auto locked = cell<GearCell>({4, 0});
    ASSERT_TRUE(locked);
    auto label = std::dynamic_pointer_cast<ui::Label>(locked->viewWithTag(Tag::kLockedLabelTag));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Complete two other rooms to unlock");
    EXPECT_EQ(label->frame(), ui::Rect(128, 192, 123, 51));
    EXPECT_EQ(label->numberOfLines(), 2);
}

TEST_F(LevelSelectTest, ACompleteRoomShowsItsScoreAndACompleteGameItsTotal) {
    restage({{"Tutorial", levels("Tut", 2), true, true, "", "T"}, {"Wood", levels("Wood", 1)}});
    stage->player.win("Tut 1", 4);
    stage->player.win("Tut 2", 5);
    stage->player.win("Wood 1", 999991);
    showAndSettle();
    EXPECT_EQ(cell<RoomHeader>({0, 0})->scoreView()->text(), "9");
    EXPECT_EQ(cell<RoomHeader>({0, 0})->scoreView()->textColor(), ui::Color::black());
    auto table = stage->table();
    ASSERT_EQ(table->numberOfSections(), 3);
    EXPECT_EQ(table->numberOfRows(2), 1);
    EXPECT_EQ(table->rectForRow({2, 0}).height(), 205);
    EXPECT_FALSE(stage->screen->willSelectRow(*table, {2, 0}));
    table->setContentOffset({0, table->maximumContentOffset().y});
    step();
    auto total = cell<TotalScoreCell>({2, 0});
    ASSERT_TRUE(total);
    EXPECT_EQ(total->scoreView()->text(), "999999"); // 1 000 000 capped
    scrollTo({1, 0});
    step();
    ASSERT_TRUE(cell<RoomHeader>({1, 0}));
    EXPECT_EQ(cell<RoomHeader>({1, 0})->scoreView()->text(), "999");
    EXPECT_EQ(total->viewWithTag(Tag::kTotalScoreButtonTag)->frame(), ui::Rect(262, 89, 89, 61));
    // The scrollbar counts the total as a section, and nothing scrolls past it.
    auto bar = std::dynamic_pointer_cast<SectionScrollbarControl>(tagged(Tag::kScrollbarTag));
    EXPECT_EQ(bar->sectionCount(), 3u);
    EXPECT_EQ(bar->scrollOverflow(), 0);
}

TEST_F(LevelSelectTest, SlidesInOverThreeQuartersOfASecondWithItsButtonsOffUntilThen) {
    auto screen = stage->show();
    auto container = tagged(Tag::kContainerTag);
    auto back = tagged(Tag::kBackButtonTag);
    EXPECT_EQ(container->frame(), ui::Rect(21, 0, 480, 320)); // the model value, animating there
    EXPECT_EQ(container->presentation().center.x, 481 + 459 / 2.f);
    EXPECT_FALSE(back->isUserInteractionEnabled());
    runUntil(0.7);
    EXPECT_FALSE(back->isUserInteractionEnabled());
    EXPECT_GT(container->presentation().center.x, 21 + 240);
    runUntil(0.8);
    EXPECT_TRUE(back->isUserInteractionEnabled());
    EXPECT_EQ(tagged(Tag::kLeftTrackTag)->frame(), ui::Rect(0, 0, 41, 320));
    EXPECT_EQ(back->frame(), ui::Rect(0, 0, 44, 42));
    EXPECT_FLOAT_EQ(tagged(Tag::kBackgroundTag)->alpha(), 0.5f);
    // Stacking: picture, container, left track, back button in front; the list before its track.
    auto& views = screen->view()->subviews();
    ASSERT_EQ(views.size(), 4u);
    EXPECT_EQ(views[0]->tag(), Tag::kBackgroundTag);
    EXPECT_EQ(views[1]->tag(), Tag::kContainerTag);
    EXPECT_EQ(views[2]->tag(), Tag::kLeftTrackTag);
    EXPECT_EQ(views[3]->tag(), Tag::kBackButtonTag);
    EXPECT_EQ(container->subviews().back(), stage->table());

    // The pause menu puts it in place at once.
    screen->setState(CustomAnimationSupport::kStateOut, false);
    EXPECT_EQ(container->frame(), ui::Rect(481, 0, 480, 320));
    EXPECT_FALSE(container->hasAnimations());
    screen->setState(7, false); // any other state does nothing
    EXPECT_EQ(container->frame(), ui::Rect(481, 0, 480, 320));
}

TEST_F(LevelSelectTest, BackSlidesOutOnceThenPops) {
    Recorder sounds("playSound");
    auto screen = showAndSettle();
    const double start = clock.now();
    tap({22, 21});
    tap({22, 21}); // a second tap while leaving does nothing
    EXPECT_EQ(sounds.texts(), (std::vector<std::string>{"snd/exit_options_&_level_screen.wav"}));
    EXPECT_EQ(stage->navigation->topViewController(), screen);
    runUntil(start + 0.7);
    EXPECT_EQ(stage->navigation->topViewController(), screen);
    EXPECT_EQ(tagged(Tag::kContainerTag)->frame(), ui::Rect(481, 0, 480, 320));
    runUntil(start + 0.85);
    EXPECT_EQ(stage->navigation->topViewController(), stage->root);
}

TEST_F(LevelSelectTest, TappingALevelShowsTheLoadingBoxThenOpensTheGame) {
    stage->player.lastPlayed("Tutorial", "Tut 1");
    auto screen = showAndSettle();
    EXPECT_TRUE(cell<LevelCell>({0, 1})->isHighlightOn());
    // Header, footer and locked rows open nothing.
    tap(rowPoint({0, 0}));
    runUntil(clock.now() + 0.2);
    EXPECT_TRUE(stage->opened.empty());

    zd2::g_game.setLastBackground("", kRed); // what the level played before left behind
    const ui::Point p = rowPoint({0, 2});
    stage->window->touchDown(p);
    step(0.05);
    stage->window->touchUp(p);
    // The box is up, the game not yet made: that happens on the next pass, once the box is drawn.
    auto overlay = screen->view()->subviews().back();
    EXPECT_TRUE(std::dynamic_pointer_cast<LoadingOverlayView>(overlay));
    EXPECT_TRUE(stage->opened.empty());
    EXPECT_FALSE(cell<LevelCell>({0, 1})->isHighlightOn());
    tap(rowPoint({0, 1})); // the box takes the touches meanwhile
    step();
    EXPECT_EQ(stage->opened, (std::vector<std::string>{"game 0/1"}));
    EXPECT_TRUE(zd2::g_game.m_last_background_color == kWhite)
        << "nothing of the last level's backdrop shows through the new level's intro";
    EXPECT_EQ(overlay->superview(), nullptr);
    EXPECT_FALSE(stage->table()->indexPathForSelectedRow());
    runUntil(clock.now() + 0.5);
    EXPECT_EQ(stage->navigation->topViewController()->title(), "");
    EXPECT_NE(stage->navigation->topViewController(), screen);
}

TEST_F(LevelSelectTest, ComingBackFromALevelBringsTheLevelPlayedLastIntoTheMiddle) {
    auto screen = showAndSettle();
    EXPECT_EQ(stage->table()->contentOffset().y, 180); // no last level: the top
    tap(rowPoint({0, 2}));
    step();
    runUntil(clock.now() + 0.5);
    ASSERT_EQ(stage->opened.size(), 1u);
    // The game played on into another room before the player went back.
    stage->player.lastPlayed("Steel", "Steel 4");
    stage->navigation->popViewController(false);
    const float rowTop = stage->table()->rectForRow({3, 4}).y();
    EXPECT_FLOAT_EQ(stage->table()->contentOffset().y, rowTop - 160);
    EXPECT_TRUE(cell<LevelCell>({3, 4})->isHighlightOn());
    // The scrollbar went with it.
    auto bar = std::dynamic_pointer_cast<SectionScrollbarControl>(tagged(Tag::kScrollbarTag));
    const float percent = screen->scrollGeometry().percentForOffset(rowTop - 160);
    EXPECT_FLOAT_EQ(bar->sliderView()->frame().y(), bar->sliderYPosFromPercent(percent));

    // A level whose row top is within the band leaves the list where it is.
    stage->player.lastPlayed("Steel", "Steel 5");
    EXPECT_EQ(screen->jumpToCurrentRoom(), (IndexPath{3, 5}));
    EXPECT_FLOAT_EQ(stage->table()->contentOffset().y, rowTop - 160);
}

TEST_F(LevelSelectTest, JumpsToTheFirstOpenRoomWhenTheLastLevelsRoomIsLocked) {
    stage->player.lastPlayed("Locked", "Locked 2");
    auto screen = showAndSettle();
    EXPECT_EQ(screen->jumpToCurrentRoom(), (IndexPath{0, 1}));
    // A last level the catalogue no longer has: no jump.
    stage->player.lastPlayed("Gone", "Gone 1");
    scrollTo({3, 0});
    const float y = stage->table()->contentOffset().y;
    EXPECT_FALSE(screen->jumpToCurrentRoom());
    EXPECT_EQ(stage->table()->contentOffset().y, y);
}

TEST_F(LevelSelectTest, StartingAtOnceStartsTheLastLevelOnceSlidIn) {
    stage->player.lastPlayed("Wood", "Wood 12");
    stage->show(true);
    runUntil(0.7);
    EXPECT_TRUE(stage->opened.empty());
    runUntil(0.8);
    EXPECT_EQ(stage->opened, (std::vector<std::string>{"game 1/11"}));
    // Shown again, it does not start anything.
    stage->navigation->popViewController(false);
    runUntil(clock.now() + 1.0);
    EXPECT_EQ(stage->opened.size(), 1u);
    EXPECT_FALSE(stage->screen->startsLevelImmediately());
}

TEST_F(LevelSelectTest, StartingAtOnceNeverStartsALevelOfALockedRoom) {
    struct Case {
        std::vector<Room> rooms;
        std::string lastRoom, lastLevel;
        std::vector<std::string> opened;
    };
    const std::vector<Case> cases{
        // The last level's room is locked now: the first level of the first open room.
        {{{"A", levels("A", 2), false}, {"B", levels("B", 3)}, {"C", levels("C", 2), false}}, "C", "C 2", {"game 1/0"}},
        // No last level and a locked first room: the same.
        {{{"A", levels("A", 2), false}, {"B", levels("B", 3)}}, "", "", {"game 1/0"}},
        // No last level: the first level.
        {{{"A", levels("A", 2)}, {"B", levels("B", 3)}}, "", "", {"game 0/0"}},
        // Every room locked, or open without levels: nothing starts.
        {{{"A", levels("A", 2), false}, {"B", levels("B", 3), false}}, "B", "B 1", {}},
        {{{"A", {}}, {"B", levels("B", 3), false}}, "", "", {}},
        // No rooms at all.
        {{}, "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastRoom + "/" + c.lastLevel + " of " + std::to_string(c.rooms.size()) + " rooms");
        restage(c.rooms);
        if (!c.lastRoom.empty())
            stage->player.lastPlayed(c.lastRoom, c.lastLevel);
        stage->show(true);
        runUntil(clock.now() + 1.0);
        step();
        EXPECT_EQ(stage->opened, c.opened);
        if (c.opened.empty()) { // nothing started: the list takes taps
            EXPECT_FALSE(stage->screen->isActionUnderway());
        }
    }
}

TEST_F(LevelSelectTest, TheHeadersButtonOpensTheRoomsScoresAndComingBackKeepsTheList) {
    Recorder analytics("sendAnalyticsEvent");
    stage->player.lastPlayed("Tutorial", "Tut 1");
    auto screen = showAndSettle();
    scrollTo({3, 0}, 40);
    step();
    const float y = stage->table()->contentOffset().y;
    auto header = cell<RoomHeader>({3, 0});
    ASSERT_TRUE(header);
    const ui::Rect button = header->viewWithTag(Tag::kHeaderButtonTag)->frame();
    const ui::Point p{40 + button.midX(), header->frame().y() - y + button.midY()};
    tap(p);
    runUntil(clock.now() + 0.3);
    EXPECT_EQ(analytics.texts(), (std::vector<std::string>{"DETAILS_BUTTON?ROOM=3"}));
    EXPECT_EQ(stage->opened, (std::vector<std::string>{"room 3"}));
    auto details = std::dynamic_pointer_cast<StandIn>(stage->navigation->topViewController());
    ASSERT_TRUE(details);
    EXPECT_EQ(details->transitionDelegate().get(), screen.get());
    // Done: popped at once, and the list stays on the room, not on the level played last.
    screen->transitionViewControllerFinished(*details, GameTransitionResult());
    EXPECT_EQ(stage->navigation->topViewController(), screen);
    EXPECT_EQ(stage->table()->contentOffset().y, y);
}

TEST_F(LevelSelectTest, ThePlayersDataReloadedRefreshesTheListOnlyWhileOnTop) {
    auto screen = showAndSettle();
    EXPECT_TRUE(cell<LevelCell>({0, 1})->scoreView()->isHidden());
    zd2::UserData::getStore()->write(2, "Tut 1", "scores");
    zd2::UserData::onUserDataReloaded.publish(zd2::UserData());
    EXPECT_EQ(cell<LevelCell>({0, 1})->scoreView()->text(), "2");

    tap(rowPoint({0, 2}));
    step();
    runUntil(clock.now() + 0.5);
    ASSERT_NE(stage->navigation->topViewController(), screen);
    zd2::UserData::getStore()->write(5, "Tut 3", "scores");
    zd2::UserData::onUserDataReloaded.publish(zd2::UserData());
    EXPECT_TRUE(cell<LevelCell>({0, 3})->scoreView()->isHidden());
    stage->navigation->popViewController(false);
    EXPECT_EQ(cell<LevelCell>({0, 3})->scoreView()->text(), "5");
}

TEST_F(LevelSelectTest, GearsRideWithTheirRoomsAndMoveToTheRoomOfAReusedCell) {
    auto screen = showAndSettle();
    // The first room's header and the locked panel each made a pair, behind everything in the container.
    ASSERT_EQ(screen->leftGears().size(), screen->rightGears().size());
    ASSERT_GE(screen->leftGears().size(), 1u);
    auto container = tagged(Tag::kContainerTag);
    EXPECT_EQ(container->subviews().front()->superview(), container.get());
    auto left = screen->leftGears().front();
    auto right = screen->rightGears().front();
    EXPECT_EQ(left->room(), 0u);
    EXPECT_FLOAT_EQ(left->center().x, left->bounds().width() / 2); // its picture's left edge at x 0
    EXPECT_FLOAT_EQ(left->center().y, 180 - 180 + 108);
    EXPECT_FLOAT_EQ(right->center().y, 180 - 180 + 159);
    EXPECT_FLOAT_EQ(right->center().x, 322 + right->bounds().width() / 2);
    EXPECT_LT(std::find(container->subviews().begin(), container->subviews().end(), left) -
                  container->subviews().begin(),
              std::find(container->subviews().begin(), container->subviews().end(), stage->table()) -
                  container->subviews().begin());

    stage->table()->setContentOffset({0, 180 + 100});
    EXPECT_FLOAT_EQ(left->center().y, 108 - 100);
    EXPECT_FLOAT_EQ(left->transform().a,
                    platform::ui::AffineTransform::rotation(GearView::angle(GearView::Side::Left, 180, 280)).a);

    // Scroll far down: the first header's cell is reused for another room, and its gears go with it.
    const std::size_t pairs = screen->leftGears().size();
    for (float y = 280; y < stage->table()->rectForSection(3).y(); y += 40)
        stage->table()->setContentOffset({0, y});
    auto header = cell<RoomHeader>({3, 0});
    ASSERT_TRUE(header);
    auto gear = header->leftGear();
    ASSERT_TRUE(gear);
    EXPECT_EQ(gear->room(), 3u);
    const float top = stage->table()->rectForSection(3).y();
    EXPECT_FLOAT_EQ(gear->center().y, top - stage->table()->contentOffset().y + 108);
    EXPECT_LE(screen->leftGears().size(), pairs + 2); // cells came from the pool
}

TEST_F(LevelSelectTest, TheScrollbarJumpsBetweenRoomsAndFollowsTheList) {
    auto screen = showAndSettle();
    auto bar = std::dynamic_pointer_cast<SectionScrollbarControl>(tagged(Tag::kScrollbarTag));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->frame(), ui::Rect(403, 0, 56, 320));
    EXPECT_EQ(bar->sectionCount(), 6u);
    const LevelSelectScrollGeometry g = screen->scrollGeometry();
    for (unsigned s = 0; s < 6; ++s)
        EXPECT_FLOAT_EQ(bar->sectionPercentages()[s], g.sectionPercent(s));
    EXPECT_FLOAT_EQ(bar->sectionPercentages().back(), 1);
    EXPECT_FLOAT_EQ(bar->scrollOverflow(), g.scrollOverflow());

    // A tap below the slider moves one room down: the list scrolls there in 0.3 s.
    bar->delegate().willChangeToSection(*bar, 2);
    runUntil(clock.now() + 0.4);
    EXPECT_EQ(stage->table()->contentOffset().y, stage->table()->rectForSection(2).y());
    // Dragged to a percent, the list follows at once, never past its end.
    bar->delegate().didScrollToPercent(*bar, 0.5f);
    EXPECT_FLOAT_EQ(stage->table()->contentOffset().y, g.offsetForPercent(0.5f));
    bar->delegate().didScrollToPercent(*bar, 5);
    EXPECT_FLOAT_EQ(stage->table()->contentOffset().y, stage->table()->maximumContentOffset().y);
    bar->delegate().willScrollToEnd(*bar);
    runUntil(clock.now() + 0.4);
    EXPECT_NEAR(stage->table()->contentOffset().y, stage->table()->maximumContentOffset().y, 0.01);

    // Dragging the list moves the slider with it; the end of the deceleration settles it.
    stage->table()->setContentOffset({0, 180});
    runUntil(clock.now() + 0.1);
    stage->window->touchDown({200, 300});
    for (int i = 1; i <= 10; ++i) {
        step(1.0 / 60);
        stage->window->touchMove({200, 300 - 25.f * float(i)});
    }
    const float dragged = stage->table()->contentOffset().y;
    EXPECT_GT(dragged, 300);
    EXPECT_FLOAT_EQ(bar->scrollPercent(), screen->scrollGeometry().percentForOffset(dragged));
    stage->window->touchUp({200, 50});
    runUntil(clock.now() + 3);
    EXPECT_NEAR(bar->scrollPercent(), screen->scrollGeometry().percentForOffset(stage->table()->contentOffset().y),
                1e-3);
}

TEST_F(LevelSelectTest, OneRoomTwoRoomsAndNoRoomsMeasureWithoutDividingByZero) {
    struct Case {
        std::vector<Room> rooms;
        unsigned sections;
    };
    const std::vector<Case> cases{
        {{{"A", levels("A", 6)}}, 1},
        {{{"A", levels("A", 1), false}}, 1},
        {{{"A", levels("A", 6)}, {"B", levels("B", 2), false}}, 2},
        {{}, 1}, // without rooms the game counts as complete: the total score alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rooms.size()) + " rooms");
        restage(c.rooms);
        auto screen = showAndSettle();
        auto bar = std::dynamic_pointer_cast<SectionScrollbarControl>(tagged(Tag::kScrollbarTag));
        ASSERT_EQ(bar->sectionCount(), c.sections);
        for (float p : bar->sectionPercentages())
            EXPECT_TRUE(std::isfinite(p));
        EXPECT_TRUE(std::isfinite(bar->scrollOverflow()));
        EXPECT_EQ(bar->sectionPercentages().front(), 0);
        bar->delegate().willScrollToEnd(*bar);
        runUntil(clock.now() + 0.4);
        const float y = stage->table()->contentOffset().y;
        EXPECT_TRUE(std::isfinite(y));
        EXPECT_GE(y, stage->table()->minimumContentOffset().y);
        EXPECT_LE(y, stage->table()->maximumContentOffset().y);
        screen->updateSectionScrollBarAnimated(false);
        EXPECT_TRUE(std::isfinite(bar->scrollPercent()));
    }
}

TEST_F(LevelSelectTest, TheTotalScoresButtonReplaysTheEndingAndComesBackWithASlide) {
    restage({{"Tutorial", levels("Tut", 1)}});
    stage->player.win("Tut 1", 2);
    auto screen = showAndSettle();
    stage->table()->setContentOffset({0, stage->table()->maximumContentOffset().y});
    step();
    auto total = cell<TotalScoreCell>({1, 0});
    ASSERT_TRUE(total);
    auto button = std::dynamic_pointer_cast<ui::Button>(total->viewWithTag(Tag::kTotalScoreButtonTag));
    // The game view still shows the last level's colours and its HUD.
    zd2::g_overrides = 0;
    zd2::g_game.setLastBackground("", kRed);
    zd2::g_game.setBackgroundColor(kRed);
    button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    button->sendActionsForControlEvents(ui::ControlEventTouchUpInside); // one tap, one action
    EXPECT_EQ(stage->opened, (std::vector<std::string>{"ending"}));
    // The ending starts on a blank game view: plain white, nothing of the last level, no HUD.
    EXPECT_TRUE(zd2::g_game.m_last_background_color == kWhite);
    EXPECT_TRUE(zd2::g_game.getBackgroundColor() == kWhite);
    EXPECT_TRUE(zd2::g_overrides & zd2::OVERRIDE_HIDE_HUD);
    zd2::g_overrides = 0;
    auto ending = std::dynamic_pointer_cast<StandIn>(stage->navigation->topViewController());
    ASSERT_TRUE(ending);
    EXPECT_TRUE(ending->next().isNone());
    EXPECT_EQ(ending->transitionDelegate().get(), screen.get());
    runUntil(clock.now() + 0.5);

    // The movie hands over to the credits, which take its place; leaving the credits slides back.
    auto credits = std::make_shared<StandIn>("credits");
    screen->transitionViewControllerFinished(*ending, GameTransitionResult(credits));
    EXPECT_EQ(stage->navigation->topViewController(), credits);
    EXPECT_EQ(stage->navigation->viewControllers().size(), 3u);
    EXPECT_EQ(credits->transitionDelegate().get(), screen.get());
    screen->transitionViewControllerFinished(*credits, GameTransitionResult());
    EXPECT_TRUE(stage->navigation->isTransitioning()); // popped with the navigation's slide
    runUntil(clock.now() + 0.5);
    EXPECT_EQ(stage->navigation->topViewController(), screen);
}

} // namespace
