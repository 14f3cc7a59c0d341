// The level select's cells, its gears and the room's score screen opened from a header.

#include "core/debug.h"
#include "menus/level_select/cell_select_view.h"
#include "menus/level_select/gear_cell.h"
#include "menus/level_select/level_select_view_controller.h"
#include "menus/level_select/room_header.h"
#include "menus/level_select/total_score_cell.h"
#include "menus/screen_routes.h"
#include "platform/localization.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "shell/analytics_event.h"
#include "shell/device_information_application_addon.h"
#include "shell/kit/asset_provider.h"
#include "shell/kit/room_button.h"
#include "shell/kit/view_utilities.h"

namespace ui = platform::ui;

namespace {
constexpr const char* kHeaderCell = "HCell";
constexpr const char* kLevelCell = "Cell";
constexpr const char* kLockedCell = "LockedRoom";
constexpr const char* kFooterCell = "FCell";
constexpr const char* kTotalScoreCell = "TSCell";

std::shared_ptr<ui::ImageView> picture(const char* path) {
    return std::make_shared<ui::ImageView>(AssetProvider::assetProvider().imageAtPath(path));
}

/// The locked panel's font: 16 points, smaller when the text would not fit its two lines otherwise.
ui::Font lockedRoomFont(const std::string& text, float width) {
    // Sizes 16 down to 11 are measured in turn, and 10 is returned unmeasured as the last resort.
    // A text that wraps to three lines at 16 and 15 but to two at 14 gets 14.
    constexpr float kLargest = 16, kSmallest = 10;
    for (float size = kLargest; size > kSmallest; size -= 1) {
        ui::Font font = menuFontOfSize(size);
        if (font.layout(text, width, ui::LineBreakMode::WordWrap, 0).size() <= 2)
            return font;
    }
    return menuFontOfSize(kSmallest);
}

// Answers 0 when no device information add-on is present, so a level cell can always be built.
int devicePerformance() {
    const auto device = DeviceInformationApplicationAddon::sharedDeviceInformation();
    return device ? device->devicePerformance() : 0;
}
} // namespace

// A dequeued header keeps its button and gears, so those are made once inside the block. What
// depends on the room is set below it on each call, or a reused cell would show the room it served
// before.
std::shared_ptr<ui::TableViewCell> LevelSelectViewController::cellForRoomHeader(unsigned room) {
    auto cell = std::dynamic_pointer_cast<RoomHeader>(m_tableView->dequeueReusableCell(kHeaderCell));
    if (!cell) {
        cell = std::make_shared<RoomHeader>(ui::Rect(0, 0, kTableWidth, 198), kHeaderCell);
        cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
        // The gears go into the container, not into the cell, and are also collected in the two
        // shared lists that updateGears walks. Doing this only for a new cell keeps a reused one
        // from adding its gears again.
        if (auto container = tagged(kContainerTag))
            cell->addGearsWithContainer(*container, m_leftGears, m_rightGears);
        auto button = std::make_shared<RoomButton>(ui::Rect(238, 109, 106, 45));
        setButtonDefaultsWithBackground(*button, AssetProvider::assetProvider().imageAtPath(kHeaderButtonImage),
                                        m_cellFont);
        button->setTitle(platform::localized("LS Header Button"), ui::ControlState::Normal);
        button->setTitleEdgeInsets({13, 15, 15, 20});
        button->setTag(kHeaderButtonTag);
        // The screen holds the table and through it this button, so a strong pointer in the
        // handler would close a cycle and keep the screen alive. The handler passes the button on,
        // and its room is read at the tap, which stays right after reuse.
        std::weak_ptr<LevelSelectViewController> weak = self();
        button->addTarget(
            this,
            [weak](ui::Control& sender) {
                if (auto self = weak.lock())
                    self->headerButtonClicked(static_cast<RoomButton&>(sender));
            },
            ui::ControlEventTouchUpInside);
        cell->contentView()->addSubview(button);
    }
    // The first call goes to the catalogue's own roomLogo; the fallback names LevelDataSource
    // explicitly and so skips any override.
    ui::Image::Ptr logo = m_dataSource->roomLogo(room);
    // A room that brings no logo of its own still shows a title: the catalogue's default one.
    if (!logo)
        logo = m_dataSource->LevelDataSource::roomLogo(room);
    cell->setLogo(std::move(logo));
    // An unfinished room passes 0, which the header draws as a dash. Negative scores are raised to
    // 0 before the cast, since -1 as unsigned would become a huge number and show as the header's
    // maximum.
    cell->setScore(m_dataSource->roomIsComplete(room) ? unsigned(std::max(0, m_dataSource->scoreForRoom(room))) : 0);
    // The room has to be set before updateGears, which places each gear by the room it reports.
    cell->setGearRoom(room);
    updateGears(m_tableView->contentOffset().y);
    // Looked up by tag because a reused cell did not pass through the creation block. Hidden is
    // set either way, so a button hidden for an earlier room comes back for one with a
    // leaderboard.
    if (auto button = std::dynamic_pointer_cast<RoomButton>(cell->viewWithTag(kHeaderButtonTag))) {
        button->setRoom(room);
        button->setHidden(!m_dataSource->roomHasLeaderboard(room));
    }
    return cell;
}

