// Awards over the network kit: an unlock is announced once and only once the kit keeps it; unlocks made
// while nobody is logged in are kept, given to the player who logs in and never announced again; the
// earlier format's unlocks are handed to the kit; the list's language follows the desktop's locale.

#include "online/plus/http_kit.h"
#include "online/plus/kit_fixture.h"
#include "online/plus/local_kit.h"
#include "online/net/json_value.h"
#include "online/plus/plus_awards.h"
#include "platform/plist/serialization.h"
#include "platform/ui/operation_queue.h"
#include "support/fake_server.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using platform::plist::Dictionary;
using platform::plist::Value;

// Drives PlusAwards from the outside: each test writes an award list as a plist, hands over a
// callback that answers whether an award's condition is met, and supplies either a kit or a
// folder. Awards carry two numbers that must not be mixed up: the position in the list, used by
// the PlusAwards calls and the announcements, and the network number stored as "index", used by
// the conditions and the kit. The fixture shares one condition set and one announcement recorder
// across the PlusAwards objects in a test, so their histories add up. Unlock state is read back
// through awardIsUnlocked, which follows whoever is logged in to the kit.
struct ListedAward {
    std::string name;
    long long index;
};

std::string plistText(const Value& root) {
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(platform::plist::serialize(root, platform::plist::Format::Xml, bytes));
    return {bytes.begin(), bytes.end()};
}

// The prefix marks the texts as a translation and leaves the index alone: with "DE ", "Walls Fell"
// becomes "DE Walls Fell" but keeps number 3, so both languages describe the same award.
Value awardArray(const std::vector<ListedAward>& awards, const std::string& prefix = "") {
    platform::plist::Array list;
    for (const ListedAward& award : awards)
        list.push_back(Value::dictionary({{"name", Value::string(prefix + award.name)},
                                          {"description", Value::string(prefix + "About " + award.name)},
                                          {"fbShare", Value::string(prefix + "I earned " + award.name)},
                                          {"index", Value::int64(award.index)}}));
    return Value::array(std::move(list));
}

/// Conditions answered from a set the test fills; counts the questions.
class SetConditions {
public:
    // The returned callback holds a pointer to this object, so the object must outlive every
    // PlusAwards given the callback. In return, a test can change `met` after building PlusAwards
    // and the next question sees the change.
    PlusAwards::Conditions answer() {
        return [this](unsigned index) {
            asked.push_back(index);
            return met.count(index) > 0;
        };
    }
    // Holds network numbers, not list positions: 13 here means "Done", which stands at position 2
    // in the default list.
    std::set<unsigned> met;
    std::vector<unsigned> asked;
};

/// Counts "plus_awardawarded" and keeps the positions announced.
class Announcements {
public:
    // The subscription is given `this` as its context, so the object must stay at one address
    // while it listens.
    Announcements()
        : m_subscription(plus::onAwardAwarded.getEvt(),
                         evt::Callback::fromFunction(
                             [](void* self, void* payload) {
                                 static_cast<Announcements*>(self)->positions.push_back(*static_cast<int*>(payload));
                             },
                             this)) {}
    // Declared before the subscription so that it is constructed first and destroyed last; the
    // callback then never finds the vector missing.
    std::vector<int> positions;

private:
    evt::Subscription m_subscription;
};

