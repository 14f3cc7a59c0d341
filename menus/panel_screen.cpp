/*
 * Runs the shared life of a panel screen: it builds the background and panel, slides the panel in
 * on appearing, and leads both ways of leaving through beginAction. The first tap to pass it runs
 * handleOnBack at once, while onBackButtonClicked waits for the panel's callback. Both views are
 * looked up by tag, so no pointers to them are kept.
 */
#include "menus/panel_screen.h"

#include "platform/ui/image_view.h"
#include "shell/kit/asset_provider.h"
#include "shell/kit/slide_in_view.h"
#include "shell/kit/view_utilities.h"
#include "shell/kit/weak_action.h"

namespace ui = platform::ui;

namespace {

constexpr const char* kEnterSound = "snd/enter_options_&_level_screen.wav";
constexpr const char* kExitSound = "snd/exit_options_&_level_screen.wav";

} // namespace

template <class Base> PanelScreen<Base>::~PanelScreen() {
    // Deferred because the base part is destroyed only after this body: a purge right here could
    // still find the view's pictures in use.
    AssetProvider::assetProvider().purgeUnusedAssetsDeferred();
}

template <class Base> void PanelScreen<Base>::viewWillAppear(bool animated) {
    Base::viewWillAppear(animated);
    if (auto p = panel())
        p->animateIn();
    playScreenSound(kEnterSound);
}

template <class Base> void PanelScreen<Base>::viewDidUnload() {
    AssetProvider::assetProvider().purgeUnusedAssets();
}

template <class Base>
bool PanelScreen<Base>::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const {
    return orientation == ui::InterfaceOrientation::LandscapeLeft ||
           orientation == ui::InterfaceOrientation::LandscapeRight;
}

template <class Base> std::shared_ptr<SlideInView> PanelScreen<Base>::panel() const {
    return tagged<SlideInView>(m_panelTag);
}

template <class Base> std::shared_ptr<ui::ImageView> PanelScreen<Base>::backgroundView() const {
    return tagged<ui::ImageView>(m_backgroundTag);
}

template <class Base> std::shared_ptr<SlideInView> PanelScreen<Base>::addBackgroundAndPanel(ui::Image::Ptr panelImage) {
    auto root = this->view();
    auto background = std::make_shared<ui::ImageView>(root->bounds());
    background->setTag(m_backgroundTag);
    // Added before the panel, so that it lies behind it.
    root->addSubview(background);

    auto self = std::static_pointer_cast<PanelScreen>(this->ptr());
    auto panel = SlideInView::create(
        weakCall(self, [](PanelScreen& screen, SlideInView& slid) { screen.onBackButtonClicked(slid); }),
        std::move(panelImage));
    panel->setTag(m_panelTag);
    panel->backButton()->addTarget(this, weakAction(self, &PanelScreen::backButtonTapped),
                                   ui::ControlEventTouchUpInside);
    root->addSubview(panel);
    return panel;
}

template <class Base> void PanelScreen<Base>::close() {
    if (!this->beginAction())
        return;
    handleOnBack();
    // Nothing has started the slide yet, unlike after a tap on the back button, so it is started
    // here.
    if (auto p = panel())
        p->animateOut();
}

template <class Base> void PanelScreen<Base>::handleOnBack() {
    playScreenSound(kExitSound);
}

template <class Base> void PanelScreen<Base>::backButtonTapped() {
    // The panel has already started sliding out; only the first tap of either button counts.
    if (!this->beginAction())
        return;
    handleOnBack();
}

// The member bodies are visible only in this file, so a screen on another base needs its own line
// here and a matching extern line in the header.
template class PanelScreen<ui::ViewController>;
template class PanelScreen<PlusAwareViewController>;
