/*
 * Supplies the common parts of the score panels: background picture, bottom row buttons and the
 * way out. A subclass calls `addBackgroundAndPanel` first while building its view, then adds the
 * buttons it wants to the panel's content. The hidden flags are read during that build, so they
 * work whether they are set before or after it. Leaving ends in `onBackButtonClicked`, which hands
 * control to the transition delegate.
 */
#include "menus/room_score/score_panel_screen.h"

#include "online/plus/plus_application_addon.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "shell/kit/asset_provider.h"
#include "shell/kit/slide_in_view.h"
#include "shell/kit/view_utilities.h"
#include "shell/kit/weak_action.h"

namespace ui = platform::ui;

namespace {

// Gives the button the shared menu look with its own picture and font size; title and action are
// left to the caller.
std::shared_ptr<ui::Button> makeButton(const ui::Rect& frame, const char* image, float fontSize) {
    auto button = std::make_shared<ui::Button>(frame);
    setButtonDefaultsWithBackground(*button, AssetProvider::assetProvider().imageAtPath(image),
                                    menuFontOfSize(fontSize));
    return button;
}

} // namespace

void ScorePanelScreen::setNextButtonHidden(bool hidden) {
    // Stored before `view()` is called: if that call builds the view, `addNextButton` already
    // reads the new value.
    m_nextButtonHidden = hidden;
    if (auto next = view()->viewWithTag(kNextButtonTag))
        next->setHidden(hidden);
}

std::shared_ptr<ui::Button> ScorePanelScreen::nextButton() const {
    return tagged<ui::Button>(kNextButtonTag);
}

std::shared_ptr<SlideInView> ScorePanelScreen::addBackgroundAndPanel() {
    // The base class adds the views first; the picture and the back button's state can only be
    // applied to views that exist.
    auto panel = PanelScreen::addBackgroundAndPanel();
    showBackgroundImage();
    panel->backButton()->setHidden(m_backButtonHidden);
    return panel;
}

std::shared_ptr<ui::Button> ScorePanelScreen::makeBigButton(float contentWidth, float fontSize,
                                                            const std::string& title) {
    // Half the button's width is taken off the middle: in a content 400 wide it runs from 109.5 to
    // 290.5. Its top lies its own height above the rail, so it ends exactly there.
    auto button =
        makeButton(ui::Rect(contentWidth / 2 - 181.f / 2, SlideInView::kBottomRailTop - 58, 181, 58),
                   "img/UI/menu_bigbutton.png", fontSize);
    button->setTitle(title, ui::ControlState::Normal);
    button->setTitleEdgeInsets(ui::EdgeInsets{15, 19, 18, 25});
    return button;
}

void ScorePanelScreen::addPostingButtons(ui::View& content) {
    auto self = std::static_pointer_cast<ScorePanelScreen>(ptr());
    // These buttons are 42 high against 58 for the others, hence the smaller offset: all of them
    // end at the same height.
    const float y = SlideInView::kBottomRailTop - 42;
    auto facebook = makeButton(ui::Rect(9, y, 46, 42), "img/UI/facebook_button_small.png", 24);
    facebook->addTarget(this, weakAction(self, &ScorePanelScreen::facebookButtonClicked), ui::ControlEventTouchUpInside);
    content.addSubview(facebook);
    m_facebookButton = facebook;

    // The first button ends at 9 + 46 = 55, so 11 points stay free between the two.
    auto twitter = makeButton(ui::Rect(66, y, 46, 42), "img/UI/twitter_button_small.png", 24);
    twitter->addTarget(this, weakAction(self, &ScorePanelScreen::twitterButtonClicked), ui::ControlEventTouchUpInside);
    content.addSubview(twitter);
    m_twitterButton = twitter;
}

void ScorePanelScreen::addNextButton(ui::View& content, float contentWidth) {
    // Starting 68 from the right edge with a width of 64 leaves a margin of 4.
    auto next =
        std::make_shared<ui::Button>(ui::Rect(contentWidth - 68, SlideInView::kBottomRailTop - 58, 64, 58));
    // `setNextButtonHidden` and `nextButton` find the button by this tag.
    next->setTag(kNextButtonTag);
    next->setBackgroundImage(AssetProvider::assetProvider().imageAtPath("img/UI/next_button.png"),
                             ui::ControlState::Normal);
    enableClickSound(*next);
    next->addTarget(this, weakAction<ScorePanelScreen>(std::static_pointer_cast<ScorePanelScreen>(ptr()), &ScorePanelScreen::close),
                    ui::ControlEventTouchUpInside);
    next->setHidden(m_nextButtonHidden);
    content.addSubview(next);
}

// Runs during the build and again before each appearance; repeating it merely sets the same
// picture and frame anew.
void ScorePanelScreen::showBackgroundImage() {
    auto picture = backgroundView();
    if (!picture)
        return;
    const auto& image = backgroundImage();
    picture->setImage(image);
    // Without a picture the frame shrinks to nothing, so no picture from before keeps its area.
    picture->setFrame(ui::Rect(ui::Point{0, 0}, image ? image->size() : ui::Size{0, 0}));
}

void ScorePanelScreen::viewWillAppear(bool animated) {
    // The presenter hands the picture over after the view was built.
    showBackgroundImage();
    PanelScreen::viewWillAppear(animated);
}

void ScorePanelScreen::handleOnBack() {
    // Before the base class, which carries on with leaving; the corner button is then already
    // gone.
    PlusApplicationAddon::setButtonVisibility(false);
    PanelScreen::handleOnBack();
}

void ScorePanelScreen::onBackButtonClicked(SlideInView&) {
    // The delegate may drop the last reference to this screen while it handles the call; this one
    // keeps the object alive until the call returns.
    auto keepAlive = ptr();
    if (auto delegate = transitionDelegate())
        delegate->transitionViewControllerFinished(*this, next());
}
