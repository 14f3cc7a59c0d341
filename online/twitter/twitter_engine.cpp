/*
 * Runs the PIN sign-in as a chain of signed requests and posts status updates with the token it
 * yields. A request-token answer fills the request pair, the page address is built from its token,
 * setPin stores the digits, and requestAccessToken trades them all for the access pair that
 * sendUpdate signs with. Both token steps end in notify, while a status update reports to its own
 * completion. The pending and spent flags keep the steps in order, and the token store holds a
 * copy of the access pair.
 */
#include "online/twitter/twitter_engine.h"

#include "online/net/json_value.h"
#include "platform/log.h"
#include "platform/percent_encoding.h"
#include "platform/text_limit.h"
#include "platform/ui/text_view.h"
#include "shell/kit/weak_action.h"

#include <cctype>

namespace {

constexpr const char* kRequestTokenPath = "/oauth/request_token";
constexpr const char* kAuthorizePath = "/oauth/authorize";
constexpr const char* kAccessTokenPath = "/oauth/access_token";
constexpr const char* kUpdatePath = "/1.1/statuses/update.json";

// The first match wins when a name is repeated. A missing name gives the same empty string as an
// empty value, so readTokenAnswer rejects both with one test.
std::string formValue(const platform::Parameters& form, const std::string& name) {
    for (const auto& [key, value] : form)
        if (key == name)
            return value;
    return {};
}

/// True when `response` is a form holding a token and its secret (both token answers are), read into `form`.
bool readTokenAnswer(const net::HttpResponse& response, platform::Parameters& form) {
    return response.ok() && platform::parseForm(response.body, form) &&
           !formValue(form, "oauth_token").empty() && !formValue(form, "oauth_token_secret").empty();
}

// Must run before signing: an OAuth 1.0a signature covers the method and the form parameters, so a
// later change would no longer match it.
void setFormBody(net::HttpRequest& request, const platform::Parameters& form) {
    request.method = "POST";
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.body = platform::formEncode(form);
}

} // namespace

std::shared_ptr<TwitterEngine> TwitterEngine::make(std::string serviceAddress, net::HttpClient& http,
                                                   online::TokenStore store) {
    // The constructor is private, out of reach of std::make_shared. Shared ownership is required,
    // because the requests go through weak_from_this(), which is empty for an engine no shared_ptr
    // owns.
    return std::shared_ptr<TwitterEngine>(
        new TwitterEngine(std::move(serviceAddress), http, std::move(store)));
}

TwitterEngine::TwitterEngine(std::string serviceAddress, net::HttpClient& http, online::TokenStore store)
    : m_base(std::move(serviceAddress)), m_http(http), m_store(std::move(store)) {
    // The paths begin with a slash, so a base ending in "//" loses both and the joined address has
    // just one.
    while (!m_base.empty() && m_base.back() == '/')
        m_base.pop_back();
}

std::string TwitterEngine::url(const std::string& path) const {
    return m_base + path;
}

void TwitterEngine::setConsumerKey(std::string key) {
    m_consumerKey = std::move(key);
}

void TwitterEngine::setConsumerSecret(online::Secret secret) {
    m_consumerSecret = std::move(secret);
}

void TwitterEngine::setSignerSources(std::function<std::int64_t()> timestamp,
                                     std::function<std::string()> nonce) {
    m_timestamp = std::move(timestamp);
    m_nonce = std::move(nonce);
}

net::OAuthSigner TwitterEngine::signer(const std::string& token, const online::Secret& tokenSecret) const {
    // Built anew for each request, so changed keys apply from the next one. An empty token leaves
    // the consumer's credentials alone to sign, as the request-token step needs.
    net::OAuthSigner s(m_consumerKey, m_consumerSecret);
    if (!token.empty())
        s.setToken(token, tokenSecret);
    if (m_timestamp)
        s.setTimestampSource(m_timestamp);
    if (m_nonce)
        s.setNonceSource(m_nonce);
    return s;
}

