/*
 * Runs the level select: a list of rooms and levels beside a section scrollbar, which slides in,
 * opens other screens and slides out again. The catalogue supplies sections and rows, while later
 * decisions about a row use the counts the table was laid out with. Offset changes drive the gears
 * and their sound; drags and scrollbar callbacks convert between offset and percent through a
 * freshly measured geometry. Tap handlers pass beginAction before they act, and the context given
 * to a slide decides whether its end unlocks the buttons or pops the screen.
 */
#include "menus/level_select/level_select_view_controller.h"

#include "core/debug.h"
#include "gameplay/played_game.h"
#include "gameplay/user_data.h"
#include "menus/screen_routes.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/run_loop.h"
#include "shell/device_information_application_addon.h"
#include "shell/kit/asset_provider.h"
#include "shell/kit/loading_overlay_view.h"
#include "shell/kit/texture_view.h"
#include "shell/kit/view_utilities.h"
#include "shell/kit/weak_action.h"
#include "shell/zandoro2_gl_view.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace ui = platform::ui;

namespace {
// Names the call didSelectRow queues; the destructor cancels by target and does not need the name.
constexpr const char* kFinishSelect = "finishDidSelectRowAtIndexPath";
constexpr float kContainerWidth = 459;
constexpr float kTrackWidth = 71;
constexpr float kTrackHeight = 320;
constexpr float kScrollbarInset = 15; ///< the scrollbar starts this far into the right track
constexpr float kSliderChainX = 9;
constexpr float kSliderChainOverlap = 5; ///< the chains reach this far onto the slider
constexpr int kSliderChainPerformance = 9; ///< slider chains above this performance class
/// Points the list can be pulled or flung past its first or last room: the chains or the counterweights
/// show, and the room stays on most of the screen.
constexpr float kListBounceLimit = 100;

// Slide states: the picture's alpha and where the left track, the container and the back button go.
struct SlideState {
    float pictureAlpha;
    ui::Rect leftTrack;
    ui::Rect container;
    ui::Rect backButton;
};
const SlideState kShown{0.5f, {0, 0, 41, 320}, {21, 0, 480, 320}, {0, 0, 44, 42}};
// Lies past the edges: the left track ends at x −45 + 41 = −4 and the back button at y −60 + 42 =
// −18.
const SlideState kSlidOut{1.0f, {-45, 0, 41, 320}, {481, 0, 480, 320}, {0, -60, 44, 42}};

} // namespace

LevelSelectViewController::Ptr LevelSelectViewController::create(LevelDataSource::Ptr levelData,
                                                                 bool startImmediately) {
    return std::make_shared<LevelSelectViewController>(std::move(levelData), startImmediately);
}

// The event gets a plain pointer to this object, because no shared owner exists yet while a
// constructor runs. The destructor therefore has to end the subscription.
LevelSelectViewController::LevelSelectViewController(LevelDataSource::Ptr levelData, bool startImmediately)
    : m_cellFont(menuFontOfSize(20)), m_dataSource(std::move(levelData)),
      m_startLevelImmediately(startImmediately),
      m_userDataReloaded(zd2::UserData::onUserDataReloaded.getEvt(),
                         evt::memberCallback(this, &LevelSelectViewController::onUserDataReloaded)) {}

LevelSelectViewController::~LevelSelectViewController() {
    // Goes first, so that no reload event can reach an object that is being taken apart.
    m_userDataReloaded.reset();
    deallocSound();
    stopObservingTable();
    ui::RunLoop::main().cancelPerforms(this);
    // Deferred, because the members still hold their images while this body runs.
    AssetProvider::assetProvider().purgeUnusedAssetsDeferred();
}

LevelSelectViewController::Ptr LevelSelectViewController::self() {
    return std::static_pointer_cast<LevelSelectViewController>(ptr());
}

std::shared_ptr<ui::View> LevelSelectViewController::tagged(int tag) const {
    // A tag search never builds the view.
    return isViewLoaded() ? const_cast<LevelSelectViewController*>(this)->view()->viewWithTag(tag) : nullptr;
}

// ---------------------------------------------------------------- view life

