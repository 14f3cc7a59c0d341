#pragma once
// The overlay's page of the logged-in player: the gamer name, where the player is kept, and the
// log-out button when the game allows it (the kit asks its delegate while it builds this page).

#include "online/plus/kit.h"
#include "platform/ui/button.h"
#include "platform/ui/view.h"

#include <memory>

namespace plus {

class ProfilePage : public platform::ui::View {
public:
    ProfilePage(const platform::ui::Rect& frame, std::shared_ptr<Kit> kit, bool mayLogOut);

    /// Null when the game does not allow logging out.
    std::shared_ptr<platform::ui::Button> logOutButton() const { return m_logOut; }

private:
    std::shared_ptr<Kit> m_kit;
    std::shared_ptr<platform::ui::Button> m_logOut;
};

} // namespace plus
