#pragma once
// The kit's user interface over the game: the corner button that opens it, and the overlay (its pages:
// the login page, the player's profile with its log-out button, achievements, leaderboards). Both are
// views of the key window, above the screens. The game opens the overlay at a path (`achievementsPath`,
// `leaderboardsPath`, `leaderboardPath`); the game answers with its own page for a path where it has one
// (`setGamePages`, which the game points at its screen routes). Main thread only.
//
// Notices on the default notification centre: overlay will open, did open, will close, did close
// (online/plus/notifications.h).

#include "online/plus/kit_delegate.h"
#include "platform/ui/geometry.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::ui {
class View;
class Window;
} // namespace platform::ui

namespace plus {

class Kit;
class CornerButton;
class OverlayView;

/// The orientations a screen can have (the values of the phone's interface orientation).
enum class InterfaceOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4 };

/// The overlay's pages.
std::string homePath();                       ///< the player's profile, or the login page when logged out
std::string achievementsPath();               ///< the game's achievements
std::string leaderboardsPath();               ///< the game's leaderboards
std::string leaderboardPath(unsigned index);  ///< one leaderboard

class KitUI {
public:
    /// Builds the page for a path inside the overlay's content area (`frame`, in the overlay's content
    /// coordinates). Null: the overlay's own page for the path.
    using PageFactory = std::function<std::shared_ptr<platform::ui::View>(const std::string& path,
                                                                          const platform::ui::Rect& frame)>;
    static constexpr double kOverlayAnimation = 0.3; ///< seconds the overlay takes to open or close
    static constexpr double kButtonAnimation = 0.25; ///< seconds the corner button takes to show or hide

    static KitUI& shared();
    /// Closes everything at once and forgets the shared UI (tests).
    static void resetShared();

    KitUI();
    ~KitUI();
    KitUI(const KitUI&) = delete;
    KitUI& operator=(const KitUI&) = delete;

    void setDelegate(std::weak_ptr<KitDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<KitDelegate> delegate() const { return m_delegate.lock(); }
    /// The kit the pages use; `Kit::shared()` when none was set.
    void setKit(std::shared_ptr<Kit> kit) { m_kit = std::move(kit); }
    Kit& kit() const;

    /// Whether the overlay opens web addresses found in its pages itself. Ours shows none; the flag is
    /// kept for the game to switch off.
    void setCapturesWebAddresses(bool on) { m_capturesWebAddresses = on; }
    bool capturesWebAddresses() const { return m_capturesWebAddresses; }

    void setInterfaceOrientation(InterfaceOrientation orientation) { m_orientation = orientation; }
    InterfaceOrientation interfaceOrientation() const { return m_orientation; }

    /// Shows (or hides) the corner button in the key window, fading over `kButtonAnimation` when animated.
    void showCornerButton(bool animated);
    void hideCornerButton(bool animated);
    /// Whether the corner button was last asked to show.
    bool isCornerButtonShown() const { return m_buttonShown; }
    std::shared_ptr<CornerButton> cornerButton() const { return m_button; }

    /// Opens the overlay at `path` (or shows that page when it is open already).
    void openOverlay(const std::string& path);
    /// Opens the overlay at the login page. `delegate` hears exactly once how it ended: success when a
    /// player has logged in, cancel when the overlay closed without a login. A second login page
    /// cancels the first's delegate.
    void showLogin(std::shared_ptr<LoginDelegate> delegate);
    void closeOverlay(bool animated = true);
    /// From the moment it is asked to open until it has closed.
    bool isOverlayOpen() const { return m_overlay != nullptr; }
    std::shared_ptr<OverlayView> overlay() const { return m_overlay; }
    /// The path of the page the overlay shows ("" when closed).
    const std::string& currentPath() const { return m_path; }

    /// The game's pages: asked for every path but the login and profile pages; null (or none set) shows
    /// the overlay's own page for the path.
    void setGamePages(PageFactory pages) { m_gamePages = std::move(pages); }

    /// The window the kit's views go into: the key window (tests may set their own).
    void setWindow(std::weak_ptr<platform::ui::Window> window) { m_window = std::move(window); }

private:
    platform::ui::Window* window() const;
    void showPage(const std::string& path);
    void loginFinished(bool succeeded);
    std::shared_ptr<platform::ui::View> makePage(const std::string& path, const platform::ui::Rect& frame);
    void onSessionChanged();

    std::weak_ptr<KitDelegate> m_delegate;
    std::shared_ptr<Kit> m_kit;
    std::weak_ptr<platform::ui::Window> m_window;
    bool m_capturesWebAddresses = true;
    InterfaceOrientation m_orientation = InterfaceOrientation::LandscapeRight;
    std::shared_ptr<CornerButton> m_button;
    bool m_buttonShown = false;
    std::shared_ptr<OverlayView> m_overlay;
    std::string m_path;
    std::shared_ptr<LoginDelegate> m_loginDelegate;
    PageFactory m_gamePages;
};

} // namespace plus
