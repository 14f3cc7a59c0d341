// Texts the online services read from files and answers are cut where they are read: an award name, a
// library game's name, a player's name or a screen name of any length reaches the screens at most at
// its limit, cut between characters.

#include "online/plus/http_kit.h"
#include "online/plus/kit_fixture.h"
#include "online/plus/local_kit.h"
#include "online/library/vantrel_library.h"
#include "online/net/http.h"
#include "online/plus/plus_awards.h"
#include "online/settings/token_store.h"
#include "online/twitter/twitter_engine.h"
#include "platform/plist/serialization.h"
#include "platform/text_limit.h"
#include "platform/ui/operation_queue.h"
#include "support/fake_server.h"
#include "support/pump.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace {

using platform::plist::Value;

// Parent directories are made first because an ofstream does not create them, and callers pass
// nested paths such as bundle/Info.plist. The assertion returns from this helper alone: if
// serializing fails, no file is written and the calling reader goes on.
void writePlist(const std::string& path, const Value& root) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(platform::plist::serialize(root, platform::plist::Format::Xml, bytes));
    // The stream is a temporary, closed at the end of this statement, so the bytes are on file
    // before a reader opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

/// An address where nothing answers: a reader that sends a request on start gets nowhere.
std::string closedAddress() {
    return "http://127.0.0.1:" + std::to_string(test::closedLoopbackPort()) + "/";
}

/// Reads the text `text` back through one reader, from files it writes under `dir`.
using Reader = std::function<std::string(const test::TempDir& dir, const std::string& text)>;

// The file holds one award under "en", written with index 1 and asked for as 0. The count is
// checked first, so a file that was not read gives a placeholder that fails the comparison in the
// test.
std::string awardName(const test::TempDir& dir, const std::string& text) {
    writePlist(dir.file("awards.plist"),
               Value::dictionary({{"en", Value::array({Value::dictionary(
                                             {{"name", Value::string(text)}, {"index", Value::int64(1)}})})}}));
    PlusAwards awards(dir.file("awards.plist"), nullptr, dir.file("unlocks"));
    return awards.count() == 1 ? awards.localizedNameForAward(0) : "(no award)";
}

// The catalogue nests twice: "items" holds the language "en", which holds its own "items" array
// with the single game. The library is given the bundle directory and finds Info.plist in it.
std::string libraryGameName(const test::TempDir& dir, const std::string& text) {
    const Value game = Value::dictionary({{"name", Value::string(text)}, {"imageName", Value::string("a.png")}});
    writePlist(dir.file("bundle/Info.plist"),
               Value::dictionary({{"items", Value::dictionary({{"en", Value::dictionary(
                                                                         {{"items", Value::array({game})}})}})}}));
    VantrelLibrary library(dir.file("bundle"), dir.file("cache"));
    const auto items = library.getLocalizedLibraryItems();
    // Each level is checked before it is dereferenced, so a catalogue read with another shape ends
    // in a placeholder and a failed expectation, not in a crash of the test program.
    if (!items || !items->count("items"))
        return "(no catalogue)";
    const auto* games = items->at("items").arrayValue();
    const auto* first = games && !games->empty() ? (*games)[0].dictionaryValue() : nullptr;
    return first && first->count("name") ? *first->at("name").stringValue() : "(no game)";
}

// The kit gets the directory, not the file, so the name players.plist and the "plus" folder must
// match what it looks for.
std::string localPlayerName(const test::TempDir& dir, const std::string& text) {
    writePlist(dir.file("plus/players.plist"),
               Value::dictionary({{"players", Value::array({Value::dictionary(
                                                  {{"id", Value::string("p1")}, {"gamer_name", Value::string(text)}})})}}));
    plus::LocalKit kit(dir.file("plus"));
    const auto players = kit.knownPlayers();
    return players.size() == 1 ? players[0].gamerName : "(no player)";
}

// The name travels through a saved session: the record is stored under "plus", then a kit with its
// own TokenStore on the same directory restores it.
std::string restoredNetworkPlayerName(const test::TempDir& dir, const std::string& text) {
    online::TokenRecord record{"token", online::Secret("secret"), {{"user_id", "p1"}, {"gamer_name", text}}};
    EXPECT_TRUE(online::TokenStore(dir.file("tokens")).save("plus", record));
    platform::ui::OperationQueue queue{1};
    net::HttpClient client(queue);
    auto kit = std::make_shared<plus::HttpKit>(closedAddress(), online::TokenStore(dir.file("tokens")),
                                               client, dir.file("plus"));
    kit->launch();
    // The user is read straight after launch() without running the main loop, so the name comes
    // from the stored record and not from an answer.
    const std::string name = kit->currentUser() ? kit->currentUser()->gamerName : "(no session)";
    // Cancelling before waiting keeps the wait short, and the queue is idle before the kit, the
    // client and the queue go out of scope.
    client.cancelAll();
    queue.waitUntilAllOperationsAreFinished();
    return name;
}

