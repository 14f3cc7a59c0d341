#pragma once
// The kit that speaks our documented protocol (docs/online.md) to a configured host. Every request is
// signed with OAuth 1.0a HMAC-SHA1: the client key and secret come from the kit's delegate (the game's
// settings; nothing is compiled in), the token and its secret from the login, kept in a 0600 token
// file ("plus"). A request that the server answers with 401 while a session is in use ends that
// session (`LogoutReason::Connection`): the server no longer knows it. A failed connection ends
// nothing; the request fails with a message.
//
// Files in the kit's folder: pending.plist (unlocks while nobody was logged in, and the player the
// server logged out, whose progress the game still shows) and achievements-<player id>.plist (the
// player's unlocks and those not yet confirmed by the server, sent again at the next login or launch).

#include "online/plus/kit.h"
#include "online/net/http.h"
#include "online/settings/token_store.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace plus {

class HttpKit : public Kit {
public:
    /// `baseUrl` is the protocol's root ("https://plus.example.org/api/"); `client` must outlive the kit.
    HttpKit(std::string baseUrl, online::TokenStore tokens, net::HttpClient& client, std::string folder);

    bool requiresPassword() const override { return true; }
    std::string description() const override;
    /// Seconds each request may take (20 by default).
    void setTimeout(double seconds) { m_timeout = seconds; }

protected:
    std::optional<User> restoreSession() override;
    void sessionStarted() override;
    void grantLogin(const LoginRequest& request, std::function<void(KitResult, std::optional<User>)> done) override;
    bool forgetSession(LogoutReason reason) override;
    void readData(const User& user, const std::string& key, DataFn done) override;
    void writeData(const User& user, const std::string& key, std::vector<unsigned char> bytes, int permissions,
                   ResultFn done) override;
    void sendScore(const User& user, unsigned leaderboard, std::uint64_t score) override;
    void readTopScores(unsigned leaderboard, unsigned limit, unsigned offset, ScoresFn done) override;
    std::set<unsigned> unlockedAchievements() const override { return m_unlocked; }
    bool recordUnlocks(const std::set<unsigned>& numbers) override;
    std::set<unsigned> pendingUnlocks() const override;
    void setPendingUnlocks(const std::set<unsigned>& numbers) override;
    std::string departedPlayer() const override;
    void setDepartedPlayer(const std::string& id) override;
    std::set<unsigned> unlockedAchievementsOf(const std::string& id) const override;
    bool recordUnlocksFor(const std::string& id, const std::set<unsigned>& numbers) override;

private:
    net::HttpRequest makeRequest(const std::string& method, const std::string& path) const;
    /// Signs with the client credentials and, with `withToken`, the session's. False (and `failure`
    /// says why) when the game has no client key or secret, or there is no session.
    bool sign(net::HttpRequest& request, bool withToken, KitResult& failure) const;
    /// Sends a signed request; a 401 to a request made with the current session's token ends it.
    void send(net::HttpRequest request, bool withToken, std::function<void(const net::HttpResponse&)> done);
    /// The kit's result for a failed answer (`login`: the messages of the login page).
    static KitResult failureOf(const net::HttpResponse& response, bool login);
    void saveAchievements() const;
    void sendUnconfirmed();

    std::string m_base;
    online::TokenStore m_tokens;
    net::HttpClient& m_client;
    std::string m_folder;
    double m_timeout = 20;
    std::optional<online::TokenRecord> m_session; ///< token and secret of the current player
    std::set<unsigned> m_unlocked;                ///< the current player's unlocks
    std::set<unsigned> m_unconfirmed;             ///< of those, not yet confirmed by the server
    std::set<unsigned> m_inFlight;                ///< being sent now
    int m_requestsUnderway = 0;                   ///< sent and not yet answered
    std::vector<net::HttpRequest> m_farewells;    ///< logouts waiting for those to be answered
};

} // namespace plus