void LevelSelectViewController::loadView() {
    // Builds the pieces in their slid-out places, ready for the slide that viewDidAppear starts.
    // setState finds them again by tag, so a piece that loses its tag stays where it is.
    ViewController::loadView();
    auto root = view();
    AssetProvider& assets = AssetProvider::assetProvider();
    const Ptr me = self();

    auto picture = std::make_shared<ui::ImageView>(assets.imageAtPath(kBackgroundImage));
    picture->sizeToFit();
    picture->setFrame(ui::Rect(0, 0, picture->frame().width(), picture->frame().height()));
    picture->setAlpha(kSlidOut.pictureAlpha);
    picture->setTag(kBackgroundTag);
    root->addSubview(picture);

    auto container = std::make_shared<ui::View>(ui::Rect(481, 0, kContainerWidth, 320));
    container->setBackgroundColor(ui::Color::clear());
    container->setOpaque(false);
    container->setTag(kContainerTag);
    root->addSubview(container);

    m_levelCellHighlightImages = getCellHighlightImages();

    m_tableView = std::make_shared<ui::TableView>(ui::Rect(19, 0, kTableWidth, 320));
    m_tableView->setBackgroundColor(ui::Color::clear());
    m_tableView->setOpaque(false);
    m_tableView->setShowsVerticalScrollIndicator(false);
    m_tableView->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
    m_tableView->setDecelerationRate(ui::ScrollView::kDecelerationFast);
    m_tableView->setBounceLimit(kListBounceLimit);
    // The chains above the first room and below the last one show only when the list bounces past an end.
    // Above, they run on up out of sight; below the last room they end on counterweights, instead of
    // hanging on into nothing.
    auto chainView = [&](bool last) {
        // As high as the inset that hides it; with a different height a strip of chain would show
        // at rest, or part of a room would be hidden.
        auto holder = std::make_shared<ui::View>(ui::Rect(0, 0, kTableWidth, tableChainViewHeight()));
        holder->setBackgroundColor(ui::Color::clear());
        holder->setOpaque(false);
        for (float x : {61.f, 273.f}) {
            if (last) {
                auto end = std::make_shared<ui::ImageView>(assets.imageAtPath(kChainEndImage));
                end->setFrame(ui::Rect(ui::Point{x, 0}, end->bounds().size));
                holder->addSubview(end);
                continue;
            }
            auto chain = std::make_shared<TextureView>(assets.imageAtPath(kChainImage));
            chain->setFrame(ui::Rect(x, 0, 41, tableChainViewHeight()));
            chain->setTiles(true);
            holder->addSubview(chain);
        }
        return holder;
    };
    m_tableView->setTableHeaderView(chainView(false));
    m_tableView->setTableFooterView(chainView(true));
    // The negative top and bottom insets take header and footer out of the resting scroll range.
    // scrollGeometry() uses the size of the top one as the scrollbar's zero point.
    m_tableView->setContentInset({-tableChainViewHeight(), 0, -tableChainViewHeight(), -70});
    container->addSubview(m_tableView);
    m_tableView->setDataSource(me);
    m_tableView->setTableDelegate(me);
    // The controller owns the table, so an observer holding the controller strongly would keep
    // both alive.
    std::weak_ptr<LevelSelectViewController> weak = me;
    m_offsetObserver = m_tableView->addContentOffsetObserver([weak](ui::Point now, ui::Point before) {
        if (auto self = weak.lock())
            self->handleTableViewScroll(now, before);
    });
    m_tableView->layoutIfNeeded();
    // The list starts at its top: the first room, with the chains above it out of sight.
    m_tableView->setContentOffset({0, m_tableView->minimumContentOffset().y});

    auto track = std::make_shared<TextureView>(assets.imageAtPath(kRightTrackImage));
    track->setFrame(ui::Rect(kContainerWidth - kTrackWidth, 0, kTrackWidth, kTrackHeight));
    track->setTiles(true);
    container->addSubview(track);

    // Works out at x 459 − 71 + 15 = 403 and width 71 − 15 = 56, flush with the track's right
    // edge.
    auto scrollbar = std::make_shared<SectionScrollbarControl>(
        ui::Rect(kContainerWidth - kTrackWidth + kScrollbarInset, 0, kTrackWidth - kScrollbarInset, kTrackHeight));
    scrollbar->setTag(kScrollbarTag);
    using Screen = LevelSelectViewController;
    scrollbar->setDelegate({
        .willChangeToSection = weakCall(me, std::mem_fn(&Screen::sectionScrollbarWillChangeToSection)),
        .didScrollToPercent = weakCall(me, std::mem_fn(&Screen::sectionScrollbarDidScrollToPercent)),
        .willScrollToEnd = weakCall(me, std::mem_fn(&Screen::sectionScrollbarWillScrollToEnd)),
    });
    scrollbar->setSliderImage(assets.imageAtPath(kScrollerImage));
    container->addSubview(scrollbar);
    // Set after the table has its data source and layout, because these callbacks measure the
    // table.
    scrollbar->setDataSource({
        .countSections = weakCall(me, std::mem_fn(&Screen::sectionCount)),
        .locateSection = weakCall(me, std::mem_fn(&Screen::sectionLocationExpressedAsPercent)),
        .measureOverflow = weakCall(me, std::mem_fn(&Screen::amountOfScrollOverflow)),
    });
    const auto device = DeviceInformationApplicationAddon::sharedDeviceInformation();
    // Takes class 10 or higher; a device without information gets no chains.
    if (device && device->devicePerformance() > kSliderChainPerformance) {
        auto slider = scrollbar->sliderView();
        // The strips lie outside the slider's bounds and would be cut off by clipping.
        slider->setClipsToBounds(false);
        if (auto chain = assets.imageAtPath(kSliderChainImage)) {
            const float width = chain->size().width;
            const float sliderHeight = slider->frame().height();
            // One strip above and one below: for a slider 60 points high they start at 5 − 320 =
            // −315 and 60 − 5 = 55. Each is as long as the track, so the chains reach its ends
            // wherever the slider stands.
            for (float y : {kSliderChainOverlap - kTrackHeight, sliderHeight - kSliderChainOverlap}) {
                auto strip = std::make_shared<ui::View>(ui::Rect(kSliderChainX, y, width, kTrackHeight));
                strip->setBackgroundColor(ui::Color::patternImage(chain));
                strip->setOpaque(false);
                strip->setUserInteractionEnabled(false);
                slider->addSubview(strip);
            }
        }
    }
    // The table was added first; without this the track and the scrollbar would cover it where
    // they overlap.
    container->bringSubviewToFront(m_tableView.get());

    auto leftTrack = std::make_shared<TextureView>(assets.imageAtPath(kLeftTrackImage));
    leftTrack->setFrame(kSlidOut.leftTrack);
    leftTrack->setTiles(true);
    leftTrack->setTag(kLeftTrackTag);
    root->addSubview(leftTrack);

    auto back = std::make_shared<ui::Button>(kSlidOut.backButton);
    back->setImage(assets.imageAtPath(kBackButtonImage), ui::ControlState::Normal);
    back->setTag(kBackButtonTag);
    back->addTarget(
        this,
        [weak](ui::Control&) {
            if (auto self = weak.lock())
                self->backButtonClicked();
        },
        ui::ControlEventTouchUpInside);
    enableClickSound(*back);
    root->addSubview(back);
}

