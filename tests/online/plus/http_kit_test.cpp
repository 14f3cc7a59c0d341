// The HTTP kit against the fake server of our protocol (tests/support/fake_plus_server.py), which checks
// every signature on its own and can be told to fail.
#include "kit_fixture.h"
#include "online/plus/http_kit.h"
#include "online/net/json_value.h"
#include "platform/ui/operation_queue.h"
#include "support/fake_server.h"

#include <fstream>
#include <sys/stat.h>

namespace {

using kit_test::bytes;
using plus::HttpKit;
using plus::KitError;

// Gives each test its own server process, directories, queue and client. A test steers the server
// through control(), drives a kit, and then compares three views: the kit's state, the notices
// recorded, and the requests the server logged. Network work ends later than the call that starts
// it, so tests pump until the log shows a request instead of checking at once.
class HttpKitTest : public kit_test::KitFixture {
protected:
    HttpKitTest()
        : server("fake_plus_server.py",
                 {"--client-key", "ck", "--client-secret", "cs", "--log", "{dir}/log.jsonl", "--control", "{dir}/control.json"}),
          client(queue) {}
    ~HttpKitTest() override {
        // Cancelling comes first so that the wait doesn't last until slow exchanges time out. The
        // wait must end before the members are destroyed, as operations may still be using them.
        client.cancelAll();
        queue.waitUntilAllOperationsAreFinished();
    }

    // Each kit made in one test uses the same token and data directories, so a second call plays
    // the part of a restart: only what the first kit wrote to disk, or what the server knows,
    // carries over. The timeout of 2 seconds is what the 4 second delay in the login failures runs
    // into.
    std::shared_ptr<HttpKit> makeKit() {
        auto kit = std::make_shared<HttpKit>(server.url("/"), online::TokenStore(dir.file("tokens")), client,
                                             dir.file("plus"));
        kit->setDelegate(delegate);
        kit->setTimeout(2);
        return kit;
    }
    // Replaces the whole file, so earlier rules end with each call and "{}" restores normal
    // behaviour. The stream is a temporary that closes at the end of the statement, so the text is
    // written out before the next request starts.
    void control(const std::string& json) { std::ofstream(server.dir().file("control.json")) << json; }
    /// The requests the server saw: "METHOD path" each.
    std::vector<std::string> requests(bool* allSigned = nullptr) {
        std::vector<std::string> out;
        if (allSigned != nullptr)
            *allSigned = true;
        // The log is read from its start on each call, so counts cover the whole test, including
        // kits already replaced. A line that doesn't parse, such as one still being written, is
        // skipped and can be picked up by the next poll.
        for (const auto& line : server.lines("log.jsonl"))
            if (auto v = net::JsonValue::parse(line)) {
                out.push_back(v->stringAt("method").value_or("") + " " + v->stringAt("path").value_or(""));
                // A value that isn't a boolean counts as unsigned as well, since an absent
                // optional differs from true. With an empty log the flag stays true, so it says
                // something only once requests are known to be there.
                if (allSigned != nullptr && v->find("oauth_valid")->asBoolean() != true)
                    *allSigned = false;
            }
        return out;
    }
    bool tokenFileExists() { return ::access(dir.file("tokens/plus.token").c_str(), F_OK) == 0; }
    /// Waits until the server has seen `count` requests.
    bool waitForRequests(std::size_t count) { return pumpUntil([&] { return requests().size() >= count; }); }

