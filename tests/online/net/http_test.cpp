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
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace {

using test::pumpUntil;

using net::HttpError;
using net::HttpRequest;
using net::HttpResponse;

class HttpTest : public ::testing::Test {
protected:
    HttpTest()
        : server("fake_http_server.py", {"--routes", "{dir}/routes.json", "--log", "{dir}/log.jsonl", "--client-key",
                                         "ck", "--client-secret", "cs", "--token", "tk=ts"}) {}

    void routes(const std::string& json) { std::ofstream(server.dir().file("routes.json")) << json; }

    HttpRequest get(const std::string& path) {
        HttpRequest request;
        request.url = server.url(path);
        request.timeout = 5;
        return request;
    }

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
    HttpResponse r = net::perform(get("/ok"));
    EXPECT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "hello");
    EXPECT_EQ(r.header("x-kind"), "greeting");
    EXPECT_EQ(r.message, "");

    HttpRequest post = get("/made");
    post.method = "POST";
    post.body = "a=1";
    post.setHeader("Content-Type", "application/x-www-form-urlencoded");
    r = net::perform(post);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.status, 201);
    HttpRequest del = get("/gone");
    del.method = "DELETE";
    EXPECT_TRUE(net::perform(del).ok());

    auto log = logged();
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
    HttpRequest slow = get("/slow");
    slow.timeout = 0.5;
    HttpRequest refused = get("/");
    refused.url = "http://127.0.0.1:" + std::to_string(test::closedLoopbackPort()) + "/";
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
        EXPECT_TRUE(r.message.starts_with(c.message)) << r.message;
        EXPECT_LT(seconds, 2.5) << c.request.url << " must not wait past its time limit";
    }
    HttpResponse r = net::perform(get("/500"));
    EXPECT_EQ(r.body, "{\"error\": \"down\"}") << "the body of a failed answer is kept for its error";
}

TEST_F(HttpTest, LargeAnswersWithinTheirCapPass) {
    ASSERT_TRUE(server.running());
    routes(R"([{"path": "/big", "body_size": 3000000}])");
    HttpRequest request = get("/big");
    request.maxBodyBytes = 3000000;
    HttpResponse r = net::perform(request);
    EXPECT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.body.size(), 3000000u);
    request.maxBodyBytes = 2999999;
    EXPECT_EQ(net::perform(request).error, HttpError::TooLarge);
}

TEST_F(HttpTest, RedirectsAreFollowedWithinTheLimitAndUnderTheSameRules) {
    ASSERT_TRUE(server.running());
    const std::string other = "http://localhost:" + std::to_string(server.port());
    routes(R"([{"path": "/a", "status": 302, "headers": {"Location": "/b"}},
               {"path": "/b", "status": 307, "headers": {"Location": "/c"}},
               {"path": "/c", "body": "arrived"},
               {"path": "/loop", "status": 302, "headers": {"Location": "/loop"}},
               {"path": "/out", "status": 302, "headers": {"Location": "http://example.com/"}},
               {"method": "POST", "path": "/form", "status": 303, "headers": {"Location": "/c"}},
               {"path": "/away", "status": 302, "headers": {"Location": ")" + other + R"(/c"}}])");
    HttpResponse r = net::perform(get("/a"));
    EXPECT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.body, "arrived");

    HttpRequest limited = get("/a");
    limited.maxRedirects = 1;
    EXPECT_EQ(net::perform(limited).error, HttpError::TooManyRedirects);
    EXPECT_EQ(net::perform(get("/loop")).error, HttpError::TooManyRedirects);
    EXPECT_EQ(net::perform(get("/out")).error, HttpError::InsecureAddress) << "a hop to plain http outside";

    HttpRequest post = get("/form");
    post.method = "POST";
    post.body = "x=1";
    EXPECT_TRUE(net::perform(post).ok());

    HttpRequest credentialed = get("/away");
    credentialed.setHeader("Authorization", "OAuth oauth_token=\"tk\"");
    EXPECT_TRUE(net::perform(credentialed).ok());
    auto log = logged();
    ASSERT_GE(log.size(), 2u);
    const auto& last = log.back();
    EXPECT_EQ(last.stringAt("path"), "/c");
    EXPECT_EQ(last.find("headers")->find("Authorization"), nullptr) << "credentials stay with their host";
    const auto& formHop = log[log.size() - 3];
    EXPECT_EQ(formHop.stringAt("method"), "GET") << "303 continues as GET";
}