// The text is pasted into JSON that is itself a string inside the route table, so it must hold no
// quotes or backslashes. The texts of this test have only letters and a space.
std::string leaderboardPlayerName(const test::TempDir& dir, const std::string& text) {
    test::FakeServer server("fake_http_server.py", {"--routes", "{dir}/routes.json", "--log", "{dir}/log.jsonl"});
    std::ofstream(server.dir().file("routes.json"))
        << R"([{"method": "GET", "path": "/v1/leaderboards/3/scores", "status": 200, "body": )"
        << R"("{\"total\": 1, \"items\": [{\"rank\": 1, \"player_id\": \"p1\", \"gamer_name\": \")" << text
        << R"(\", \"points\": 7}]}"}])";
    platform::ui::OperationQueue queue{1};
    net::HttpClient client(queue);
    auto kit = std::make_shared<plus::HttpKit>(server.url("/"), online::TokenStore(dir.file("tokens")), client,
                                               dir.file("plus"));
    auto delegate = std::make_shared<kit_test::TestDelegate>();
    kit->setDelegate(delegate);
    // This placeholder is also the wait condition below: the callback replaces it by a name or by
    // "(no score)", so an answer without items ends the wait too.
    std::string name = "(no answer)";
    kit->fetchTopScores(3, 1, 0, [&](const plus::ScoresAnswer& answer) {
        name = answer.items.size() == 1 ? answer.items[0].gamerName : "(no score)";
    });
    EXPECT_TRUE(test::pumpUntil([&] { return name != "(no answer)"; }));
    // The callback refers to the local name, so requests are cancelled and the queue drained
    // before this function returns.
    client.cancelAll();
    queue.waitUntilAllOperationsAreFinished();
    return name;
}

// The record is saved under the engine's own service name, where loadAccessToken() looks for it.
// The screen name is an attribute of the record, so no request is needed to read it back.
std::string twitterScreenName(const test::TempDir& dir, const std::string& text) {
    online::TokenRecord record{"token", online::Secret("secret"), {{"screen_name", text}}};
    EXPECT_TRUE(online::TokenStore(dir.file("tokens")).save(TwitterEngine::kTokenService, record));
    auto engine = TwitterEngine::make(closedAddress(), net::HttpClient::shared("twitter"),
                                      online::TokenStore(dir.file("tokens")));
    return engine->loadAccessToken() ? engine->username() : "(no token)";
}

TEST(LongTexts, EveryReaderCutsItsTextsBetweenCharacters) {
    struct Case {
        const char* what;
        Reader read;
        std::size_t limit;
    };
    // Each row pairs a reader with the limit its text must meet; player names of the plus kits
    // have a limit of their own.
    const Case cases[] = {
        {"award name", awardName, platform::kMaxTextBytes},
        {"library game name", libraryGameName, platform::kMaxTextBytes},
        {"local player name", localPlayerName, plus::kMaxReadNameBytes},
        {"restored network player name", restoredNetworkPlayerName, plus::kMaxReadNameBytes},
        {"leaderboard player name", leaderboardPlayerName, plus::kMaxReadNameBytes},
        {"twitter screen name", twitterScreenName, platform::kMaxTextBytes},
    };
    // One odd byte first, then two-byte characters: a cut by bytes alone would split one. Longer than
    // every limit, and small enough for every file's own size cap (a token file, its values escaped,
    // holds 16 KiB).
    std::string text = "a";
    // The length starts at 1 and grows by 2: at 4999 bytes one more character is added, so the
    // text ends at 5001 bytes, an odd length.
    while (text.size() < 5000)
        text += "\xC3\x9C"; // Ü
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        // Eight bytes with one two-byte character, so the check also shows that such a character
        // survives uncut.
        const std::string shortText = "a\xC3\x9C name";
        EXPECT_EQ(c.read(dir, shortText), shortText) << "a text within the limit is kept whole";
        // A second directory keeps the files of the short text, and whatever a reader stored
        // beside them, out of the long read.
        test::TempDir longDir;
        const std::string read = c.read(longDir, text);
        EXPECT_LE(read.size(), c.limit);
        // One byte of slack is for a limit that falls inside a character: with a limit of 256 the
        // cut is at 255. A reader that cuts much earlier fails here.
        EXPECT_GE(read.size(), c.limit - 1) << read.substr(0, 40);
        EXPECT_EQ(text.compare(0, read.size(), read), 0) << "the start of the text is kept";
        // Character borders in this text lie at 1, 3, 5 and so on, so an even length means that
        // half a character was kept.
        EXPECT_EQ(read.size() % 2, 1u) << "cut between characters";
    }
}

} // namespace
