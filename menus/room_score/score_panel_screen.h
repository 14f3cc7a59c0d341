#pragma once
// What the room score and new awards screens share: a panel that slides in over the picture of the
// level just left, a next button that goes on and the panel's back button that goes back. Shown in the
// chain after a level (back hidden) or from a menu (next hidden).

#include "menus/progression/game_transition_view_controller.h"
#include "online/plus/plus_aware_view_controller.h"
#include "platform/ui/control.h"

#include <memory>
#include <string>

namespace platform::ui {
class Button;
} // namespace platform::ui
class SlideInView;

/// Leaving: the next button (`close`) sounds and hides the corner button at once, then the panel
/// slides out; the panel's back button slides the panel out and sounds. When the panel is out, the
/// transition delegate hears `transitionViewControllerFinished` once, however often either button was
/// tapped. Subclasses build the view with the tags below. Main thread only.
class ScorePanelScreen : public PlusAwareViewController, public GameTransitionViewControllerTarget {
public:
    enum PanelTag {
        kBackgroundTag = 1,
        kPanelTag = 2,
        kNextButtonTag = 5,
    };

    /// Purges unused pictures on a later pass.
    ~ScorePanelScreen() override;

    std::shared_ptr<platform::ui::ViewController> transitionViewController() override { return ptr(); }

    bool nextButtonHidden() const { return m_nextButtonHidden; }
    /// Stores it and hides or shows the next button (builds the view).
    void setNextButtonHidden(bool hidden);
    bool backButtonHidden() const { return m_backButtonHidden; }

    /// Orientation for the network, the background picture, the panel slides in, the enter sound.
    void viewWillAppear(bool animated) override;
    void viewDidUnload() override;
    bool
    shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation) const override;

    /// The next button: leaves once.
    void close();
    /// The panel has slid out: the transition delegate takes over (once).
    void onBackButtonClicked(SlideInView& panel);
    /// The moment of leaving: the corner button goes, the exit sound plays.
    void handleOnBack();

    /// The posting buttons: the subclass posts what it shows.
    virtual void facebookButtonClicked() = 0;
    virtual void twitterButtonClicked() = 0;

    std::shared_ptr<platform::ui::Button> nextButton() const;
    std::shared_ptr<SlideInView> panel() const;
    /// Null before the view is built, and on a screen without posting buttons.
    std::shared_ptr<platform::ui::Button> facebookButton() const { return m_facebookButton.lock(); }
    std::shared_ptr<platform::ui::Button> twitterButton() const { return m_twitterButton.lock(); }

protected:
    ScorePanelScreen() = default;

    /// Adds the background picture and the panel (with its back button wired) to the view; answers the
    /// panel, for the subclass to fill.
    std::shared_ptr<SlideInView> addBackgroundAndPanel();
    /// The width of the panel's content that shows on the screen: the board runs on past the right
    /// edge.
    static float visibleContentWidth(const SlideInView& panel);
    /// A wide menu button with a title, centred in a content of the given visible width.
    static std::shared_ptr<platform::ui::Button> makeBigButton(float contentWidth, float y, float fontSize,
                                                               const std::string& title);
    /// The Facebook and Twitter buttons at the bottom left of the panel's content.
    void addPostingButtons(platform::ui::View& content);
    /// The next button (tagged, hidden as set) at the bottom right of a content of the given width.
    void addNextButton(platform::ui::View& content, float contentWidth, float y);
    /// A method of the screen as a button action; the action does not keep the screen alive.
    template <class Screen> platform::ui::Control::Action action(void (Screen::*method)()) {
        std::weak_ptr<Screen> weak = std::static_pointer_cast<Screen>(ptr());
        return [weak, method](platform::ui::Control&) {
            if (auto screen = weak.lock())
                (screen.get()->*method)();
        };
    }
    /// The panel's back button was tapped (the panel slides out by itself).
    void backButtonTapped();
    /// The picture the presenter handed over, at its size, in the background view.
    void showBackgroundImage();
    /// The view with the tag as a T; null before the view is built.
    template <class T> std::shared_ptr<T> tagged(int tag) const {
        auto* screen = const_cast<ScorePanelScreen*>(this);
        return isViewLoaded() ? std::dynamic_pointer_cast<T>(screen->view()->viewWithTag(tag)) : nullptr;
    }

    bool m_backButtonHidden = false;
    bool m_nextButtonHidden = false;

private:
    bool m_finished = false; ///< the transition delegate has been told
    std::weak_ptr<platform::ui::Button> m_facebookButton;
    std::weak_ptr<platform::ui::Button> m_twitterButton;
};
