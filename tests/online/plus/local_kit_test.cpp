/*
 * Checks the file-backed kit from outside, through its answers, its notices and the files it
 * leaves on disk. A request is answered from the main run loop, so a test either waits with the
 * fixture's helpers or pumps by hand when the order matters. A restart is played by making a
 * second kit over the same directory. The tests of damaged or altered files edit a player's file
 * behind the kit's back, then look at the answer, at the log and at what is on disk afterwards.
 */
#include "core/storage/digest.h"
#include "core/storage/salt.h"
#include "kit_fixture.h"
#include "online/plus/local_kit.h"
#include "online/plus/plist_file.h"
#include "platform/log.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sys/stat.h>

namespace {

using kit_test::bytes;
using plus::KitError;
using plus::LocalKit;
using plus::LoginRequest;

class LocalKitTest : public kit_test::KitFixture {
protected:
    // Does not launch the kit, so a test can look at it before. Each call uses the same directory:
    // a second kit finds what the first one saved, as the next run of the game would.
    std::shared_ptr<LocalKit> makeKit() {
        auto kit = std::make_shared<LocalKit>(dir.file("plus"));
        kit->setDelegate(delegate);
        return kit;
    }
    test::TempDir dir;
    std::shared_ptr<kit_test::TestDelegate> delegate = std::make_shared<kit_test::TestDelegate>();
    // Outlives the single kits of a test, so the notices of all simulated runs end up in one list.
    kit_test::NoticeRecorder recorder;
};

// Walks through three runs over one directory and checks the state and the notices after each
// step. Repeated launches and logouts are included because they must do nothing the second time.
TEST_F(LocalKitTest, ALoginLastsAcrossARestartUntilThePlayerLogsOut) {
    auto kit = makeKit();
    kit->launch();
    EXPECT_FALSE(kit->isLoggedIn());
    EXPECT_TRUE(recorder.notices.empty());

    std::vector<std::string> seenAtAnswer;
    std::optional<plus::KitResult> result;
    // The name has spaces around it on purpose; the user below must be plain "Ann".
    kit->login({"  Ann  ", "", false}, [&](const plus::KitResult& r) {
        result = r;
        // Copies the notices at the moment of the answer, since the order of notice and answer
        // could not be told afterwards.
        seenAtAnswer = recorder.notices;
    });
    EXPECT_FALSE(result) << "answers never arrive during the call";
    pump();
    ASSERT_TRUE(result && result->ok()) << (result ? result->message : "");
    EXPECT_EQ(seenAtAnswer, std::vector<std::string>{"login"}) << "the notice goes out before the answer";
    ASSERT_TRUE(kit->currentUser());
    EXPECT_EQ(kit->currentUser()->gamerName, "Ann");
    const std::string id = kit->currentUser()->id;

    struct stat st {};
    ASSERT_EQ(::stat(dir.file("plus/players.plist").c_str(), &st), 0);
    // The mask 077 picks the rights of group and others: 0600 gives 0 and passes, while 0644 would
    // leave 044 and fail.
    EXPECT_EQ(st.st_mode & 077, 0u) << "the kit's files are the player's own";

    // Making a kit restores nothing yet; the saved login comes back with launch, which also sends
    // a second "login" notice.
    kit = makeKit(); // the next run
    EXPECT_FALSE(kit->isLoggedIn());
    kit->launch();
    ASSERT_TRUE(kit->isLoggedIn());
    EXPECT_EQ(kit->currentUser()->id, id);
    kit->launch();
    EXPECT_EQ(recorder.notices, (std::vector<std::string>{"login", "login"})) << "launch works once";

    kit->logout();
    EXPECT_FALSE(kit->isLoggedIn());
    // Nobody is logged in any more, so this adds no second "logout:player" to the list.
    kit->logout();
    EXPECT_EQ(recorder.notices, (std::vector<std::string>{"login", "login", "logout:player"}));
    kit = makeKit();
    kit->launch();
    EXPECT_FALSE(kit->isLoggedIn()) << "a logout lasts too";
}

TEST_F(LocalKitTest, PlayersAreFoundByNameAndMadeWhenNew) {
    auto kit = makeKit();
    kit->launch();
    ASSERT_TRUE(loginAndWait(*kit, {"Ann", "", false}).ok());
    // A copy, because the kit's current user changes with the next login.
    const plus::User ann = *kit->currentUser();
    ASSERT_TRUE(loginAndWait(*kit, {"Bob", "", false}).ok());
    EXPECT_NE(kit->currentUser()->id, ann.id);
    // Logging in over another player logs that one out first, which is where the two
    // "logout:player" entries in the list below come from.
    ASSERT_TRUE(loginAndWait(*kit, {"ANN", "", false}).ok());
    EXPECT_EQ(*kit->currentUser(), ann) << "names compare without case";
    EXPECT_EQ(kit->knownPlayers().size(), 2u);
    EXPECT_EQ(recorder.notices,
              (std::vector<std::string>{"login", "logout:player", "login", "logout:player", "login"}));
    EXPECT_TRUE(plus::isValidUserId(ann.id));
}

// Tries the edges of the name rule: 24 letters pass and 25 fail, blanks alone count as empty, and
// control characters are refused. Bytes that are not valid UTF-8 are refused as well.
TEST_F(LocalKitTest, GamerNamesMustBePrintableAndShort) {
    auto kit = makeKit();
    kit->launch();
    // The last two are broken UTF-8: 0xFF and 0xFE never occur in it, and 0xC0 0xAF is an overlong
    // form of the slash. The good name further down holds 0xC3 0xAB, a proper two-byte letter.
    for (const std::string& bad : {std::string(""), std::string("   "), std::string(25, 'a'), std::string("a\nb"),
                                  std::string("tab\tbed"), std::string("\xff\xfe"), std::string("\xc0\xaf")}) {
        auto result = loginAndWait(*kit, {bad, "", false});
        EXPECT_EQ(result.error, KitError::Invalid) << bad;
        EXPECT_FALSE(kit->isLoggedIn());
    }
    for (const std::string& good : {std::string(24, 'a'), std::string("Zo\xc3\xab & Co."), std::string("x")})
        EXPECT_TRUE(plus::isValidGamerName(good)) << good;
    // A refused name must leave no trace, so not even a login that is undone at once would pass.
    EXPECT_TRUE(recorder.notices.empty());
}

TEST_F(LocalKitTest, DataIsThePlayersOwnAndNothingStoredIsSaidExplicitly) {
    auto kit = makeKit();
    kit->launch();
    ASSERT_TRUE(loginAndWait(*kit, {"Ann", "", false}).ok());
    const plus::User ann = *kit->currentUser();

    // Nothing has been stored yet: the request itself succeeds and only the stored flag says there
    // is no value, so a caller can tell this from a failed read.
    auto answer = fetchAndWait(*kit, ann, "userdata");
    EXPECT_TRUE(answer.result.ok());
    EXPECT_FALSE(answer.stored);
    EXPECT_EQ(answer.user, ann);

    // The explicit length 7 keeps the zero byte in the middle; without it the string would end
    // after "bin".
    ASSERT_TRUE(storeAndWait(*kit, ann, "userdata", bytes(std::string("bin\0ary", 7))).ok());
    answer = fetchAndWait(*kit, ann, "userdata");
    EXPECT_TRUE(answer.stored);
    EXPECT_EQ(answer.bytes, bytes(std::string("bin\0ary", 7)));

    // Never logged in to this kit. The key is a good one, so the refusal can only be about the
    // player.
    const plus::User stranger{"0123456789abcdef", "Eve"};
    EXPECT_EQ(fetchAndWait(*kit, stranger, "userdata").result.error, KitError::NotLoggedIn);
    EXPECT_EQ(storeAndWait(*kit, stranger, "userdata", bytes("x")).error, KitError::NotLoggedIn);
    // A key that looks like a path is refused as invalid, although the player is the right one.
    EXPECT_EQ(storeAndWait(*kit, ann, "../x", bytes("x")).error, KitError::Invalid);
    // One byte above the limit, the smallest size that must be refused.
    EXPECT_EQ(storeAndWait(*kit, ann, "big", std::vector<unsigned char>(plus::kMaxDataBytes + 1)).error,
              KitError::Invalid);

    kit->logout();
    // The same user and key worked a moment ago; the logout alone closes access.
    EXPECT_EQ(fetchAndWait(*kit, ann, "userdata").result.error, KitError::NotLoggedIn);
}

TEST_F(LocalKitTest, ADamagedFileFailsItsRequestsAndIsNeverWrittenOver) {
    auto kit = makeKit();
    kit->launch();
    ASSERT_TRUE(loginAndWait(*kit, {"Ann", "", false}).ok());
    const plus::User ann = *kit->currentUser();
    const std::string file = dir.file("plus/player-" + ann.id + ".plist");
    // Written while the kit is running, so the test also relies on the kit reading the file again
    // for the request.
    dir.write("plus/player-" + ann.id + ".plist", "damaged");
    platform::LogCapture log;
    auto answer = fetchAndWait(*kit, ann, "userdata");
    EXPECT_EQ(answer.result.error, KitError::Storage) << "a failed read is not \"nothing stored\"";
    EXPECT_FALSE(answer.stored);
    // A store has to read the old file first. Since that fails, the store fails too, and the
    // comparison below shows that the bytes on disk were left alone.
    EXPECT_EQ(storeAndWait(*kit, ann, "userdata", bytes("new")).error, KitError::Storage);
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "damaged");
    EXPECT_TRUE(log.contains("is damaged"));
}

