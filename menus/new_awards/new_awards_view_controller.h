#pragma once
// The awards the player has just earned, one per page of a strip that pages sideways: each icon hangs
// on a chain, its name and description below. From here the player opens the network's list of all
// awards, posts the award on the current page, or goes on. Shown after a level (back button hidden;
// next continues the chain) and by the main menu's ragdoll (back shown, next hidden).

#include "menus/room_score/score_panel_screen.h"
#include "platform/ui/scroll_view.h"

#include <memory>
#include <optional>
#include <vector>

namespace platform::ui {
class Button;
class Label;
} // namespace platform::ui
class Awards;
class PageDotsView;

/// The labels fade out (0.5 s) when a drag begins and come back (0.5 s) with the award of the page the
/// strip rests on once it stops: after its deceleration, or at once after a drag released without
/// momentum. The current page is clamped to the list, so a post made while the strip bounces past
/// either end posts the first or last award. Leaving works as on every score panel (ScorePanelScreen).
/// Main thread only.
class NewAwardsViewController : public ScorePanelScreen, public platform::ui::ScrollViewDelegate {
public:
    using Ptr = std::shared_ptr<NewAwardsViewController>;

    enum Tag {
        kStripTag = 6,
        kPageDotsTag = 7,
        kHeadingTag = 8,
        kLeftHousingTag = 9,   ///< the pulley housing left of the strip
        kRightHousingTag = 10, ///< and the one right of it
    };
    static constexpr float kPageWidth = 200;  ///< points
    static constexpr float kPageHeight = 112; ///< points
    static constexpr double kLabelFade = 0.5; ///< seconds
    static constexpr const char* kClassName = "NewAwardsViewController";

    /// A screen for these award list positions (not empty) of `awards` (null: the game's shared list).
    static Ptr create(std::vector<unsigned> awards, Awards* awardList = nullptr);
    explicit NewAwardsViewController(std::vector<unsigned> awards, Awards* awardList = nullptr);

    const std::vector<unsigned>& awards() const { return m_awards; }
    /// Stores it; hiding also hides the panel's back button (builds the view).
    void setBackButtonHidden(bool hidden);

    void loadView() override;

    /// The page the strip shows, clamped to the list: (offset ÷ page width), whole pages.
    unsigned currentPage() const;
    /// The award list position of the current page; none without awards.
    std::optional<unsigned> currentAward() const;

    // The views (null before the view is built).
    std::shared_ptr<platform::ui::ScrollView> strip() const;
    std::shared_ptr<platform::ui::Label> titleLabel() const { return m_title.lock(); }
    std::shared_ptr<platform::ui::Label> descriptionLabel() const { return m_description.lock(); }
    std::shared_ptr<platform::ui::Button> seeAllButton() const { return m_seeAllButton.lock(); }
    std::shared_ptr<platform::ui::View> stripContainer() const { return m_container.lock(); }
    /// The dots under the strip, one per award (hidden for a single award).
    std::shared_ptr<PageDotsView> pageDots() const;

private:
    // The strip.
    void scrollViewDidScroll(platform::ui::ScrollView& strip) override;
    void scrollViewWillBeginDragging(platform::ui::ScrollView& strip) override;
    void scrollViewDidEndDragging(platform::ui::ScrollView& strip, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& strip) override;

    // Buttons.
    void seeAllAwardsClicked();
    void facebookButtonClicked() override;
    void twitterButtonClicked() override;

    std::shared_ptr<NewAwardsViewController> self();
    Awards& awardList() const;
    void buildStrip(platform::ui::ScrollView& strip);
    /// The labels at alpha 0 at once, the current award's texts, then a fade in.
    void showCurrentAwardTexts();
    void fadeLabels(float alpha);

    std::vector<unsigned> m_awards;
    Awards* m_awardList; ///< not owned; null: the shared list
    std::weak_ptr<platform::ui::Label> m_title;
    std::weak_ptr<platform::ui::Label> m_description;
    std::weak_ptr<platform::ui::View> m_container;
    std::weak_ptr<platform::ui::Button> m_seeAllButton;
};