// An id of 0 means nothing is registered, so a second call does nothing. It has to run while
// m_tableView is still set, since the id can only be removed through its table.
void LevelSelectViewController::stopObservingTable() {
    if (m_tableView && m_offsetObserver != 0)
        m_tableView->removeContentOffsetObserver(m_offsetObserver);
    m_offsetObserver = 0;
}

void LevelSelectViewController::viewDidUnload() {
    m_leftGears.clear();
    m_rightGears.clear();
    stopObservingTable();
    m_tableView.reset();
    clearCachedData();
}

void LevelSelectViewController::didReceiveMemoryWarning() {
    ViewController::didReceiveMemoryWarning();
    clearCachedData();
}

// The images are let go before the purge; while this controller held them they would still be in
// use.
void LevelSelectViewController::clearCachedData() {
    m_levelCellHighlightImages = {};
    AssetProvider::assetProvider().purgeUnusedAssets();
}

// The order matters: the last level is read before the rows are filled again, and the rows are
// filled before the jump measures them.
void LevelSelectViewController::viewWillAppear(bool) {
    view(); // the list must exist before it is measured
    initSound();
    m_lastLevel = readLastLevel();
    // The list was measured when the view was built (for the scrollbar), before the last level was
    // known: its rows are filled again on the first appearance too.
    m_tableView->reloadData();
    // On the first appearance the scrollbar has already been loaded by loadView. Later on, a room
    // may have been unlocked and the section tops moved.
    if (m_hasBeenShownBefore)
        if (auto scrollbar = std::dynamic_pointer_cast<SectionScrollbarControl>(tagged(kScrollbarTag)))
            scrollbar->reloadData();
    m_hasBeenShownBefore = true;
    // Opening a room's details sets the flag, so that coming back leaves the list in place. It
    // counts for one appearance.
    if (!m_overrideJumpToLevel)
        jumpToCurrentRoom();
    m_overrideJumpToLevel = false;
}