/// A kit whose back-end the test scripts: unlocks for the current player can be made to fail.
class ScriptedKit : public plus::Kit {
public:
    bool keepUnlocks = true;
    // Opens the protected becomeLoggedIn to tests, which is the way in here because grantLogin
    // refuses every request.
    void logIn(const plus::User& user) { becomeLoggedIn(user); }

protected:
    bool requiresPassword() const override { return false; }
    std::string description() const override { return "scripted"; }
    std::optional<plus::User> restoreSession() override { return std::nullopt; }
    void grantLogin(const plus::LoginRequest&, std::function<void(plus::KitResult, std::optional<plus::User>)> done) override {
        done(plus::KitResult::failure(plus::KitError::Refused, "no"), std::nullopt);
    }
    bool forgetSession(plus::LogoutReason) override { return true; }
    void readData(const plus::User&, const std::string&, DataFn) override {}
    void writeData(const plus::User&, const std::string&, std::vector<unsigned char>, int, ResultFn) override {}
    void sendScore(const plus::User&, unsigned, std::uint64_t) override {}
    void readTopScores(unsigned, unsigned, unsigned, ScoresFn) override {}
    std::set<unsigned> unlockedAchievements() const override { return m_unlocked; }
    // All or nothing: on refusal the set is untouched, so a later attempt starts from the same
    // state. The set is not split by player, so tests that switch players need another kit.
    bool recordUnlocks(const std::set<unsigned>& numbers) override {
        if (!keepUnlocks)
            return false;
        m_unlocked.insert(numbers.begin(), numbers.end());
        return true;
    }
    std::set<unsigned> pendingUnlocks() const override { return m_pending; }
    // Replaces the whole set instead of adding to it, and lives in memory only, so nothing here
    // survives a restart.
    void setPendingUnlocks(const std::set<unsigned>& numbers) override { m_pending = numbers; }

private:
    std::set<unsigned> m_unlocked;
    std::set<unsigned> m_pending;
};

class PlusAwardsTest : public kit_test::KitFixture {
protected:
    // The default numbers 3, 31 and 13 sit at positions 0, 1 and 2 and are out of order, so code
    // that confuses number with position, or sorts the list, fails the checks. Each call writes
    // the same awards.plist again.
    std::string list(const std::vector<ListedAward>& awards = {{"Walls Fell", 3}, {"Poked", 31}, {"Done", 13}}) {
        return dir.write("awards.plist", plistText(Value::dictionary({{"en", awardArray(awards)}})));
    }

    test::TempDir dir;
    SetConditions conditions;
    Announcements announced;
};

TEST_F(PlusAwardsTest, AnAwardEarnedLoggedOutIsAnnouncedOnceAndJoinsThePlayersSetAtLogin) {
    auto kit = std::make_shared<plus::LocalKit>(dir.file("plus"));
    kit->launch();
    PlusAwards awards(list(), conditions.answer(), kit);
    conditions.met = {13};
    for (int level = 0; level < 3; ++level) // three levels won
        awards.unlockAnyPendingAwards();
    EXPECT_EQ(announced.positions, std::vector<int>{2});
    EXPECT_TRUE(awards.awardIsUnlocked(2));
    // The first pass asks 3, 31 and 13; 13 is met and unlocks, so the second and third passes ask
    // only 3 and 31, making seven questions.
    EXPECT_EQ(conditions.asked, (std::vector<unsigned>{3, 31, 13, 3, 31, 3, 31})) << "an unlocked award is not asked";

    // Kept on this computer across a restart of the game.
    PlusAwards restarted(list(), conditions.answer(), std::make_shared<plus::LocalKit>(dir.file("plus")));
    EXPECT_TRUE(restarted.awardIsUnlocked(2));

    // The last field asks for the account to be created, so it is true for a player's first login
    // and false when Ann returns below.
    ASSERT_TRUE(loginAndWait(*kit, {"Ann", "", true}).ok());
    EXPECT_TRUE(awards.awardIsUnlocked(2)) << "the player's set holds it now";
    awards.unlockAnyPendingAwards();
    EXPECT_EQ(announced.positions, std::vector<int>{2}) << "not announced again after the login";

    // Earned while logged in: the player's; another player who logs in later has not earned it.
    conditions.met.insert(3);
    awards.unlockAnyPendingAwards();
    EXPECT_EQ(announced.positions, (std::vector<int>{2, 0}));
    kit->logout();
    ASSERT_TRUE(loginAndWait(*kit, {"Bob", "", true}).ok());
    // The condition set still holds 3 and 13, so this shows that the answer comes from the current
    // player's unlocks and not from the conditions. It relies on no unlockAnyPendingAwards call
    // while Bob is logged in.
    EXPECT_FALSE(awards.awardIsUnlocked(0));
    EXPECT_FALSE(awards.awardIsUnlocked(2)) << "the offline unlock went to Ann alone";
    kit->logout();
    ASSERT_TRUE(loginAndWait(*kit, {"Ann", "", false}).ok());
    EXPECT_TRUE(awards.awardIsUnlocked(0));
    EXPECT_TRUE(awards.awardIsUnlocked(2));
}

