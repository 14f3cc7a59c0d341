// The HTTP layer against a loopback fake server (tests/support/fake_http_server.py): answers, every kind
// of failure with its message, the address rule, redirects and the main-thread hand-back.
#include "online/net/http.h"
#include "online/net/json_value.h"
#include "online/net/oauth.h"
#include "platform/log.h"
#include "platform/ui/operation_queue.h"
#include "platform/ui/run_loop.h"
#include "support/fake_server.h"
#include "support/pump.h"

#include <chrono>
#include <functional>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace {

using test::pumpUntil;

using net::HttpError;
using net::HttpRequest;
using net::HttpResponse;

// Each test gets a fake server of its own, with its own directory for the route table and the
// request log, so neither routes nor logged requests carry over from one test to the next.
class HttpTest : public ::testing::Test {
protected:
    // The key, secret and token given here are the ones that the signers in the fixture's tests
    // must use for a route marked "oauth" to accept them.
    HttpTest()
        : server("fake_http_server.py", {"--routes", "{dir}/routes.json", "--log", "{dir}/log.jsonl", "--client-key",
                                         "ck", "--client-secret", "cs", "--token", "tk=ts"}) {}

    // Replaces the whole table. The server is already running when a test calls this, and the
    // temporary stream is closed before the next statement sends a request.
    void routes(const std::string& json) { std::ofstream(server.dir().file("routes.json")) << json; }

    // Tests take this request as a base and change the method, body or limits on their copy. The 5
    // second limit keeps a hung exchange from holding up the run.
    HttpRequest get(const std::string& path) {
        HttpRequest request;
        request.url = server.url(path);
        request.timeout = 5;
        return request;
    }

    // Gives the requests as the server saw them, one JSON object a line. A line that does not
    // parse is left out, so the counts made from this list cover complete entries.
    std::vector<net::JsonValue> logged() {
        std::vector<net::JsonValue> out;
        for (const auto& line : server.lines("log.jsonl"))
            if (auto v = net::JsonValue::parse(line))
                out.push_back(*v);
        return out;
    }

    test::FakeServer server;
};

TEST_F(HttpTest, TwoHundredsSucceedWithBodyAndHeaders) {
    ASSERT_TRUE(server.running());
    routes(R"([{"path": "/ok", "body": "hello", "headers": {"X-Kind": "greeting"}},
               {"method": "POST", "path": "/made", "status": 201, "body": "made"},
               {"method": "DELETE", "path": "/gone", "status": 204}])");
    // perform() blocks until the exchange is over, so the answer can be checked at once and the
    // log below is in the order of the calls.
    HttpResponse r = net::perform(get("/ok"));
    EXPECT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "hello");
    // The route sends X-Kind and the test asks for x-kind: header names are looked up without
    // regard to case.
    EXPECT_EQ(r.header("x-kind"), "greeting");
    EXPECT_EQ(r.message, "");

    HttpRequest post = get("/made");
    post.method = "POST";
    post.body = "a=1";
    post.setHeader("Content-Type", "application/x-www-form-urlencoded");
    r = net::perform(post);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.status, 201);
    // Status 204 comes without a body and must still count as success.
    HttpRequest del = get("/gone");
    del.method = "DELETE";
    EXPECT_TRUE(net::perform(del).ok());

    auto log = logged();
    // Entry 0 is the plain GET, so the POST and the DELETE are entries 1 and 2.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1].stringAt("method"), "POST");
    EXPECT_EQ(log[1].stringAt("body"), "a=1");
    EXPECT_EQ(log[2].stringAt("method"), "DELETE");
}

