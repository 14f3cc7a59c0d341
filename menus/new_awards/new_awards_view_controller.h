#pragma once
// The awards the player has just earned, one per page of a strip that pages sideways: each icon hangs
// on a chain, its name and description below. From here the player opens the network's list of all
// awards, posts the award on the current page, or goes on. Shown after a level (back button hidden;
// next continues the chain) and by the main menu's ragdoll (back shown, next hidden).

#include "menus/progression/game_transition_view_controller.h"
#include "online/plus_aware_view_controller.h"
#include "platform/ui/scroll_view.h"

#include <memory>
#include <optional>
#include <vector>

namespace platform::ui {
class Button;
class Label;
} // namespace platform::ui
class Awards;
class SlideInView;

/// The labels fade out (0.5 s) when a drag begins and come back (0.5 s) with the award of the page the
/// strip rests on once it stops: after its deceleration, or at once after a drag released without
/// momentum. The current page is clamped to the list, so a post made while the strip bounces past
/// either end posts the first or last award. Leaving works as on the room score screen: the transition
/// delegate hears once. Main thread only.
class NewAwardsViewController : public PlusAwareViewController,
                                public GameTransitionViewControllerTarget,
                                public platform::ui::ScrollViewDelegate {
public:
    using Ptr = std::shared_ptr<NewAwardsViewController>;

    enum Tag {
        kBackgroundTag = 1,
        kPanelTag = 2,
        kNextButtonTag = 5,
        kStripTag = 6,
    };
    static constexpr float kPageWidth = 200;  ///< points
    static constexpr float kPageHeight = 112; ///< points
    static constexpr double kLabelFade = 0.5; ///< seconds
    static constexpr const char* kClassName = "NewAwardsViewController";

    /// A screen for these award list positions (not empty) of `awards` (null: the game's shared list).
    static Ptr create(std::vector<unsigned> awards, Awards* awardList = nullptr);
    explicit NewAwardsViewController(std::vector<unsigned> awards, Awards* awardList = nullptr);
    /// Purges unused pictures on a later pass.
    ~NewAwardsViewController() override;

    std::shared_ptr<platform::ui::ViewController> transitionViewController() override { return ptr(); }

    const std::vector<unsigned>& awards() const { return m_awards; }
    bool nextButtonHidden() const { return m_nextButtonHidden; }
    /// Stores it and hides or shows the next button (builds the view).
    void setNextButtonHidden(bool hidden);
    bool backButtonHidden() const { return m_backButtonHidden; }
    /// Stores it; hiding also hides the panel's back button (builds the view).
    void setBackButtonHidden(bool hidden);

    void loadView() override;
    /// Orientation for the network, the background picture, the panel slides in, the enter sound.
    void viewWillAppear(bool animated) override;
    void viewDidUnload() override;
    bool
    shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation) const override;

    /// The page the strip shows, clamped to the list: (offset ÷ page width), whole pages.
    unsigned currentPage() const;
    /// The award list position of the current page; none without awards.
    std::optional<unsigned> currentAward() const;

    // The strip.
    void scrollViewWillBeginDragging(platform::ui::ScrollView& strip) override;
    void scrollViewDidEndDragging(platform::ui::ScrollView& strip, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& strip) override;

    // Buttons.
    void seeAllAwardsClicked();
    void facebookButtonClicked();
    void twitterButtonClicked();
    /// The next button: leaves once.
    void close();
    /// The panel has slid out: the transition delegate takes over (once).
    void onBackButtonClicked(SlideInView& panel);
    /// The moment of leaving: the corner button goes, the exit sound plays.
    void handleOnBack();

    // The views (null before the view is built).
    std::shared_ptr<platform::ui::ScrollView> strip() const;
    std::shared_ptr<platform::ui::Label> titleLabel() const { return m_title.lock(); }
    std::shared_ptr<platform::ui::Label> descriptionLabel() const { return m_description.lock(); }
    std::shared_ptr<platform::ui::Button> seeAllButton() const { return m_seeAllButton.lock(); }
    std::shared_ptr<platform::ui::Button> facebookButton() const { return m_facebookButton.lock(); }
    std::shared_ptr<platform::ui::Button> twitterButton() const { return m_twitterButton.lock(); }
    std::shared_ptr<platform::ui::View> stripContainer() const { return m_container.lock(); }
    std::shared_ptr<platform::ui::Button> nextButton() const;
    std::shared_ptr<SlideInView> panel() const;

private:
    std::shared_ptr<NewAwardsViewController> self();
    template <class T> std::shared_ptr<T> tagged(int tag) const {
        auto* screen = const_cast<NewAwardsViewController*>(this);
        return isViewLoaded() ? std::dynamic_pointer_cast<T>(screen->view()->viewWithTag(tag)) : nullptr;
    }
    Awards& awardList() const;
    void backButtonTapped();
    void showBackgroundImage();
    void buildStrip(platform::ui::ScrollView& strip);
    /// The labels at alpha 0 at once, the current award's texts, then a fade in.
    void showCurrentAwardTexts();
    void fadeLabels(float alpha);

    std::vector<unsigned> m_awards;
    Awards* m_awardList; ///< not owned; null: the shared list
    bool m_backButtonHidden = false;
    bool m_nextButtonHidden = false;
    bool m_finished = false; ///< the transition delegate has been told
    std::weak_ptr<platform::ui::Label> m_title;
    std::weak_ptr<platform::ui::Label> m_description;
    std::weak_ptr<platform::ui::View> m_container;
    std::weak_ptr<platform::ui::Button> m_seeAllButton;
    std::weak_ptr<platform::ui::Button> m_facebookButton;
    std::weak_ptr<platform::ui::Button> m_twitterButton;
};