std::shared_ptr<ui::TableViewCell> LevelSelectViewController::cellForLevel(unsigned level, unsigned room) {
    auto cell = std::dynamic_pointer_cast<LevelCell>(m_tableView->dequeueReusableCell(kLevelCell));
    if (!cell) {
        cell = std::make_shared<LevelCell>(ui::Rect(), kLevelCell, devicePerformance());
        cell->setSelectedBackgroundView(std::make_shared<CellSelectView>(ui::Rect(0, 0, kTableWidth, kLevelHeight)));
        // Handed over only at creation: a cell gets the pictures held at that moment, and reuse
        // does not refresh them.
        cell->setHighlightImages(m_levelCellHighlightImages);
    }
    // Both branches matter: a reused cell may still be highlighted from the row it showed before.
    // With no last level the first test fails and no row is highlighted.
    if (m_lastLevel && *m_lastLevel == LevelIndexPath::forLevel(level, room))
        cell->startHighlight();
    else
        cell->stopHighlight();
    cell->setName(m_dataSource->localizedLevelName(level, room));
    cell->setLevelNumber(m_dataSource->levelNumberDescription(level, room));
    cell->setScore(unsigned(std::max(0, m_dataSource->scoreForLevel(level, room))));
    return cell;
}

// The footer looks the same for every room, so the room is ignored and a reused cell needs no
// update.
std::shared_ptr<ui::TableViewCell> LevelSelectViewController::cellForRoomFooter(unsigned) {
    auto cell = m_tableView->dequeueReusableCell(kFooterCell);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(kFooterCell);
        cell->setFrame(ui::Rect(0, 0, kTableWidth, kFooterHeight));
        cell->setBackgroundView(picture(kFooterImage));
        cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
    }
    return cell;
}

std::shared_ptr<ui::TableViewCell> LevelSelectViewController::cellForLockedRoom(unsigned room) {
    auto cell = std::dynamic_pointer_cast<GearCell>(m_tableView->dequeueReusableCell(kLockedCell));
    if (!cell) {
        cell = std::make_shared<GearCell>(kLockedCell);
        cell->setFrame(ui::Rect(0, 0, kTableWidth, kLockedHeight));
        cell->setBackgroundView(picture(kLockedRoomImage));
        cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
        auto label = std::make_shared<ui::Label>(ui::Rect(128, 192, 123, 51));
        label->setTextColor(ui::Color::black());
        label->setBackgroundColor(ui::Color::clear());
        label->setTag(kLockedLabelTag);
        label->setFont(menuFontOfSize(16));
        label->setNumberOfLines(2);
        label->setLineBreakMode(ui::LineBreakMode::WordWrap);
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setBaselineAdjustment(ui::BaselineAdjustment::AlignCenters);
        // Backs up lockedRoomFont, whose smallest size may still be too large for the text.
        label->setAdjustsFontSizeToFitWidth(true);
        cell->contentView()->addSubview(label);
        if (auto container = tagged(kContainerTag))
            cell->addGearsWithContainer(*container, m_leftGears, m_rightGears);
    }
    cell->setGearRoom(room);
    if (auto label = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(kLockedLabelTag))) {
        const std::string text = m_dataSource->labelForLockedRoom(room);
        // Chosen again on each call because the text differs by room; the width measured is the
        // label's own, 123 points as created above.
        label->setFont(lockedRoomFont(text, label->bounds().width()));
        label->setText(text);
    }
    updateGears(m_tableView->contentOffset().y);
    return cell;
}