TEST_F(HttpTest, EveryFailureHasItsKindAndAPlainMessage) {
    ASSERT_TRUE(server.running());
    routes(R"([{"path": "/500", "status": 500, "body": "{\"error\": \"down\"}"},
               {"path": "/slow", "delay": 3, "body": "late"},
               {"path": "/huge", "body_size": 2000000},
               {"path": "/drop", "drop": true},
               {"path": "/moved", "status": 301}])");
    // The server waits 3 s and the limit is 0.5 s, so this request must end in a timeout. The 2.5
    // s ceiling in the loop lies between the two: waiting for the late answer would break it.
    HttpRequest slow = get("/slow");
    slow.timeout = 0.5;
    HttpRequest refused = get("/");
    refused.url = "http://127.0.0.1:" + std::to_string(test::closedLoopbackPort()) + "/";
    // The status is 0 where no status line arrived. The huge answer keeps its 200, because the
    // status came in before the body passed the default cap of 1048576 bytes. The 301 has no
    // Location, so there is nothing to follow and it is reported as a plain status failure.
    const struct {
        HttpRequest request;
        HttpError error;
        long status;
        const char* message;
    } cases[] = {
        {get("/500"), HttpError::Status, 500, "the server answered with status 500"},
        {get("/nothing-here"), HttpError::Status, 404, "the server answered with status 404"},
        {get("/moved"), HttpError::Status, 301, "the server answered with status 301"},
        {slow, HttpError::Timeout, 0, "the server did not answer within 0.5 s"},
        {get("/huge"), HttpError::TooLarge, 200, "the server's answer was larger than 1048576 bytes"},
        {refused, HttpError::CannotConnect, 0, "could not connect to the server"},
        {get("/drop"), HttpError::Transport, 0, "the exchange with the server failed"},
    };
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        HttpResponse r = net::perform(c.request);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.error, c.error) << c.request.url << ": " << r.message;
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.status, c.status) << c.request.url;
        // Only the start is compared, which leaves room for a detail after the fixed words.
        EXPECT_TRUE(r.message.starts_with(c.message)) << r.message;
        EXPECT_LT(seconds, 2.5) << c.request.url << " must not wait past its time limit";
    }
    HttpResponse r = net::perform(get("/500"));
    EXPECT_EQ(r.body, "{\"error\": \"down\"}") << "the body of a failed answer is kept for its error";
}

// What the server sent, said in words that fit it: headers too large are not a lack of memory, and an
// answer that is not HTTP is not a bad address.
TEST_F(HttpTest, BrokenAnswersAreNamedForWhatTheyAre) {
    ASSERT_TRUE(server.running());
    routes(R"([{"path": "/header", "header_size": 70000},
               {"path": "/ten-megabyte-header", "header_size": 10000000},
               {"path": "/garbage", "raw": "garbage that is not a status line\r\n\r\n"},
               {"path": "/bad-status", "raw": "HTTP/1.1 abc nonsense\r\nContent-Length: 0\r\n\r\n"}])");
    // The first row is just over the limit, 70000 bytes against 65536, and the second far over it;
    // both must give the same error. The messages are compared whole here.
    const struct {
        const char* path;
        HttpError error;
        const char* message;
    } cases[] = {
        {"/header", HttpError::HeadersTooLarge, "the server's answer had headers larger than 64 KiB"},
        {"/ten-megabyte-header", HttpError::HeadersTooLarge, "the server's answer had headers larger than 64 KiB"},
        {"/garbage", HttpError::Malformed, "the server's answer was not valid HTTP"},
        {"/bad-status", HttpError::Malformed, "the server's answer was not valid HTTP"},
    };
    for (const auto& c : cases) {
        HttpRequest request = get(c.path);
        request.timeout = 30; // ten megabytes of header take the server a while on a busy machine
        HttpResponse r = net::perform(request);
        EXPECT_EQ(r.error, c.error) << c.path << ": " << r.message;
        EXPECT_EQ(r.message, c.message) << c.path;
    }
}