/// The player's data holds the progress copy the game merges into its signed save: the kit signs it as
/// the save is signed, and hands out nothing that fails the check; the file is kept beside it for a look
/// and the achievements stay the player's.
TEST_F(LocalKitTest, DataIsSignedAndDataThatFailsItsCheckIsKeptAsideNeverHandedOut) {
    using platform::plist::Dictionary;
    using platform::plist::Value;
    auto kit = makeKit();
    kit->launch();
    ASSERT_TRUE(loginAndWait(*kit, {"Ann", "", false}).ok());
    const plus::User ann = *kit->currentUser();
    const std::string file = dir.file("plus/player-" + ann.id + ".plist");
    // Expects a readable file at each call, so it also checks that the kit never leaves a broken
    // one in the cases below.
    auto readFile = [&] {
        Dictionary root;
        EXPECT_EQ(plus::readPlistFile(file, root), plus::PlistRead::Ok);
        return root;
    };
    // Writes the dictionary as it is, without signing it again; a change made in a case therefore
    // no longer fits the old checksum.
    auto writeFile = [&](const Dictionary& root) { ASSERT_TRUE(plus::writePlistFile(file, root)); };
    auto keptAside = [&] {
        int count = 0;
        // Counts the names that begin with this prefix: rfind from position 0 can match only at
        // the start, and each true adds 1. What follows the prefix differs from copy to copy and
        // is not checked.
        for (const auto& entry : std::filesystem::directory_iterator(dir.file("plus")))
            count += entry.path().filename().string().rfind("player-" + ann.id + ".plist.untrusted.corrupt.", 0) == 0;
        return count;
    };

    ASSERT_TRUE(storeAndWait(*kit, ann, "userdata", bytes("progress")).ok());
    // Puts an achievement in the same file as the data, to see that setting the data aside does
    // not take it along.
    kit->unlockAchievement(7);
    // The untouched signed file is the starting point of each case below, so no case inherits the
    // change of the one before.
    const Dictionary signedFile = readFile();
    EXPECT_TRUE(signedFile.count("ts") && signedFile.count("checksum")) << "signed";
    EXPECT_TRUE(fetchAndWait(*kit, ann, "userdata").stored);

    const struct {
        const char* name;
        std::function<void(Dictionary&)> change;
        bool altered; ///< told as altered; a copy from before signing is told as nothing stored
    } cases[] = {
        {"the copy changed by hand",
         [](Dictionary& root) { (*root["data"].dictionaryValue())["userdata"] = Value::data(bytes("better")); },
         true},
        {"a key added by hand", [](Dictionary& root) { (*root["data"].dictionaryValue())["more"] = Value::data(bytes("x")); },
         true},
        {"the time changed", [](Dictionary& root) { root["ts"] = Value::int64(root["ts"].int64Value() + 1); }, true},
        {"the checksum gone", [](Dictionary& root) { root.erase("checksum"); }, true},
        {"the data not a dictionary", [](Dictionary& root) { root["data"] = Value::string("progress"); }, true},
        {"never signed (from before)",
         [](Dictionary& root) {
             root.erase("ts");
             root.erase("checksum");
         },
         false},
    };
    // Running total over both loops. Each case must add exactly one kept file, so an earlier one
    // is neither replaced nor counted again.
    int aside = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dictionary root = signedFile;
        c.change(root);
        writeFile(root);
        platform::LogCapture log;
        const plus::DataAnswer answer = fetchAndWait(*kit, ann, "userdata");
        // Altered data is not a failed request: the answer is ok, has no bytes, and carries the
        // altered flag where it applies.
        EXPECT_TRUE(answer.result.ok());
        EXPECT_FALSE(answer.stored);
        EXPECT_TRUE(answer.bytes.empty());
        EXPECT_EQ(answer.altered, c.altered);
        EXPECT_EQ(keptAside(), ++aside) << "the file is kept beside it";
        EXPECT_TRUE(log.contains("not used"));
        // The kit took the data out of the player's file, unlike the damaged file above, which is
        // left as it is.
        EXPECT_FALSE(readFile().count("data")) << "the data left the player's file";
        EXPECT_EQ(plus::numbersIn(readFile(), "achievements"), std::set<unsigned>{7}) << "the achievements stay";
        // A second fetch finds no data and so has nothing to report; a flag that stayed set would
        // tell the player again each time.
        EXPECT_FALSE(fetchAndWait(*kit, ann, "userdata").altered) << "told once: nothing is stored now";
    }

    // Data that fails its check, or was never signed, is never signed along with a new value: it is kept
    // aside before the save writes over it.
    const struct {
        const char* name;
        std::function<void(Dictionary&)> change;
    } beforeASave[] = {
        {"a key added by hand", [](Dictionary&) {}},
        {"never signed (from before)",
         [](Dictionary& root) {
             root.erase("ts");
             root.erase("checksum");
         }},
    };
    for (const auto& c : beforeASave) {
        SCOPED_TRACE(c.name);
        Dictionary root = signedFile;
        (*root["data"].dictionaryValue())["more"] = Value::data(bytes("x"));
        // The key added above already breaks the checksum, so the first case needs no change of
        // its own; the second also removes the signing.
        c.change(root);
        writeFile(root);
        // Stores without a fetch before it, so the check has to happen inside the store itself.
        ASSERT_TRUE(storeAndWait(*kit, ann, "userdata", bytes("new")).ok());
        EXPECT_EQ(keptAside(), ++aside);
        const auto data = readFile()["data"];
        ASSERT_TRUE(data.isDictionary());
        // Neither the added key nor anything else from the distrusted data may be carried over, as
        // it would then get a valid signature.
        EXPECT_EQ(data.dictionaryValue()->size(), 1u) << "only the value just stored";
        EXPECT_EQ(fetchAndWait(*kit, ann, "userdata").bytes, bytes("new"));
    }
}

