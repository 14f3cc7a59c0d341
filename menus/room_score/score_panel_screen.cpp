#include "menus/room_score/score_panel_screen.h"

#include "core/event.h"
#include "online/plus/plus_application_addon.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "shell/kit/asset_provider.h"
#include "shell/kit/slide_in_view.h"
#include "shell/kit/view_utilities.h"

namespace ui = platform::ui;

namespace {

constexpr float kScreenWidth = 480;

std::shared_ptr<ui::Button> makeButton(const ui::Rect& frame, const char* image, float fontSize) {
    auto button = std::make_shared<ui::Button>(frame);
    setButtonDefaultsWithBackground(*button, AssetProvider::assetProvider().imageAtPath(image),
                                    menuFontOfSize(fontSize));
    return button;
}

} // namespace

ScorePanelScreen::~ScorePanelScreen() {
    AssetProvider::assetProvider().purgeUnusedAssetsDeferred();
}

void ScorePanelScreen::setNextButtonHidden(bool hidden) {
    m_nextButtonHidden = hidden;
    if (auto next = view()->viewWithTag(kNextButtonTag))
        next->setHidden(hidden);
}

std::shared_ptr<ui::Button> ScorePanelScreen::nextButton() const {
    return tagged<ui::Button>(kNextButtonTag);
}

std::shared_ptr<SlideInView> ScorePanelScreen::panel() const {
    return tagged<SlideInView>(kPanelTag);
}

std::shared_ptr<SlideInView> ScorePanelScreen::addBackgroundAndPanel() {
    auto root = view();
    std::weak_ptr<ScorePanelScreen> weak = std::static_pointer_cast<ScorePanelScreen>(ptr());

    auto background = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 0, 0));
    background->setTag(kBackgroundTag);
    root->addSubview(background);
    showBackgroundImage();

    auto panel = SlideInView::create([weak](SlideInView& p) {
        if (auto screen = weak.lock())
            screen->onBackButtonClicked(p);
    });
    panel->setTag(kPanelTag);
    panel->backButton()->addTarget(
        this,
        [weak](ui::Control&) {
            if (auto screen = weak.lock())
                screen->backButtonTapped();
        },
        ui::ControlEventTouchUpInside);
    panel->backButton()->setHidden(m_backButtonHidden);
    root->addSubview(panel);
    return panel;
}

float ScorePanelScreen::visibleContentWidth(const SlideInView& panel) {
    return kScreenWidth - SlideInView::kBorderWidth - panel.contentView()->frame().x();
}

std::shared_ptr<ui::Button> ScorePanelScreen::makeBigButton(float contentWidth, float y, float fontSize,
                                                            const std::string& title) {
    auto button =
        makeButton(ui::Rect(contentWidth / 2 - 85, y, 181, 58), "img/UI/menu_bigbutton.png", fontSize);
    button->setTitle(title, ui::ControlState::Normal);
    button->setTitleEdgeInsets(ui::EdgeInsets{15, 19, 18, 25});
    return button;
}

void ScorePanelScreen::addPostingButtons(ui::View& content) {
    auto facebook = makeButton(ui::Rect(9, 264, 46, 42), "img/UI/facebook_button_small.png", 24);
    facebook->addTarget(this, action(&ScorePanelScreen::facebookButtonClicked), ui::ControlEventTouchUpInside);
    content.addSubview(facebook);
    m_facebookButton = facebook;

    auto twitter = makeButton(ui::Rect(72, 264, 46, 42), "img/UI/twitter_button_small.png", 24);
    twitter->addTarget(this, action(&ScorePanelScreen::twitterButtonClicked), ui::ControlEventTouchUpInside);
    content.addSubview(twitter);
    m_twitterButton = twitter;
}

void ScorePanelScreen::addNextButton(ui::View& content, float contentWidth, float y) {
    auto next = std::make_shared<ui::Button>(ui::Rect(contentWidth - 68, y, 64, 58));
    next->setTag(kNextButtonTag);
    next->setBackgroundImage(AssetProvider::assetProvider().imageAtPath("img/UI/next_button.png"),
                             ui::ControlState::Normal);
    enableClickSound(*next);
    next->addTarget(this, action(&ScorePanelScreen::close), ui::ControlEventTouchUpInside);
    next->setHidden(m_nextButtonHidden);
    content.addSubview(next);
}

void ScorePanelScreen::showBackgroundImage() {
    if (!isViewLoaded())
        return;
    auto picture = std::dynamic_pointer_cast<ui::ImageView>(view()->viewWithTag(kBackgroundTag));
    if (!picture)
        return;
    const auto& image = backgroundImage();
    picture->setImage(image);
    picture->setFrame(ui::Rect(ui::Point{0, 0}, image ? image->size() : ui::Size{0, 0}));
}

void ScorePanelScreen::viewWillAppear(bool animated) {
    PlusAwareViewController::viewWillAppear(animated);
    // The presenter hands the picture over after the view was built.
    showBackgroundImage();
    if (auto p = panel())
        p->animateIn();
    playScreenSound("snd/enter_options_&_level_screen.wav");
}

void ScorePanelScreen::viewDidUnload() {
    AssetProvider::assetProvider().purgeUnusedAssets();
}

bool ScorePanelScreen::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const {
    return orientation == ui::InterfaceOrientation::LandscapeLeft ||
           orientation == ui::InterfaceOrientation::LandscapeRight;
}

void ScorePanelScreen::close() {
    if (!beginAction())
        return;
    handleOnBack();
    if (auto p = panel())
        p->animateOut();
}

void ScorePanelScreen::backButtonTapped() {
    // The panel has already started sliding out; only the first tap of either button counts.
    if (!beginAction())
        return;
    handleOnBack();
}

void ScorePanelScreen::handleOnBack() {
    PlusApplicationAddon::setButtonVisibility(false);
    playScreenSound("snd/exit_options_&_level_screen.wav");
}

void ScorePanelScreen::onBackButtonClicked(SlideInView&) {
    if (m_finished)
        return;
    m_finished = true;
    auto keepAlive = ptr();
    if (auto delegate = transitionDelegate())
        delegate->transitionViewControllerFinished(*this, next());
}