// Leaves the request token and PIN as they are and tells no observer.
void TwitterEngine::clearAccessToken() {
    m_accessToken.clear();
    m_accessSecret.clear();
    m_username.clear();
    m_store.remove(kTokenService);
}

bool TwitterEngine::loadAccessToken() {
    auto record = m_store.load(kTokenService);
    // isAuthorized() looks at the token alone, so a record lacking its secret must be refused
    // here, before any member changes.
    if (!record || record->token.empty() || record->secret.empty())
        return false;
    m_accessToken = record->token;
    m_accessSecret = record->secret;
    m_username = platform::capText(record->fields["screen_name"]);
    return true;
}

void TwitterEngine::addObserver(const void* owner, Observer observer) {
    m_observers.emplace_back(owner, std::move(observer));
}

void TwitterEngine::removeObserver(const void* owner) {
    std::erase_if(m_observers, [owner](const auto& o) { return o.first == owner; });
}

void TwitterEngine::notify(Change change, const std::string& message) {
    // A copy: an observer may remove itself (a dialog closing) while being told.
    const auto observers = m_observers;
    // An observer removed by another during this round is still called, since the copy keeps it;
    // one added meanwhile hears only later changes.
    for (const auto& [owner, observer] : observers)
        observer(change, message);
}

void TwitterEngine::requestRequestToken() {
    if (m_requestPending)
        return;
    net::HttpRequest request;
    request.timeout = m_timeout;
    request.url = url(kRequestTokenPath);
    setFormBody(request, {});
    // "oob" asks for a PIN shown on the page instead of a redirect to a callback address.
    if (!signer({}, {}).sign(request, {{"oauth_callback", "oob"}})) {
        platform::log(platform::LogLevel::Warning,
                      "twitter: no consumer key or secret; no request token asked for");
        // Observers hear this before the call returns, and with no request pending they may ask
        // again.
        notify(Change::RequestTokenFailed, "not configured");
        return;
    }
    m_requestPending = true;
    m_http.send(
        request,
        weakCall(weak_from_this().lock(), [](TwitterEngine& self, const net::HttpResponse& response) {
            // Cleared before notify, so that an observer can start another request from its
            // callback.
            self.m_requestPending = false;
            platform::Parameters form;
            if (readTokenAnswer(response, form)) {
                self.m_requestToken = formValue(form, "oauth_token");
                self.m_requestSecret = online::Secret(formValue(form, "oauth_token_secret"));
                self.m_requestSpent = false;
                // A PIN belongs to the request token it was shown for, so an old one must not be
                // paired with the new token.
                self.m_pin.clear();
                self.notify(Change::RequestToken, {});
                return;
            }
            const std::string message =
                response.ok() ? "the answer holds no request token" : response.message;
            platform::log(platform::LogLevel::Warning, "twitter: request token failed: %s", message.c_str());
            self.notify(Change::RequestTokenFailed, message);
        }));
}

platform::ui::WebRequest TwitterEngine::authorizePageRequest() const {
    platform::ui::WebRequest request;
    // Without a request token the returned request gets no address. The token is the server's
    // text, so it is encoded to keep a character such as "&" from splitting the query.
    if (!m_requestToken.empty())
        request.url = url(kAuthorizePath) + "?oauth_token=" + platform::percentEncode(m_requestToken);
    return request;
}

// The PIN stays text, so "0042" keeps its zeros. "12 34" is refused for its space, and a refusal
// leaves the previous PIN in place.
bool TwitterEngine::setPin(const std::string& pin) {
    if (pin.empty() || pin.size() > 16)
        return false;
    for (char c : pin)
        if (c < '0' || c > '9')
            return false;
    m_pin = pin;
    return true;
}