    test::FakeServer server;
    test::TempDir dir;
    // Must stay above the client, which is constructed from it: members are initialised in the
    // order of declaration and destroyed in reverse.
    platform::ui::OperationQueue queue{2};
    net::HttpClient client;
    std::shared_ptr<kit_test::TestDelegate> delegate = std::make_shared<kit_test::TestDelegate>();
    kit_test::NoticeRecorder recorder;
};

TEST_F(HttpKitTest, ANewPlayerStaysLoggedInAcrossARestartUntilLoggingOut) {
    ASSERT_TRUE(server.running());
    auto kit = makeKit();
    kit->launch();
    EXPECT_FALSE(kit->isLoggedIn());
    // The third field asks for a new player. With true a name already in use is refused as taken;
    // with false the player must exist.
    auto result = loginAndWait(*kit, {"Ann", "pass word", true});
    ASSERT_TRUE(result.ok()) << result.message;
    ASSERT_TRUE(kit->currentUser());
    EXPECT_EQ(kit->currentUser()->gamerName, "Ann");
    EXPECT_EQ(recorder.notices, std::vector<std::string>{"login"});

    struct stat st {};
    ASSERT_EQ(::stat(dir.file("tokens/plus.token").c_str(), &st), 0);
    // The mask drops the file type bits; what remains must be read and write for the owner and
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(dir.file("tokens/plus.token"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Searching for "pass" instead of the full "pass word" also catches a password whose space was
    // encoded.
    EXPECT_EQ(text.find("pass"), std::string::npos) << "the password is never kept";

    // A copy, because the kit that owns the user is replaced on the next line and the later one
    // logs out.
    const plus::User ann = *kit->currentUser();
    kit = makeKit(); // the next run
    kit->launch();
    ASSERT_TRUE(kit->isLoggedIn());
    EXPECT_EQ(*kit->currentUser(), ann);
    ASSERT_TRUE(storeAndWait(*kit, ann, "userdata", bytes("progress")).ok()) << "the restored token works";

    kit->logout();
    EXPECT_FALSE(kit->isLoggedIn());
    EXPECT_FALSE(tokenFileExists());
    // The second "login" comes from launch() restoring the token, with no password given. The
    // logout carries its reason, "player", as opposed to "connection" when the server ends the
    // session.
    EXPECT_EQ(recorder.notices, (std::vector<std::string>{"login", "login", "logout:player"}));
    // Logging out takes effect locally at once, as checked above with no pumping; the request to
    // the server follows on its own.
    ASSERT_TRUE(pumpUntil([&] {
        auto seen = requests();
        return std::find(seen.begin(), seen.end(), "DELETE /v1/session") != seen.end();
    })) << "the server is told too";
    bool allSigned = false;
    // Read after the DELETE was seen, so the check takes in the logout request too.
    requests(&allSigned);
    EXPECT_TRUE(allSigned) << "every request passed the server's own signature check";
}

TEST_F(HttpKitTest, LoginFailuresSayWhyAndLeaveNoSession) {
    ASSERT_TRUE(server.running());
    auto kit = makeKit();
    kit->launch();
    ASSERT_TRUE(loginAndWait(*kit, {"Ann", "right", true}).ok());
    kit->logout();
    // Clears the notices of the setup, so that the empty list expected after the loop proves that
    // failed logins post none.
    recorder.notices.clear();

    // The setup left a player "Ann" behind, so "ann" is a conflict: names are compared without
    // regard to case. Bad input, refusals, a lost connection, a server error and an unreadable
    // answer each have their own error. Messages are matched by their beginning only, which leaves
    // room for further detail after them.
    const struct {
        plus::LoginRequest request;
        const char* control;
        KitError error;
        const char* message;
    } cases[] = {
        {{"Ann", "wrong", false}, "{}", KitError::Refused, "Wrong gamer name or password."},
        {{"ann", "other", true}, "{}", KitError::Conflict, "That gamer name is taken."},
        {{"Ann", "", false}, "{}", KitError::Invalid, "Please enter your password."},
        {{"Ann", "right", false}, R"({"rules": [{"path_prefix": "/v1/session", "drop": true}]})", KitError::Network,
         "The network could not be reached: the exchange with the server failed"},
        {{"Ann", "right", false}, R"({"rules": [{"path_prefix": "/v1/session", "status": 500}]})", KitError::Server,
         "The network answered with status 500."},
        {{"Ann", "right", false}, R"({"rules": [{"path_prefix": "/v1/session", "body": "{\"user\": 3}"}]})",
         KitError::Malformed, "The network's answer was not understood."},
        {{"Ann", "right", false}, R"({"rules": [{"path_prefix": "/v1/session", "delay": 4}]})", KitError::Network,
         "The network could not be reached: the server did not answer within 2 s"},
    };
    for (const auto& c : cases) {
        control(c.control);
        auto result = loginAndWait(*kit, c.request);
        EXPECT_EQ(result.error, c.error) << c.message;
        EXPECT_TRUE(result.message.starts_with(c.message)) << result.message;
        EXPECT_FALSE(kit->isLoggedIn());
        EXPECT_FALSE(tokenFileExists()) << c.message;
    }
    EXPECT_TRUE(recorder.notices.empty());
    control("{}");
    // With the rules lifted, the same account works again, in yet another spelling, so none of the
    // failures left the kit stuck.
    EXPECT_TRUE(loginAndWait(*kit, {"ANN", "right", false}).ok());
}