TEST_F(PlusAwardsTest, AnUnlockTheKitCannotKeepIsNotAnnouncedAndIsTriedAgain) {
    auto kit = std::make_shared<ScriptedKit>();
    // Login comes first because keepUnlocks only affects recordUnlocks, the current player's set;
    // the pending set used while logged out cannot refuse.
    kit->logIn({"p1", "Ann"});
    kit->keepUnlocks = false;
    PlusAwards awards(list(), conditions.answer(), kit);
    conditions.met = {31};
    awards.unlockAnyPendingAwards();
    EXPECT_FALSE(awards.awardIsUnlocked(1));
    EXPECT_TRUE(announced.positions.empty());
    EXPECT_FALSE(awards.unlockPendingAwardByName("Poked"));

    kit->keepUnlocks = true;
    EXPECT_TRUE(awards.unlockPendingAwardByName("Poked")) << "the next chance keeps it";
    EXPECT_EQ(announced.positions, std::vector<int>{1});
    EXPECT_FALSE(awards.unlockPendingAwardByName("Poked")) << "once";
    // Takes a list position, so 1 is "Poked" again; unlocking it directly must not add a second
    // announcement.
    awards.unlockAward(1);
    EXPECT_EQ(announced.positions, std::vector<int>{1});
}

TEST_F(PlusAwardsTest, UnlockingByNameAsksOnlyTheNamedAwardAndPublishesItsListPosition) {
    auto kit = std::make_shared<ScriptedKit>();
    PlusAwards awards(list({{"Twin", 7}, {"Other", 8}, {"Twin", 9}}), conditions.answer(), kit);
    EXPECT_EQ(awards.findAwardIndexByName("Twin"), 0u) << "the first of two with one name";
    EXPECT_FALSE(awards.unlockPendingAwardByName("Nobody"));
    EXPECT_TRUE(conditions.asked.empty()) << "no award, no question";
    EXPECT_FALSE(awards.unlockPendingAwardByName("Other"));
    EXPECT_EQ(conditions.asked, std::vector<unsigned>{8});
    conditions.met = {8};
    EXPECT_TRUE(awards.unlockPendingAwardByName("Other"));
    EXPECT_EQ(announced.positions, std::vector<int>{1}) << "the list position, not the network number";
    EXPECT_EQ(awards.plusIndexForAward(1), 8u);
}

TEST_F(PlusAwardsTest, TheEarlierFormatsUnlocksAreHandedToTheKitOnceAndNotAnnounced) {
    const std::string folder = dir.file("earlier");
    std::filesystem::create_directories(folder);
    // The stream is a temporary, closed at the end of the statement, so the file is complete on
    // disk before PlusAwards looks for it. Numbers 3 and 13 match positions 0 and 2, while -4 and
    // "x" match no award and must not stop the valid entries from being taken.
    std::ofstream(folder + "/unlocked.plist")
        << plistText(Value::dictionary({{"unlocked", Value::array({Value::int64(3), Value::int64(13),
                                                                   Value::int64(-4), Value::string("x")})}}));
    PlusAwards awards(list(), conditions.answer(), folder);
    EXPECT_TRUE(awards.awardIsUnlocked(0));
    EXPECT_FALSE(awards.awardIsUnlocked(1));
    EXPECT_TRUE(awards.awardIsUnlocked(2));
    EXPECT_TRUE(announced.positions.empty());
    EXPECT_FALSE(std::filesystem::exists(folder + "/unlocked.plist")) << "handed over: gone";

    // The earlier file is gone by now, so the unlock can only come from what the kit stored in the
    // folder.
    PlusAwards again(list(), conditions.answer(), folder);
    EXPECT_TRUE(again.awardIsUnlocked(0)) << "kept by the kit";

    // A damaged file is set aside, never read as a list of unlocks.
    std::ofstream(folder + "/unlocked.plist") << "<plist><dict><key>unlocked";
    PlusAwards damaged(list(), conditions.answer(), folder);
    EXPECT_FALSE(std::filesystem::exists(folder + "/unlocked.plist"));
    EXPECT_TRUE(damaged.awardIsUnlocked(0));
}