bool TwitterEngine::requestAccessToken() {
    if (m_accessPending || !hasUsableRequestToken() || m_pin.empty())
        return false;
    net::HttpRequest request;
    request.timeout = m_timeout;
    request.url = url(kAccessTokenPath);
    setFormBody(request, {});
    // Failing here leaves the token unspent and the PIN set, so the same pair can still be used.
    if (!signer(m_requestToken, m_requestSecret).sign(request, {{"oauth_verifier", m_pin}}))
        return false;
    // Spent from now on, whatever the answer.
    m_requestSpent = true;
    m_pin.clear();
    m_accessPending = true;
    m_http.send(
        request,
        weakCall(weak_from_this().lock(), [](TwitterEngine& self, const net::HttpResponse& response) {
            self.m_accessPending = false;
            platform::Parameters form;
            if (readTokenAnswer(response, form)) {
                self.m_accessToken = formValue(form, "oauth_token");
                self.m_accessSecret = online::Secret(formValue(form, "oauth_token_secret"));
                self.m_username = platform::capText(formValue(form, "screen_name"));
                online::TokenRecord record;
                record.token = self.m_accessToken;
                record.secret = self.m_accessSecret;
                record.fields["screen_name"] = self.m_username;
                record.fields["user_id"] = formValue(form, "user_id");
                // The members are already set, so a failed save costs only the next run's sign-in;
                // this run stays authorised.
                if (!self.m_store.save(kTokenService, record))
                    platform::log(platform::LogLevel::Warning, "twitter: the access token could not be kept");
                self.m_requestToken.clear();
                self.m_requestSecret.clear();
                // Told last, when the access pair and name are in place and the request pair is
                // gone.
                self.notify(Change::Authorized, {});
                return;
            }
            const std::string message = response.ok() ? "the answer holds no access token" : response.message;
            platform::log(platform::LogLevel::Warning, "twitter: access token failed: %s", message.c_str());
            // The sign-in ends here. Asking for a fresh request token at once would show the page again,
            // whose PIN would be taken again: a server that never grants a token would keep the game in
            // that loop for good. The player starts the next try.
            self.notify(Change::AuthorizationFailed, message);
        }));
    return true;
}

bool TwitterEngine::sendUpdate(const std::string& text, UpdateCompletion done) {
    // Counts code points, not bytes: 140 letters "é" take 280 bytes in UTF-8 and still pass, while
    // 141 are refused.
    const std::size_t length = platform::ui::codePointCount(text);
    if (!isAuthorized() || length == 0 || length > kMaxStatusLength)
        return false;
    net::HttpRequest request;
    request.timeout = m_timeout;
    request.url = url(kUpdatePath);
    setFormBody(request, {{"status", text}});
    // Whenever this method returns false, `done` is never called.
    if (!signer(m_accessToken, m_accessSecret).sign(request))
        return false;
    std::weak_ptr<TwitterEngine> weak = weak_from_this();
    // Remembers which token signed this update, as the engine may hold another when the answer
    // comes.
    const std::string token = m_accessToken;
    m_http.send(request, [weak, token, done = std::move(done)](const net::HttpResponse& response) {
        UpdateResult result;
        result.ok = response.ok();
        result.status = response.status;
        result.message = response.message;
        if (response.ok()) {
            // The update counts as sent even if the body cannot be parsed; statusId then stays
            // empty. The text id is preferred, with the numeric one as fallback.
            if (auto json = net::JsonValue::parse(response.body)) {
                if (auto id = json->stringAt("id_str"))
                    result.statusId = *id;
                else if (auto number = json->integerAt("id"))
                    result.statusId = std::to_string(*number);
            }
        } else {
            platform::log(platform::LogLevel::Warning, "twitter: status update failed: %s",
                          response.message.c_str());
            // The service no longer accepts this token: forget it, so that the next tweet authorises anew.
            auto self = weak.lock();
            // A late 401 for an earlier token must not erase a newer one.
            if (self && response.status == 401 && self->m_accessToken == token)
                self->clearAccessToken();
        }
        // Runs even when the engine is gone, so its captures must not rely on it. After a 401 for
        // the current token, isAuthorized() is already false here.
        if (done)
            done(result);
    });
    return true;
}
