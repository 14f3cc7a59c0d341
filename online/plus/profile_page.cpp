/*
 * Builds the page once, in the constructor, from what the kit reports at that moment; a later
 * change of user needs a new page. The labels are stacked from the top at fixed heights, and the
 * optional button is placed from the bottom right corner.
 */
#include "online/plus/profile_page.h"

#include "online/plus/kit_look.h"
#include "shell/kit/weak_action.h"

namespace plus {

using namespace platform::ui;

ProfilePage::ProfilePage(const Rect& frame, std::shared_ptr<Kit> kit, bool mayLogOut)
    : View(frame), m_kit(std::move(kit)) {
    setBackgroundColor(Color::clear());
    const float w = frame.width();
    auto hello = makeKitLabel({0, 8, w, 22}, "Logged in as", kitFont(15));
    hello->setTextColor(kitDimTextColor());
    addSubview(hello);
    // Without a current user the name label is still added, with empty text.
    const std::string name = m_kit->currentUser() ? m_kit->currentUser()->gamerName : std::string();
    addSubview(makeKitLabel({0, 30, w, 40}, name, kitBoldFont(30)));
    auto about = makeKitLabel({0, 74, w, 20}, m_kit->description(), kitFont(13));
    about->setTextColor(kitDimTextColor());
    addSubview(about);
    addSubview(makeKitParagraph({0, 104, w, 44},
                                "Your best scores, awards and progress follow you wherever you log in.", kitFont(15), 2));
    if (mayLogOut) {
        // On a page 400 wide and 300 high the button starts at x = 270, y = 256 and ends 6 above
        // the bottom edge.
        m_logOut = makeKitButton({w - 130, frame.size.height - 44, 130, 38}, "Log Out");
        m_logOut->addTarget(this, weakCall(m_kit, [](Kit& kit, Control&) { kit.logout(); }),
                            ControlEventTouchUpInside);
        addSubview(m_logOut);
    }
}

} // namespace plus