// The buttons stay off during the slide; the true context makes animationDidStop turn them on
// again.
void LevelSelectViewController::viewDidAppear(bool) {
    disableButtons();
    setState(kStateIn, true, true);
}

void LevelSelectViewController::viewDidDisappear(bool) {
    deallocSound();
}

// Refreshes only while this screen is on top. Under another screen nothing is lost, because
// viewWillAppear reads the same data again.
void LevelSelectViewController::onUserDataReloaded() {
    ui::NavigationController* navigation = navigationController();
    if (!navigation || navigation->topViewController().get() != this || !m_tableView)
        return;
    m_lastLevel = readLastLevel();
    m_tableView->reloadData();
    if (auto scrollbar = std::dynamic_pointer_cast<SectionScrollbarControl>(tagged(kScrollbarTag)))
        scrollbar->reloadData();
}

// Looks up the saved pair of ids in the catalogue. The result is empty without a catalogue, a
// store or a saved level, and callers have to handle that.
OptionalLevelIndexPath LevelSelectViewController::readLastLevel() const {
    if (!m_dataSource || !zd2::UserData::getStore())
        return std::nullopt;
    zd2::UserData userData;
    if (!userData.haveLastLevel())
        return std::nullopt;
    const zd2::UserData::LevelId last = userData.getLastLevel();
    return m_dataSource->findPathForRoomId(last.first, last.second);
}

// ---------------------------------------------------------------- the list

bool LevelSelectViewController::isLockedRoomSection(unsigned section) const {
    // The total-score section has index roomCount, so the range check makes it count as not locked
    // and keeps the catalogue from being asked about it.
    return m_dataSource && section < m_dataSource->roomCount() && !m_dataSource->roomIsUnlocked(section);
}

int LevelSelectViewController::numberOfSections(ui::TableView&) {
    if (!m_dataSource)
        return 0;
    // Four rooms give 4 sections, or 5 once the game is complete. The extra one has index 4, equal
    // to the room count, which is how the row methods recognise it.
    return int(m_dataSource->roomCount() + (m_dataSource->gameIsComplete() ? 1 : 0));
}

int LevelSelectViewController::numberOfRows(ui::TableView&, int section) {
    if (!m_dataSource || section < 0)
        return 0;
    const unsigned room = unsigned(section);
    if (room >= m_dataSource->roomCount())
        return 1; // the total score
    if (!m_dataSource->roomIsUnlocked(room))
        return 1;
    // The two extra rows are header and footer: 5 levels give 7 rows, with the header at 0, levels
    // at 1 to 5 and the footer at 6. A locked room's single row is what the tests for rows <= 1
    // look for.
    return int(m_dataSource->levelCountForRoom(room)) + 2;
}

float LevelSelectViewController::heightForRow(ui::TableView& table, ui::IndexPath indexPath) {
    const unsigned rooms = m_dataSource ? m_dataSource->roomCount() : 0;
    if (unsigned(indexPath.section) >= rooms)
        return kTotalScoreHeight;
    // Asked while the list is being measured: the catalogue answers, as it did for the row count.
    const int rows = numberOfRows(table, indexPath.section);
    if (rows <= 1)
        return kLockedHeight;
    if (indexPath.row == 0)
        return kHeaderHeight;
    return indexPath.row == rows - 1 ? kFooterHeight : kLevelHeight;
}

std::shared_ptr<ui::TableViewCell> LevelSelectViewController::cellForRow(ui::TableView& table,
                                                                        ui::IndexPath indexPath) {
    const unsigned rooms = m_dataSource ? m_dataSource->roomCount() : 0;
    const unsigned section = unsigned(indexPath.section);
    if (section >= rooms)
        return cellForTotalScore();
    // What the row is comes from the list as it was laid out, so that a room whose lock changed since
    // is never asked for a level it does not show.
    const int rows = table.numberOfRows(indexPath.section);
    if (rows <= 1)
        return cellForLockedRoom(section);
    if (indexPath.row == 0)
        return cellForRoomHeader(section);
    if (indexPath.row == rows - 1)
        return cellForRoomFooter(section);
    return cellForLevel(unsigned(indexPath.row - 1), section);
}