TEST_F(HttpKitTest, WithoutAClientKeyNothingIsSent) {
    ASSERT_TRUE(server.running());
    // Set before the kit is made and launched, so the kit never sees a usable secret. The login
    // must then fail locally with NotConfigured.
    delegate->secret = "";
    auto kit = makeKit();
    kit->launch();
    auto result = loginAndWait(*kit, {"Ann", "pw", true});
    EXPECT_EQ(result.error, KitError::NotConfigured);
    EXPECT_EQ(result.message, "The game has no client key for the network: see [plus] in online.conf.");
    // Gives a request sent by mistake the time to reach the log; checking at once could miss it.
    pump(10);
    EXPECT_TRUE(requests().empty());
}

TEST_F(HttpKitTest, DataRoundTripsAndOnlyAnExplicitNullIsNothingStored) {
    ASSERT_TRUE(server.running());
    auto kit = makeKit();
    kit->launch();
    ASSERT_TRUE(loginAndWait(*kit, {"Ann", "pw", true}).ok());
    const plus::User ann = *kit->currentUser();

    auto answer = fetchAndWait(*kit, ann, "userdata");
    EXPECT_TRUE(answer.result.ok()) << answer.result.message;
    // Success with nothing stored is an answer of its own: the game may start afresh on it, but
    // must not do so after a failed fetch.
    EXPECT_FALSE(answer.stored);

    // Large and binary: as 7 is odd, i * 7 cut to a byte runs through all 256 values, zero
    // included. For example, i = 37 gives 259, stored as 3. A text conversion or an early stop at
    // a zero byte would show up.
    std::vector<unsigned char> blob(300000);
    for (std::size_t i = 0; i < blob.size(); ++i)
        blob[i] = static_cast<unsigned char>(i * 7);
    ASSERT_TRUE(storeAndWait(*kit, ann, "userdata", blob).ok());
    answer = fetchAndWait(*kit, ann, "userdata");
    EXPECT_TRUE(answer.stored);
    EXPECT_EQ(answer.bytes, blob);

    // The blob is on the server throughout, so "nothing stored" would be false in each case. A 404
    // is an error, not an empty answer, and so is a reply without the "data" member; only a null
    // written out means that nothing is there.
    const struct {
        const char* control;
        KitError error;
    } failures[] = {
        {R"({"rules": [{"path_prefix": "/v1/players", "status": 500}]})", KitError::Server},
        {R"({"rules": [{"path_prefix": "/v1/players", "status": 404}]})", KitError::Invalid},
        {R"({"rules": [{"path_prefix": "/v1/players", "body": "not json"}]})", KitError::Malformed},
        {R"({"rules": [{"path_prefix": "/v1/players", "body": "{\"key\": \"userdata\"}"}]})", KitError::Malformed},
        {R"({"rules": [{"path_prefix": "/v1/players", "body": "{\"data\": \"***\"}"}]})", KitError::Malformed},
        {R"({"rules": [{"path_prefix": "/v1/players", "body_size": 3000000}]})", KitError::Malformed},
        {R"({"rules": [{"path_prefix": "/v1/players", "drop": true}]})", KitError::Network},
    };
    for (const auto& f : failures) {
        control(f.control);
        answer = fetchAndWait(*kit, ann, "userdata");
        EXPECT_EQ(answer.result.error, f.error) << f.control;
        EXPECT_FALSE(answer.stored) << "a failed fetch never reads as nothing stored";
        EXPECT_TRUE(answer.bytes.empty());
        EXPECT_TRUE(kit->isLoggedIn()) << "a failure of the connection ends no session";
    }
    EXPECT_TRUE(recorder.notices == std::vector<std::string>{"login"});
}

TEST_F(HttpKitTest, ASessionTheServerNoLongerKnowsEndsWithTheConnectionReason) {
    ASSERT_TRUE(server.running());
    auto kit = makeKit();
    kit->launch();
    ASSERT_TRUE(loginAndWait(*kit, {"Ann", "pw", true}).ok());
    const plus::User ann = *kit->currentUser();
    // Unlike the 500s and dropped connections above, which leave the session alone, a refusal of
    // the token ends it, deletes the token file and posts "connection" as the reason.
    control(R"({"revoked": true})");
    EXPECT_EQ(fetchAndWait(*kit, ann, "userdata").result.error, KitError::Refused);
    EXPECT_FALSE(kit->isLoggedIn());
    EXPECT_FALSE(tokenFileExists()) << "the next launch is logged out too";
    EXPECT_EQ(recorder.notices, (std::vector<std::string>{"login", "logout:connection"}));

    kit = makeKit();
    kit->launch();
    EXPECT_FALSE(kit->isLoggedIn());
}