TEST_F(HttpTest, LargeAnswersWithinTheirCapPass) {
    ASSERT_TRUE(server.running());
    routes(R"([{"path": "/big", "body_size": 3000000}])");
    HttpRequest request = get("/big");
    // The cap is inclusive: a body of 3000000 bytes passes with a cap of 3000000 and fails with
    // 2999999. Both values are above the default, so this also shows that a request can raise its
    // cap.
    request.maxBodyBytes = 3000000;
    HttpResponse r = net::perform(request);
    EXPECT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.body.size(), 3000000u);
    request.maxBodyBytes = 2999999;
    EXPECT_EQ(net::perform(request).error, HttpError::TooLarge);
}

TEST_F(HttpTest, PlainGetsFollowThreeRedirectsUnderTheAddressRule) {
    ASSERT_TRUE(server.running());
    routes(R"([{"path": "/a", "status": 301, "headers": {"Location": "/b"}},
               {"path": "/b", "status": 302, "headers": {"Location": "/c"}},
               {"path": "/c", "status": 307, "headers": {"Location": "/end"}},
               {"path": "/d", "status": 308, "headers": {"Location": "/a"}},
               {"path": "/end", "body": "arrived"},
               {"path": "/loop", "status": 302, "headers": {"Location": "/loop"}},
               {"path": "/out", "status": 302, "headers": {"Location": "http://example.com/"}}])");
    // The path is /a, /b, /c, /end: three hops and four requests.
    HttpResponse r = net::perform(get("/a"));
    EXPECT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.body, "arrived") << "three redirects are followed";

    // From /d the hops lead to /a, /b and /c, and the one to /end would be the fourth. The loop
    // shows that the count alone stops a server that redirects to itself.
    for (const char* path : {"/d", "/loop"}) {
        r = net::perform(get(path));
        EXPECT_EQ(r.error, HttpError::TooManyRedirects) << path << ": the fourth is refused";
        EXPECT_EQ(r.message, "the server redirected more than 3 times");
    }
    // Four requests each for /a, /d and /loop make 12. The count is taken before /out is asked
    // for, which would add another entry.
    EXPECT_EQ(logged().size(), 4u + 4u + 4u) << "no fifth request";
    // The first address is loopback and allowed; the refusal is for the target, so the address
    // rule is applied to each hop and not just to the address the caller gave.
    EXPECT_EQ(net::perform(get("/out")).error, HttpError::InsecureAddress) << "a hop to plain http outside";
}

