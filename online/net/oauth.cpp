#include "online/net/oauth.h"

#include "online/net/base64.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace net {

namespace {

std::string toLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

/// scheme://authority/path?query#fragment, split without decoding anything.
struct UrlSplit {
    std::string scheme, host, port, path, query;
};

bool split(std::string_view url, UrlSplit& out) {
    const std::size_t colon = url.find("://");
    if (colon == std::string_view::npos)
        return false;
    out.scheme = toLower(url.substr(0, colon));
    if (out.scheme != "http" && out.scheme != "https")
        return false;
    std::string_view rest = url.substr(colon + 3);
    if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos)
        rest = rest.substr(0, hash);
    const std::size_t pathStart = rest.find_first_of("/?");
    std::string_view authority = rest.substr(0, pathStart);
    std::string_view tail = pathStart == std::string_view::npos ? std::string_view() : rest.substr(pathStart);
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority = authority.substr(at + 1);
    std::string_view host = authority, port;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return false;
        host = authority.substr(0, close + 1);
        if (close + 1 < authority.size() && authority[close + 1] == ':')
            port = authority.substr(close + 2);
    } else if (const std::size_t c = authority.rfind(':'); c != std::string_view::npos) {
        host = authority.substr(0, c);
        port = authority.substr(c + 1);
    }
    if (host.empty())
        return false;
    out.host = toLower(host);
    out.port = std::string(port);
    const std::size_t question = tail.find('?');
    out.path = std::string(tail.substr(0, question));
    out.query = question == std::string_view::npos ? std::string() : std::string(tail.substr(question + 1));
    return true;
}

bool isFormBody(const HttpRequest& request) {
    const std::string type = toLower(request.header("Content-Type"));
    return type.starts_with("application/x-www-form-urlencoded");
}

} // namespace

std::string oauthBaseStringUri(std::string_view url) {
    UrlSplit parts;
    if (!split(url, parts))
        return {};
    std::string out = parts.scheme + "://" + parts.host;
    const bool defaultPort = parts.port.empty() || (parts.scheme == "http" && parts.port == "80") ||
                             (parts.scheme == "https" && parts.port == "443");
    if (!defaultPort)
        out += ":" + parts.port;
    out += parts.path.empty() ? "/" : parts.path;
    return out;
}

std::string oauthNormalizedParameters(const Parameters& parameters) {
    std::vector<std::pair<std::string, std::string>> encoded;
    encoded.reserve(parameters.size());
    for (const auto& [name, value] : parameters)
        encoded.emplace_back(percentEncode(name), percentEncode(value));
    std::sort(encoded.begin(), encoded.end());
    std::string out;
    for (const auto& [name, value] : encoded) {
        if (!out.empty())
            out += '&';
        out += name;
        out += '=';
        out += value;
    }
    return out;
}

std::string oauthSignatureBaseString(std::string_view method, std::string_view url, const Parameters& parameters) {
    UrlSplit parts;
    if (!split(url, parts))
        return {};
    Parameters all;
    if (!parseForm(parts.query, all))
        return {};
    for (const auto& p : parameters)
        if (p.first != "oauth_signature" && p.first != "realm")
            all.push_back(p);
    std::string upper(method);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return percentEncode(upper) + "&" + percentEncode(oauthBaseStringUri(url)) + "&" +
           percentEncode(oauthNormalizedParameters(all));
}

std::string hmacSha1Base64(std::string_view key, std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
             text.size(), digest, &length) == nullptr)
        return {};
    return base64Encode(digest, length);
}

std::string oauthHmacSha1Signature(std::string_view baseString, const online::Secret& clientSecret,
                                   const online::Secret& tokenSecret) {
    online::Secret key(percentEncode(clientSecret.reveal()) + "&" + percentEncode(tokenSecret.reveal()));
    return hmacSha1Base64(key.reveal(), baseString);
}

std::string oauthNonce() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return {};
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

OAuthSigner::OAuthSigner(std::string clientKey, online::Secret clientSecret)
    : m_clientKey(std::move(clientKey)), m_clientSecret(std::move(clientSecret)) {}

void OAuthSigner::setToken(std::string token, online::Secret tokenSecret) {
    m_token = std::move(token);
    m_tokenSecret = std::move(tokenSecret);
}

void OAuthSigner::clearToken() {
    m_token.clear();
    m_tokenSecret.clear();
}

bool OAuthSigner::sign(HttpRequest& request, const Parameters& extra, std::string_view realm) const {
    if (!hasClient())
        return false;
    const std::string nonce = m_nonce ? m_nonce() : oauthNonce();
    const std::int64_t timestamp = m_timestamp ? m_timestamp() : static_cast<std::int64_t>(std::time(nullptr));
    if (nonce.empty())
        return false;

    Parameters protocol{{"oauth_consumer_key", m_clientKey}};
    if (!m_token.empty())
        protocol.emplace_back("oauth_token", m_token);
    protocol.emplace_back("oauth_signature_method", "HMAC-SHA1");
    protocol.emplace_back("oauth_timestamp", std::to_string(timestamp));
    protocol.emplace_back("oauth_nonce", nonce);
    for (const auto& p : extra)
        protocol.push_back(p);

    Parameters signedParameters = protocol;
    if (isFormBody(request)) {
        Parameters body;
        if (!parseForm(request.body, body))
            return false;
        signedParameters.insert(signedParameters.end(), body.begin(), body.end());
    }
    const std::string base = oauthSignatureBaseString(request.method, request.url, signedParameters);
    if (base.empty())
        return false;
    protocol.emplace_back("oauth_signature", oauthHmacSha1Signature(base, m_clientSecret, m_tokenSecret));

    std::string header = "OAuth ";
    bool first = true;
    if (!realm.empty()) {
        header += "realm=\"" + percentEncode(realm) + "\"";
        first = false;
    }
    for (const auto& [name, value] : protocol) {
        if (!first)
            header += ", ";
        first = false;
        header += percentEncode(name) + "=\"" + percentEncode(value) + "\"";
    }
    request.setHeader("Authorization", std::move(header));
    return true;
}

} // namespace net
