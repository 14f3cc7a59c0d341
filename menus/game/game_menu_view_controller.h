#pragma once
// The pause menu: the frozen game under a dark veil, the level's title with its number, the room's logo
// and five buttons (Continue, Options, Skip Level, Level Select, Main Menu) that fly in from below the
// screen untwisting as they rise, and fly out the same way before the chosen action runs.

#include "menus/catalogue/level_data_source.h"
#include "menus/catalogue/level_index_path.h"
#include "platform/ui/button.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view_controller.h"

#include <functional>
#include <memory>

namespace image {
class Image;
}

/// Pushed without animation by the game screen for every tap on the HUD's menu button, never reused.
/// One tap, one action: the first button (or the veil) that starts an action makes the screen take no
/// further touches, so a second tap during the fly-out does nothing; and nothing takes a tap before the
/// fly-in has ended, so the second click of a double click on the HUD's menu button does nothing
/// either. Pending fly-in and fly-out follow-ups reach the screen only through a weak reference. The
/// playable credits subclass it (their own title and logo, no Skip Level). Main thread only.
class GameMenuViewController : public platform::ui::ViewController {
public:
    using Ptr = std::shared_ptr<GameMenuViewController>;

    /// View tags of the screen's parts.
    enum Tag {
        kBackgroundTag = 1,
        kFadeLayerTag = 2,
        kGradientTag = 3,
        kMaskTag = 4,
        kRoomLogoTag = 5,
        kTitleTag = 6,
        kContinueTag = 10,
        kOptionsTag = 11,
        kSkipLevelTag = 12,
        kLevelSelectTag = 13,
        kMainMenuTag = 14,
    };

    static constexpr const char* kBigButtonImage = "img/UI/menu_bigbutton.png";   ///< 181 × 58
    static constexpr const char* kTallButtonImage = "img/UI/menu_tallbutton.png"; ///< 116 × 83
    static constexpr double kFlyDuration = 0.4;  ///< seconds, in and out
    static constexpr float kMaskAlpha = 0.4f;    ///< the veil at rest
    static constexpr float kLogoScale = 0.58f;   ///< the room logo's size against its picture
    static constexpr float kTitleCentreY = 80;   ///< points from the top

    /// The menu for `currentLevel` of `levelData`; `nextLevel` is where skipping leads (none disables
    /// Skip Level). The playable credits pass no levels.
    static Ptr create(OptionalLevelIndexPath currentLevel, OptionalLevelIndexPath nextLevel,
                      LevelDataSource::Ptr levelData);
    GameMenuViewController(OptionalLevelIndexPath currentLevel, OptionalLevelIndexPath nextLevel,
                           LevelDataSource::Ptr levelData);
    /// Purges unused pictures on the next pass.
    ~GameMenuViewController() override;

    /// The picture of the game behind the veil.
    platform::ui::Image::Ptr backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(platform::ui::Image::Ptr image) { m_backgroundImage = std::move(image); }
    /// Who skips (not held) and how; the action runs only while the target lives.
    void setSkipTarget(std::weak_ptr<void> target) { m_skipTarget = std::move(target); }
    void setSkipAction(std::function<void()> action) { m_skipAction = std::move(action); }

    /// The level's title: its number, " - " and its name, rendered by the game in its title font.
    virtual platform::ui::Image::Ptr getLevelTitleImage();
    /// The room's logo from the catalogue; null when there is none.
    virtual platform::ui::Image::Ptr getRoomLogoImage();

    void loadView() override;
    /// Twists the parked buttons, then flies them in under the veil; the buttons and the veil take no
    /// click until they are in.
    void viewWillAppear(bool animated) override;
    void didReceiveMemoryWarning() override;
    /// The two landscape orientations only.
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation) const override {
        return orientation == platform::ui::InterfaceOrientation::LandscapeLeft ||
               orientation == platform::ui::InterfaceOrientation::LandscapeRight;
    }

    /// Flies everything out (0.4 s, ease-in), then runs `then` while the screen lives.
    void animateOut(std::function<void()> then);
    /// Pops the menu without animation, only when it is the top of its navigation stack.
    void popSelf();

    /// The edition's hook at the end of loadView; nothing in this edition.
    virtual void versionLoadView() {}

    /// Resting centre of each button, from the frames already set (title, then the buttons above).
    platform::ui::Point restingCenter(int tag) const;
    /// Centre below the screen where each button waits.
    platform::ui::Point parkedCenter(int tag) const;

    const OptionalLevelIndexPath& currentLevel() const { return m_currentLevel; }
    const OptionalLevelIndexPath& nextLevel() const { return m_nextLevel; }
    const LevelDataSource::Ptr& levelData() const { return m_levelData; }

    /// A platform picture of the game's rendered text (premultiplied RGBA, rows bottom first, padded to
    /// the format's row alignment, at the game's pixels per point); rows are kept in their order, so it
    /// shows upright when flipped.
    static platform::ui::Image::Ptr imageFromGameText(const image::Image& text);
    /// Twist A: ±(π/5 + u), u in [−π/8, π/8), the sign drawn separately (13.5° to 58.5°).
    static float randomTwistA();
    /// Twist B: u in [−π/8, π/8).
    static float randomTwistB();

protected:
    // Button actions; each starts only when no other action is under way.
    /// Continue, or a tap on the veil: fly out, then back to the game.
    virtual void goBack();
    virtual void optionsClicked();
    /// Pops the menu and shows the options over the game's picture; leaving them returns to the game.
    virtual void finishOptions();
    virtual void skipLevelClicked();
    /// Pops the menu, then skips through the skip target.
    virtual void finishSkipLevel();
    /// Walks back to the level select (no fly-out); nothing when there is none on the stack.
    virtual void levelSelectClicked();
    /// Walks back to the main menu (no fly-out); nothing when there is none on the stack.
    virtual void mainMenuClicked();

    std::shared_ptr<platform::ui::Button> skipButton() const { return m_skipButton; }
    std::shared_ptr<platform::ui::Button> buttonWithTag(int tag) const;
    /// The button's own twist (A or B).
    static float twistFor(int tag);

private:
    /// Whether the buttons and the veil take clicks (a click they refuse lands on the shading and does
    /// nothing).
    void takeClicks(bool take);
    std::shared_ptr<platform::ui::Button> makeButton(const char* image, platform::ui::Size size, const char* titleKey,
                                                     const platform::ui::EdgeInsets& titleInsets, unsigned resizing,
                                                     int tag, void (GameMenuViewController::*action)());

    LevelDataSource::Ptr m_levelData;
    OptionalLevelIndexPath m_currentLevel;
    OptionalLevelIndexPath m_nextLevel;
    platform::ui::Image::Ptr m_backgroundImage;
    std::shared_ptr<platform::ui::Button> m_mask; ///< the veil; a tap on it resumes
    std::shared_ptr<platform::ui::ImageView> m_roomLogo;
    std::shared_ptr<platform::ui::ImageView> m_logo; ///< the level's title
    std::shared_ptr<platform::ui::View> m_gradient;
    std::shared_ptr<platform::ui::Button> m_continueButton;
    std::shared_ptr<platform::ui::Button> m_options;
    std::shared_ptr<platform::ui::Button> m_skipButton;
    std::shared_ptr<platform::ui::Button> m_levelSelectButton;
    std::shared_ptr<platform::ui::Button> m_mainMenuButton;
    std::shared_ptr<platform::ui::View> m_fade_layer;
    std::weak_ptr<void> m_skipTarget;
    std::function<void()> m_skipAction;
};
