#pragma once
// Tokens that a login leaves (a session token and its secret, an access token), one 0600 file per
// service in a 0700 folder. A record is written whole and atomically, so after a crash the file holds
// the old record or the new one; removing it is the logout. Nothing here ever logs a token.

#include "online/net/secret.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace online {

struct TokenRecord {
    std::string token;
    Secret secret;
    /// Further plain values kept with the token (the user's id and name, say). Not secret.
    std::map<std::string, std::string> fields;
};

class TokenStore {
public:
    static constexpr std::size_t kMaxFileBytes = 16 * 1024;

    /// The folder of the game's tokens: the writable folder + "/tokens".
    static std::string defaultDir();

    explicit TokenStore(std::string dir = defaultDir());

    /// Replaces the service's record. False when the service name is not a plain name ([a-z0-9_-]) or
    /// the file cannot be written (the old record then stays).
    bool save(std::string_view service, const TokenRecord& record) const;
    /// The service's record; nothing when there is none or the file is unreadable or damaged.
    std::optional<TokenRecord> load(std::string_view service) const;
    /// Removes the service's record; true when none is left.
    bool remove(std::string_view service) const;

    /// The file of a service ("" for a name that is not plain).
    std::string pathFor(std::string_view service) const;

private:
    std::string m_dir;
};

} // namespace online