// Returning nothing refuses the selection, so only level rows get through: rows 1 to 5 of a 7-row
// room, and none of a locked room or the total score.
std::optional<ui::IndexPath> LevelSelectViewController::willSelectRow(ui::TableView& table,
                                                                      ui::IndexPath indexPath) {
    const unsigned rooms = m_dataSource ? m_dataSource->roomCount() : 0;
    const int rows = table.numberOfRows(indexPath.section);
    if (unsigned(indexPath.section) >= rooms || rows <= 1 || indexPath.row == 0 || indexPath.row >= rows - 1)
        return std::nullopt;
    return indexPath;
}

// First half of opening a level: it puts up the overlay and queues finishDidSelectRowAtIndexPath.
// beginAction turns down another tap in between, and the queued call carries the overlay so that
// the second half can remove it.
void LevelSelectViewController::didSelectRow(ui::TableView& table, ui::IndexPath indexPath) {
    if (!beginAction())
        return;
    for (const auto& cell : table.visibleCells())
        if (auto level = std::dynamic_pointer_cast<LevelCell>(cell))
            level->stopHighlight();
    auto root = view();
    auto overlay = std::make_shared<LoadingOverlayView>(root->frame());
    root->addSubview(overlay);
    root->bringSubviewToFront(overlay.get());
    // On the next pass, so that the loading box is drawn before the slow work starts.
    std::weak_ptr<LevelSelectViewController> weak = self();
    ui::RunLoop::main().performAfter(
        0,
        [weak, indexPath, overlay] {
            if (auto self = weak.lock())
                self->finishDidSelectRowAtIndexPath(indexPath, overlay);
        },
        this, kFinishSelect);
}

void LevelSelectViewController::finishDidSelectRowAtIndexPath(ui::IndexPath indexPath,
                                                              std::shared_ptr<LoadingOverlayView> overlay) {
    if (m_tableView)
        m_tableView->deselectRow(indexPath, true);
    // Row 0 is the header, so row 3 of section 1 is level 2 of room 1.
    const LevelIndexPath level = LevelIndexPath::forLevel(unsigned(indexPath.row - 1), unsigned(indexPath.section));
    playClickSound();
    const auto& make = ScreenRoutes::current().game;
    // A maker that is not installed and one that returns nothing end alike, in the branch that
    // gives the list back.
    auto game = make ? make(level, m_dataSource) : nullptr;
    ui::NavigationController* navigation = navigationController();
    if (game && navigation) {
        navigation->pushViewController(game, true);
        zd2::playedGame().forgetLastBackdrop();
        if (g_glView)
            g_glView->forceRender();
    } else {
        dbg::print("LevelSelectViewController: no game screen to start level %u of room %u\n", level.level,
                   level.room);
        endAction(); // nothing opened: the list takes taps again
    }
    if (overlay)
        overlay->removeFromSuperview();
}

// Offsets set through the scrollbar's callbacks move the list too. Acting on drags alone keeps
// such moves from being written back into the slider.
void LevelSelectViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (scrollView.isDragging())
        updateSectionScrollBarAnimated(false);
}

// Settles the slider on the list's final position once a fling has come to rest.
void LevelSelectViewController::scrollViewDidEndDecelerating(ui::ScrollView&) {
    updateSectionScrollBarAnimated(true);
}

// Does not ask what moved the list, so moves made through the scrollbar turn the gears and sound
// as well. That is why jumpToCurrentRoom has to mute the sound itself.
void LevelSelectViewController::handleTableViewScroll(ui::Point newOffset, ui::Point oldOffset) {
    updateGears(newOffset.y);
    playTableScrollSoundWithOffset(newOffset.y, oldOffset.y);
}

void LevelSelectViewController::playTableScrollSoundWithOffset(float newOffset, float oldOffset) {
    m_gearSound.playTableScrollSound(newOffset, oldOffset, m_tableView ? m_tableView->frame().height() : 0);
}

// ---------------------------------------------------------------- the scrollbar