// A request that carries anything to protect (a password in a form, a signature, a token, a cookie, a
// client secret, the player's data) never follows a redirect: not to another host, where its credentials
// would land, and not to the same host, where a signature made for the first address fails.
TEST_F(HttpTest, RequestsWithCredentialsOrDataFollowNoRedirect) {
    ASSERT_TRUE(server.running());
    // The second server stands for another host. It answers /steal for the four methods used here,
    // so a redirect that was followed there would succeed and show up in its log.
    test::FakeServer other("fake_http_server.py", {"--routes", "{dir}/routes.json", "--log", "{dir}/log.jsonl"});
    ASSERT_TRUE(other.running());
    std::ofstream(other.dir().file("routes.json"))
        << R"([{"method": "POST", "path": "/steal", "body": "{}"}, {"method": "PUT", "path": "/steal"},
              {"path": "/steal"}, {"method": "DELETE", "path": "/steal"}])";
    const std::string away = other.url("/steal");
    // The table gets 4 methods x 5 statuses x 2 targets = 40 routes, with paths such as /away301
    // and /here307. The comma is added once the text is longer than the opening bracket. The
    // target is compared as a std::string, since comparing two char pointers would compare
    // addresses.
    std::string table = "[";
    for (const char* method : {"GET", "POST", "PUT", "DELETE"})
        for (int status : {301, 302, 303, 307, 308})
            for (const char* where : {"away", "here"})
                table += std::string(table.size() > 1 ? "," : "") + R"({"method": ")" + method + R"(", "path": "/)" +
                         where + std::to_string(status) + R"(", "status": )" + std::to_string(status) +
                         R"(, "headers": {"Location": ")" + (where == std::string("away") ? away : "/c") + R"("}})";
    // /c answers as well, so a redirect followed on the same host would end in success and fail
    // the expected error, rather than look like a refusal.
    routes(table + R"(, {"path": "/c", "body": "moved"}, {"method": "POST", "path": "/c"}])");

    // The lambdas below hold this signer by reference, so it must live as long as the table of
    // kinds.
    net::OAuthSigner signer("ck", online::Secret("cs"));
    signer.setToken("tk", online::Secret("ts"));
    // Each row turns a plain GET into one kind of request that must stay where it was sent. The
    // signed rows call sign() last, because the signature covers the method, the address and the
    // form fields: a change after it would make the signature wrong.
    const struct {
        const char* what;
        std::function<void(HttpRequest&)> make;
    } kinds[] = {
        {"a login form", [](HttpRequest& r) {
             r.method = "POST";
             r.setHeader("Content-Type", "application/x-www-form-urlencoded");
             r.body = platform::formEncode({{"gamer_name", "Ann"}, {"password", "hunter2"}});
         }},
        {"a client secret", [](HttpRequest& r) {
             r.method = "POST";
             r.setHeader("Content-Type", "application/x-www-form-urlencoded");
             r.body = platform::formEncode({{"client_id", "k"}, {"client_secret", "hunter2"}, {"code", "c"}});
         }},
        {"a signed form", [&](HttpRequest& r) {
             r.method = "POST";
             r.setHeader("Content-Type", "application/x-www-form-urlencoded");
             r.body = "status=hello";
             signer.sign(r);
         }},
        {"a signed upload", [&](HttpRequest& r) {
             r.method = "PUT";
             r.setHeader("Content-Type", "application/json");
             r.body = R"({"data": "aHVudGVyMg=="})";
             signer.sign(r);
         }},
        {"a signed delete", [&](HttpRequest& r) {
             r.method = "DELETE";
             signer.sign(r);
         }},
        {"a signed get", [&](HttpRequest& r) { signer.sign(r); }},
        {"a bearer token", [](HttpRequest& r) { r.setHeader("Authorization", "Bearer hunter2"); }},
        {"a session cookie", [](HttpRequest& r) { r.setHeader("Cookie", "session=hunter2"); }},
    };
    // Counts the calls, 8 kinds x 5 statuses x 2 targets = 80, to be compared with what the server
    // logged.
    int sent = 0;
    for (const auto& kind : kinds)
        for (int status : {301, 302, 303, 307, 308})
            for (const char* where : {"away", "here"}) {
                // A new request for each round, so that headers and signatures of the previous one
                // are not carried along.
                HttpRequest request = get(std::string("/") + where + std::to_string(status));
                kind.make(request);
                HttpResponse r = net::perform(request);
                ++sent;
                // The redirect itself is handed back as the answer: the error is Status with the
                // original code, not TooManyRedirects, and the message gives the reason it was not
                // followed.
                EXPECT_EQ(r.error, HttpError::Status) << kind.what << " " << status << " " << where;
                EXPECT_EQ(r.status, status);
                EXPECT_EQ(r.message, "the server answered with a redirect (status " + std::to_string(status) +
                                         "), which is not followed for a request that carries credentials or data");
            }
    // This count catches a redirect followed on the same host, which would add a line for /c. The
    // empty log of the other server, checked next, catches one followed away from it.
    EXPECT_EQ(logged().size(), static_cast<std::size_t>(sent)) << "no request went a second time";
    EXPECT_TRUE(other.lines("log.jsonl").empty()) << "nothing reached the other host";
}

