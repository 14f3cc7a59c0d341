#include "menus/room_score/score_panel_screen.h"

#include "core/event.h"
#include "online/plus_application_addon.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "shell/kit/asset_provider.h"
#include "shell/kit/slide_in_view.h"

namespace ui = platform::ui;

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
    evt::doPublish("playSound", const_cast<char*>("snd/enter_options_&_level_screen.wav"));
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
    evt::doPublish("playSound", const_cast<char*>("snd/exit_options_&_level_screen.wav"));
}

void ScorePanelScreen::onBackButtonClicked(SlideInView&) {
    if (m_finished)
        return;
    m_finished = true;
    auto keepAlive = ptr();
    if (auto delegate = transitionDelegate())
        delegate->transitionViewControllerFinished(*this, next());
}
