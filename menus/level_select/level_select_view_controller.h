#pragma once
// The screen on which the player picks a level: the catalogue as one scrolling list of rooms between
// two chains, gears beside the rooms, a section scrollbar on the right and a back button.

#include "core/event.h"
#include "menus/catalogue/level_data_source.h"
#include "menus/catalogue/level_index_path.h"
#include "menus/custom_animation_support.h"
#include "menus/level_select/gear_view.h"
#include "menus/level_select/level_cell.h"
#include "menus/level_select/level_select_gear_sound.h"
#include "menus/level_select/level_select_scroll_geometry.h"
#include "menus/progression/game_transition_view_controller.h"
#include "platform/ui/font.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"
#include "shell/kit/section_scrollbar_control.h"

#include <any>
#include <memory>
#include <optional>
#include <vector>

class GearCell;
class LoadingOverlayView;
class RoomButton;
class TotalScoreCell;

/// One list section per room in catalogue order: an unlocked room shows its header, one row per level
/// and a footer; a locked room one locked panel. Once the whole game is complete a last section shows the
/// total score with a button that replays the ending. Tapping a level starts it behind the loading box;
/// the header's button opens the room's score screen. Its contents slide in each time it is shown, and
/// out before it leaves. One tap, one action: from the first tap that starts something until the screen
/// is shown again it takes no touches. Main thread only.
class LevelSelectViewController : public platform::ui::ViewController,
                                  public platform::ui::TableViewDataSource,
                                  public platform::ui::TableViewDelegate,
                                  public GameTransitionViewControllerDelegate,
                                  public CustomAnimationSupport {
public:
    using Ptr = std::shared_ptr<LevelSelectViewController>;

    /// View tags.
    enum Tag {
        kLeftTrackTag = 1,
        kContainerTag = 2,
        kBackButtonTag = 3,
        kHeaderButtonTag = 15,
        kLockedLabelTag = 16,
        kTotalScoreButtonTag = 17,
        kBackgroundTag = 20,
        kScrollbarTag = 30,
    };

    // Row heights, points.
    static constexpr float kHeaderHeight = 205;
    static constexpr float kLevelHeight = 54;
    static constexpr float kFooterHeight = 105;
    static constexpr float kLockedHeight = 309;
    static constexpr float kTotalScoreHeight = 205;
    static constexpr float kTableWidth = 366;
    static constexpr double kSlideDuration = 0.75; ///< seconds

    static constexpr const char* kBackgroundImage = "img/UI/menu_bg.png";
    static constexpr const char* kChainImage = "img/UI/chain.png";
    static constexpr const char* kChainEndImage = "img/UI/levelselect_chainend.png";
    static constexpr const char* kLeftTrackImage = "img/UI/levelselect_trackleft.png";
    static constexpr const char* kRightTrackImage = "img/UI/levelselect_trackright.png";
    static constexpr const char* kScrollerImage = "img/UI/levelselect_scroller.png";
    static constexpr const char* kSliderChainImage = "img/UI/levelselect_slider_chain.png";
    static constexpr const char* kBackButtonImage = "img/UI/backbutton_bg.png";
    static constexpr const char* kHeaderButtonImage = "img/UI/header_button_bg.png";
    static constexpr const char* kLockedRoomImage = "img/UI/levelselect_lockedroom.png";
    static constexpr const char* kFooterImage = "img/UI/levelselect_sectionfooter.png";
    static constexpr const char* kTotalScoreImage = "img/UI/levelselect_totalscore.png";
    static constexpr const char* kTotalScoreButtonImage = "img/UI/totalscore_button.png";
    static constexpr const char* kHighlightImage = "img/UI/levelselect_cell_highlight2.png";
    static constexpr const char* kExitSound = "snd/exit_options_&_level_screen.wav";

    /// A level select over the catalogue; with `startImmediately` it starts the level played last (or
    /// the first level that can be played) as soon as it has slid in.
    static Ptr create(LevelDataSource::Ptr levelData, bool startImmediately);
    LevelSelectViewController(LevelDataSource::Ptr levelData, bool startImmediately);
    ~LevelSelectViewController() override;

    const LevelDataSource::Ptr& levelData() const { return m_dataSource; }

    void loadView() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;

    // The list.
    int numberOfSections(platform::ui::TableView& table) override;
    int numberOfRows(platform::ui::TableView& table, int section) override;
    float heightForRow(platform::ui::TableView& table, platform::ui::IndexPath indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& table,
                                                            platform::ui::IndexPath indexPath) override;
    /// Only level rows can be chosen.
    std::optional<platform::ui::IndexPath> willSelectRow(platform::ui::TableView& table,
                                                         platform::ui::IndexPath indexPath) override;
    /// Starts the level behind the loading box.
    void didSelectRow(platform::ui::TableView& table, platform::ui::IndexPath indexPath) override;
    /// The scrollbar follows the list while the player drags it.
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;
    /// Every move of the list: the gears follow and the gear sound plays.
    void handleTableViewScroll(platform::ui::Point newOffset, platform::ui::Point oldOffset);

    /// Whether a section of the list is a room that is locked now (false for other sections).
    bool isLockedRoomSection(unsigned section) const;

    // The section scrollbar.
    /// The list measured as it is laid out now.
    LevelSelectScrollGeometry scrollGeometry();
    /// Moves the list to a percent of its range (never past its ends).
    void setTableViewContentOffsetByPercent(float percent, bool animated);
    /// The scrollbar's slider to where the list is.
    void updateSectionScrollBarAnimated(bool animated);

    /// CustomAnimationSupport: contents slid in (1) or out (0).
    void setState(int state, bool animated) override;
    /// The same with the stop callback's context: true enables the buttons (and starts the level when
    /// asked to start at once), false pops the screen.
    void setState(int state, bool animated, std::optional<bool> context);

    void transitionViewControllerFinished(GameTransitionViewControllerTarget& screen,
                                          GameTransitionResult next) override;

    /// Scrolls so that the level played last is in view and answers its row; when that level's room is
    /// locked now, the first level of the first room that can be played instead; none without a last
    /// level (or when it is gone from the catalogue, or no room can be played).
    std::optional<platform::ui::IndexPath> jumpToCurrentRoom();

    // Buttons.
    void backButtonClicked();
    void headerButtonClicked(RoomButton& button);
    void totalScoreButtonClicked();
    void enableButtons();
    void disableButtons();
    /// Drops the highlight pictures and asks the picture cache to drop what nobody shows.
    void clearCachedData();

    // Cells, gears and the room's score screen (level_select_view_controller_cells.cpp).
    std::shared_ptr<platform::ui::TableViewCell> cellForRoomHeader(unsigned room);
    std::shared_ptr<platform::ui::TableViewCell> cellForLevel(unsigned level, unsigned room);
    std::shared_ptr<platform::ui::TableViewCell> cellForRoomFooter(unsigned room);
    std::shared_ptr<platform::ui::TableViewCell> cellForLockedRoom(unsigned room);
    std::shared_ptr<platform::ui::TableViewCell> cellForTotalScore();
    /// The two halves of the highlight picture, top first; empty when the picture is missing.
    static LevelCell::HighlightImages getCellHighlightImages();
    /// Every gear to its room's place and turn for the content offset `offsetY`.
    void updateGears(float offsetY);
    void openDetailsViewFromHeaderButton(RoomButton& button);
    static float tableChainViewHeight() { return GearView::kChainHeight; }

    // The gear sound (level_select_gear_sound.h).
    void initSound() { m_gearSound.initSound(); }
    void deallocSound() { m_gearSound.deallocSound(); }
    void playTableScrollSoundWithOffset(float newOffset, float oldOffset);
    LevelSelectGearSound& gearSound() { return m_gearSound; }

    // For tests and the screens it opens.
    std::shared_ptr<platform::ui::TableView> tableView() const { return m_tableView; }
    const std::vector<GearView::Ptr>& leftGears() const { return m_leftGears; }
    const std::vector<GearView::Ptr>& rightGears() const { return m_rightGears; }
    const OptionalLevelIndexPath& lastLevel() const { return m_lastLevel; }
    bool startsLevelImmediately() const { return m_startLevelImmediately; }

private:
    // The section scrollbar's data source and delegate (handed to it in loadView).
    unsigned sectionCount(SectionScrollbarControl& control);
    float sectionLocationExpressedAsPercent(SectionScrollbarControl& control, unsigned section);
    float amountOfScrollOverflow(SectionScrollbarControl& control);
    void sectionScrollbarWillChangeToSection(SectionScrollbarControl& control, unsigned section);
    void sectionScrollbarDidScrollToPercent(SectionScrollbarControl& control, float percent);
    void sectionScrollbarWillScrollToEnd(SectionScrollbarControl& control);

    Ptr self();
    std::shared_ptr<platform::ui::View> tagged(int tag) const;
    void animationDidStop(std::optional<bool> context);
    /// The second stage of starting a level, on the pass after the loading box went up.
    void finishDidSelectRowAtIndexPath(platform::ui::IndexPath indexPath,
                                       std::shared_ptr<LoadingOverlayView> overlay);
    void onUserDataReloaded();
    /// The level played last, from the player data and the catalogue; none when it has none.
    OptionalLevelIndexPath readLastLevel() const;
    /// The row to start or show: the level itself when its room can be played, else the first level of
    /// the first room that can be played; none when no room can.
    std::optional<platform::ui::IndexPath> playableRow(OptionalLevelIndexPath level) const;
    void stopObservingTable();
    /// Whether the screen is the ending this screen replays (its movie or the credits after it).
    bool isEndingScreen(const platform::ui::ViewController* screen);

    std::shared_ptr<platform::ui::TableView> m_tableView;
    platform::ui::Font m_cellFont;
    LevelDataSource::Ptr m_dataSource;
    std::vector<GearView::Ptr> m_leftGears;  ///< every left gear the room cells made
    std::vector<GearView::Ptr> m_rightGears; ///< every right gear the room cells made
    LevelCell::HighlightImages m_levelCellHighlightImages;
    bool m_highlightImagesLoaded = false;
    OptionalLevelIndexPath m_lastLevel;
    bool m_hasBeenShownBefore = false;
    bool m_startLevelImmediately = false;
    bool m_overrideJumpToLevel = false;
    LevelSelectGearSound m_gearSound;
    int m_offsetObserver = 0;
    std::vector<std::weak_ptr<platform::ui::ViewController>> m_endingScreens; ///< the ending's screens
    evt::Subscription m_userDataReloaded;
};