TEST_F(HttpTest, SignedRequestsPassAnIndependentSignatureCheck) {
    ASSERT_TRUE(server.running());
    routes(R"([{"method": "POST", "path": "/v1/session", "oauth": true, "body": "{}"},
               {"path": "/v1/me", "oauth": true, "body": "{}"}])");
    net::OAuthSigner signer("ck", online::Secret("cs"));
    // Signed before a token is set, as a login has none yet: the signature rests on the client key
    // and secret alone.
    HttpRequest login = get("/v1/session");
    login.method = "POST";
    login.setHeader("Content-Type", "application/x-www-form-urlencoded");
    // The name and password hold a space, an ampersand and a plus, which have to be encoded once
    // for the form and again for the signature.
    login.body = platform::formEncode({{"gamer_name", "Ann & Bob"}, {"password", "p w+d"}});
    ASSERT_TRUE(signer.sign(login));
    EXPECT_TRUE(net::perform(login).ok());

    signer.setToken("tk", online::Secret("ts"));
    // The query holds an encoded space and an encoded plus. A signer that mixed up the two, or
    // encoded the raw text a second time without decoding it, would not match the server's result.
    HttpRequest me = get("/v1/me?x=1%202&y=%2B");
    ASSERT_TRUE(signer.sign(me));
    EXPECT_TRUE(net::perform(me).ok());

    // The token stays right and only its secret changes. Signing still succeeds, since the signer
    // cannot know the secret is wrong; the server finds out and answers 401.
    signer.setToken("tk", online::Secret("wrong"));
    HttpRequest forged = get("/v1/me");
    ASSERT_TRUE(signer.sign(forged));
    HttpResponse r = net::perform(forged);
    EXPECT_EQ(r.status, 401);

    auto log = logged();
    ASSERT_EQ(log.size(), 3u);
    // The server logs the refused request too, so the log has three entries and its own verdict on
    // each can be read.
    EXPECT_EQ(log[0].find("oauth_valid")->asBoolean(), true);
    EXPECT_EQ(log[1].find("oauth_valid")->asBoolean(), true);
    EXPECT_EQ(log[2].find("oauth_valid")->asBoolean(), false);
}

