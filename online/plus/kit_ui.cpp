/*
 * Puts the kit's button and overlay into the game's window and decides which page the overlay
 * shows. Everything turns on a path: openOverlay or a tab hands it to showPage, which records it,
 * has makePage build the view and picks the tab from the same string. m_overlay doubles as the
 * open flag, so it is set before a page is shown and emptied before anyone hears of a close. A
 * login the game asked for parks its delegate in m_loginDelegate, and loginFinished takes it out
 * before answering, so only the first outcome reaches it.
 */
#include "online/plus/kit_ui.h"

#include "online/plus/corner_button.h"
#include "online/plus/kit.h"
#include "online/plus/kit_look.h"
#include "online/plus/leaderboard_page.h"
#include "online/plus/login_page.h"
#include "online/plus/notifications.h"
#include "online/plus/overlay_view.h"
#include "online/plus/profile_page.h"
#include "platform/ui/notification_center.h"
#include "platform/ui/run_loop.h"
#include "platform/ui/window.h"

#include <cstdlib>

namespace plus {

using namespace platform::ui;

namespace {

const std::string kScheme = "plus:/";
const std::string kLoginPath = "plus:/login";

// Never destroyed at exit: its destructor talks to the notification centre and the window, which may be
// gone by then. `resetShared` destroys it while they live.
KitUI*& sharedSlot() {
    static KitUI* slot = nullptr;
    return slot;
}

/// A page with a heading and a line, for paths the game has not given a page of its own.
std::shared_ptr<View> messagePage(const Rect& frame, const std::string& heading, const std::string& text) {
    auto page = std::make_shared<View>(frame);
    page->setBackgroundColor(Color::clear());
    page->addSubview(makeKitLabel({0, 0, frame.width(), 28}, heading, kitBoldFont(20)));
    auto line = makeKitParagraph({0, 40, frame.width(), 44}, text, kitFont(15), 2);
    line->setTextColor(kitDimTextColor());
    page->addSubview(line);
    return page;
}

// Prefixes decide for awards and leaderboards, so "plus:/leaderboards/3" still belongs to the
// Leaderboards tab. Home and login must match whole and share one tab, since the login page stands
// in for the profile.
OverlayTab tabOf(const std::string& path) {
    if (path.starts_with(achievementsPath()))
        return OverlayTab::Awards;
    if (path.starts_with(leaderboardsPath()))
        return OverlayTab::Leaderboards;
    if (path == homePath() || path == kLoginPath)
        return OverlayTab::Player;
    return OverlayTab::None;
}

} // namespace

std::string homePath() {
    return kScheme + "home";
}

std::string achievementsPath() {
    return kScheme + "achievements";
}

std::string leaderboardsPath() {
    return kScheme + "leaderboards";
}

// Index 3 gives "plus:/leaderboards/3"; makePage reads the number back from behind the slash, so
// the two must change together.
std::string leaderboardPath(unsigned index) {
    return leaderboardsPath() + "/" + std::to_string(index);
}

KitUI& KitUI::shared() {
    auto& slot = sharedSlot();
    if (slot == nullptr)
        slot = new KitUI();
    return *slot;
}

void KitUI::resetShared() {
    delete sharedSlot();
    sharedSlot() = nullptr;
}

KitUI::KitUI() {
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(this, kUserLoggedInNotification, [this](const Notification&) { onSessionChanged(); });
    center.addObserver(this, kUserLoggedOutNotification, [this](const Notification&) { onSessionChanged(); });
}

// The observers capture a bare `this`, so they go first. A superview keeps its own reference to
// each view, so dropping the members alone would leave both on screen.
KitUI::~KitUI() {
    NotificationCenter::defaultCenter().removeObserver(this);
    if (m_overlay)
        m_overlay->removeFromSuperview();
    if (m_button)
        m_button->removeFromSuperview();
}

Kit& KitUI::kit() const {
    return m_kit ? *m_kit : Kit::shared();
}

// A window that was set but has since gone counts as none set. The result can still be null, which
// callers check.
Window* KitUI::window() const {
    if (auto w = m_window.lock())
        return w.get();
    return Window::keyWindow();
}

void KitUI::showCornerButton(bool animated) {
    // Recorded before the window is looked up, so the wish holds even when there is nothing to
    // attach to yet.
    m_buttonShown = true;
    Window* host = window();
    if (host == nullptr)
        return;
    if (!m_button)
        m_button = std::make_shared<CornerButton>([this] { openOverlay(homePath()); });
    // Only a button that is not in this window yet is attached, starting at alpha 0 so the fade
    // has somewhere to begin. One caught halfway through hiding is still attached and simply
    // returns to 1.
    if (m_button->window() != host) {
        m_button->removeFromSuperview();
        m_button->setAlpha(0);
        if (m_overlay && m_overlay->superview() == host)
            host->insertSubviewBelow(m_button, m_overlay.get());
        else
            host->addSubview(m_button);
    }
    if (animated)
        View::animate(kButtonAnimation, [this] { m_button->setAlpha(1); });
    else
        m_button->setAlpha(1);
}

void KitUI::hideCornerButton(bool animated) {
    // Cleared before the fade starts, because the completion block reads it to tell a finished
    // hide from one overtaken by a new show.
    m_buttonShown = false;
    if (!m_button || m_button->superview() == nullptr)
        return;
    if (!animated) {
        m_button->setAlpha(0);
        m_button->removeFromSuperview();
        return;
    }
    std::weak_ptr<CornerButton> weak = m_button;
    View::animate(kButtonAnimation, [this] { m_button->setAlpha(0); }, [this, weak](bool) {
        // Shown again meanwhile: it stays.
        if (auto button = weak.lock(); button && !m_buttonShown)
            button->removeFromSuperview();
    });
}

void KitUI::openOverlay(const std::string& path) {
    if (m_overlay) {
        showPage(path);
        return;
    }
    Window* host = window();
    if (host == nullptr)
        return;
    NotificationCenter::defaultCenter().post(kOverlayWillOpenNotification, this);
    m_overlay = std::make_shared<OverlayView>();
    m_overlay->onDone = [this] { closeOverlay(true); };
    m_overlay->onTab = [this](OverlayTab tab) {
        showPage(tab == OverlayTab::Awards ? achievementsPath()
                                           : tab == OverlayTab::Leaderboards ? leaderboardsPath() : homePath());
    };
    host->addSubview(m_overlay);
    if (m_button)
        m_button->setHidden(true); // the overlay has its own way out; the badge would peek past its corner
    showPage(path);
    std::weak_ptr<OverlayView> weak = m_overlay;
    // Within the 0.3 seconds the overlay may have been closed, or closed and opened anew, and then
    // this notice is not due. The null test counts too: with the old overlay destroyed and none
    // open, both pointers are null and would compare equal.
    m_overlay->animateIn(kOverlayAnimation, [this, weak] {
        if (weak.lock() && weak.lock() == m_overlay)
            NotificationCenter::defaultCenter().post(kOverlayDidOpenNotification, this);
    });
}

void KitUI::showLogin(std::shared_ptr<LoginDelegate> delegate) {
    if (kit().isLoggedIn()) {
        // Nothing to do but say so, on the next pass like every answer of the kit.
        RunLoop::main().performAfter(0, [delegate] {
            if (delegate)
                callSafely("a login delegate", [&] { delegate->loginSucceeded(); });
        });
        return;
    }
    // The new delegate is in place before the old one hears its cancel, so a call back into this
    // class from loginCancelled meets the new login's state.
    auto previous = std::move(m_loginDelegate);
    m_loginDelegate = std::move(delegate);
    if (previous)
        callSafely("a login delegate", [&] { previous->loginCancelled(); });
    openOverlay(kLoginPath);
}

void KitUI::closeOverlay(bool animated) {
    if (!m_overlay)
        return;
    // Moving the overlay into a local empties the member, so a second close from a listener or
    // delegate returns at once. It also keeps the view alive while its own onDone is still
    // running.
    auto overlay = std::move(m_overlay);
    m_overlay.reset();
    m_path.clear();
    NotificationCenter::defaultCenter().post(kOverlayWillCloseNotification, this);
    // Cancels only a delegate that is still waiting; after a successful login loginFinished(true)
    // has already taken it.
    loginFinished(false);
    // Holds the overlay until the animation ends. Another overlay may be open by then, for
    // instance one opened from loginCancelled, and in that case the button stays hidden.
    auto finish = [this, overlay] {
        overlay->removeFromSuperview();
        if (m_button && !m_overlay)
            m_button->setHidden(false);
        NotificationCenter::defaultCenter().post(kOverlayDidCloseNotification, this);
    };
    if (animated)
        overlay->animateOut(kOverlayAnimation, finish);
    else
        finish();
}

// The delegate leaves the member before it is called, so it may start a new login from within its
// answer without the new delegate being wiped.
void KitUI::loginFinished(bool succeeded) {
    auto delegate = std::move(m_loginDelegate);
    m_loginDelegate.reset();
    if (!delegate)
        return;
    callSafely("a login delegate", [&] {
        if (succeeded)
            delegate->loginSucceeded();
        else
            delegate->loginCancelled();
    });
}

void KitUI::showPage(const std::string& path) {
    if (!m_overlay)
        return;
    m_path = path;
    const Rect frame = OverlayView::kContentFrame;
    m_overlay->setPage(makePage(path, frame), tabOf(path));
}

// Tries the login or profile page, then the game's factory, then a numbered leaderboard, and ends
// with a message page, so the result is never null.
std::shared_ptr<View> KitUI::makePage(const std::string& path, const Rect& frame) {
    std::shared_ptr<Kit> kitPtr = m_kit ? m_kit : Kit::sharedPtr();
    if (path == homePath() || path == kLoginPath) {
        if (!kitPtr->isLoggedIn()) {
            return std::make_shared<LoginPage>(frame, kitPtr, [this] {
                // Read before loginFinished, which empties m_loginDelegate and would make both
                // cases look alike.
                const bool waited = m_loginDelegate != nullptr;
                loginFinished(true);
                // The delegate's action may have opened another page, and a login from the overlay has
                // shown the player's page already; otherwise the login page's work is done: a login the
                // game asked for closes the overlay, one from the overlay shows the player's page.
                if (!m_overlay || !std::dynamic_pointer_cast<LoginPage>(m_overlay->page()))
                    return;
                if (waited)
                    closeOverlay(true);
                else
                    showPage(homePath());
            });
        }
        auto owner = delegate();
        const bool mayLogOut = owner && owner->currentUserMayLogOut();
        return std::make_shared<ProfilePage>(frame, kitPtr, mayLogOut);
    }
    if (m_gamePages)
        if (auto page = m_gamePages(path, frame))
            return page;
    // The whole rest must be a number: "12" gives board 12, while "12x" stops at the x and falls
    // through to the message page. Where unsigned long has 64 bits, the upper limit keeps
    // 4294967296 from being cut down to board 0.
    if (path.starts_with(leaderboardsPath() + "/")) {
        char* end = nullptr;
        const std::string number = path.substr(leaderboardsPath().size() + 1);
        const unsigned long index = std::strtoul(number.c_str(), &end, 10);
        if (!number.empty() && end != nullptr && *end == '\0' && index <= 0xffffffffUL)
            return LeaderboardPage::make(frame, kitPtr, static_cast<unsigned>(index));
    }
    if (path.starts_with(achievementsPath()))
        return messagePage(frame, "Awards", "The game's awards show here.");
    if (path.starts_with(leaderboardsPath()))
        return messagePage(frame, "Leaderboards", "The game's leaderboards show here.");
    return messagePage(frame, "Plus+", "There is nothing at this address.");
}

// A login page with a waiting delegate is left alone, as its own callback answers the delegate and
// closes the overlay.
void KitUI::onSessionChanged() {
    // The player's page follows the session: a logout shows the login page, a login the profile.
    if (m_overlay && (m_path == homePath() || (m_path == kLoginPath && !m_loginDelegate)))
        showPage(homePath());
}

} // namespace plus
