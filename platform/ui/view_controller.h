#pragma once

#include "platform/ui/view.h"

#include <memory>
#include <string>

namespace platform::ui {

class NavigationController;

/// The ways the device can be held; the window itself never turns, screens only say what they allow.
enum class InterfaceOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

/// Owns one screen's view, made lazily by `loadView`, and hears when the screen appears and
/// disappears. Held by shared_ptr; the navigation controller owns the controllers on its stack.
class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    /// The view, loading it first (`loadView`, then `viewDidLoad`) when needed.
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return m_view != nullptr; }
    void setView(std::shared_ptr<View> view);
    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    /// The navigation controller whose stack holds this controller, or null.
    NavigationController* navigationController() const;
    std::shared_ptr<ViewController> ptr() { return shared_from_this(); }

    /// Makes the view; the default is an empty, clear 480×320 view with flexible size.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewDidUnload() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    /// Whether the screen may be shown held this way; portrait only by default.
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const {
        return orientation == InterfaceOrientation::Portrait;
    }
    /// Low memory: the default unloads the view when it is not in a window, then `viewDidUnload`.
    virtual void didReceiveMemoryWarning();

    /// Sends `didReceiveMemoryWarning` to every living controller (the application does this).
    static void broadcastMemoryWarning();

    /// One tap, one action: a screen that starts leaving, or whose button started an action, calls
    /// this first. It answers false when an action is already under way (the caller then does
    /// nothing); otherwise the screen's view takes no new touches from now on, until `endAction` or
    /// until its navigation controller shows the screen again.
    bool beginAction();
    void endAction();
    bool isActionUnderway() const { return m_actionUnderway; }

private:
    friend class NavigationController;
    std::shared_ptr<View> m_view;
    std::string m_title;
    NavigationController* m_navigation = nullptr;
    bool m_actionUnderway = false;
    bool m_interactionBeforeAction = true; ///< the view's own setting, put back by `endAction`
};

} // namespace platform::ui