// Unlike a room's header, the total is shown without a completeness check; only negative values
// are raised to 0.
std::shared_ptr<ui::TableViewCell> LevelSelectViewController::cellForTotalScore() {
    auto cell = std::dynamic_pointer_cast<TotalScoreCell>(m_tableView->dequeueReusableCell(kTotalScoreCell));
    if (!cell) {
        cell = std::make_shared<TotalScoreCell>(ui::Rect(0, 0, kTableWidth, kTotalScoreHeight), kTotalScoreCell);
        cell->setBackgroundView(picture(kTotalScoreImage));
        cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
        auto button = std::make_shared<ui::Button>(ui::Rect(262, 89, 89, 61));
        setButtonDefaultsWithBackground(
            *button, AssetProvider::assetProvider().imageAtPath(kTotalScoreButtonImage), m_cellFont);
        button->setTag(kTotalScoreButtonTag);
        std::weak_ptr<LevelSelectViewController> weak = self();
        button->addTarget(
            this,
            [weak](ui::Control&) {
                if (auto self = weak.lock())
                    self->totalScoreButtonClicked();
            },
            ui::ControlEventTouchUpInside);
        cell->contentView()->addSubview(button);
    }
    cell->setScore(unsigned(std::max(0, m_dataSource->totalScore())));
    return cell;
}

// The picture is cut at half its height: one of 300 by 80 gives two pieces of 300 by 40, the
// second starting at y 40. A missing picture gives an empty result instead of a crop.
LevelCell::HighlightImages LevelSelectViewController::getCellHighlightImages() {
    auto whole = AssetProvider::assetProvider().newUncachedImageAtPath(kHighlightImage);
    if (!whole)
        return {};
    const float width = whole->size().width;
    const float half = whole->size().height / 2;
    return {whole->crop(ui::Rect(0, 0, width, half)), whole->crop(ui::Rect(0, half, width, half))};
}

// Moves all gears in both lists, not just those of one cell, so the cell builders can call it with
// the current offset after assigning a room. Without a table it does nothing.
void LevelSelectViewController::updateGears(float offsetY) {
    if (!m_tableView)
        return;
    // Rooms come first in the list, so a gear's room number doubles as its section index. With 6
    // sections, a gear of room 5 is placed and one of room 6 is hidden, and rectForSection is
    // never asked for a section past the end.
    const int sections = m_tableView->numberOfSections();
    auto follow = [&](const std::vector<GearView::Ptr>& gears, GearView::Side side) {
        for (const auto& gear : gears) {
            // A gear whose room the list no longer has waits out of sight.
            const bool known = int(gear->room()) < sections;
            gear->setHidden(!known);
            if (known)
                gear->follow(side, m_tableView->rectForSection(int(gear->room())).y(), offsetY);
        }
    };
    follow(m_leftGears, GearView::Side::Left);
    follow(m_rightGears, GearView::Side::Right);
}

void LevelSelectViewController::openDetailsViewFromHeaderButton(RoomButton& button) {
    // The number cellForRoomHeader last stored in the button. The analytics event goes out before
    // the checks below, so it also counts taps that open nothing.
    const unsigned room = button.room();
    sendAnalyticsEvent("DETAILS_BUTTON?ROOM=%i", int(room));
    // The route may be unset, the factory may return null, or the result may have no view
    // controller; each case ends as a null screen and is handled in one place below.
    const auto& make = ScreenRoutes::current().roomDetails;
    auto details = make ? make(m_dataSource, room) : nullptr;
    auto screen = details ? details->transitionViewController() : nullptr;
    ui::NavigationController* navigation = navigationController();
    if (!screen || !navigation) {
        dbg::print("LevelSelectViewController: no score screen for room %u\n", room);
        // Nothing is pushed here, so this screen stays up and the tap's action has to be ended by
        // hand for the player to go on.
        m_overrideJumpToLevel = false;
        endAction();
        return;
    }
    // Delegate and background are set before the push, so the score screen has both when it
    // appears. The screenshot is taken while the list is still the screen on show.
    details->setTransitionDelegate(self());
    details->setBackgroundImage(getScreenshot(*this));
    navigation->pushViewController(screen, false);
}
