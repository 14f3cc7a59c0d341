// Leaderboards: a submission never runs inside the caller (the game posts from inside a frame) and only
// for a logged-in player with a connection; a best-score request is answered later, only to a delegate
// that still lives, with the fewest ragdolls first, and anything but a score is a failure; a leaderboard
// page opens after a login when nobody is logged in.

#include "online/plus/http_kit.h"
#include "online/plus/kit_fixture.h"
#include "online/plus/kit_ui.h"
#include "online/plus/leaderboard_page.h"
#include "online/plus/local_kit.h"
#include "online/plus/login_page.h"
#include "online/plus/overlay_view.h"
#include "online/plus/plus_application_addon.h"
#include "online/plus/plus_leaderboards.h"
#include "platform/ui/operation_queue.h"
#include "platform/ui/window.h"
#include "shell/device_information_application_addon.h"
#include "support/fake_server.h"
#include "support/temp_dir.h"

#include <fstream>

namespace {

// Each answer becomes one line of text in arrival order, so a single comparison checks its kind,
// value, leaderboard and order: a best of 4 on leaderboard 3 is kept as "score 4 on 3".
class Listener : public PlusLeaderboardsDelegate {
public:
    void plusLeaderboardRetrievedTopScore(unsigned score, unsigned index) override {
        heard.push_back("score " + std::to_string(score) + " on " + std::to_string(index));
    }
    void plusLeaderboardFailedToRetrieveTopScoreForLeaderboardIndex(unsigned index) override {
        heard.push_back("failed " + std::to_string(index));
    }
    std::vector<std::string> heard;
};

class PlusLeaderboardsTest : public kit_test::KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        kit = std::make_shared<plus::LocalKit>(dir.file("plus"));
        kit->setDelegate(delegate);
        plus::Kit::setShared(kit);
    }
    // These settings outlast a test. The connectivity hook must go in particular, because one
    // test's hook refers to a local variable that no longer exists by now.
    void TearDown() override {
        PlusLeaderboards::setConnectivityForTesting(nullptr);
        plus::KitUI::resetShared();
        plus::Kit::setShared(nullptr);
        KitFixture::TearDown();
    }
    /// The scores of a leaderboard as the kit keeps them.
    std::vector<std::uint64_t> scoresOn(unsigned index) {
        // Asks the kit directly, not through PlusLeaderboards, and runs the loop until the answer
        // is in. An empty result means no items, or a wait that ran out, which also fails the
        // expectation below.
        std::optional<plus::ScoresAnswer> answer;
        kit->fetchTopScores(index, 10, 0, [&](const plus::ScoresAnswer& a) { answer = a; });
        EXPECT_TRUE(pumpUntil([&] { return answer.has_value(); }));
        std::vector<std::uint64_t> points;
        if (answer)
            for (const auto& item : answer->items)
                points.push_back(item.points);
        return points;
    }

    // Declared before the kit so that it is destroyed after it: the kit keeps its files in this
    // folder.
    test::TempDir dir;
    std::shared_ptr<kit_test::TestDelegate> delegate = std::make_shared<kit_test::TestDelegate>();
    std::shared_ptr<plus::LocalKit> kit;
};

TEST_F(PlusLeaderboardsTest, AScoreGoesToTheKitOnALaterPassOnlyForAPlayerWithAConnection) {
    PlusLeaderboards leaderboards;
    // This score is dropped, not kept for later: after Ann logs in below, the leaderboard holds at
    // most her 9, never the 12.
    leaderboards.setScore(12, 3);
    pump();
    EXPECT_TRUE(scoresOn(3).empty()) << "nobody logged in";

    ASSERT_TRUE(loginAndWait(*kit, {"Ann", "", true}).ok());
    leaderboards.setScore(9, 3);
    EXPECT_TRUE(scoresOn(3).empty()) << "not during the call";
    pump();
    // No connectivity hook is set in this test, so the expected list depends on the machine: 9
    // with a connection, nothing without one.
    const bool connected = DeviceInformationApplicationAddon::sharedDeviceInformation()->deviceConnectivity() != 0;
    EXPECT_EQ(scoresOn(3), connected ? std::vector<std::uint64_t>{9} : std::vector<std::uint64_t>{});
}

