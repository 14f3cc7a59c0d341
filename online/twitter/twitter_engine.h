#pragma once
// The Twitter client: an OAuth 1.0a consumer with PIN authorisation and status updates, against the
// service address from the settings. The PIN flow: a request token (callback "oob"), the
// authorisation page for it, the PIN the page shows, then the access token for the request token and
// that PIN. A request token is spent by its one access-token request, whatever the answer: a failed
// answer is followed by a fresh request token, never by a second try with the old one. The access
// token is kept in the token store (0600) so that a run with persistent sessions starts authorised.
// Every request is signed; nothing secret (tokens, secrets, PINs, query strings) reaches a log.

#include "online/net/http.h"
#include "online/net/oauth.h"
#include "online/net/secret.h"
#include "online/settings/token_store.h"
#include "platform/ui/web_view.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TwitterEngine : public std::enable_shared_from_this<TwitterEngine> {
public:
    /// Most code points a status may have; a longer text is refused, never cut.
    static constexpr std::size_t kMaxStatusLength = 140;
    /// The token store's name for the access token.
    static constexpr const char* kTokenService = "twitter";

    /// What changed in the engine's authorisation.
    enum class Change {
        RequestToken,        ///< a fresh request token arrived (the authorisation page can be shown)
        RequestTokenFailed,  ///< the request-token request failed
        Authorized,          ///< the access token arrived
        AuthorizationFailed, ///< the access-token request failed (a fresh request token follows)
    };
    using Observer = std::function<void(Change change, const std::string& message)>;
    /// The answer to a status update: `ok` on a 2xx, with the new status's id when the answer names
    /// one; `status` is the HTTP status (0 without an answer).
    struct UpdateResult {
        bool ok = false;
        long status = 0;
        std::string statusId;
        std::string message;
    };
    using UpdateCompletion = std::function<void(const UpdateResult&)>;

    /// `serviceAddress` is the base address ("https://api.example.org"); paths are added to it.
    static std::shared_ptr<TwitterEngine> make(std::string serviceAddress,
                                               net::HttpClient& http = net::HttpClient::shared("twitter"),
                                               online::TokenStore store = online::TokenStore());

    void setConsumerKey(std::string key);
    void setConsumerSecret(online::Secret secret);
    /// Forgets the access token, here and in the token store.
    void clearAccessToken();
    /// Takes the access token kept in the token store, if any (persistent sessions).
    bool loadAccessToken();

    /// Asks for a request token; nothing when one is underway.
    void requestRequestToken();
    /// Asks for the access token with the current request token and PIN. Refused (false) without a
    /// request token, with a spent one, without a PIN, or while one is underway.
    bool requestAccessToken();

    bool isAuthorized() const { return !m_accessToken.empty(); }
    bool isAccessTokenPending() const { return m_accessPending; }
    bool isRequestTokenPending() const { return m_requestPending; }
    /// A request token that has not been spent yet.
    bool hasUsableRequestToken() const { return !m_requestToken.empty() && !m_requestSpent; }
    /// The authorisation page for the current request token (GET, nothing else secret in it).
    platform::ui::WebRequest authorizePageRequest() const;
    /// Sets the PIN read from the page or typed by the player: only digits (1 to 16) are taken.
    bool setPin(const std::string& pin);
    /// The authorised account's name ("" before).
    const std::string& username() const { return m_username; }
    const std::string& serviceAddress() const { return m_base; }

    /// Sends a status update. Refused (false, nothing sent) when not authorised or when the text is
    /// empty or longer than `kMaxStatusLength` code points. A 401 answer forgets the access token.
    bool sendUpdate(const std::string& text, UpdateCompletion done);

    /// Observers hear every change, in the order they were added; `owner` identifies them for removal.
    void addObserver(const void* owner, Observer observer);
    void removeObserver(const void* owner);

    /// Seconds each request may take (20 by default).
    void setRequestTimeout(double seconds) { m_timeout = seconds; }

    /// Tests fix the OAuth time stamps and nonces.
    void setSignerSources(std::function<std::int64_t()> timestamp, std::function<std::string()> nonce);

private:
    TwitterEngine(std::string serviceAddress, net::HttpClient& http, online::TokenStore store);
    net::OAuthSigner signer(const std::string& token, const online::Secret& tokenSecret) const;
    void notify(Change change, const std::string& message);
    std::string url(const std::string& path) const;

    std::string m_base;
    net::HttpClient& m_http;
    online::TokenStore m_store;
    std::string m_consumerKey;
    online::Secret m_consumerSecret;
    std::string m_requestToken;
    online::Secret m_requestSecret;
    bool m_requestSpent = false;
    bool m_requestPending = false;
    std::string m_pin;
    bool m_accessPending = false;
    std::string m_accessToken;
    online::Secret m_accessSecret;
    std::string m_username;
    std::vector<std::pair<const void*, Observer>> m_observers;
    std::function<std::int64_t()> m_timestamp;
    std::function<std::string()> m_nonce;
    double m_timeout = 20;
};
