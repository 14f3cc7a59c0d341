#pragma once
// What the room score and new awards screens share: a panel that slides in over the picture of the
// level just left, a next button that goes on and the panel's back button that goes back. Shown in the
// chain after a level (back hidden) or from a menu (next hidden).

#include "menus/panel_screen.h"
#include "menus/progression/game_transition_view_controller.h"
#include "online/plus/plus_aware_view_controller.h"

#include <memory>
#include <string>

namespace platform::ui {
class Button;
class View;
} // namespace platform::ui
class SlideInView;

/// Leaving as on every panel screen (PanelScreen): the next button (`close`) or the panel's back button,
/// once; at that moment the corner button hides and the exit sound plays. When the panel is out, the
/// transition delegate hears `transitionViewControllerFinished` (the panel slides out once). Subclasses
/// build the view with the tags below. Main thread only.
class ScorePanelScreen : public PanelScreen<PlusAwareViewController>, public GameTransitionViewControllerTarget {
public:
    enum PanelTag {
        kBackgroundTag = 1,
        kPanelTag = 2,
        kNextButtonTag = 5,
    };

    std::shared_ptr<platform::ui::ViewController> transitionViewController() override { return ptr(); }

    bool nextButtonHidden() const { return m_nextButtonHidden; }
    /// Stores it and hides or shows the next button (builds the view).
    void setNextButtonHidden(bool hidden);
    bool backButtonHidden() const { return m_backButtonHidden; }

    /// The background picture the presenter handed over, then as every panel screen.
    void viewWillAppear(bool animated) override;

    std::shared_ptr<platform::ui::Button> nextButton() const;
    /// Null before the view is built, and on a screen without posting buttons.
    std::shared_ptr<platform::ui::Button> facebookButton() const { return m_facebookButton.lock(); }
    std::shared_ptr<platform::ui::Button> twitterButton() const { return m_twitterButton.lock(); }

protected:
    ScorePanelScreen() : PanelScreen(kBackgroundTag, kPanelTag) {}

    /// Adds the background picture and the panel (its back button hidden as set) to the view; answers
    /// the panel, for the subclass to fill.
    std::shared_ptr<SlideInView> addBackgroundAndPanel();
    // The bottom row's buttons stand on the panel's bottom rail, every one ending above it.
    /// A wide menu button with a title, centred in a content of the given width (the panel's
    /// `centredContentWidth`).
    static std::shared_ptr<platform::ui::Button> makeBigButton(float contentWidth, float fontSize,
                                                               const std::string& title);
    /// The Facebook and Twitter buttons at the bottom left of the panel's content.
    void addPostingButtons(platform::ui::View& content);
    /// The next button (tagged, hidden as set) at the bottom right of a content of the given width.
    void addNextButton(platform::ui::View& content, float contentWidth);
    /// The picture the presenter handed over, at its size, in the background view.
    void showBackgroundImage();
    /// The corner button goes, then the exit sound.
    void handleOnBack() override;

    /// The posting buttons: the subclass posts what it shows.
    virtual void facebookButtonClicked() = 0;
    virtual void twitterButtonClicked() = 0;

    bool m_backButtonHidden = false;
    bool m_nextButtonHidden = false;

private:
    /// The transition delegate takes over.
    void onBackButtonClicked(SlideInView& panel) override;

    std::weak_ptr<platform::ui::Button> m_facebookButton;
    std::weak_ptr<platform::ui::Button> m_twitterButton;
};