LevelSelectScrollGeometry LevelSelectViewController::scrollGeometry() {
    // Measured anew on each call instead of being kept, so a reload has nothing to invalidate.
    // Without a table the values stay 0, and so does every percent.
    LevelSelectScrollGeometry geometry;
    if (!m_tableView)
        return geometry;
    m_tableView->layoutIfNeeded();
    // The inset is negative, while the geometry wants a distance down the content: −200 becomes
    // 200.
    geometry.insetTop = std::fabs(m_tableView->contentInset().top);
    const int sections = m_tableView->numberOfSections();
    for (int s = 0; s < sections; ++s)
        geometry.sectionTops.push_back(m_tableView->rectForSection(s).y());
    geometry.maximumOffset = m_tableView->maximumContentOffset().y;
    geometry.tableHeight = m_tableView->frame().height();
    geometry.gameIsComplete = m_dataSource && m_dataSource->gameIsComplete();
    const unsigned rooms = m_dataSource ? m_dataSource->roomCount() : 0;
    // The table may have been laid out with fewer sections than the catalogue now has rooms. The
    // last room's values then stay empty, which makes the overflow 0.
    if (rooms > 0 && int(rooms) <= sections) {
        const ui::Rect last = m_tableView->rectForSection(int(rooms) - 1);
        geometry.lastRoomTop = last.y();
        geometry.lastRoomHeight = last.height();
    }
    return geometry;
}

// Answers from the table instead of the catalogue, so that the count matches the section tops
// scrollGeometry() collects.
unsigned LevelSelectViewController::sectionCount(SectionScrollbarControl&) {
    if (!m_tableView)
        return 0;
    m_tableView->layoutIfNeeded();
    return unsigned(m_tableView->numberOfSections());
}

float LevelSelectViewController::sectionLocationExpressedAsPercent(SectionScrollbarControl&, unsigned section) {
    return scrollGeometry().sectionPercent(section);
}

float LevelSelectViewController::amountOfScrollOverflow(SectionScrollbarControl&) {
    return scrollGeometry().scrollOverflow();
}

// Goes to the section's top directly, without a percent. The clamp matters for a last section
// shorter than the table, whose top lies beyond the largest offset.
void LevelSelectViewController::sectionScrollbarWillChangeToSection(SectionScrollbarControl&, unsigned section) {
    if (!m_tableView || int(section) >= m_tableView->numberOfSections())
        return;
    const float top = m_tableView->rectForSection(int(section)).y();
    m_tableView->setContentOffset(
        {0, std::clamp(top, m_tableView->minimumContentOffset().y, m_tableView->maximumContentOffset().y)}, true);
}

void LevelSelectViewController::sectionScrollbarDidScrollToPercent(SectionScrollbarControl&, float percent) {
    setTableViewContentOffsetByPercent(percent, false);
}

// With inset 200, the last room at 1000, its height 480 and a table of 320, the overflow is 960 ÷
// 800 − 1 = 0.2. The target is 200 + 800 × 1.2 = 1160, where the room's bottom meets the table's.
// In a complete game the overflow is 0 and the target is the top of the total score.
void LevelSelectViewController::sectionScrollbarWillScrollToEnd(SectionScrollbarControl&) {
    setTableViewContentOffsetByPercent(1 + scrollGeometry().scrollOverflow(), true);
}

void LevelSelectViewController::setTableViewContentOffsetByPercent(float percent, bool animated) {
    if (!m_tableView)
        return;
    const float y = scrollGeometry().offsetForPercent(percent);
    // Past an end the list would show the chains and stay there until touched.
    m_tableView->setContentOffset(
        {0, std::clamp(y, m_tableView->minimumContentOffset().y, m_tableView->maximumContentOffset().y)}, animated);
}

// percentForOffset does not clamp, so a list pulled past its top hands the scrollbar a percent
// below 0.
void LevelSelectViewController::updateSectionScrollBarAnimated(bool animated) {
    auto scrollbar = std::dynamic_pointer_cast<SectionScrollbarControl>(tagged(kScrollbarTag));
    if (!scrollbar || !m_tableView)
        return;
    scrollbar->setScrollPercent(scrollGeometry().percentForOffset(m_tableView->contentOffset().y), animated);
}

// ---------------------------------------------------------------- sliding in and out

void LevelSelectViewController::setState(int state, bool animated) {
    // Without a context animationDidStop does nothing when the slide ends.
    setState(state, animated, std::nullopt);
}

