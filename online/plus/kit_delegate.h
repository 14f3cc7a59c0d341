#pragma once
// The questions the kit asks the game, and the answer a login page gives.

#include "online/net/secret.h"

#include <string>

namespace plus {

/// The game's side of the kit (the social network add-on). Held weakly by the kit.
class KitDelegate {
public:
    virtual ~KitDelegate() = default;
    /// The OAuth client key the kit signs its requests with; "" when the game has none.
    virtual std::string clientKey() = 0;
    /// The OAuth client secret; empty when the game has none.
    virtual online::Secret clientSecret() = 0;
    /// Asked when the overlay builds the current player's profile page, which carries the log-out
    /// button; the button shows only when the answer is yes.
    virtual bool currentUserMayLogOut() = 0;
};

/// Told how one showing of the login page ended: exactly one of the two, once. Held strongly by the
/// overlay until then.
class LoginDelegate {
public:
    virtual ~LoginDelegate() = default;
    virtual void loginSucceeded() = 0;
    virtual void loginCancelled() = 0;
};

} // namespace plus