TEST_F(HttpTest, SignedRequestsPassAnIndependentSignatureCheck) {
    ASSERT_TRUE(server.running());
    routes(R"([{"method": "POST", "path": "/v1/session", "oauth": true, "body": "{}"},
               {"path": "/v1/me", "oauth": true, "body": "{}"}])");
    net::OAuthSigner signer("ck", online::Secret("cs"));
    HttpRequest login = get("/v1/session");
    login.method = "POST";
    login.setHeader("Content-Type", "application/x-www-form-urlencoded");
    login.body = net::formEncode({{"gamer_name", "Ann & Bob"}, {"password", "p w+d"}});
    ASSERT_TRUE(signer.sign(login));
    EXPECT_TRUE(net::perform(login).ok());

    signer.setToken("tk", online::Secret("ts"));
    HttpRequest me = get("/v1/me?x=1%202&y=%2B");
    ASSERT_TRUE(signer.sign(me));
    EXPECT_TRUE(net::perform(me).ok());

    signer.setToken("tk", online::Secret("wrong"));
    HttpRequest forged = get("/v1/me");
    ASSERT_TRUE(signer.sign(forged));
    HttpResponse r = net::perform(forged);
    EXPECT_EQ(r.status, 401);

    auto log = logged();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].find("oauth_valid")->asBoolean(), true);
    EXPECT_EQ(log[1].find("oauth_valid")->asBoolean(), true);
    EXPECT_EQ(log[2].find("oauth_valid")->asBoolean(), false);
}

TEST(HttpAddress, PlainHttpOnlyToLoopbackAndNothingButHttp) {
    const struct {
        const char* url;
        HttpError error;
    } cases[] = {
        {"https://plus.example.org/v1/", HttpError::None},
        {"http://127.0.0.1:8080/", HttpError::None},
        {"http://127.5.6.7/", HttpError::None},
        {"http://[::1]:9/", HttpError::None},
        {"http://localhost/", HttpError::None},
        {"http://example.com/", HttpError::InsecureAddress},
        {"http://127.0.0.1.example.com/", HttpError::InsecureAddress},
        {"http://10.0.0.1/", HttpError::InsecureAddress},
        {"http://0x7f000001/", HttpError::None}, // libcurl reads it as 127.0.0.1, where it connects
        {"ftp://127.0.0.1/", HttpError::InvalidAddress},
        {"file:///etc/passwd", HttpError::InvalidAddress},
        {"not an address", HttpError::InvalidAddress},
        {"", HttpError::InvalidAddress},
    };
    for (const auto& c : cases) {
        HttpError error = HttpError::Transport;
        std::string message;
        EXPECT_EQ(net::isAllowedAddress(c.url, &error, &message), c.error == HttpError::None) << c.url;
        EXPECT_EQ(error, c.error) << c.url;
        HttpRequest request;
        request.url = c.url;
        if (c.error != HttpError::None) {
            EXPECT_EQ(net::perform(request).error, c.error) << c.url;
            EXPECT_FALSE(message.empty());
        }
    }
}

TEST(HttpTls, UnverifiableCertificatesAreRefused) {
    test::FakeServer server("fake_http_server.py", {"--routes", "{dir}/routes.json", "--log", "{dir}/log.jsonl", "--tls"});
    ASSERT_TRUE(server.running());
    std::ofstream(server.dir().file("routes.json")) << R"([{"path": "/", "body": "secret page"}])";
    HttpRequest request;
    request.url = "https://localhost:" + std::to_string(server.port()) + "/";
    request.timeout = 5;
    HttpResponse r = net::perform(request);
    EXPECT_EQ(r.error, HttpError::Tls) << r.message;
    EXPECT_EQ(r.body, "");
    EXPECT_EQ(r.message, "the server's certificate could not be verified");
}

// The queued form: answers come back on the main run loop; a cancelled request never answers; an
// exception in a completion stays there.
class HttpClientTest : public HttpTest {
protected:
    void SetUp() override { platform::ui::RunLoop::main().reset(); }
    void TearDown() override { platform::ui::RunLoop::main().reset(); }
};

TEST_F(HttpClientTest, CompletionsRunOnTheMainThreadUnlessCancelled) {
    ASSERT_TRUE(server.running());
    routes(R"([{"path": "/ok", "body": "fine"}, {"path": "/slow", "delay": 0.3, "body": "late"},
               {"path": "/500", "status": 500}])");
    platform::ui::OperationQueue queue(2);
    net::HttpClient client(queue);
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
    auto cancelled = client.send(get("/slow"), [&](const HttpResponse&) { calls += 100; });
    cancelled->cancel();
    ASSERT_TRUE(pumpUntil([&] { return calls >= 2; }));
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
    platform::ui::OperationQueue queue(1);
    net::HttpClient client(queue);
    platform::LogCapture log;
    bool after = false;
    client.send(get("/ok"), [](const HttpResponse&) { throw std::runtime_error("boom"); });
    client.send(get("/ok"), [&](const HttpResponse&) { after = true; });
    ASSERT_TRUE(pumpUntil([&] { return after; }));
    EXPECT_TRUE(log.contains("a request's completion failed: boom"));
}

TEST_F(HttpClientTest, CancelAllStopsARequestThatIsWaitingOnTheNetwork) {
    ASSERT_TRUE(server.running());
    routes(R"([{"path": "/slow", "delay": 5, "body": "late"}])");
    platform::ui::OperationQueue queue(1);
    net::HttpClient client(queue);
    bool called = false;
    client.send(get("/slow"), [&](const HttpResponse&) { called = true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = std::chrono::steady_clock::now();
    client.cancelAll();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
    for (int i = 0; i < 5; ++i)
        platform::ui::RunLoop::main().runPass();
    EXPECT_FALSE(called);
}

} // namespace
