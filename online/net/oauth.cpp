/*
 * Signs requests by building an Authorization header from the request's method, address, query and
 * form body. OAuthSigner::sign collects the protocol parameters, adds the body's parameters to a
 * separate copy, and hands that copy to oauthSignatureBaseString, which adds the query. The
 * resulting text is signed with a key made of both secrets. The address and nonce helpers report
 * failure as an empty string, and sign then returns false before it touches the request.
 */
#include "online/net/oauth.h"

#include "platform/base64.h"
#include "platform/hex.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <curl/curl.h>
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

/// The parts of an absolute http(s) address as libcurl reads it, the reader of the address the
/// request is sent to: the scheme and host in lower case, the port as a number without leading zeros
/// (empty when none is written), the path with its dot segments resolved as libcurl sends it, the
/// query undecoded.
struct UrlSplit {
    std::string scheme, host, port, path, query;
};

// Gives false for a relative address, a scheme other than http or https, or an empty host. `out`
// may be partly filled by then, so callers use it only after true.
bool split(std::string_view url, UrlSplit& out) {
    CURLU* handle = curl_url();
    if (handle == nullptr)
        return false;
    // libcurl allocates each part it returns, so the text is copied out and the original freed
    // here. A part that is absent leaves `text` as it was, which is empty for a fresh UrlSplit.
    auto get = [&](CURLUPart part, std::string& text) {
        char* value = nullptr;
        const CURLUcode code = curl_url_get(handle, part, &value, 0);
        if (code == CURLUE_OK && value != nullptr)
            text = value;
        curl_free(value);
        return code;
    };
    // The flags are 0, so libcurl does not guess a scheme: "host/path" alone is refused.
    bool ok = curl_url_set(handle, CURLUPART_URL, std::string(url).c_str(), 0) == CURLUE_OK &&
              get(CURLUPART_SCHEME, out.scheme) == CURLUE_OK && get(CURLUPART_HOST, out.host) == CURLUE_OK;
    if (ok) {
        get(CURLUPART_PORT, out.port); // absent: no port written
        get(CURLUPART_PATH, out.path);
        get(CURLUPART_QUERY, out.query);
    }
    curl_url_cleanup(handle);
    out.scheme = toLower(out.scheme);
    out.host = toLower(out.host);
    return ok && (out.scheme == "http" || out.scheme == "https") && !out.host.empty();
}

// Compares only the start, so a type followed by "; charset=UTF-8" still counts as a form.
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
    // The default depends on the scheme: http with port 80 loses the port, while https with port
    // 80 keeps ":80".
    const bool defaultPort = parts.port.empty() || (parts.scheme == "http" && parts.port == "80") ||
                             (parts.scheme == "https" && parts.port == "443");
    if (!defaultPort)
        out += ":" + parts.port;
    out += parts.path.empty() ? "/" : parts.path;
    return out;
}

std::string oauthNormalizedParameters(const platform::Parameters& parameters) {
    std::vector<std::pair<std::string, std::string>> encoded;
    encoded.reserve(parameters.size());
    for (const auto& [name, value] : parameters)
        encoded.emplace_back(platform::percentEncode(name), platform::percentEncode(value));
    // Sorting comes after encoding because the order of the encoded text counts: "{" sorts after
    // "a", but its encoded form "%7B" sorts before it. Equal names fall back to the value,
    // compared as text, so a=10 comes before a=2.
    std::sort(encoded.begin(), encoded.end());
    std::string out;
    for (const auto& [name, value] : encoded) {
        // Testing for an empty string is enough to find the first pair, since even an empty name
        // and value write "=".
        if (!out.empty())
            out += '&';
        out += name;
        out += '=';
        out += value;
    }
    return out;
}

std::string oauthSignatureBaseString(std::string_view method, std::string_view url,
                                     const platform::Parameters& parameters) {
    UrlSplit parts;
    if (!split(url, parts))
        return {};
    platform::Parameters all;
    // The query is decoded here because oauthNormalizedParameters encodes every name and value
    // itself; adding it raw would encode it twice.
    if (!platform::parseForm(parts.query, all))
        return {};
    // Only the Authorization header's realm stays out of the signature, and it never reaches this list;
    // a query or form parameter of that name is signed like any other.
    for (const auto& p : parameters)
        if (p.first != "oauth_signature")
            all.push_back(p);
    std::string upper(method);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The parameter list is encoded a second time as a whole, so a space in a value goes from
    // "%20" to "%2520" and its "=" and "&" become "%3D" and "%26". The only bare "&" left are the
    // two that separate the three parts.
    return platform::percentEncode(upper) + "&" + platform::percentEncode(oauthBaseStringUri(url)) + "&" +
           platform::percentEncode(oauthNormalizedParameters(all));
}