// Changes made between beginAnimations and commitAnimations are animated, so the stop handler,
// curve and duration are set inside that pair too. Without animation the same setters act at once
// and animationDidStop is not called. Unknown states are ignored.
void LevelSelectViewController::setState(int state, bool animated, std::optional<bool> context) {
    if (state != kStateIn && state != kStateOut)
        return;
    view();
    const SlideState& to = state == kStateIn ? kShown : kSlidOut;
    if (animated) {
        ui::View::beginAnimations(state == kStateIn ? "levelselect_in" : "levelselect_out");
        std::weak_ptr<LevelSelectViewController> weak = self();
        ui::View::setAnimationDidStop([weak, context](const std::string&, bool, const std::any&) {
            if (auto self = weak.lock())
                self->animationDidStop(context);
        });
        ui::View::setAnimationCurve(ui::AnimationCurve::EaseOut);
        ui::View::setAnimationDuration(kSlideDuration);
    }
    if (auto picture = tagged(kBackgroundTag))
        picture->setAlpha(to.pictureAlpha);
    if (auto track = tagged(kLeftTrackTag))
        track->setFrame(to.leftTrack);
    if (auto container = tagged(kContainerTag))
        container->setFrame(to.container);
    if (auto back = tagged(kBackButtonTag))
        back->setFrame(to.backButton);
    if (animated)
        ui::View::commitAnimations();
}

// The context tells the slides apart: true after sliding in, false after the back button's slide
// out, none when nothing is to follow.
void LevelSelectViewController::animationDidStop(std::optional<bool> context) {
    if (!context)
        return;
    if (!*context) {
        ui::NavigationController* navigation = navigationController();
        // Pops without animation, because the slide has already taken the pieces away. The check
        // keeps a late callback from popping some other screen.
        if (navigation && navigation->topViewController().get() == this)
            navigation->popViewController(false);
        return;
    }
    enableButtons();
    if (!m_startLevelImmediately)
        return;
    // Cleared before the level starts, so that sliding in again after the game does not start it
    // once more.
    m_startLevelImmediately = false;
    // Gives nothing without a saved level; playableRow then picks the first level of the first
    // room that shows any.
    std::optional<ui::IndexPath> row = jumpToCurrentRoom();
    if (!row)
        row = playableRow(std::nullopt);
    if (!row || !m_tableView)
        return; // no room can be played: nothing starts
    m_tableView->selectRow(*row, false, ui::TableView::ScrollPosition::None);
    // Runs the same path as a tap, including beginAction and the overlay; selectRow above marks
    // the row without scrolling.
    didSelectRow(*m_tableView, *row);
}

// Goes through the root's direct subviews only, which reaches the back button but no button inside
// a list cell.
void LevelSelectViewController::enableButtons() {
    if (!isViewLoaded())
        return;
    for (const auto& sub : view()->subviews())
        if (std::dynamic_pointer_cast<ui::Button>(sub))
            sub->setUserInteractionEnabled(true);
}

void LevelSelectViewController::disableButtons() {
    if (!isViewLoaded())
        return;
    for (const auto& sub : view()->subviews())
        if (std::dynamic_pointer_cast<ui::Button>(sub))
            sub->setUserInteractionEnabled(false);
}

// ---------------------------------------------------------------- where the player was

std::optional<ui::IndexPath> LevelSelectViewController::playableRow(OptionalLevelIndexPath level) const {
    // Turns a catalogue position into a row the list shows now: level 2 of room 1 becomes row 3 of
    // section 1 if that room shows at least 3 levels. Otherwise the first level of the first room
    // showing any is used.
    if (!m_tableView)
        return std::nullopt;
    m_tableView->layoutIfNeeded();
    const int sections = m_tableView->numberOfSections();
    const unsigned rooms = m_dataSource ? m_dataSource->roomCount() : 0;
    // A room can be played when the list shows its levels: header, at least one level and footer.
    auto levelsShown = [&](unsigned room) {
        // Header and footer are taken off: 7 rows give 5 levels. A locked room's 1 row would give
        // −1, hence the floor at 0.
        return room < rooms && int(room) < sections ? std::max(0, m_tableView->numberOfRows(int(room)) - 2) : 0;
    };
    if (level && int(level->level) < levelsShown(level->room))
        return ui::IndexPath{int(level->room), int(level->level) + 1};
    for (unsigned room = 0; room < rooms; ++room)
        if (levelsShown(room) > 0)
            return ui::IndexPath{int(room), 1};
    return std::nullopt;
}

