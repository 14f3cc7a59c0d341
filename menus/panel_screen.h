#pragma once
// The screens whose content sits on a panel that slides in from the right over a background picture:
// the options, room score, new awards and network introduction screens. They are built, shown and left
// in one way, kept here; each screen adds only its content and what its leaving does.

#include "online/plus/plus_aware_view_controller.h"
#include "platform/ui/image.h"
#include "platform/ui/view_controller.h"

#include <memory>

namespace platform::ui {
class ImageView;
} // namespace platform::ui
class SlideInView;

/// `Base` is the toolkit's view controller, or the network-aware one for the screens the network's
/// corner button shows over (both are made in panel_screen.cpp).
///
/// Views are found by tag: the background picture and the panel carry the tags the screen hands to the
/// constructor. Leaving: the panel's back button, or `close` (a screen's own next or no-thanks button),
/// begins the screen's one action (`beginAction`): later taps of either do nothing. At that moment
/// `handleOnBack` runs (the exit sound, and whatever the screen stops); once the panel is out,
/// `onBackButtonClicked` removes the screen. Main thread only.
template <class Base> class PanelScreen : public Base {
public:
    /// Purges unused pictures on a later pass.
    ~PanelScreen() override;

    /// The base's, then the panel slides in and the enter sound plays.
    void viewWillAppear(bool animated) override;
    void viewDidUnload() override;
    /// The two landscape orientations only.
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation) const override;

    /// Null before the view is built.
    std::shared_ptr<SlideInView> panel() const;

protected:
    PanelScreen(int backgroundTag, int panelTag) : m_backgroundTag(backgroundTag), m_panelTag(panelTag) {}

    /// Adds the background picture (over the whole view, no image yet) and the panel (`panelImage`, or
    /// the panel's own when null) with its back button wired; answers the panel, for the screen to fill.
    std::shared_ptr<SlideInView> addBackgroundAndPanel(platform::ui::Image::Ptr panelImage = nullptr);
    /// Null before the view is built.
    std::shared_ptr<platform::ui::ImageView> backgroundView() const;
    /// The view with the tag as a T; null before the view is built.
    template <class T> std::shared_ptr<T> tagged(int tag) const {
        auto* screen = const_cast<PanelScreen*>(this);
        return this->isViewLoaded() ? std::dynamic_pointer_cast<T>(screen->view()->viewWithTag(tag)) : nullptr;
    }

    /// Leaves once: `handleOnBack`, then the panel slides out. Does nothing while an action is under way.
    void close();
    /// The moment of leaving: the exit sound. A screen that overrides it runs this too.
    virtual void handleOnBack();

private:
    /// The panel has slid out: the screen goes.
    virtual void onBackButtonClicked(SlideInView& panel) = 0;
    /// The back button's tap (the panel starts sliding out by itself).
    void backButtonTapped();

    int m_backgroundTag;
    int m_panelTag;
};

extern template class PanelScreen<platform::ui::ViewController>;
extern template class PanelScreen<PlusAwareViewController>;
