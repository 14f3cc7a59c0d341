#pragma once
// The social network's introduction, shown once in the chain of screens after a won level to a player
// who never saw it (the game screen puts it second): a panel that explains leaderboards, friends and
// awards, with Sign Up and a No Thanks button that counts down four seconds before it can be pressed.
// A successful sign-up turns the panel into a thanks page with buttons to the network's leaderboards
// and awards and a Next button. No Thanks and Next record that the explanation was seen and hand the
// rest of the chain to the transition delegate.
//
// Timers and the login reach the screen only through weak references: the countdown stops when the
// screen goes, and a login that succeeds after it has gone (or started leaving) builds nothing. One
// tap, one action: No Thanks and Next act once. Main thread only.

#include "menus/panel_screen.h"
#include "menus/progression/game_transition_view_controller.h"
#include "online/plus/plus_aware_view_controller.h"
#include "platform/ui/geometry.h"
#include "shell/kit/slide_in_view.h"

#include <memory>
#include <string>

namespace platform::ui {
class Button;
class Timer;
} // namespace platform::ui

class AnimatedRagdollView;

class PlusVirginViewController : public PanelScreen<PlusAwareViewController>,
                                 public GameTransitionViewControllerTarget,
                                 public SlideInViewDelegate {
public:
    using Ptr = std::shared_ptr<PlusVirginViewController>;

    enum Tag {
        kBackgroundTag = 1,
        kPanelTag = 2,
        kRagdollTag = 4,
        kNoThanksTag = 5,
        kDescriptionTag = 6, ///< the first page's heading: what joining brings
        kHomeArrowTag = 7,   ///< the thanks page's arrow at the network's corner button
    };
    /// The panel picture's darker sheet in content points (tools/art/plus_intro.py): the first page's
    /// heading and rows and the thanks page's buttons, arrows and texts stand on it, clear of its edges.
    static inline const platform::ui::Rect kSheet{-5, 56, 416, 186};
    static constexpr const char* kPanelImage = "img/UI/plus_virgin_bg.png";
    static constexpr const char* kButtonImage = "img/UI/menu_bigbutton.png";
    static constexpr const char* kArrowImage = "img/UI/arrow.png";
    static constexpr const char* kNextButtonImage = "img/UI/next_button.png";
    static constexpr const char* kEnterSound = "snd/enter_options_&_level_screen.wav";
    static constexpr const char* kExitSound = "snd/exit_options_&_level_screen.wav";
    /// No Thanks can be pressed this many seconds after the page is built, counted down a second a step.
    static constexpr int kCountdownSeconds = 4;
    static constexpr double kCountdownStep = 1.0;
    /// The ragdoll's first wave, seconds after the panel is in.
    static constexpr double kFirstWave = 1.0;

    static Ptr create();
    PlusVirginViewController() : PanelScreen(kBackgroundTag, kPanelTag) {}
    /// Stops the countdown.
    ~PlusVirginViewController() override;

    std::shared_ptr<platform::ui::ViewController> transitionViewController() override { return ptr(); }

    void loadView() override;
    /// The background picture, the panel slides in, the enter sound; a countdown cut short goes on.
    void viewWillAppear(bool animated) override;
    /// The network's corner button stays hidden until the thanks page.
    void viewDidAppear(bool animated) override;
    /// Stops the ragdoll's waves and the countdown.
    void viewWillDisappear(bool animated) override;
    /// The application leaves this screen open when the player logs out.
    bool isOkToLeaveOpenUponLogin() const override { return true; }

    /// The seconds No Thanks still shows (0 once it is enabled).
    int secondsLeft() const { return m_secondsLeft; }
    bool isCountingDown() const;
    bool showsThanks() const { return m_showsThanks; }
    std::shared_ptr<platform::ui::Button> noThanksButton() const;
    std::shared_ptr<platform::ui::Button> signUpButton() const { return m_signUp; }
    std::shared_ptr<platform::ui::Button> leaderboardButton() const { return m_leaderboardButton; }
    std::shared_ptr<platform::ui::Button> awardsButton() const { return m_awardsButton; }
    std::shared_ptr<platform::ui::Button> nextButton() const { return m_nextButton; }

private:
    void slideInViewDidFinishAnimatingIn(SlideInView& panel) override;
    /// Sign Up: the network's login, then the thanks page.
    void joinPlus();
    /// Builds the thanks page (once, and only while the screen is up and not leaving).
    void joinPlusSuccessful();
    /// Shows the network's corner button.
    void showPlus();
    /// The network's leaderboards page.
    void leaderboardButtonClicked();
    /// The network's awards page.
    void awardsButtonClicked();
    /// No Thanks and Next: records that the explanation was seen, then leaves (`close`). Acts once.
    void noThanks();
    /// The moment of leaving: the corner button goes, then the exit sound.
    void handleOnBack() override;
    /// The panel is out: the transition delegate gets the rest of the chain.
    void onBackButtonClicked(SlideInView& panel) override;
    /// One step of No Thanks's countdown: `secondsLeft` < 1 enables it.
    void slowlyEnableNoThanksButton(int secondsLeft);
    void applyBackgroundImage();
    void scheduleCountdown(int secondsLeft);
    void stopCountdown();
    std::shared_ptr<AnimatedRagdollView> ragdoll() const;

    std::shared_ptr<platform::ui::Timer> m_countdown; ///< held by the run loop too; reaches us weakly
    double m_countdownStart = 0; ///< run-loop seconds when No Thanks showed 4
    int m_secondsLeft = kCountdownSeconds;
    bool m_showsThanks = false;
    std::shared_ptr<platform::ui::Button> m_signUp;
    std::shared_ptr<platform::ui::Button> m_leaderboardButton;
    std::shared_ptr<platform::ui::Button> m_awardsButton;
    std::shared_ptr<platform::ui::Button> m_nextButton;
};