// The checksum covers the player's id: one player's file copied over another's would give the second
// player the first one's progress, and is never handed out. A copy signed before the id was part of
// the checksum is answered as one from before copies were signed: nothing stored, nothing merged.
TEST_F(LocalKitTest, ACopyIsTiedToItsPlayer) {
    using platform::plist::Dictionary;
    using platform::plist::Value;
    auto kit = makeKit();
    kit->launch();
    ASSERT_TRUE(loginAndWait(*kit, {"Ann", "", false}).ok());
    const plus::User ann = *kit->currentUser();
    ASSERT_TRUE(storeAndWait(*kit, ann, "userdata", bytes("Ann's scores")).ok());
    kit->unlockAchievement(7);
    ASSERT_TRUE(loginAndWait(*kit, {"Bob", "", false}).ok());
    const plus::User bob = *kit->currentUser();
    ASSERT_TRUE(storeAndWait(*kit, bob, "userdata", bytes("Bob's scores")).ok());
    auto file = [&](const plus::User& user) { return dir.file("plus/player-" + user.id + ".plist"); };
    auto keptAside = [&](const plus::User& user) {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.file("plus")))
            count += entry.path().filename().string().rfind("player-" + user.id + ".plist.untrusted.corrupt.", 0) == 0;
        return count;
    };
    // Kept from before the files are mixed up; the older form of Ann's file is built from it
    // further down.
    Dictionary annsFile;
    ASSERT_EQ(plus::readPlistFile(file(ann), annsFile), plus::PlistRead::Ok);

    // Replaces Bob's file byte for byte, so data, time and checksum still fit each other and only
    // the player is wrong. Without overwrite_existing the copy would throw, because Bob's file is
    // already there.
    std::filesystem::copy_file(file(ann), file(bob), std::filesystem::copy_options::overwrite_existing);
    {
        platform::LogCapture log;
        // Bob is still the current player, so the kit reads the swapped file on his behalf.
        const plus::DataAnswer answer = fetchAndWait(*kit, bob, "userdata");
        EXPECT_TRUE(answer.result.ok());
        EXPECT_FALSE(answer.stored) << "Ann's progress is not Bob's";
        EXPECT_TRUE(answer.bytes.empty());
        EXPECT_TRUE(answer.altered) << "told as a copy changed by hand";
        EXPECT_TRUE(log.contains("was changed outside the game"));
        EXPECT_EQ(keptAside(bob), 1);
    }
    // Only the current player's data is handed out, so Ann has to log in again before her own file
    // can be read.
    ASSERT_TRUE(loginAndWait(*kit, {"Ann", "", false}).ok());
    EXPECT_EQ(fetchAndWait(*kit, ann, "userdata").bytes, bytes("Ann's scores")) << "the file's own player reads it";

    // Ann's file as the kit signed it before: the same data and time, without her id.
    Dictionary oldForm = annsFile;
    // The checksum is worked out over the data, the time and the salt alone. It is a matching one
    // for that form, so what is tested is the older form and not a broken checksum.
    const std::optional<md5::Hash> digest = storage::computeChecksum(
        *oldForm["data"].dictionaryValue(), oldForm["ts"].int64Value(), salt::getSalt(1));
    ASSERT_TRUE(digest);
    oldForm["checksum"] = Value::data({digest->bytes.begin(), digest->bytes.end()});
    ASSERT_TRUE(plus::writePlistFile(file(ann), oldForm));
    {
        platform::LogCapture log;
        const plus::DataAnswer answer = fetchAndWait(*kit, ann, "userdata");
        EXPECT_TRUE(answer.result.ok());
        EXPECT_FALSE(answer.stored);
        EXPECT_FALSE(answer.altered) << "told as nothing stored, as a copy from before signing";
        EXPECT_TRUE(log.contains("dates from before the copies were signed"));
        // Counted for Ann's id, so the copy kept for Bob above does not show here.
        EXPECT_EQ(keptAside(ann), 1);
        Dictionary now;
        ASSERT_EQ(plus::readPlistFile(file(ann), now), plus::PlistRead::Ok);
        EXPECT_FALSE(now.count("data")) << "the data left the player's file";
        EXPECT_EQ(plus::numbersIn(now, "achievements"), std::set<unsigned>{7}) << "the achievements stay";
    }
    // Storing is not blocked by what went before: the new value is signed in the present form and
    // comes back on the next fetch.
    ASSERT_TRUE(storeAndWait(*kit, ann, "userdata", bytes("Ann's new scores")).ok());
    EXPECT_EQ(fetchAndWait(*kit, ann, "userdata").bytes, bytes("Ann's new scores")) << "the next save signs anew";
}