TEST_F(HttpKitTest, ScoresGoUpAndComeBackFewestFirst) {
    ASSERT_TRUE(server.running());
    auto kit = makeKit();
    kit->launch();
    for (auto [name, points] : {std::pair{"Ann", 12}, std::pair{"Bob", 4}, std::pair{"Cid", 8}}) {
        // Each login takes over from the previous player without a logout, and the score is
        // submitted for the user current at that moment.
        ASSERT_TRUE(loginAndWait(*kit, {name, "pw", true}).ok());
        kit->submitScore(*kit->currentUser(), 3, static_cast<std::uint64_t>(points));
    }
    // submitScore gives no result to wait for, so the server's log is the only sign of arrival.
    // Reading the board sooner could find fewer than three entries.
    ASSERT_TRUE(pumpUntil([&] {
        auto seen = requests();
        return std::count(seen.begin(), seen.end(), "POST /v1/leaderboards/3/scores") == 3;
    }));
    // Board 3, at most two entries, from offset 0. Points 12, 4 and 8 sort to 4, 8, 12, so the
    // page holds Bob and then Cid at rank 2, while the total still counts all three.
    auto answer = scoresAndWait(*kit, 3, 2, 0);
    ASSERT_TRUE(answer.result.ok()) << answer.result.message;
    EXPECT_EQ(answer.total, 3u);
    ASSERT_EQ(answer.items.size(), 2u);
    EXPECT_EQ(answer.items[0].gamerName, "Bob");
    EXPECT_EQ(answer.items[0].points, 4u);
    EXPECT_EQ(answer.items[1].rank, 2u);

    kit->logout();
    // Offset 2 skips Bob and Cid and leaves Ann's 12 points, the most and therefore last.
    answer = scoresAndWait(*kit, 3, 1, 2);
    ASSERT_TRUE(answer.result.ok()) << "leaderboards are public";
    ASSERT_EQ(answer.items.size(), 1u);
    EXPECT_EQ(answer.items[0].gamerName, "Ann");

    control(R"({"rules": [{"path_prefix": "/v1/leaderboards", "body": "{\"total\": 1, \"items\": [{\"points\": -1}]}"}]})");
    // One entry with negative points makes the whole answer malformed; it isn't turned into a huge
    // unsigned number.
    EXPECT_EQ(scoresAndWait(*kit, 3, 1, 0).result.error, KitError::Malformed);
}

TEST_F(HttpKitTest, UnlocksNotConfirmedAreSentAgainAtTheNextLaunch) {
    ASSERT_TRUE(server.running());
    auto kit = makeKit();
    kit->launch();
    kit->unlockAchievement(2); // nobody logged in: kept here
    EXPECT_TRUE(kit->isAchievementUnlocked(2));
    ASSERT_TRUE(loginAndWait(*kit, {"Ann", "pw", true}).ok());
    const plus::User ann = *kit->currentUser();
    EXPECT_TRUE(kit->isAchievementUnlocked(2));
    // The unlock made before anyone logged in now belongs to Ann and is sent under her id without
    // a further call by the game.
    ASSERT_TRUE(pumpUntil([&] {
        auto seen = requests();
        return std::find(seen.begin(), seen.end(), "PUT /v1/players/" + ann.id + "/achievements/2") != seen.end();
    }));

    // Only PUT requests fail, so the session stays usable and just the unlock goes unconfirmed.
    control(R"({"rules": [{"method": "PUT", "path_prefix": "/v1/players", "status": 503}]})");
    kit->unlockAchievement(5);
    EXPECT_TRUE(kit->isAchievementUnlocked(5)) << "unlocked at once for the game";
    const std::string put5 = "PUT /v1/players/" + ann.id + "/achievements/5";
    ASSERT_TRUE(pumpUntil([&] {
        auto seen = requests();
        return std::count(seen.begin(), seen.end(), put5) == 1;
    }));
    // The log can show the request before the kit has handled the 503; pumping lets that answer
    // arrive before the kit is replaced.
    pump(10);

    control("{}");
    kit = makeKit(); // the next run: 5 is still unconfirmed and goes again
    kit->launch();
    // Checked straight after launch, so the unlock has to come from what the previous kit kept on
    // disk.
    EXPECT_TRUE(kit->isAchievementUnlocked(5));
    ASSERT_TRUE(pumpUntil([&] {
        auto seen = requests();
        // The count spans both kits: one attempt was answered with 503, and the second is the
        // repeat at launch.
        return std::count(seen.begin(), seen.end(), put5) == 2;
    }));

    // A new login finds the player's unlocks again.
    kit->logout();
    ASSERT_TRUE(loginAndWait(*kit, {"Ann", "pw", false}).ok());
    // Polls because the player's unlocks may become known only after the login itself has
    // finished.
    ASSERT_TRUE(pumpUntil([&] { return kit->isAchievementUnlocked(2) && kit->isAchievementUnlocked(5); }))
        << kit->isLoggedIn() << kit->isAchievementUnlocked(2) << kit->isAchievementUnlocked(5) << "\n"
        << ::testing::PrintToString(requests());
}