// Secrets and tokens with reserved characters (a signer that stops encoding its key fails), form
// parameters named "realm", and requests signed for https addresses with default or zero-padded ports,
// all checked by the server's own verifier.
TEST(HttpSigning, HardSecretsFormRealmsAndHttpsAddressesPassAnIndependentCheck) {
    const std::string clientSecret = "c&s=+/ \xc3\xa9%";
    const std::string token = "t k+/&\xc3\xbc~";
    const std::string tokenSecret = "s&=+/ \xe2\x82\xac%20";
    // This test starts its own server because it needs other credentials than the fixture's. Token
    // and secret are passed joined by "="; the token holds none and the secret does, so the first
    // one is the border between them.
    test::FakeServer server("fake_http_server.py", {"--routes", "{dir}/routes.json", "--log", "{dir}/log.jsonl",
                                                    "--client-key", "k&y", "--client-secret", clientSecret,
                                                    "--token", token + "=" + tokenSecret});
    ASSERT_TRUE(server.running());
    // The rows vary the spelling of scheme, host and port. A port that is the default for its
    // scheme does not count in a signature, so 443, 0443 and 080 must be left out, while 08443
    // stays and is signed as 8443.
    const struct {
        const char* signedFor; ///< the address signed; the request then goes to the loopback server
        const char* path;
    } cases[] = {
        {"http://127.0.0.1:{port}/v1/me", "/v1/me"},
        {"https://Plus.Example.ORG/v1/me", "/v1/me"},
        {"https://plus.example.org:443/v1/me", "/v1/me"},
        {"https://plus.example.org:0443/v1/me", "/v1/me"},
        {"http://plus.example.org:080/v1/me", "/v1/me"},
        {"https://plus.example.org:08443/v1/me", "/v1/me"},
        {"HTTPS://plus.example.org:8443/v1/me", "/v1/me"},
    };
    for (const auto& c : cases) {
        std::string table = "[";
        // Only the first row has the {port} mark, six characters long, because the server's port
        // is known only once it runs.
        std::string address = c.signedFor;
        if (auto at = address.find("{port}"); at != std::string::npos)
            address.replace(at, 6, std::to_string(server.port()));
        // Both routes name the address that was signed, so the server checks the signature against
        // that one and not against the loopback address the request arrives at.
        for (const char* method : {"GET", "POST"})
            table += std::string(table.size() > 1 ? "," : "") + R"({"method": ")" + method + R"(", "path": ")" +
                     c.path + R"(", "oauth": true, "signed_for": ")" + address + R"("})";
        std::ofstream(server.dir().file("routes.json")) << table + "]";

        net::OAuthSigner signer("k&y", online::Secret(clientSecret));
        signer.setToken(token, online::Secret(tokenSecret));
        HttpRequest get;
        // A query parameter named realm is an ordinary parameter and must be signed, unlike the
        // realm of the Authorization header. The POST below makes the same point with a form
        // field.
        get.url = address + "?q=a%20b&realm=r";
        ASSERT_TRUE(signer.sign(get, {}, "Photos"));
        HttpRequest post;
        post.method = "POST";
        post.url = address;
        post.setHeader("Content-Type", "application/x-www-form-urlencoded");
        post.body = platform::formEncode({{"realm", "in the form"}, {"status", "caf\xc3\xa9 & +"}});
        ASSERT_TRUE(signer.sign(post));
        // Only the address is swapped after signing; the Authorization header goes along
        // unchanged. The query is put back exactly as signed, because its parameters are part of
        // the signature. The POST has none.
        for (HttpRequest* request : {&get, &post}) {
            const std::string query = request->url.find('?') == std::string::npos ? "" : "?q=a%20b&realm=r";
            request->url = server.url(std::string(c.path) + query);
            request->timeout = 5;
            HttpResponse r = net::perform(*request);
            EXPECT_TRUE(r.ok()) << c.signedFor << " " << request->method << ": " << r.status;
        }
    }
    // Read before the deliberately wrong request below is sent, so every entry here must be valid.
    for (const auto& line : server.lines("log.jsonl")) {
        auto entry = net::JsonValue::parse(line);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->find("oauth_valid")->asBoolean(), true) << line;
    }

    // The checker is not lenient: a wrong token secret fails it.
    net::OAuthSigner wrong("k&y", online::Secret(clientSecret));
    // The wrong secret is the beginning of the right one, so a checker that looked only at the
    // first characters would let it through.
    wrong.setToken(token, online::Secret("s&=+/ "));
    HttpRequest forged;
    forged.url = server.url("/v1/me");
    std::ofstream(server.dir().file("routes.json")) << R"([{"path": "/v1/me", "oauth": true}])";
    ASSERT_TRUE(wrong.sign(forged));
    EXPECT_EQ(net::perform(forged).status, 401);
}

TEST(HttpAddress, PlainHttpOnlyToLoopbackAndNothingButHttp) {
    const struct {
        const char* url;
        HttpError error;
        bool loopback; // the one loopback check, which the sign-in dialogs also ask
    } cases[] = {
        {"https://plus.example.org/v1/", HttpError::None, false},
        {"http://127.0.0.1:8080/", HttpError::None, true},
        {"http://127.5.6.7/", HttpError::None, true},
        {"http://[::1]:9/", HttpError::None, true},
        {"http://localhost/", HttpError::None, true},
        {"http://example.com/", HttpError::InsecureAddress, false},
        {"http://127.0.0.1.example.com/", HttpError::InsecureAddress, false},
        {"http://10.0.0.1/", HttpError::InsecureAddress, false},
        {"http://user@10.0.0.1/", HttpError::InsecureAddress, false},
        {"http://127.0.0.1@evil.example/", HttpError::InsecureAddress, false},
        {"http://0x7f000001/", HttpError::None, true}, // libcurl reads it as 127.0.0.1, where it connects
        {"ftp://127.0.0.1/", HttpError::InvalidAddress, true},
        {"file:///etc/passwd", HttpError::InvalidAddress, false},
        {"not an address", HttpError::InvalidAddress, false},
        {"", HttpError::InvalidAddress, false},
    };
    for (const auto& c : cases) {
        // Starts as a value that no row expects, so the check passes only if isAllowedAddress()
        // writes the error on success as well, where it must be None.
        HttpError error = HttpError::Transport;
        std::string message;
        EXPECT_EQ(net::isAllowedAddress(c.url, &error, &message), c.error == HttpError::None) << c.url;
        EXPECT_EQ(error, c.error) << c.url;
        EXPECT_EQ(net::isLoopbackAddress(c.url), c.loopback) << c.url;
        HttpRequest request;
        request.url = c.url;
        // Only refused addresses are handed to perform(), which must reach the same verdict. The
        // allowed ones are left out because they would open real connections.
        if (c.error != HttpError::None) {
            EXPECT_EQ(net::perform(request).error, c.error) << c.url;
            EXPECT_FALSE(message.empty());
        }
    }
}

