/*
 * Keeps a stack of view controllers and shows the top one's view inside a container view. A
 * request changes m_stack first and then passes the old and new top to transition, which swaps the
 * views and calls finishTransition directly or leaves that to the end of the slide. What the
 * second half needs travels between the two in m_pending. While m_transitioning is set, new
 * requests go into m_queue, which finishTransition drains as its last step.
 */
#include "platform/ui/navigation_controller.h"

#include "platform/ui/freed_memory.h"
#include "platform/ui/window.h"

#include <algorithm>

namespace platform::ui {

NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
    if (root) {
        root->m_navigation = this;
        m_stack.push_back(std::move(root));
    }
}

// Destroyed in the middle of a slide, the controller can no longer be reached by the animation's
// stop handler, so the window's ignore count is balanced here. After a finished transition
// blockedWindow is empty and nothing happens.
NavigationController::~NavigationController() {
    if (auto w = std::static_pointer_cast<Window>(m_pending.blockedWindow.lock()))
        w->endIgnoringInteraction();
}

// A push may be what loads this view: the stack already holds the new top by then, so its view is
// added here and transition finds it in the container.
void NavigationController::loadView() {
    auto v = std::make_shared<View>(Rect(0, 0, 480, 320));
    v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    v->setClipsToBounds(true);
    setView(v);
    if (auto top = topViewController()) {
        auto tv = top->view();
        tv->setFrame(v->bounds());
        v->addSubview(tv);
    }
}

void NavigationController::viewWillAppear(bool animated) {
    if (auto top = topViewController()) {
        // Loads the view before the controller hears that it will appear, the same order
        // transition keeps.
        top->view();
        top->viewWillAppear(animated);
        if (auto d = m_delegate.lock())
            d->willShowViewController(*this, *top, animated);
    }
}

void NavigationController::viewDidAppear(bool animated) {
    if (auto top = topViewController()) {
        top->viewDidAppear(animated);
        if (auto d = m_delegate.lock())
            d->didShowViewController(*this, *top, animated);
    }
}

// Only the top controller hears of a disappearance; the delegate is told of appearances alone.
void NavigationController::viewWillDisappear(bool animated) {
    if (auto top = topViewController())
        top->viewWillDisappear(animated);
}

void NavigationController::viewDidDisappear(bool animated) {
    if (auto top = topViewController())
        top->viewDidDisappear(animated);
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return m_stack.empty() ? nullptr : m_stack.back();
}

// Returns true when the request was queued, and the caller must then leave without touching the
// stack. Each request calls its own public method again, so its checks run against the stack as it
// is at that later time.
bool NavigationController::deferIfBusy(std::function<void()> request) {
    if (!m_transitioning)
        return false;
    m_queue.push_back(std::move(request));
    return true;
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated) {
    if (!controller)
        return;
    if (deferIfBusy([this, controller, animated] { pushViewController(controller, animated); }))
        return;
    if (std::find(m_stack.begin(), m_stack.end(), controller) != m_stack.end())
        return; // already on the stack: pushing it again would corrupt the stack
    auto from = topViewController();
    controller->m_navigation = this;
    m_stack.push_back(controller);
    transition(from, controller, animated, true, {});
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
    if (deferIfBusy([this, animated] { popViewController(animated); }))
        return nullptr;
    // The root stays: with one controller left there would be nothing to show in its place.
    if (m_stack.size() <= 1)
        return nullptr;
    auto from = m_stack.back();
    m_stack.pop_back();
    // The local reference keeps the popped controller alive for the caller after the transition
    // drops its own.
    transition(from, m_stack.back(), animated, false, {from});
    return from;
}

std::vector<std::shared_ptr<ViewController>>
NavigationController::popToViewController(const ViewController* target, bool animated) {
    if (deferIfBusy([this, target, animated] { popToViewController(target, animated); }))
        return {};
    // The target is compared by address and not dereferenced, so a queued request whose target has
    // left the stack just finds nothing. A target that is already on top also pops nothing.
    auto it = std::find_if(m_stack.begin(), m_stack.end(), [&](auto& vc) { return vc.get() == target; });
    if (it == m_stack.end() || it + 1 == m_stack.end())
        return {};
    // With the stack A, B, C, D and target B, popped is C, D: D is the screen that slides away, B
    // the one that returns, and C goes without any appearance calls.
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, m_stack.end());
    m_stack.erase(it + 1, m_stack.end());
    transition(popped.back(), m_stack.back(), animated, false, popped);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated) {
    if (m_stack.empty())
        return {};
    if (m_transitioning) {
        // Queues itself instead of relying on the deferral in popToViewController, which would fix
        // the root's address now; this way the root is looked up when the request runs.
        m_queue.push_back([this, animated] { popToRootViewController(animated); });
        return {};
    }
    return popToViewController(m_stack.front().get(), animated);
}

void NavigationController::replaceTopViewController(std::shared_ptr<ViewController> controller,
                                                    bool animated) {
    if (!controller)
        return;
    if (deferIfBusy([this, controller, animated] { replaceTopViewController(controller, animated); }))
        return;
    if (m_stack.empty()) {
        pushViewController(controller, animated);
        return;
    }
    auto from = m_stack.back();
    if (from == controller)
        return;
    m_stack.back() = controller;
    controller->m_navigation = this;
    // Slides in like a push, but hands over the old top as released, so that its link to this
    // controller is cut at the end.
    transition(from, controller, animated, true, {from});
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                              bool animated) {
    if (deferIfBusy([this, controllers, animated] { setViewControllers(controllers, animated); }))
        return;
    auto from = topViewController();
    // Collects the controllers that the new list no longer contains; this must happen before
    // m_stack is overwritten.
    std::vector<std::shared_ptr<ViewController>> released;
    for (auto& vc : m_stack)
        if (std::find(controllers.begin(), controllers.end(), vc) == controllers.end())
            released.push_back(vc);
    m_stack = std::move(controllers);
    for (auto& vc : m_stack)
        vc->m_navigation = this;
    auto to = topViewController();
    // With the same controller on top there is nothing to swap, so no appearance calls are made
    // even if the screens below changed.
    if (to == from || !to)
        return;
    bool forward = std::find(m_stack.begin(), m_stack.end(), from) == m_stack.end() || !from;
    transition(from, to, animated, forward, released);
}

