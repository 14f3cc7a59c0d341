// Signing checked against the worked examples of RFC 5849.
#include "online/net/oauth.h"

#include <gtest/gtest.h>

namespace {

using net::OAuthSigner;
using platform::Parameters;
using online::Secret;

// RFC 5849 3.4.1: the request of section 3.1 and its parameters, fully decoded.
const Parameters kSection3Parameters{
    {"oauth_consumer_key", "9dagj38o78pch4q4"}, {"oauth_token", "kkg2d1bg8f75shh5"},
    {"oauth_signature_method", "HMAC-SHA1"},   {"oauth_timestamp", "137131201"},
    {"oauth_nonce", "7d8f3e4a"},               {"c2", ""},
    {"a3", "2 q"},
};
// Still encoded, unlike the list above: b5 decodes to "=%3D" and c%40 to "c@". The name a3 occurs
// here and in the list, and both values must be signed.
const char* kSection3Url = "http://example.com/request?b5=%3D%253D&a3=a&c%40=&a2=r%20b";

TEST(OAuth, SignatureBaseStringOfTheRfcExample) {
    // Method, URI and normalized parameters are each percent-encoded and joined by bare
    // ampersands. Parameter values are thus encoded twice: "r b" becomes r%20b, then r%2520b.
    EXPECT_EQ(net::oauthSignatureBaseString("POST", kSection3Url, kSection3Parameters),
              "POST&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q"
              "%26a3%3Da%26b5%3D%253D%25253D%26c%2540%3D%26c2%3D%26oauth_consumer_"
              "key%3D9dagj38o78pch4q4%26oauth_nonce%3D7d8f3e4a%26oauth_signature_m"
              "ethod%3DHMAC-SHA1%26oauth_timestamp%3D137131201%26oauth_token%3Dkkk"
              "9d7dh3k39sjv7");
}

TEST(OAuth, NormalizedParametersOfTheRfcExample) {
    Parameters all = kSection3Parameters;
    // The query's parameters are added by hand in decoded form, since this function takes pairs
    // and no URL. Sorting works on the encoded text: "c@" becomes c%40 and precedes c2 because '%'
    // sorts before '2', while a raw '@' would come after it. Equal names are ordered by value, so
    // a3=2%20q precedes a3=a.
    all.insert(all.end(), {{"b5", "=%3D"}, {"a3", "a"}, {"c@", ""}, {"a2", "r b"}});
    EXPECT_EQ(net::oauthNormalizedParameters(all),
              "a2=r%20b&a3=2%20q&a3=a&b5=%3D%253D&c%40=&c2=&oauth_consumer_key=9dj"
              "dj82h48djs9d2&oauth_nonce=7d8f3e4a&oauth_signature_method=HMAC-SHA1"
              "&oauth_timestamp=137131201&oauth_token=kkg2d1bg8f75shh5");
}

// Scheme and host are lowered while the path keeps its case and escapes; query and fragment go,
// and an empty path becomes "/". Ports are compared as numbers: 080 is 80 and is dropped for http,
// while 08443 is kept as 8443. A scheme other than http or https, or none at all, gives an empty
// string.
TEST(OAuth, BaseStringUris) {
    const struct {
        const char* url;
        const char* uri;
    } cases[] = {
        {"http://EXAMPLE.COM:80/r%20v/X?id=123", "http://example.com/r%20v/X"},
        {"http://example.com:080/x", "http://example.com/x"},
        {"https://example.com:00443/x", "https://example.com/x"},
        {"https://example.com:08443/x", "https://example.com:8443/x"},
        {"https://www.example.net:8080/?q=1", "https://www.example.net:8080/"},
        {"HTTPS://Example.com:443", "https://example.com/"},
        {"http://127.0.0.1:8123/v1/session#frag", "http://127.0.0.1:8123/v1/session"},
        {"ftp://example.com/", ""},
        {"example.com/x", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(net::oauthBaseStringUri(c.url), c.uri) << c.url;
}

// RFC 5849 1.2: the three signed requests of the photo-printing example.
TEST(OAuth, SignerReproducesTheRfcExampleSignatures) {
    const struct {
        const char* method;
        const char* url;
        const char* token;
        const char* tokenSecret;
        std::int64_t timestamp;
        const char* nonce;
        Parameters extra;
        // Written as the header carries it, percent-encoded: %2F stands for '/' and %3D for the
        // closing '=' of the Base64 text.
        const char* signature;
    } cases[] = {
        {"POST", "https://photos.example.net/initiate", "", "", 137131200, "wIjqoS",
         {{"oauth_callback", "http://printer.example.com/ready"}}, "74KNZJeDHnMBp0EMJ9ZHt%2FXKycU%3D"},
        {"POST", "https://photos.example.net/token", "hh5s93j4hdidpola", "hdhd0244k9j7ao03", 137131201, "walatlh",
         {{"oauth_verifier", "hfdp7dh39dks9884"}}, "gKgrFCywp7rO0OXSjdot%2FIHF7IU%3D"},
        {"GET", "http://photos.example.net/photos?file=vacation.jpg&size=original", "nnch734d00sl2jdk",
         "pfkkdhi9sl3r4s00", 137131202, "chapoH", {}, "MdpQcU8iPSUjWoN%2FUDMsK2sui9I%3D"},
    };
    for (const auto& c : cases) {
        OAuthSigner signer("dpx95u4j0o4d8s18", Secret("kd24iq12o263ja94"));
        // The first request asks for temporary credentials and has no token yet, so the signer is
        // left without one and signs with an empty token secret.
        if (c.token[0] != '\0')
            signer.setToken(c.token, Secret(c.tokenSecret));
        // Timestamp and nonce are part of what is signed, so both are pinned to the example's
        // values. The lambdas refer to c, which outlives the signer made in this pass of the loop.
        signer.setTimestampSource([&] { return c.timestamp; });
        signer.setNonceSource([&] { return std::string(c.nonce); });
        net::HttpRequest request;
        request.method = c.method;
        request.url = c.url;
        ASSERT_TRUE(signer.sign(request, c.extra, "Photos"));
        const std::string header = request.header("Authorization");
        // The quotes on both sides make this a match of the whole value, not of a part of it.
        EXPECT_NE(header.find(std::string("oauth_signature=\"") + c.signature + "\""), std::string::npos) << header;
        // The realm leads the header but isn't signed, so naming it here leaves the expected
        // signature as it is.
        EXPECT_TRUE(header.starts_with("OAuth realm=\"Photos\", oauth_consumer_key=\"dpx95u4j0o4d8s18\"")) << header;
        EXPECT_EQ(header.find("kd24iq12o263ja94"), std::string::npos) << "the secret never travels";
    }
}

// The example of section 3.1 prints a signature that does not belong to its secrets (a known error in
// the document); the value below is HMAC-SHA1 of the base string above with those secrets.
TEST(OAuth, SignatureOfTheSection3ExampleWithItsSecrets) {
    const std::string base = net::oauthSignatureBaseString("POST", kSection3Url, kSection3Parameters);
    // This function returns plain Base64, so '/', '+' and '=' appear as they are; the
    // percent-encoding seen in the header is added later.
    EXPECT_EQ(net::oauthHmacSha1Signature(base, Secret("j49sk3j29djd"), Secret("dh893hdasih9")),
              "r6/TJjbCOr97/+UU0NsvSne7s5g=");
}

TEST(OAuth, FormBodiesAreSignedOtherBodiesAreNot) {
    // Key, time and nonce are the same on each call, so two headers can differ only through the
    // content type or the body.
    auto signWith = [](const std::string& type, const std::string& body) {
        OAuthSigner signer("key", Secret("secret"));
        signer.setTimestampSource([] { return std::int64_t(1); });
        signer.setNonceSource([] { return std::string("n"); });
        net::HttpRequest request;
        request.method = "POST";
        request.url = "https://example.com/v1/session";
        request.setHeader("Content-Type", type);
        request.body = body;
        EXPECT_TRUE(signer.sign(request));
        return request.header("Authorization");
    };
    const std::string form = "application/x-www-form-urlencoded";
    EXPECT_NE(signWith(form, "gamer_name=Ann"), signWith(form, "gamer_name=Bob"));
    EXPECT_NE(signWith(form, "realm=a"), signWith(form, "realm=b")) << "only the header's realm is left out";
    // A JSON body takes no part in the signature, so different bodies give the same header; the
    // signature doesn't protect such content.
    EXPECT_EQ(signWith("application/json", "{\"a\":1}"), signWith("application/json", "{\"a\":2}"));
}

TEST(OAuth, SignerWithoutClientCredentialsLeavesTheRequestUnsigned) {
    // Either half missing is enough to refuse: sign returns false and adds no header, so the
    // caller must look at the result before sending.
    for (auto [key, secret] : {std::pair{"", "s"}, std::pair{"k", ""}}) {
        OAuthSigner signer(key, Secret(secret));
        net::HttpRequest request;
        request.url = "https://example.com/";
        EXPECT_FALSE(signer.sign(request));
        EXPECT_EQ(request.header("Authorization"), "");
    }
    EXPECT_EQ(net::oauthNonce().size(), 32u);
    EXPECT_NE(net::oauthNonce(), net::oauthNonce());
}

TEST(Secret, NeverPrintsItsValue) {
    Secret secret("hunter2");
    std::ostringstream out;
    out << secret;
    EXPECT_EQ(out.str(), "(secret)");
    // An empty secret describes itself differently from a filled one, so a log can show whether
    // one is set without showing its value.
    EXPECT_EQ(Secret().describe(), "(none)");
    EXPECT_TRUE(secret.equals("hunter2"));
    EXPECT_FALSE(secret.equals("hunter3"));
    Secret moved(std::move(secret));
    // Moving must leave the source empty, so that only one object holds the value. A moved-from
    // string alone doesn't promise this.
    EXPECT_TRUE(secret.empty());
    EXPECT_EQ(moved.reveal(), "hunter2");
}

} // namespace