TEST_F(PlusAwardsTest, TheListFollowsTheDesktopsLanguageAndFallsBackToEnglish) {
    const std::string path =
        dir.write("awards.plist", plistText(Value::dictionary({{"en", awardArray({{"Walls Fell", 3}})},
                                                               {"de", awardArray({{"Walls Fell", 3}}, "DE ")}})));
    const char* saved = std::getenv("LANGUAGE");
    // Copied at once because setenv may invalidate the pointer from getenv; afterwards `saved` is
    // only tested for null, which tells an unset variable from an empty one.
    const std::string keep = saved ? saved : "";
    // "de_DE" has no list of its own and falls to "de"; "fr:de" is a priority list whose first
    // entry is absent, so the second is used; "fr" alone leaves only English.
    const struct {
        const char* language;
        const char* expected;
        const char* name;
    } cases[] = {{"de_DE", "de", "DE Walls Fell"}, {"fr:de", "de", "DE Walls Fell"}, {"fr", "en", "Walls Fell"}};
    auto kit = std::make_shared<ScriptedKit>();
    for (const auto& c : cases) {
        // Must precede the construction below, since each case builds a new PlusAwards to pick its
        // language afresh.
        setenv("LANGUAGE", c.language, 1);
        PlusAwards awards(path, conditions.answer(), kit);
        EXPECT_EQ(awards.language(), c.expected) << c.language;
        EXPECT_EQ(awards.localizedNameForAward(0), c.name) << c.language;
        EXPECT_EQ(awards.findAwardIndexByName(c.name), 0u);
    }
    // The loop uses EXPECT and not ASSERT, so a failed case still reaches this restore and cannot
    // leak its language into later tests.
    if (saved)
        setenv("LANGUAGE", keep.c_str(), 1);
    else
        unsetenv("LANGUAGE");

    PlusAwards none(dir.file("missing.plist"), conditions.answer(), kit);
    EXPECT_EQ(none.count(), 0u);
    none.unlockAnyPendingAwards();
    EXPECT_TRUE(conditions.asked.empty());
}

/// The HTTP kit against the fake server: an award earned while logged out reaches the server for the
/// player who logs in.
TEST_F(PlusAwardsTest, OverTheNetworkAnOfflineUnlockIsSentForThePlayerWhoLogsIn) {
    test::FakeServer server("fake_plus_server.py", {"--client-key", "ck", "--client-secret", "cs", "--log",
                                                    "{dir}/log.jsonl", "--control", "{dir}/control.json"});
    ASSERT_TRUE(server.running());
    // Declared before the client, which works on it, so that it is destroyed after the client.
    platform::ui::OperationQueue queue{2};
    net::HttpClient client(queue);
    auto delegate = std::make_shared<kit_test::TestDelegate>();
    {
        auto kit = std::make_shared<plus::HttpKit>(server.url("/"), online::TokenStore(dir.file("tokens")), client,
                                                   dir.file("plus"));
        kit->setDelegate(delegate);
        kit->setTimeout(2);
        kit->launch();
        PlusAwards awards(list(), conditions.answer(), kit);
        conditions.met = {31};
        awards.unlockAnyPendingAwards();
        EXPECT_EQ(announced.positions, std::vector<int>{1});

        ASSERT_TRUE(loginAndWait(*kit, {"Ann", "secret", true}).ok());
        // The id is known only after login, and the path ends in network number 31, not in
        // position 1.
        const std::string put = "PUT /v1/players/" + kit->currentUser()->id + "/achievements/31";
        // The upload may still be on its way when login completes, so the run loop is pumped and
        // the log read again until the request appears. Lines that do not parse are skipped.
        EXPECT_TRUE(pumpUntil([&] {
            for (const auto& line : server.lines("log.jsonl"))
                if (auto v = net::JsonValue::parse(line))
                    if (v->stringAt("method").value_or("") + " " + v->stringAt("path").value_or("") == put)
                        return true;
            return false;
        })) << "the server was told";
        awards.unlockAnyPendingAwards();
        EXPECT_EQ(announced.positions, std::vector<int>{1});
        EXPECT_TRUE(awards.awardIsUnlocked(1));
    }
    // The inner block has already released the test's kit and awards; cancelling and then waiting
    // makes sure no operation is still running when the client and queue are destroyed.
    client.cancelAll();
    queue.waitUntilAllOperationsAreFinished();
}

} // namespace
