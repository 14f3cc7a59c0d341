#pragma once
// The Facebook client's session: the application's key and secret, the service's address from the
// settings, and the logged-in user. A login exchanges the code the player got from the service's login
// page for an access token and the user's id; the token is kept on disk (0600 in the token store) only
// for a session that a later run resumes, since a credential nothing reads must not lie around; a feed post carries the
// token in its Authorization header, never in the address. Delegates hear the login and logout; the
// session holds none of them.

#include "online/net/http.h"
#include "online/net/secret.h"
#include "online/settings/token_store.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class FBSession;

class FBSessionDelegate {
public:
    virtual ~FBSessionDelegate() = default;
    virtual void sessionDidLogin(FBSession& /*session*/, std::uint64_t /*uid*/) {}
    virtual void sessionDidNotLogin(FBSession& /*session*/) {}
    virtual void sessionWillLogout(FBSession& /*session*/, std::uint64_t /*uid*/) {}
    virtual void sessionDidLogout(FBSession& /*session*/) {}
};

class FBSession : public std::enable_shared_from_this<FBSession> {
public:
    /// The token store's name for the access token.
    static constexpr const char* kTokenService = "facebook";

    static std::shared_ptr<FBSession> make(std::string apiKey, online::Secret secret,
                                           std::string serviceAddress,
                                           std::weak_ptr<FBSessionDelegate> delegate,
                                           net::HttpClient& http = net::HttpClient::shared("facebook"),
                                           online::TokenStore store = online::TokenStore());

    const std::string& apiKey() const { return m_apiKey; }
    const std::string& serviceAddress() const { return m_base; }

    void addDelegate(std::weak_ptr<FBSessionDelegate> delegate);
    void removeDelegate(const FBSessionDelegate* delegate);
    std::size_t delegateCount() const { return m_delegates.size(); }

    /// Takes the login of an earlier run from the token store; the delegates hear it. False when none.
    bool resume();
    /// Whether a login is kept in the token store for a later run to resume (off by default). Turned
    /// off, a token an earlier run left there is removed.
    void setKeepsLogin(bool keep);
    bool keepsLogin() const { return m_keepsLogin; }
    bool isConnected() const { return !m_token.empty(); }
    std::uint64_t uid() const { return m_uid; }

    /// The page where the player logs in and gets the code to type.
    std::string loginPageAddress() const;
    /// Exchanges the code for the access token. On success the delegates hear the login before `done`.
    using LoginCompletion = std::function<void(bool ok, const std::string& message)>;
    void loginWithCode(const std::string& code, LoginCompletion done);
    /// Forgets the login (the token file too); the delegates hear it.
    void logout();

    /// Posts a story to the user's feed. Without a login the answer is a failure at once (no request).
    void publishToFeed(const std::string& attachment, const std::string& actionLinks,
                       std::function<void(const net::HttpResponse&)> done);

    /// Seconds each request may take (20 by default).
    void setRequestTimeout(double seconds) { m_timeout = seconds; }

private:
    FBSession(std::string apiKey, online::Secret secret, std::string serviceAddress, net::HttpClient& http,
              online::TokenStore store);
    void loggedIn(std::string token, std::uint64_t uid);
    std::vector<std::shared_ptr<FBSessionDelegate>> liveDelegates();

    std::string m_apiKey;
    online::Secret m_secret;
    std::string m_base;
    net::HttpClient& m_http;
    online::TokenStore m_store;
    std::vector<std::weak_ptr<FBSessionDelegate>> m_delegates;
    online::Secret m_token;
    std::uint64_t m_uid = 0;
    double m_timeout = 20;
    bool m_keepsLogin = false;
};

/// A login code as the service gives it: 1 to 512 letters, digits, "-" and "_".
bool isPlausibleFacebookCode(const std::string& code);
