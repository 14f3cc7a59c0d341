#pragma once
// The overlay's login page. With the local kit: the players of this computer to pick, and a name to
// play as (an unknown name makes a new player). With the HTTP kit: gamer name and password, Log In or
// New Player. While a login is underway the page takes no second one; a failure shows its message.

#include "online/plus/kit.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view.h"

#include <functional>
#include <memory>
#include <vector>

namespace plus {

class LoginPage : public platform::ui::View {
public:
    static constexpr std::size_t kMaxPlayerButtons = 4;

    /// `onLoggedIn` runs when a login this page sent has succeeded.
    LoginPage(const platform::ui::Rect& frame, std::shared_ptr<Kit> kit, std::function<void()> onLoggedIn);

    /// Sends the login (`create`: New Player). Nothing while one is underway.
    void submit(bool create);
    /// Logs in as a player of this computer (the local kit's buttons).
    void pick(const User& player);
    bool isBusy() const { return m_busy; }

    std::shared_ptr<platform::ui::TextField> nameField() const { return m_name; }
    std::shared_ptr<platform::ui::TextField> passwordField() const { return m_password; }
    std::shared_ptr<platform::ui::Button> primaryButton() const { return m_primary; }
    std::shared_ptr<platform::ui::Button> secondaryButton() const { return m_secondary; }
    const std::vector<std::shared_ptr<platform::ui::Button>>& playerButtons() const { return m_players; }
    std::shared_ptr<platform::ui::Label> messageLabel() const { return m_message; }

private:
    void send(const LoginRequest& request);
    void setBusy(bool busy);

    std::shared_ptr<Kit> m_kit;
    std::function<void()> m_onLoggedIn;
    std::shared_ptr<platform::ui::TextField> m_name;
    std::shared_ptr<platform::ui::TextField> m_password;
    std::shared_ptr<platform::ui::Button> m_primary;
    std::shared_ptr<platform::ui::Button> m_secondary;
    std::vector<std::shared_ptr<platform::ui::Button>> m_players;
    std::shared_ptr<platform::ui::Label> m_message;
    bool m_busy = false;
};

} // namespace plus