TEST(HttpTls, UnverifiableCertificatesAreRefused) {
    // With --tls the server speaks https with a certificate that this machine has no reason to
    // accept.
    test::FakeServer server("fake_http_server.py", {"--routes", "{dir}/routes.json", "--log", "{dir}/log.jsonl", "--tls"});
    ASSERT_TRUE(server.running());
    std::ofstream(server.dir().file("routes.json")) << R"([{"path": "/", "body": "secret page"}])";
    HttpRequest request;
    request.url = "https://localhost:" + std::to_string(server.port()) + "/";
    request.timeout = 5;
    HttpResponse r = net::perform(request);
    EXPECT_EQ(r.error, HttpError::Tls) << r.message;
    // The refusal comes during the handshake, before a request is sent, so nothing of the page may
    // show up in the answer.
    EXPECT_EQ(r.body, "");
    EXPECT_EQ(r.message, "the server's certificate could not be verified");
}

// The queued form: answers come back on the main run loop; a cancelled request never answers; an
// exception in a completion stays there.
class HttpClientTest : public HttpTest {
protected:
    // The main run loop is one object for the whole process. It is reset on both sides of each
    // test so that work queued in one test does not run in another, where the locals its
    // completion refers to are gone.
    void SetUp() override { platform::ui::RunLoop::main().reset(); }
    void TearDown() override { platform::ui::RunLoop::main().reset(); }
};

TEST_F(HttpClientTest, CompletionsRunOnTheMainThreadUnlessCancelled) {
    ASSERT_TRUE(server.running());
    routes(R"([{"path": "/ok", "body": "fine"}, {"path": "/slow", "delay": 0.3, "body": "late"},
               {"path": "/500", "status": 500}])");
    platform::ui::OperationQueue queue(2);
    net::HttpClient client(queue);
    // The completions write to these locals by reference without a lock, which works because they
    // run on the main thread, inside the passes this test makes itself.
    int calls = 0;
    bool onMain = false;
    std::string body;
    HttpError failure = HttpError::None;
    client.send(get("/ok"), [&](const HttpResponse& r) {
        ++calls;
        onMain = platform::ui::RunLoop::main().isMainThread();
        body = r.body;
    });
    client.send(get("/500"), [&](const HttpResponse& r) {
        ++calls;
        failure = r.error;
    });
    // Adds 100 instead of 1, so that a completion which runs despite the cancel cannot be mistaken
    // for one of the two expected calls.
    auto cancelled = client.send(get("/slow"), [&](const HttpResponse&) { calls += 100; });
    cancelled->cancel();
    // The condition is "at least 2", so a wrong call also ends the wait, and the exact count is
    // checked further down.
    ASSERT_TRUE(pumpUntil([&] { return calls >= 2; }));
    // The workers finish first and then the loop gets five more passes, so a late completion of
    // the cancelled request would have its chance to run before the count is compared.
    queue.waitUntilAllOperationsAreFinished();
    for (int i = 0; i < 5; ++i)
        platform::ui::RunLoop::main().runPass();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(body, "fine");
    EXPECT_EQ(failure, HttpError::Status);
}

