#pragma once
// The main menu: Continue (or New Game), Level Select and Options, the edition's two buttons (More
// Games and About), a logo, two turning gears, a pipe and the talking ragdoll.

#include "menus/catalogue/level_data_source.h"
#include "menus/custom_animation_support.h"
#include "menus/progression/game_transition_view_controller.h"
#include "core/event.h"
#include "online/plus/plus_main_menu_screen.h"
#include "platform/ui/button.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/view_controller.h"

#include <any>
#include <array>
#include <memory>
#include <optional>
#include <string>

class LoadingOverlayView;
class TalkingAnimatedRagdollView;
namespace zd2 {
class UserData;
}

/// Pushed once by the start-up over the splash, it stays under every later screen. Its buttons and logo
/// slide in each time it is shown and slide out before it opens another menu screen; a screen it opens
/// is pushed when the slide-out ends. One tap, one action: from the first button that starts something
/// until the menu is shown again, it takes no touches, so a double tap opens one screen. Main thread only.
class MainMenuViewController : public platform::ui::ViewController,
                               public CustomAnimationSupport,
                               public GameTransitionViewControllerDelegate,
                               public PlusMainMenuScreen {
public:
    using Ptr = std::shared_ptr<MainMenuViewController>;

    /// View tags.
    enum Tag {
        kLogoTag = 1,
        kContinueTag = 2,
        kLevelSelectTag = 3,
        kOptionsTag = 4,
        kRightButtonTag = 5, ///< the right edition button (About)
        kThickGearTag = 6,
        kThinGearTag = 7,
        kLeftPanelTag = 8, ///< the left edition button (More Games) and the ragdoll
        kBackgroundTag = 80,
        kBadgeTag = 200, ///< the new-games badge, in the left panel
        kRagdollTag = 8000,
    };
    /// Where a view is: created (start), at rest (shown), slid out (out).
    enum Slot { kStart = 0, kShown = 1, kOut = 2 };
    /// View centres on the 480 × 320 screen by tag, one row a tag up to the left panel's (row 0 unused).
    using Positions = std::array<std::array<platform::ui::Point, 3>, kLeftPanelTag + 1>;
    static const Positions UI_POSITIONS;

    static constexpr const char* kBackgroundImage = "img/UI/menu_bg.png";
    static constexpr const char* kLogoImage = "img/UI/logo.png";
    static constexpr const char* kBigButtonImage = "img/UI/menu_bigbutton.png";
    static constexpr const char* kSmallButtonImage = "img/UI/menu_smallbutton.png";
    static constexpr const char* kTallButtonImage = "img/UI/menu_tallbutton.png";
    static constexpr const char* kThickGearImage = "img/UI/gear_thick.png";
    static constexpr const char* kThinGearImage = "img/UI/gear_thin.png";
    static constexpr const char* kPipeOverlayImage = "img/UI/menu_pipeoverlay.png";
    static constexpr double kSlideOutDuration = 0.5; ///< seconds
    static constexpr double kFirstWaveDelay = 2.5;   ///< seconds after each appearance
    static constexpr double kThickGearTurn = 15;     ///< seconds per turn, clockwise
    static constexpr double kThinGearTurn = 9;       ///< seconds per turn, anticlockwise

    static Ptr create(LevelDataSource::Ptr levelData);
    /// A seed for the random source at every appearance of the menu, before its ragdoll starts (the
    /// delays between its waves and its lines are drawn from it); none (the default): the source goes on
    /// as it is. Headless runs set one, as they do for every level, so that the menu takes the same
    /// course on every run.
    static void setAppearanceSeed(std::optional<unsigned> seed);
    /// Keeps the catalogue (handed to every screen this one opens) and follows reloads of the player data.
    explicit MainMenuViewController(LevelDataSource::Ptr levelData);
    ~MainMenuViewController() override;

    const LevelDataSource::Ptr& levelData() const { return m_levelData; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;
    /// The two landscape orientations only.
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation) const override {
        return orientation == platform::ui::InterfaceOrientation::LandscapeLeft ||
               orientation == platform::ui::InterfaceOrientation::LandscapeRight;
    }

    /// CustomAnimationSupport: slides in (1) or out (0).
    void setState(int state, bool animated) override;
    /// The same; `context`, when set, is a screen pushed (without animation) when the slide ends.
    void setState(int state, bool animated, std::shared_ptr<platform::ui::ViewController> context);
    /// Stops the gears and the ragdoll, slides out, then pushes `controller`.
    void animateOutThenShowController(std::shared_ptr<platform::ui::ViewController> controller);

    /// "MM Continue" with a last level stored, else "MM New Game".
    void updateContinueButton();
    /// Buttons directly in the screen's view (not the left edition button in its panel).
    void enableButtons();
    void disableButtons();
    void startAnimatingGears();
    /// Freezes the gears where they are.
    void stopAnimatingGears();


    /// The level Continue plays: the last level played when the catalogue still holds it in a room that
    /// can be played, else the first level of the first room that can be played; none without one.
    static OptionalLevelIndexPath levelToContinue(const LevelDataSource& levelData, const zd2::UserData& userData);

    /// A menu button: the plate, the title in `font`, the click sound; with a tag, placed at the tag's
    /// start point.
    static std::shared_ptr<platform::ui::Button> createButton(const std::string& title, const platform::ui::Font& font,
                                                              platform::ui::Image::Ptr background,
                                                              const platform::ui::Rect& frame, int tag);
    /// Where the view of `tag` goes in `slot`; the right edition button's y accounts for its height.
    platform::ui::Point positionFor(int tag, Slot slot) const;

    // The edition's buttons and badge (main_menu_edition.cpp).
    void versionInit();
    void versionDealloc();
    void versionLoadView();
    void decorateLeftButton(platform::ui::Button& button);
    void decorateRightButton(platform::ui::Button& button);

    // The ragdoll (main_menu_ragdoll.cpp).
    std::shared_ptr<TalkingAnimatedRagdollView> getRagdollView();
    void startRagdollAnimationWithFirstWaveAfterDelay(double seconds);
    void stopRagdollAnimation();

private:
    /// A screen this menu presented is done: popped when it is on top.
    void transitionViewControllerFinished(GameTransitionViewControllerTarget& screen,
                                          GameTransitionResult next) override;

    // Button actions.
    void continueButtonClicked();
    /// Pushes the level select and the game for the level to continue, then removes the overlay.
    void finishContinueButton(const std::shared_ptr<LoadingOverlayView>& overlay);
    void levelSelectButtonClicked();
    void optionsButtonClicked();
    void leftButtonClicked();
    void rightButtonClicked();

    // The edition's actions and the game library's news (main_menu_edition.cpp).
    void leftButtonAction();
    void rightButtonAction();
    /// Shows `count` new games on the badge over the left edition button (made when missing).
    void onVantrelLibraryHasNewContent(int count);
    /// The game library's "onVantrelLibraryHasUpdate" (payload: the number of new games, an int).
    void onLibraryUpdate(void* count);

    void onUserDataReloaded();
    void animationDidStop(const std::any& context);
    /// A view found by tag, or null before the view is built.
    std::shared_ptr<platform::ui::View> tagged(int tag) const;

    LevelDataSource::Ptr m_levelData;
    std::shared_ptr<platform::ui::View> m_fade_layer; ///< full screen, clear, faded with the gears
    evt::Subscription m_userDataReloaded;
    evt::Subscription m_libraryUpdate; ///< the edition's: new games while the menu is up
};