// Returns the row even if the list did not have to move, because animationDidStop opens it.
std::optional<ui::IndexPath> LevelSelectViewController::jumpToCurrentRoom() {
    if (!m_tableView)
        return std::nullopt;
    const OptionalLevelIndexPath last = readLastLevel();
    if (!last)
        return std::nullopt;
    // A last level whose room is locked now has no row: the first room that can be played stands in.
    const std::optional<ui::IndexPath> row = playableRow(last);
    if (!row)
        return std::nullopt;
    const float rowTop = m_tableView->rectForRow(*row).y();
    const float height = m_tableView->frame().height();
    // Aims the row's top at the middle of the table: a top at 900 and a height of 320 give 740.
    const float target = rowTop - height / 2;
    const float low = m_tableView->contentOffset().y + m_tableView->contentInset().top;
    // The list stays put while the target lies within one table height from low, so a small
    // difference causes no jump.
    if (target < low || target > low + height) {
        // The offset observer plays the gears' sound, so the mute has to enclose the move. It can
        // be lifted right after because the move is not animated.
        m_gearSound.setOverridden(true);
        m_tableView->setContentOffset(
            {0, std::clamp(target, m_tableView->minimumContentOffset().y, m_tableView->maximumContentOffset().y)});
        m_gearSound.setOverridden(false);
        // No finger is dragging, so scrollViewDidScroll would leave the slider behind.
        updateSectionScrollBarAnimated(false);
    }
    return row;
}

// ---------------------------------------------------------------- buttons and the screens it opens

void LevelSelectViewController::backButtonClicked() {
    // A tap during another action is turned down. The false context makes animationDidStop pop
    // this screen once the slide out has ended.
    if (!beginAction())
        return;
    playScreenSound(kExitSound);
    disableButtons();
    setState(kStateOut, true, false);
}

void LevelSelectViewController::headerButtonClicked(RoomButton& button) {
    if (!beginAction())
        return;
    m_overrideJumpToLevel = true;
    openDetailsViewFromHeaderButton(button);
}

void LevelSelectViewController::totalScoreButtonClicked() {
    // Maker and navigation are checked before beginAction, so this early return has no action to
    // end.
    const auto& make = ScreenRoutes::current().gameOver;
    ui::NavigationController* navigation = navigationController();
    if (!make || !navigation) {
        dbg::print("LevelSelectViewController: no ending to replay\n");
        return;
    }
    if (!beginAction())
        return;
    zd2::PlayedGame& game = zd2::playedGame();
    // The level is cleared and the blank backdrop rendered first, so that the screenshot taken
    // below does not show the level.
    game.clearLevel();
    game.showBlankBackdrop();
    if (g_glView)
        g_glView->forceRender();
    auto gameOver = make();
    auto screen = gameOver ? gameOver->transitionViewController() : nullptr;
    if (!screen) {
        endAction();
        return;
    }
    gameOver->setNext(GameTransitionResult());
    gameOver->setBackgroundImage(g_glView ? g_glView->getScreenshot() : nullptr);
    gameOver->setTransitionDelegate(self());
    // Lets transitionViewControllerFinished tell the ending from a room's score screen. The entry
    // is weak and does not keep the screen alive.
    m_endingScreens.push_back(screen);
    navigation->pushViewController(screen, true);
}

void LevelSelectViewController::transitionViewControllerFinished(GameTransitionViewControllerTarget& screen,
                                                                 GameTransitionResult next) {
    ui::NavigationController* navigation = navigationController();
    if (!navigation)
        return;
    auto finished = screen.transitionViewController();
    // Guards both the replacement and the pop below, which act on the top screen and would
    // otherwise hit a different one.
    const bool onTop = finished && navigation->topViewController() == finished;
    if (auto following = next.screen()) {
        auto controller = following->transitionViewController();
        // The following screen takes over delegate and background, so its own end is reported here
        // too and the picture stays the same.
        following->setTransitionDelegate(self());
        following->setBackgroundImage(screen.backgroundImage());
        // Membership is handed on from screen to screen, so the credits after the movie still
        // count as the ending.
        if (controller && isEndingScreen(finished.get()))
            m_endingScreens.push_back(controller);
        // The finished screen makes way for the one that follows it (the end movie for its credits).
        if (controller && onTop)
            navigation->replaceTopViewController(controller, false);
        else if (controller)
            navigation->pushViewController(controller, false);
        return;
    }
    if (!onTop)
        return;
    // The ending (its movie, then its credits) leaves with a slide; the room's score screen at once.
    navigation->popViewController(isEndingScreen(finished.get()));
}

bool LevelSelectViewController::isEndingScreen(const ui::ViewController* screen) {
    // Expired entries go first, because their lock() is null and would match a null screen.
    std::erase_if(m_endingScreens, [](const auto& weak) { return weak.expired(); });
    return std::any_of(m_endingScreens.begin(), m_endingScreens.end(),
                       [screen](const auto& weak) { return weak.lock().get() == screen; });
}