// The pending awards are read at every check: a damaged file once logged the same warning at each of
// them. It is reported once, and again only after it has read well in between.
TEST_F(LocalKitTest, ADamagedPendingFileIsReportedOnce) {
    auto kit = makeKit();
    kit->launch();
    // Damaged after the launch and with nobody logged in, the state in which awards go to the
    // pending file.
    dir.write("plus/pending.plist", "damaged");
    platform::LogCapture log;
    // Checks and unlocks by turns, 100 calls in all. With the file unreadable no unlock is kept,
    // so each new number is still reported as locked.
    for (unsigned n = 0; n < 50; ++n) {
        EXPECT_FALSE(kit->isAchievementUnlocked(n));
        kit->unlockAchievement(n);
    }
    // An exact count, because a plain check that the message is there would also pass with a
    // hundred of them.
    EXPECT_EQ(log.count("pending.plist is damaged"), 1);
    std::ifstream in(dir.file("plus/pending.plist"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "damaged") << "never written over";
}

TEST_F(LocalKitTest, LeaderboardsKeepEachPlayersFewestPointsFirst) {
    auto kit = makeKit();
    kit->launch();
    std::vector<plus::User> players;
    for (const char* name : {"Ann", "Bob", "Cid"}) {
        ASSERT_TRUE(loginAndWait(*kit, {name, "", false}).ok());
        players.push_back(*kit->currentUser());
    }
    // Logs the player in first, because a score is taken only for the current one. Logging in by a
    // known name finds the same player again and makes no new one.
    auto submitAs = [&](int who, std::uint64_t points) {
        ASSERT_TRUE(loginAndWait(*kit, {players[who].gamerName, "", false}).ok());
        kit->submitScore(players[who], 7, points);
    };
    // Board 7 goes from Ann 12, Bob 9, Cid 9 to Ann 5, Bob 9, Cid 9: Ann's 5 beats her 12, while
    // Bob's 30 loses to his 9.
    submitAs(0, 12);
    submitAs(1, 9);
    submitAs(2, 9);
    submitAs(0, 5);  // better: replaces
    submitAs(1, 30); // worse: ignored
    // Bob is logged in after the line above, so Cid's score is dropped. It goes to a board of its
    // own, whose total of 0 is checked at the end.
    kit->submitScore(players[2], 8, 1); // not the current player: ignored

    auto all = scoresAndWait(*kit, 7, 10, 0);
    ASSERT_TRUE(all.result.ok());
    EXPECT_EQ(all.total, 3u);
    ASSERT_EQ(all.items.size(), 3u);
    const std::pair<std::string, std::uint64_t> expected[] = {{"Ann", 5}, {"Bob", 9}, {"Cid", 9}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(all.items[i].gamerName, expected[i].first);
        EXPECT_EQ(all.items[i].points, expected[i].second);
        // Ranks count from 1, and the tie of Bob and Cid at 9 points still gets two ranks, 2 and
        // 3.
        EXPECT_EQ(all.items[i].rank, i + 1);
    }
    // Limit 1 and offset 1 skip Ann and give Bob alone; the total still counts the whole board and
    // not the page.
    auto page = scoresAndWait(*kit, 7, 1, 1);
    EXPECT_EQ(page.total, 3u);
    ASSERT_EQ(page.items.size(), 1u);
    EXPECT_EQ(page.items[0].gamerName, "Bob");
    EXPECT_EQ(scoresAndWait(*kit, 8, 1, 0).total, 0u);
    // An offset past the end, 9 with three scores, gives an empty page.
    EXPECT_TRUE(scoresAndWait(*kit, 7, 5, 9).items.empty());
}

// Achievements won while nobody is logged in wait in a pending list. The next login moves them to
// that player, once, so a later player does not get them too.
TEST_F(LocalKitTest, UnlocksWhileLoggedOutGoToTheNextPlayerWhoLogsIn) {
    auto kit = makeKit();
    kit->launch();
    kit->unlockAchievement(3);
    EXPECT_TRUE(kit->isAchievementUnlocked(3));
    EXPECT_FALSE(kit->isAchievementUnlocked(4));

    bool unlockedAtNotice = false;
    // Asks the kit from inside the notice, the earliest moment the game could ask. The observer
    // refers to locals of this test and is therefore removed right after the login.
    platform::ui::NotificationCenter::defaultCenter().addObserver(
        this, plus::kUserLoggedInNotification,
        [&](const platform::ui::Notification&) { unlockedAtNotice = kit->isAchievementUnlocked(3); });
    ASSERT_TRUE(loginAndWait(*kit, {"Ann", "", false}).ok());
    platform::ui::NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_TRUE(unlockedAtNotice) << "the player has them before anyone hears of the login";
    kit->unlockAchievement(4);
    EXPECT_TRUE(kit->isAchievementUnlocked(4));

    kit->logout();
    // Logged out, the kit looks at the pending list again, and that is empty now.
    EXPECT_FALSE(kit->isAchievementUnlocked(3)) << "given away at the login";
    ASSERT_TRUE(loginAndWait(*kit, {"Bob", "", false}).ok());
    EXPECT_FALSE(kit->isAchievementUnlocked(3));

    // The launch brings Bob back, the last one logged in. Ann's login then shows that both of
    // hers, the pending one and the one won directly, were saved to disk.
    kit = makeKit();
    kit->launch();
    ASSERT_TRUE(loginAndWait(*kit, {"Ann", "", false}).ok());
    EXPECT_TRUE(kit->isAchievementUnlocked(3));
    EXPECT_TRUE(kit->isAchievementUnlocked(4));
}

TEST_F(LocalKitTest, AnAnswerThatThrowsIsCaughtAndLogged) {
    auto kit = makeKit();
    kit->launch();
    platform::LogCapture log;
    // The exception must stop at the kit: let through, it would leave pump and end the test.
    kit->login({"Ann", "", false}, [](const plus::KitResult&) { throw std::runtime_error("oops"); });
    pump();
    // The login was complete before its answer ran, so the failing callback does not undo it.
    EXPECT_TRUE(kit->isLoggedIn());
    EXPECT_TRUE(log.contains("an answer of the network kit failed: oops"));

    bool called = false;
    // The request is still queued when the kit is destroyed on the next line. The pump then runs
    // whatever is left in the loop, which must neither touch the dead kit nor call back.
    kit->fetchData(*kit->currentUser(), "userdata", [&](const plus::DataAnswer&) { called = true; });
    kit.reset();
    pump();
    EXPECT_FALSE(called) << "a kit that has gone answers nothing";
}

} // namespace