TEST_F(PlusLeaderboardsTest, ABestScoreRequestFailsLaterAndOnlyToALivingDelegate) {
    PlusLeaderboards leaderboards;
    auto listener = std::make_shared<Listener>();
    leaderboards.setDelegate(listener);
    EXPECT_TRUE(leaderboards.requiresLoginToViewLeaderboards());
    leaderboards.retrieveTopScoreForLeaderboardIndex(500);
    EXPECT_TRUE(listener->heard.empty()) << "never during the call";
    pump();
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"failed 500"}));

    leaderboards.retrieveTopScoreForLeaderboardIndex(4);
    // The test lets go of its listener while the request is still waiting. No list is left to
    // compare, so this step only checks that the pass gets through.
    listener.reset();
    pump(); // the answer finds nobody and goes nowhere
}

TEST_F(PlusLeaderboardsTest, ScoresGoUpOnlyWithAConnectionAndTheBestIsTheFewestRagdolls) {
    bool connected = false;
    // The hook holds a reference, so changing the variable later switches the connection on
    // without setting the hook again.
    PlusLeaderboards::setConnectivityForTesting([&] { return connected; });
    auto listener = std::make_shared<Listener>();
    PlusLeaderboards leaderboards;
    leaderboards.setDelegate(listener);

    ASSERT_TRUE(loginAndWait(*kit, {"Ann", "", true}).ok());
    leaderboards.setScore(7, 3);
    pump();
    EXPECT_TRUE(scoresOn(3).empty()) << "no connection";
    connected = true;
    leaderboards.setScore(7, 3);
    // There is no pump between the post and this logout, so Ann's 7 is still waiting when she
    // leaves and Bob logs in.
    kit->logout();
    ASSERT_TRUE(loginAndWait(*kit, {"Bob", "", true}).ok());
    leaderboards.setScore(4, 3);
    leaderboards.setScore(9, 500);
    pump();
    EXPECT_EQ(scoresOn(3), (std::vector<std::uint64_t>{4}))
        << "a score posted for a player who has gone by the next pass is not posted for the next player";

    kit->logout();
    ASSERT_TRUE(loginAndWait(*kit, {"Ann", "", false}).ok());
    leaderboards.setScore(7, 3);
    pump();
    // One 7 only: Ann's two earlier posts, the one without a connection and the one she logged out
    // on, did not arrive late.
    EXPECT_EQ(scoresOn(3), (std::vector<std::uint64_t>{4, 7}));

    {
        // The object is destroyed before the pump, so the answers must not depend on it; the
        // listener is still held by the test. Leaderboard 3 holds 4 and 7 and answers 4, 500 holds
        // Bob's 9, and 8 is empty and fails.
        PlusLeaderboards shortLived; // gone before the answers come
        shortLived.setDelegate(listener);
        shortLived.retrieveTopScoreForLeaderboardIndex(3);
        shortLived.retrieveTopScoreForLeaderboardIndex(500);
        shortLived.retrieveTopScoreForLeaderboardIndex(8);
    }
    pump();
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"score 4 on 3", "score 9 on 500", "failed 8"}));
}

TEST_F(PlusLeaderboardsTest, OpeningALeaderboardLogsInFirstAndACancelledLoginOpensNothing) {
    auto window = std::make_shared<platform::ui::Window>();
    plus::KitUI& ui = plus::KitUI::shared();
    ui.setKit(kit);
    ui.setWindow(window);
    PlusLeaderboards leaderboards;

    leaderboards.showChromeForLeaderboardWithIndex(4);
    ASSERT_TRUE(ui.isOverlayOpen());
    auto login = std::dynamic_pointer_cast<plus::LoginPage>(ui.overlay()->page());
    ASSERT_TRUE(login) << "the login comes first";
    ui.closeOverlay(false);
    // Gives anything queued by the closing a chance to run, so that a page opened late would be
    // seen.
    pump();
    EXPECT_FALSE(ui.isOverlayOpen()) << "cancelled: nothing opens";

    leaderboards.showChromeForLeaderboardWithIndex(4);
    login = std::dynamic_pointer_cast<plus::LoginPage>(ui.overlay()->page());
    ASSERT_TRUE(login);
    login->nameField()->setText("Ann");
    login->submit(true);
    pump();
    ASSERT_TRUE(ui.isOverlayOpen());
    EXPECT_EQ(ui.currentPath(), plus::leaderboardPath(4));
    EXPECT_TRUE(std::dynamic_pointer_cast<plus::LeaderboardPage>(ui.overlay()->page()));

    // Logged in: at once. Without the login rule, at once too.
    leaderboards.showChromeForLeaderboards();
    // Checked without a pump, so the page has to open inside the call.
    EXPECT_EQ(ui.currentPath(), plus::leaderboardsPath());
    ui.closeOverlay(false);
    kit->logout();
    leaderboards.setRequiresLoginToViewLeaderboards(false);
    leaderboards.showChromeForLeaderboardWithIndex(2);
    EXPECT_EQ(ui.currentPath(), plus::leaderboardPath(2));
    ui.closeOverlay(false);
}