std::string hmacSha1Base64(std::string_view key, std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // `length` receives the real digest size, 20 bytes for SHA-1, out of the larger buffer.
    if (HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
             text.size(), digest, &length) == nullptr)
        return {};
    return platform::base64Encode(digest, length);
}

std::string oauthHmacSha1Signature(std::string_view baseString, const online::Secret& clientSecret,
                                   const online::Secret& tokenSecret) {
    // The "&" stays even without a token, so the secret "abc" alone gives the key "abc&". Holding
    // the joined key as a Secret wipes it on return.
    online::Secret key(platform::percentEncode(clientSecret.reveal()) + "&" +
                       platform::percentEncode(tokenSecret.reveal()));
    return hmacSha1Base64(key.reveal(), baseString);
}

std::string oauthNonce() {
    unsigned char bytes[16];
    // RAND_bytes reports success only with 1. The empty string makes sign refuse instead of
    // sending a predictable nonce.
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return {};
    return platform::hexString(bytes, sizeof bytes);
}

OAuthSigner::OAuthSigner(std::string clientKey, online::Secret clientSecret)
    : m_clientKey(std::move(clientKey)), m_clientSecret(std::move(clientSecret)) {}

void OAuthSigner::setToken(std::string token, online::Secret tokenSecret) {
    m_token = std::move(token);
    m_tokenSecret = std::move(tokenSecret);
}

// With the token empty, sign leaves out oauth_token and the key falls back to the client secret
// followed by "&".
void OAuthSigner::clearToken() {
    m_token.clear();
    m_tokenSecret.clear();
}

bool OAuthSigner::sign(HttpRequest& request, const platform::Parameters& extra,
                       std::string_view realm) const {
    if (!hasClient())
        return false;
    const std::string nonce = m_nonce ? m_nonce() : oauthNonce();
    const std::int64_t timestamp = m_timestamp ? m_timestamp() : static_cast<std::int64_t>(std::time(nullptr));
    if (nonce.empty())
        return false;

    platform::Parameters protocol{{"oauth_consumer_key", m_clientKey}};
    if (!m_token.empty())
        protocol.emplace_back("oauth_token", m_token);
    protocol.emplace_back("oauth_signature_method", "HMAC-SHA1");
    protocol.emplace_back("oauth_timestamp", std::to_string(timestamp));
    protocol.emplace_back("oauth_nonce", nonce);
    for (const auto& p : extra)
        protocol.push_back(p);

    // From here there are two lists: `protocol` becomes the header, while `signedParameters` also
    // holds the body's fields, which are signed but must not be repeated in the header.
    platform::Parameters signedParameters = protocol;
    if (isFormBody(request)) {
        platform::Parameters body;
        if (!platform::parseForm(request.body, body))
            return false;
        signedParameters.insert(signedParameters.end(), body.begin(), body.end());
    }
    const std::string base = oauthSignatureBaseString(request.method, request.url, signedParameters);
    if (base.empty())
        return false;
    // Added only after the base string is built, since a signature cannot cover itself.
    protocol.emplace_back("oauth_signature", oauthHmacSha1Signature(base, m_clientSecret, m_tokenSecret));

    std::string header = "OAuth ";
    bool first = true;
    if (!realm.empty()) {
        header += "realm=\"" + platform::percentEncode(realm) + "\"";
        first = false;
    }
    // Without a realm the first parameter follows "OAuth " directly; with one, a comma comes
    // before it.
    for (const auto& [name, value] : protocol) {
        if (!first)
            header += ", ";
        first = false;
        header += platform::percentEncode(name) + "=\"" + platform::percentEncode(value) + "\"";
    }
    request.setHeader("Authorization", std::move(header));
    return true;
}

} // namespace net