// Two players on one computer. The server ends Ann's session; the game keeps showing her progress, so
// what is unlocked from it (as the game does right after such a logout) is hers: it survives a restart,
// is never handed to Bob, who logs in next, and reaches the server at Ann's next login.
TEST_F(HttpKitTest, AwardsEarnedAfterAConnectionLogoutStayWithTheirPlayer) {
    ASSERT_TRUE(server.running());
    auto kit = makeKit();
    kit->launch();
    ASSERT_TRUE(loginAndWait(*kit, {"Bob", "pw", true}).ok());
    const plus::User bob = *kit->currentUser();
    // Bob is created first so that his id is known, then logged out so that Ann is the last player
    // before the session is lost.
    kit->logout();
    ASSERT_TRUE(loginAndWait(*kit, {"Ann", "pw", true}).ok());
    const plus::User ann = *kit->currentUser();
    kit->unlockAchievement(3);
    const std::string annPut3 = "PUT /v1/players/" + ann.id + "/achievements/3";
    // Award 3 has to reach the server before the session is revoked; 5 and 6 are then the ones
    // unlocked with no session to send them.
    ASSERT_TRUE(pumpUntil([&] {
        auto seen = requests();
        return std::find(seen.begin(), seen.end(), annPut3) != seen.end();
    }));

    control(R"({"revoked": true})");
    // The kit learns of the revoked session only from a refused request, so any fetch will do; the
    // result that matters is the logout checked next.
    fetchAndWait(*kit, ann, "userdata");
    ASSERT_FALSE(kit->isLoggedIn());
    control("{}");
    EXPECT_TRUE(kit->isAchievementUnlocked(3)) << "Ann's progress is still shown, and so are her awards";
    kit->unlockAchievement(3); // the game's pass over Ann's progress after the logout
    kit->unlockAchievement(5);
    EXPECT_TRUE(kit->isAchievementUnlocked(5));

    kit = makeKit(); // a restart: still Ann's progress on screen
    kit->launch();
    EXPECT_TRUE(kit->isAchievementUnlocked(5));
    // Nobody is logged in here either, yet 6 must count as Ann's: whose progress is shown has to
    // survive the restart along with the awards.
    kit->unlockAchievement(6);

    ASSERT_TRUE(loginAndWait(*kit, {"Bob", "pw", false}).ok());
    // Leaves time for a wrong upload under Bob's id to happen, so that the scan of the log at the
    // end would find it.
    pump(20);
    for (unsigned n : {3u, 5u, 6u})
        EXPECT_FALSE(kit->isAchievementUnlocked(n)) << n << " is Ann's, not Bob's";
    // A logout by the player, unlike one by the connection, also ends the tie to that player's
    // progress, so what is unlocked next has no owner until someone logs in.
    kit->logout();
    EXPECT_FALSE(kit->isAchievementUnlocked(5)) << "nobody's progress: nobody's awards";
    kit->unlockAchievement(7); // earned from nobody's progress: goes to whoever logs in next

    ASSERT_TRUE(loginAndWait(*kit, {"Ann", "pw", false}).ok());
    // Checked with no pumping after the login, so both Ann's own awards and the unowned 7 must be
    // in place once it completes.
    for (unsigned n : {3u, 5u, 6u, 7u})
        EXPECT_TRUE(kit->isAchievementUnlocked(n)) << n;
    ASSERT_TRUE(pumpUntil([&] {
        // Award 3 isn't in this list because its upload was already seen before the session ended;
        // 5, 6 and 7 must each have gone out under Ann's id.
        auto seen = requests();
        for (unsigned n : {5u, 6u, 7u})
            if (std::find(seen.begin(), seen.end(), "PUT /v1/players/" + ann.id + "/achievements/" + std::to_string(n)) ==
                seen.end())
                return false;
        return true;
    })) << ::testing::PrintToString(requests());
    // Searches the log of the whole test for Bob's path without an award number, so an upload of
    // any award to him would fail it.
    for (const auto& request : requests())
        EXPECT_EQ(request.find("PUT /v1/players/" + bob.id + "/achievements"), std::string::npos) << request;
}

} // namespace