/// The HTTP kit against the fake server: answers that hold no score are failures, never a read past
/// the end of the items.
TEST_F(PlusLeaderboardsTest, OverTheNetworkOnlyAnAnswerWithAScoreIsAScore) {
    test::FakeServer server("fake_plus_server.py", {"--client-key", "ck", "--client-secret", "cs", "--log",
                                                    "{dir}/log.jsonl", "--control", "{dir}/control.json"});
    ASSERT_TRUE(server.running());
    platform::ui::OperationQueue queue{2};
    net::HttpClient client(queue);
    auto http = std::make_shared<plus::HttpKit>(server.url("/"), online::TokenStore(dir.file("tokens")), client,
                                                dir.file("http"));
    http->setDelegate(delegate);
    http->setTimeout(2);
    http->launch();
    plus::Kit::setShared(http);
    // Keeps the result independent of the machine's own connection.
    PlusLeaderboards::setConnectivityForTesting([] { return true; });
    auto listener = std::make_shared<Listener>();
    PlusLeaderboards leaderboards;
    leaderboards.setDelegate(listener);
    // Clears the old answers first, so the wait can only end on a new one. If none comes,
    // "nothing" is returned instead of reading the front of an empty list.
    auto ask = [&](unsigned index) {
        listener->heard.clear();
        leaderboards.retrieveTopScoreForLeaderboardIndex(index);
        EXPECT_TRUE(pumpUntil([&] { return !listener->heard.empty(); }));
        return listener->heard.empty() ? std::string("nothing") : listener->heard.front();
    };

    // The best score, 5, is posted neither first nor last, so answering with the oldest or newest
    // score would fail.
    for (const auto& [name, score] : {std::pair{"Ann", 12u}, std::pair{"Bob", 5u}, std::pair{"Cid", 8u}}) {
        ASSERT_TRUE(loginAndWait(*http, {name, "pw", true}).ok());
        leaderboards.setScore(score, 6);
        // The post has to start while its player is still logged in; after the logout it would be
        // dropped.
        pump();
        http->logout();
    }
    // A pump does not wait for the network, so the server's log tells when all three posts have
    // arrived. The method is checked too, so that a read of the same path is not counted.
    ASSERT_TRUE(pumpUntil([&] {
        std::size_t posted = 0;
        for (const auto& line : server.lines("log.jsonl"))
            posted += line.find("/v1/leaderboards/6/scores") != std::string::npos && line.find("POST") != std::string::npos;
        return posted == 3;
    }));
    EXPECT_EQ(ask(6), "score 5 on 6");
    EXPECT_EQ(ask(7), "failed 7") << "an empty leaderboard";

    // A score needs both a total above zero and an item; either one alone has to count as a
    // failure.
    const struct {
        const char* rule;
        const char* why;
    } failures[] = {
        {R"({"status": 500})", "a server failure"},
        {R"({"body": "{\"total\": 3, \"items\": []}"})", "a total without items"},
        {R"({"body": "{\"total\": 0, \"items\": [{\"rank\": 1, \"player_id\": \"x\", \"points\": 2}]}"})",
         "items without a total"},
        {R"({"drop": true})", "no answer"},
    };
    for (const auto& f : failures) {
        // Inserting at position 1 puts the path just after the rule's opening brace, so {"status":
        // 500} becomes {"path_prefix": "/v1/leaderboards", "status": 500}. The temporary stream
        // closes at the end of the statement, so the file is complete before the next request.
        std::ofstream(server.dir().file("control.json"))
            << R"({"rules": [)" << std::string(f.rule).insert(1, R"("path_prefix": "/v1/leaderboards", )") << "]}";
        EXPECT_EQ(ask(6), "failed 6") << f.why;
    }
    std::ofstream(server.dir().file("control.json")) << "{}";
    // With the rules gone the same best score returns, so the failures changed nothing that was
    // stored.
    EXPECT_EQ(ask(6), "score 5 on 6");

    // The shared pointer would otherwise keep the HTTP kit until TearDown, after the client and
    // queue it was built on are destroyed. Cancelling first and then waiting leaves no operation
    // running when these locals go.
    plus::Kit::setShared(kit);
    client.cancelAll();
    queue.waitUntilAllOperationsAreFinished();
}

} // namespace