void NavigationController::transition(std::shared_ptr<ViewController> from,
                                      std::shared_ptr<ViewController> to, bool animated, bool forward,
                                      std::vector<std::shared_ptr<ViewController>> released) {
    auto container = view();
    // Without an old screen or a window there is nothing to slide, so an animated request is then
    // completed at once.
    bool slide = animated && from && container->window();
    to->view(); // loaded before it hears that it will appear
    to->endAction(); // a screen shown again takes touches again
    to->viewWillAppear(animated);
    if (from)
        from->viewWillDisappear(animated);
    if (auto d = m_delegate.lock())
        d->willShowViewController(*this, *to, animated);

    // The swap. The new top's view is always (re)added: two screens may share one view.
    auto toView = to->view();
    // Asking an unloaded controller for its view would load it just to remove it.
    std::shared_ptr<View> fromView = from && from->isViewLoaded() ? from->view() : nullptr;
    if (fromView && fromView != toView && !slide)
        fromView->removeFromSuperview();
    toView->setFrame(container->bounds());
    // The view can already be in the container, put there by loadView or shared with the old
    // screen.
    if (toView->superview() == container.get())
        container->bringSubviewToFront(toView.get());
    else
        container->addSubview(toView);

    // Filled in before either path below, because finishTransition takes all its input from here.
    m_pending = {from, to, animated, std::move(released), {}};
    m_transitioning = true;
    if (!slide) {
        finishTransition();
        return;
    }
    if (auto* window = container->window()) {
        // Must be matched by one endIgnoringInteraction, in finishTransition or in the destructor;
        // blockedWindow remembers which window is owed it, even if the container has left that
        // window since.
        window->beginIgnoringInteraction();
        m_pending.blockedWindow = window->weak_from_this();
    }
    float w = container->bounds().width();
    bool shared = fromView == toView;
    // Sets the start positions, outside the animation block so that they apply at once. In a
    // container 480 wide a push starts the new view at +480 and moves the old one to -480; a pop
    // mirrors both signs. A view shared by both screens has one transform, so only the new
    // screen's movement is applied to it.
    toView->setTransform(AffineTransform::translation(forward ? w : -w, 0));
    if (fromView && !shared)
        fromView->setTransform(AffineTransform::identity());
    View::beginAnimations("navigation_slide");
    View::setAnimationDuration(kSlideDuration);
    View::setAnimationCurve(AnimationCurve::EaseInOut);
    View::setAnimationDelay(0);
    // The controller may be gone when the slide ends (its owner dropped it): then nothing is left to do.
    std::weak_ptr<ViewController> weak = weak_from_this();
    View::setAnimationDidStop([weak](const std::string&, bool, const std::any&) {
        if (auto self = weak.lock())
            static_cast<NavigationController&>(*self).finishTransition();
    });
    toView->setTransform(AffineTransform::identity());
    if (fromView && !shared)
        fromView->setTransform(AffineTransform::translation(forward ? -w : w, 0));
    View::commitAnimations();
}

void NavigationController::finishTransition() {
    // Moved out and reset before any callback runs: a callback may start another transition, which
    // fills m_pending anew.
    Pending p = std::move(m_pending);
    m_pending = {};
    if (p.from && p.from->isViewLoaded() && p.to && p.from->view() != p.to->view()) {
        auto fromView = p.from->view();
        // A view that was given another parent during the slide is left where it is.
        if (fromView->superview() == view().get())
            fromView->removeFromSuperview();
        // The slide left the view shifted by a full width; without the reset it would still be off
        // screen when shown again elsewhere.
        fromView->setTransform(AffineTransform::identity());
    }
    if (p.to && p.to->isViewLoaded())
        p.to->view()->setTransform(AffineTransform::identity());
    if (auto w = std::static_pointer_cast<Window>(p.blockedWindow.lock()))
        w->endIgnoringInteraction();
    // Cleared before the callbacks, so a push or pop made from viewDidAppear runs directly instead
    // of being queued.
    m_transitioning = false;
    if (p.from)
        p.from->viewDidDisappear(p.animated);
    if (p.to)
        p.to->viewDidAppear(p.animated);
    if (auto d = m_delegate.lock(); d && p.to)
        d->didShowViewController(*this, *p.to, p.animated);
    // A callback above may have put a released controller back on this stack or onto another
    // navigation controller; its link is cut only if neither happened.
    for (auto& vc : p.released)
        if (std::find(m_stack.begin(), m_stack.end(), vc) == m_stack.end() && vc->m_navigation == this)
            vc->m_navigation = nullptr;
    p.released.clear();
    // What the slide freed (the screen that went, its pictures and views) is given back once it is over.
    FreedMemory::giveBackAfterThisPass();
    // Requests made during the slide, in order; each may start a slide of its own.
    while (!m_transitioning && !m_queue.empty()) {
        // Taken out of the queue before it runs, since it may finish at once and drain the rest
        // from a nested call. If it starts a slide instead, the loop stops and the remaining
        // requests wait for that slide's end.
        auto request = std::move(m_queue.front());
        m_queue.pop_front();
        request();
    }
}

} // namespace platform::ui
