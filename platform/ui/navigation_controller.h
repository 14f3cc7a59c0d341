#pragma once

#include "platform/ui/view_controller.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {

class NavigationController;

/// Hears every transition of a navigation controller. Held weakly.
class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void willShowViewController(NavigationController& /*navigation*/, ViewController& /*shown*/,
                                        bool /*animated*/) {}
    virtual void didShowViewController(NavigationController& /*navigation*/, ViewController& /*shown*/,
                                       bool /*animated*/) {}
};

/// A stack of screens; the top one's view fills the controller's view. Push and pop change the
/// stack at once. Each transition calls, in order: the new top's viewWillAppear, the old top's
/// viewWillDisappear, the delegate's willShow, the swap of views; then the old top's viewDidDisappear,
/// the new top's viewDidAppear and the delegate's didShow, at once or after a 0.35 s slide during
/// which the window takes no touches. Requests made during a slide wait for its end.
class NavigationController : public ViewController {
public:
    static constexpr double kSlideDuration = 0.35; ///< seconds

    explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);
    ~NavigationController() override;

    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    /// Pops the top controller and returns it (null when only the root is left, or when the request
    /// waits for a slide to end).
    std::shared_ptr<ViewController> popViewController(bool animated);
    /// Pops down to `controller`; returns the popped controllers, top last.
    std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController* controller,
                                                                     bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
    /// Puts `controller` in place of the top one.
    void replaceTopViewController(std::shared_ptr<ViewController> controller, bool animated);
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_stack; }
    std::shared_ptr<ViewController> topViewController() const;
    bool isTransitioning() const { return m_transitioning; }
    void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) {
        m_delegate = std::move(delegate);
    }

    void loadView() override;
    /// The stack's top controller (and the delegate) hear when the navigation controller itself
    /// appears or disappears.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void transition(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to, bool animated,
                    bool forward, std::vector<std::shared_ptr<ViewController>> released);
    void finishTransition();
    bool deferIfBusy(std::function<void()> request);

    std::vector<std::shared_ptr<ViewController>> m_stack;
    std::weak_ptr<NavigationControllerDelegate> m_delegate;
    bool m_transitioning = false;
    std::deque<std::function<void()>> m_queue;
    struct Pending {
        std::shared_ptr<ViewController> from, to;
        bool animated = false;
        std::vector<std::shared_ptr<ViewController>> released;
        std::weak_ptr<View> blockedWindow; ///< the window that ignores touches during the slide
    } m_pending;
};

} // namespace platform::ui
