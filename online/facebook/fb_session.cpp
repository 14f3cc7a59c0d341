#include "online/facebook/fb_session.h"

#include "online/net/json_value.h"
#include "platform/log.h"
#include "platform/percent_encoding.h"
#include "shell/kit/weak_action.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

bool parseUid(const std::string& text, std::uint64_t& uid) {
    if (text.empty() || text.size() > 20)
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), uid);
    return error == std::errc() && end == text.data() + text.size() && uid != 0;
}

} // namespace

bool isPlausibleFacebookCode(const std::string& code) {
    return !code.empty() && code.size() <= 512 && std::all_of(code.begin(), code.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

std::shared_ptr<FBSession> FBSession::make(std::string apiKey, online::Secret secret,
                                           std::string serviceAddress,
                                           std::weak_ptr<FBSessionDelegate> delegate, net::HttpClient& http,
                                           online::TokenStore store) {
    std::shared_ptr<FBSession> session(new FBSession(std::move(apiKey), std::move(secret),
                                                     std::move(serviceAddress), http, std::move(store)));
    session->addDelegate(std::move(delegate));
    return session;
}

FBSession::FBSession(std::string apiKey, online::Secret secret, std::string serviceAddress,
                     net::HttpClient& http, online::TokenStore store)
    : m_apiKey(std::move(apiKey)), m_secret(std::move(secret)), m_base(std::move(serviceAddress)),
      m_http(http), m_store(std::move(store)) {
    while (!m_base.empty() && m_base.back() == '/')
        m_base.pop_back();
}

void FBSession::addDelegate(std::weak_ptr<FBSessionDelegate> delegate) {
    if (!delegate.expired())
        m_delegates.push_back(std::move(delegate));
}

void FBSession::removeDelegate(const FBSessionDelegate* delegate) {
    std::erase_if(m_delegates, [delegate](const std::weak_ptr<FBSessionDelegate>& d) {
        auto live = d.lock();
        return !live || live.get() == delegate;
    });
}

std::vector<std::shared_ptr<FBSessionDelegate>> FBSession::liveDelegates() {
    std::vector<std::shared_ptr<FBSessionDelegate>> out;
    for (const auto& d : m_delegates)
        if (auto live = d.lock())
            out.push_back(live);
    return out;
}

bool FBSession::resume() {
    auto record = m_store.load(kTokenService);
    std::uint64_t uid = 0;
    if (!record || record->secret.empty() || !parseUid(record->fields["uid"], uid))
        return false;
    loggedIn(record->secret.reveal(), uid);
    return true;
}

void FBSession::setKeepsLogin(bool keep) {
    m_keepsLogin = keep;
    if (!keep)
        m_store.remove(kTokenService);
}

std::string FBSession::loginPageAddress() const {
    return m_base + "/dialog/oauth?client_id=" + platform::percentEncode(m_apiKey) +
           "&response_type=code&redirect_uri=oob";
}

void FBSession::loginWithCode(const std::string& code, LoginCompletion done) {
    if (!isPlausibleFacebookCode(code) || m_apiKey.empty() || m_secret.empty()) {
        if (done)
            done(false, "not a login code");
        return;
    }
    net::HttpRequest request;
    request.timeout = m_timeout;
    request.method = "POST";
    request.url = m_base + "/oauth/access_token";
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.body = platform::formEncode({{"client_id", m_apiKey},
                                         {"client_secret", m_secret.reveal()},
                                         {"code", code},
                                         {"redirect_uri", "oob"}});
    m_http.send(
        request, weakCall(weak_from_this().lock(), [done = std::move(done)](
                                                       FBSession& self, const net::HttpResponse& response) {
            std::string token;
            std::uint64_t uid = 0;
            if (response.ok()) {
                if (auto json = net::JsonValue::parse(response.body)) {
                    token = json->stringAt("access_token").value_or("");
                    std::string id = json->stringAt("user_id").value_or("");
                    if (id.empty())
                        if (auto number = json->integerAt("user_id"); number && *number > 0)
                            id = std::to_string(*number);
                    if (!parseUid(id, uid))
                        token.clear();
                }
            }
            if (token.empty()) {
                const std::string message = response.ok() ? "the answer holds no login" : response.message;
                platform::log(platform::LogLevel::Warning, "facebook: login failed: %s", message.c_str());
                for (auto& d : self.liveDelegates())
                    d->sessionDidNotLogin(self);
                if (done)
                    done(false, message);
                return;
            }
            self.loggedIn(std::move(token), uid);
            if (done)
                done(true, {});
        }));
}

void FBSession::loggedIn(std::string token, std::uint64_t uid) {
    m_token = online::Secret(std::move(token));
    m_uid = uid;
    if (m_keepsLogin) {
        online::TokenRecord record;
        record.token = "access";
        record.secret = m_token;
        record.fields["uid"] = std::to_string(uid);
        if (!m_store.save(kTokenService, record))
            platform::log(platform::LogLevel::Warning, "facebook: the login could not be kept");
    }
    for (auto& d : liveDelegates())
        d->sessionDidLogin(*this, uid);
}

void FBSession::logout() {
    if (!isConnected())
        return;
    const std::uint64_t uid = m_uid;
    for (auto& d : liveDelegates())
        d->sessionWillLogout(*this, uid);
    m_token.clear();
    m_uid = 0;
    m_store.remove(kTokenService);
    for (auto& d : liveDelegates())
        d->sessionDidLogout(*this);
}

void FBSession::publishToFeed(const std::string& attachment, const std::string& actionLinks,
                              std::function<void(const net::HttpResponse&)> done) {
    if (!isConnected()) {
        net::HttpResponse response;
        response.error = net::HttpError::Status;
        response.status = 401;
        response.message = "not logged in";
        if (done)
            done(response);
        return;
    }
    net::HttpRequest request;
    request.timeout = m_timeout;
    request.method = "POST";
    request.url = m_base + "/me/feed";
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.setHeader("Authorization", "Bearer " + m_token.reveal());
    request.body = platform::formEncode({{"attachment", attachment}, {"action_links", actionLinks}});
    m_http.send(request, std::move(done));
}
