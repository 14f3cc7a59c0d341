#pragma once
// OAuth 1.0a request signing with HMAC-SHA1 (RFC 5849): the signature base string from the method, the
// address and every parameter (query, form body and the oauth_ protocol parameters), the HMAC-SHA1 of
// it keyed by the client secret and the token secret, and the Authorization header that carries it.

#include "online/net/http.h"
#include "online/net/secret.h"
#include "platform/percent_encoding.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace net {

/// The base string URI (RFC 5849 3.4.1.2): scheme and host in lower case, the port only when it is
/// not the scheme's default, the path as sent ("/" when empty), no query, no fragment. Empty when the
/// address is not an absolute http or https address.
std::string oauthBaseStringUri(std::string_view url);

/// The normalised parameters (3.4.1.3.2): every name and value percent-encoded, sorted by name and
/// then value, joined as "name=value&...".
std::string oauthNormalizedParameters(const platform::Parameters& parameters);

/// The signature base string (3.4.1.1). `parameters` are the decoded protocol and body parameters; the
/// query of `url` is added to them here. Empty when the address is not usable or its query malformed.
std::string oauthSignatureBaseString(std::string_view method, std::string_view url,
                                     const platform::Parameters& parameters);

/// Base64 of HMAC-SHA1(key, text).
std::string hmacSha1Base64(std::string_view key, std::string_view text);

/// The HMAC-SHA1 signature (3.4.2): the key is the encoded client secret, "&", the encoded token
/// secret (empty without a token).
std::string oauthHmacSha1Signature(std::string_view baseString, const online::Secret& clientSecret,
                                   const online::Secret& tokenSecret);

/// Signs requests for one client (and, once it has one, one token). Requests with a form body
/// ("application/x-www-form-urlencoded") have the body's parameters signed too; any other body is not
/// part of the signature.
class OAuthSigner {
public:
    OAuthSigner(std::string clientKey, online::Secret clientSecret);

    void setToken(std::string token, online::Secret tokenSecret);
    void clearToken();
    bool hasToken() const { return !m_token.empty(); }
    const std::string& token() const { return m_token; }
    bool hasClient() const { return !m_clientKey.empty() && !m_clientSecret.empty(); }

    /// Adds the oauth_ parameters and the signature as the request's Authorization header. `extra`
    /// are further protocol parameters (oauth_callback, oauth_verifier). False, and the request is
    /// left unsigned, when the client key or secret is missing or the address cannot be signed.
    bool sign(HttpRequest& request, const platform::Parameters& extra = {},
              std::string_view realm = {}) const;

    /// Tests fix the time stamp and the nonce; by default they are the clock's seconds and 16 random
    /// bytes in hexadecimal.
    void setTimestampSource(std::function<std::int64_t()> source) { m_timestamp = std::move(source); }
    void setNonceSource(std::function<std::string()> source) { m_nonce = std::move(source); }

private:
    std::string m_clientKey;
    online::Secret m_clientSecret;
    std::string m_token;
    online::Secret m_tokenSecret;
    std::function<std::int64_t()> m_timestamp;
    std::function<std::string()> m_nonce;
};

/// A fresh nonce: 16 random bytes as 32 hexadecimal digits.
std::string oauthNonce();

} // namespace net
