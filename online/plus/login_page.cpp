/*
 * Builds a login form in one of two shapes, chosen once in the constructor by whether the kit
 * requires a password, and sends what the user enters to that kit. Typed names go through submit
 * and picked players through pick; both end in send, which lets one request run at a time. The
 * page turns busy before the kit is called and idle again with its answer, which then either runs
 * the page's callback or shows the kit's message. Widgets that only one shape has stay null or
 * empty in the other, so shared code tests for them.
 */
#include "online/plus/login_page.h"

#include "online/plus/kit_look.h"
#include "shell/kit/weak_action.h"

namespace plus {

using namespace platform::ui;

namespace {

std::shared_ptr<TextField> makeField(const Rect& frame, const std::string& placeholder) {
    auto field = std::make_shared<TextField>(frame);
    field->setPlaceholder(placeholder);
    field->setFont(kitFont(17));
    field->setTextColor(Color(0.23f, 0.16f, 0.13f, 1));
    return field;
}

} // namespace

LoginPage::LoginPage(const Rect& frame, std::shared_ptr<Kit> kit, std::function<void()> onLoggedIn)
    : View(frame), m_kit(std::move(kit)), m_onLoggedIn(std::move(onLoggedIn)) {
    setBackgroundColor(Color::clear());
    const float w = frame.width();
    const bool remote = m_kit->requiresPassword();
    addSubview(makeKitLabel({0, 0, w, 28}, remote ? "Log in to Plus+" : "Who is playing?", kitBoldFont(20)));
    auto about = makeKitLabel({0, 28, w, 20}, m_kit->description(), kitFont(13));
    about->setTextColor(kitDimTextColor());
    addSubview(about);

    // The top of the next row. A row of players takes 48, which moves the name field from 58 to
    // 106.
    float y = 58;
    if (!remote) {
        std::vector<User> players = m_kit->knownPlayers();
        if (players.size() > kMaxPlayerButtons)
            players.resize(kMaxPlayerButtons);
        // The buttons share the width with gaps of 8: three in a width of 424 get (424 - 16) / 3 =
        // 136 each, at 0, 144 and 288. With no players, size() - 1 would wrap round and the
        // division would be by zero.
        const float bw = players.empty() ? 0 : (w - 8 * float(players.size() - 1)) / float(players.size());
        for (std::size_t i = 0; i < players.size(); ++i) {
            auto button = makeKitButton({float(i) * (bw + 8), y, bw, 36}, players[i].gamerName);
            const User player = players[i];
            button->addTarget(this, [this, player](Control&) { pick(player); }, ControlEventTouchUpInside);
            m_players.push_back(button);
            addSubview(button);
        }
        if (!players.empty())
            y += 48;
    }

    m_name = makeField({0, y, remote ? w : w - 136, 36}, remote ? "Gamer name" : "New player's name");
    m_name->setMaxLength(kMaxGamerNameLength);
    addSubview(m_name);
    if (remote) {
        y += 44;
        m_password = makeField({0, y, w, 36}, "Password");
        m_password->setSecureTextEntry(true);
        m_password->setMaxLength(128);
        addSubview(m_password);
        m_password->addTarget(this, [this](Control&) { submit(false); }, ControlEventEditingDidEndOnExit);
        y += 48;
        m_primary = makeKitButton({w - 130, y, 130, 38}, "Log In");
        m_secondary = makeKitButton({w - 276, y, 138, 38}, "New Player");
        m_secondary->addTarget(this, [this](Control&) { submit(true); }, ControlEventTouchUpInside);
        addSubview(m_secondary);
    } else {
        m_primary = makeKitButton({w - 128, y - 1, 128, 38}, "Play");
        m_name->addTarget(this, [this](Control&) { submit(false); }, ControlEventEditingDidEndOnExit);
    }
    m_primary->addTarget(this, [this](Control&) { submit(false); }, ControlEventTouchUpInside);
    addSubview(m_primary);

    m_message = makeKitParagraph({0, frame.size.height - 48, w, 44}, "", kitFont(14), 2);
    m_message->setTextColor(kitErrorColor());
    addSubview(m_message);
}

void LoginPage::submit(bool create) {
    LoginRequest request;
    request.gamerName = m_name->text();
    request.password = m_password ? m_password->text() : std::string();
    request.create = create;
    send(request);
}

void LoginPage::pick(const User& player) {
    send({player.gamerName, "", false});
}

void LoginPage::send(const LoginRequest& request) {
    // Disabled buttons are not enough to stop a second request, since submit and pick can also be
    // called directly.
    if (m_busy)
        return;
    // Must come before the login call: if the kit answered within that call, setting busy
    // afterwards would leave the page locked.
    setBusy(true);
    m_message->setText("");
    if (auto field = TextField::firstResponder(); field && field->isDescendantOf(this))
        field->resignFirstResponder();
    // A page that has gone hears nothing; the login itself stands.
    m_kit->login(request, weakCall(std::static_pointer_cast<LoginPage>(weak_from_this().lock()),
                                   [](LoginPage& page, const KitResult& result) {
                                       page.setBusy(false);
                                       if (result.ok()) {
                                           // A failed login keeps the typed password for another
                                           // try.
                                           if (page.m_password)
                                               page.m_password->setText("");
                                           // Runs last, so the callback finds the page idle and
                                           // its password field emptied.
                                           if (page.m_onLoggedIn)
                                               page.m_onLoggedIn();
                                       } else {
                                           page.m_message->setText(result.message);
                                       }
                                   }));
}

void LoginPage::setBusy(bool busy) {
    m_busy = busy;
    m_primary->setEnabled(!busy);
    if (m_secondary)
        m_secondary->setEnabled(!busy);
    for (auto& button : m_players)
        button->setEnabled(!busy);
    m_name->setEnabled(!busy);
    if (m_password)
        m_password->setEnabled(!busy);
}

} // namespace plus
