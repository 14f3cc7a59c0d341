#pragma once
// The about screen: a small television swings in on a long arm and shows the credits, which scroll up
// by themselves; an information button swaps them for the licences of the libraries the game links.

#include "platform/ui/scroll_view.h"
#include "platform/ui/view_controller.h"

#include <any>
#include <memory>
#include <string>

namespace platform::ui {
class Button;
}

/// Opened by the main menu's right edition button and left through its back button, which swings the
/// television out again and pops the screen. Follow-ups of its animations and its delayed restarts of
/// the scrolling reach it only through a weak reference, and none runs once it has started leaving
/// (except the last one, which pops it) or has gone. Main thread only.
class AboutViewController : public platform::ui::ViewController, public platform::ui::ScrollViewDelegate {
public:
    using Ptr = std::shared_ptr<AboutViewController>;

    enum Tag {
        kBackButtonTag = 1,
        kArmTag = 2,
        kTelevisionTag = 3,
        kCreditsTag = 4,
        kLegalNoticeTag = 5,
        kLicenseTag = 6,
    };
    /// What runs when an animation ends (the animation's context).
    enum class FollowUp { AboutAnimationEnded, StartScrolling, ShowLicenses, RestoreMainScrollView, PopSelf };

    static constexpr float kArmAngle = -2.6179938f;  ///< radians (−150°): the arm's swung-out position
    static constexpr float kScrollStep = 7;          ///< points per step
    static constexpr double kScrollStepTime = 0.2;   ///< seconds per step (35 points a second)
    static constexpr double kFirstScrollDelay = 0.4; ///< seconds after the entrance
    static constexpr double kScrollAfterDrag = 2.0;  ///< seconds after a drag or its deceleration
    static constexpr float kEndAbove = 110; ///< the scrolling ends with the legal line's centre this far down
    static constexpr double kFadeTime = 0.5; ///< seconds, the licence's fades
    static constexpr const char* kBackground = "img/UI/menu_bg.png";
    static constexpr const char* kBackButtonImage = "img/UI/backbutton_bg.png";
    static constexpr const char* kPistonImage = "img/UI/TV_piston.png";
    static constexpr const char* kTelevisionImage = "img/UI/TV.png";
    static constexpr const char* kGlassImage = "img/UI/TV_Glass.png";
    static constexpr const char* kCloseImage = "img/UI/small_x_button.png";
    static constexpr const char* kCreditsFont = "TimesNewRomanPS-BoldMT";

    static Ptr create();
    AboutViewController() = default;
    /// Cancels what is pending and purges unused pictures on the next pass.
    ~AboutViewController() override;

    void loadView() override;
    /// The entrance: arm, back button and television swing in; the credits show when it ends.
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;
    /// The two landscape orientations only.
    bool
    shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation) const override {
        return orientation == platform::ui::InterfaceOrientation::LandscapeLeft ||
               orientation == platform::ui::InterfaceOrientation::LandscapeRight;
    }

    /// Whether the screen has started leaving (or has gone): nothing but its exit runs any more.
    bool isLeaving() const { return isActionUnderway(); }

    /// The offset at which the automatic scroll stops: the legal line's centre 110 points down.
    float scrollEnd() const;
    /// The credits' texts and their content height; the info button (for tests).
    std::shared_ptr<platform::ui::Button> infoButton() const { return m_infoButton.lock(); }

private:
    /// The exit: television, arm and back button swing out, then the screen is popped.
    void backButtonClicked();
    /// One step of the automatic scroll, unless the credits are dragged, hidden or at their end.
    void startScrolling();
    void aboutAnimationEnded();
    void infoClicked();
    void showLicenses();
    void fadeLicenses();
    void restoreMainScrollView();
    void popSelf();
    void enableButtons();
    void disableButtons();
    void scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;

    void buildCredits(platform::ui::ScrollView& credits);
    /// Cancels a pending restart of the scroll and schedules one `delay` seconds from now.
    void scheduleScrolling(double delay);
    void perform(FollowUp followUp);
    /// The did-stop of an animation block that runs `followUp` when it ends.
    std::function<void(const std::string&, bool, const std::any&)> followUpHandler();
    std::shared_ptr<platform::ui::ScrollView> credits() const;

    std::weak_ptr<platform::ui::Button> m_infoButton;
};