TEST_F(HttpClientTest, AThrowingCompletionIsCaughtAndLogged) {
    ASSERT_TRUE(server.running());
    routes(R"([{"path": "/ok", "body": "fine"}])");
    // One worker takes the requests in turn, so the completion that throws comes before the one
    // that sets the flag.
    platform::ui::OperationQueue queue(1);
    net::HttpClient client(queue);
    // Set up before the first send, so the message is captured whenever the completion fails.
    platform::LogCapture log;
    bool after = false;
    client.send(get("/ok"), [](const HttpResponse&) { throw std::runtime_error("boom"); });
    client.send(get("/ok"), [&](const HttpResponse&) { after = true; });
    // The second completion running at all shows that the exception did not end the loop or the
    // worker.
    ASSERT_TRUE(pumpUntil([&] { return after; }));
    EXPECT_TRUE(log.contains("a request's completion failed: boom"));
}

// Each service has workers of its own: two requests hung on one service leave another's traffic free.
TEST_F(HttpClientTest, RequestsHungOnOneServiceNeverHoldUpAnother) {
    ASSERT_TRUE(server.running());
    routes(R"([{"path": "/hung", "delay": 8, "body": "late"}, {"path": "/ok", "body": "fine"}])");
    int hungAnswers = 0;
    std::vector<std::shared_ptr<net::HttpTask>> hung;
    // Three requests for a service with two workers: two occupy them and the third has to queue
    // behind.
    for (int i = 0; i < 3; ++i)
        hung.push_back(net::HttpClient::shared("test-slow-service").send(get("/hung"), [&](const HttpResponse&) {
            ++hungAnswers;
        }));
    // Two logged requests mean that both workers are waiting for the delayed answer. Only from
    // then on does the next send prove anything.
    ASSERT_TRUE(pumpUntil([&] { return logged().size() >= 2; })) << "the slow service's workers are busy";
    std::string body;
    net::HttpClient::shared("test-other-service").send(get("/ok"), [&](const HttpResponse& r) { body = r.body; });
    // The hung requests give up after the 5 s set by get(), before the server's 8 s are over.
    // Their answer ends this wait too, and 7 s leaves room for that, so a shared queue shows up as
    // a failed check on hungAnswers.
    EXPECT_TRUE(pumpUntil([&] { return !body.empty() || hungAnswers > 0; }, 7));
    EXPECT_EQ(body, "fine");
    EXPECT_EQ(hungAnswers, 0) << "answered while the other service still hangs";
    // The same name must give the same client, or the three requests above would not have competed
    // for the same workers.
    EXPECT_EQ(&net::HttpClient::shared("test-slow-service"), &net::HttpClient::shared("test-slow-service"));
    // The completions refer to hungAnswers, a local of this test, so the tasks are cancelled
    // before it goes out of scope.
    for (auto& task : hung)
        task->cancel();
}

TEST_F(HttpClientTest, CancelAllStopsARequestThatIsWaitingOnTheNetwork) {
    ASSERT_TRUE(server.running());
    routes(R"([{"path": "/slow", "delay": 5, "body": "late"}])");
    platform::ui::OperationQueue queue(1);
    net::HttpClient client(queue);
    bool called = false;
    client.send(get("/slow"), [&](const HttpResponse&) { called = true; });
    // Gives the worker time to send the request, so the cancel meets an exchange in progress and
    // not one still in the queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = std::chrono::steady_clock::now();
    client.cancelAll();
    queue.waitUntilAllOperationsAreFinished();
    // The delay and the request's own limit are both 5 s, so finishing in under 2 s can only come
    // from the cancel.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
    // A completion that was already handed to the main loop would run in these passes, which makes
    // the check below meaningful.
    for (int i = 0; i < 5; ++i)
        platform::ui::RunLoop::main().runPass();
    EXPECT_FALSE(called);
}

} // namespace
