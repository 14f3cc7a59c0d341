// The player data store through a player's life on this computer, step by step, over the local kit and
// over the fake server: after every step the files, the link, the remote copy and what the game reads
// are checked, and no progress made on any side is lost.
#include "plus_backend2_fixture.h"

#include "platform/log.h"

namespace plusdata_test {
namespace {

using Scores = std::map<std::string, int>;

/// What must hold after a step. Players are named by gamer name; "default" is the anonymous file.
struct Expect {
    std::string link = "";                             ///< the player default.data.plist links to; "" none
    std::optional<Scores> defaultFile = std::nullopt;  ///< the anonymous file's scores; nothing: no such file
    std::map<std::string, Scores> playerFiles = {};    ///< players' files (each must load)
    std::map<std::string, std::optional<Scores>> remote = {}; ///< players' remote copies; nothing: none stored
    Scores served = {};                                ///< what the game reads
    std::string lastLevel = "";                        ///< "lastLevel"/"levelName" the game reads
    bool received = false;
    bool pending = false; ///< an upload is still owed
};

class PlusBackend2States : public StoreFixture {
protected:
    void play(const Scores& scores, const char* lastLevel = nullptr) {
        for (const auto& [level, score] : scores)
            m_store->write(score, level.c_str(), "scores");
        if (lastLevel)
            m_store->write(lastLevel, "levelName", "lastLevel");
        m_store->write(1, "totalResets", "statistics");
        m_store->flush();
        settle();
    }
    Scores served() {
        Scores out;
        for (const auto& key : m_store->allKeys("scores"))
            if (key.group == "scores")
                out[key.key] = m_store->read(0, key.key.c_str(), "scores");
        return out;
    }

    void check(const std::string& step, const Expect& e) {
        SCOPED_TRACE(step);
        heal(); // the checks read through the network; the store acts only on its next save
        if (e.link.empty())
            EXPECT_TRUE(defaultLink() == "-" || defaultLink() == "") << "no link: " << defaultLink();
        else
            EXPECT_EQ(defaultLink(), PlusBackend2Bridge::cacheFileFromPlayerId(m_users[e.link].id));
        if (e.defaultFile) {
            ASSERT_EQ(defaultLink(), "") << "the anonymous file is a plain file";
            auto root = loadHashedFile(defaultFile());
            ASSERT_TRUE(root) << "the anonymous file loads";
            EXPECT_EQ(scoresIn(*root), *e.defaultFile);
        } else if (e.link.empty()) {
            EXPECT_EQ(defaultLink(), "-") << "no anonymous file";
        }
        for (const auto& [name, scores] : e.playerFiles) {
            auto root = loadHashedFile(playerFile(name));
            ASSERT_TRUE(root) << name << "'s file loads";
            EXPECT_EQ(scoresIn(*root), scores) << name << "'s file";
        }
        for (const auto& [name, scores] : e.remote) {
            auto copy = remote(name);
            EXPECT_EQ(copy.has_value(), scores.has_value()) << name << "'s remote copy";
            if (copy && scores) {
                EXPECT_EQ(scoresIn(*copy), *scores) << name << "'s remote copy";
            }
        }
        EXPECT_EQ(served(), e.served) << "what the game reads";
        EXPECT_EQ(m_store->read("", "levelName", "lastLevel"), e.lastLevel);
        EXPECT_EQ(m_store->received(), e.received);
        EXPECT_EQ(m_store->uploadPending(), e.pending);
        EXPECT_TRUE(std::filesystem::is_empty(folder()) ||
                    std::none_of(std::filesystem::directory_iterator(folder()), {}, [](const auto& entry) {
                        return entry.path().filename().string().find(".corrupt.") != std::string::npos;
                    }))
            << "no file was ever found damaged";
    }
};

TEST_P(PlusBackend2States, APlayersProgressSurvivesEveryStep) {
    const double now = double(std::time(nullptr));
    int reloads = 0;
    evt::Subscription reloaded("onStorageBackendReloaded",
                               evt::Callback::fromFunction([](void* count, void*) { ++*static_cast<int*>(count); }, &reloads));

    // First launch: no folder, no file; nothing is uploaded before a fetch.
    open();
    ASSERT_TRUE(std::filesystem::is_directory(folder()));
    EXPECT_TRUE(m_store->anonymous());
    check("first launch", {.served = {}});

    play({{"L1", 5}}, "a1");
    check("play offline", {.defaultFile = Scores{{"L1", 5}}, .served = {{"L1", 5}}, .lastLevel = "a1"});

    login("Ann");
    check("Ann logs in, nothing stored remotely: the anonymous data becomes hers and goes up",
          {.link = "Ann",
           .playerFiles = {{"Ann", {{"L1", 5}}}},
           .remote = {{"Ann", Scores{{"L1", 5}}}},
           .served = {{"L1", 5}},
           .lastLevel = "a1",
           .received = true});

    play({{"L2", 3}});
    check("Ann plays", {.link = "Ann",
                        .playerFiles = {{"Ann", {{"L1", 5}, {"L2", 3}}}},
                        .remote = {{"Ann", Scores{{"L1", 5}, {"L2", 3}}}},
                        .served = {{"L1", 5}, {"L2", 3}},
                        .lastLevel = "a1",
                        .received = true});

    reloads = 0;
    logout();
    EXPECT_EQ(reloads, 1);
    check("Ann logs out: an empty anonymous store, her file and copy kept",
          {.playerFiles = {{"Ann", {{"L1", 5}, {"L2", 3}}}}, .remote = {{"Ann", Scores{{"L1", 5}, {"L2", 3}}}}});

    play({{"L1", 4}, {"L3", 7}}, "a2");
    check("play offline again", {.defaultFile = Scores{{"L1", 4}, {"L3", 7}},
                                 .playerFiles = {{"Ann", {{"L1", 5}, {"L2", 3}}}},
                                 .served = {{"L1", 4}, {"L3", 7}},
                                 .lastLevel = "a2"});

    // An older remote copy (another computer, long ago) with a better L2 and another last level.
    Dictionary older;
    older["scores"] = Value::dictionary({{"L1", Value::int32(5)}, {"L2", Value::int32(2)}});
    older["lastLevel"] = Value::dictionary({{"levelName", Value::string("remote-old")}});
    putRemote("Ann", older, 1000);
    login("Ann");
    check("Ann logs in, remote older: best scores of all three, the newer last level, uploaded",
          {.link = "Ann",
           .playerFiles = {{"Ann", {{"L1", 4}, {"L2", 2}, {"L3", 7}}}},
           .remote = {{"Ann", Scores{{"L1", 4}, {"L2", 2}, {"L3", 7}}}},
           .served = {{"L1", 4}, {"L2", 2}, {"L3", 7}},
           .lastLevel = "a2",
           .received = true});

    logout();
    Dictionary newer;
    newer["scores"] = Value::dictionary({{"L1", Value::int32(6)}, {"L2", Value::int32(1)}});
    newer["lastLevel"] = Value::dictionary({{"levelName", Value::string("remote-new")}});
    putRemote("Ann", newer, now + 1e6);
    reloads = 0;
    login("Ann");
    EXPECT_GE(reloads, 1);
    check("Ann logs in, remote newer: its last level wins, scores keep the best",
          {.link = "Ann",
           .playerFiles = {{"Ann", {{"L1", 4}, {"L2", 1}, {"L3", 7}}}},
           .remote = {{"Ann", Scores{{"L1", 4}, {"L2", 1}, {"L3", 7}}}},
           .served = {{"L1", 4}, {"L2", 1}, {"L3", 7}},
           .lastLevel = "remote-new",
           .received = true});

    // The fetch fails: nothing goes up while the copy is unknown, however often the game saves.
    breakRequests("GET");
    evt::publish("onPlusLogin"); // the same player again: only a fetch
    settle();
    play({{"L3", 2}});
    check("fetch fails", {.link = "Ann",
                          .playerFiles = {{"Ann", {{"L1", 4}, {"L2", 1}, {"L3", 2}}}},
                          .remote = {{"Ann", Scores{{"L1", 4}, {"L2", 1}, {"L3", 7}}}},
                          .served = {{"L1", 4}, {"L2", 1}, {"L3", 2}},
                          .lastLevel = "remote-new",
                          .pending = true});
    m_store->flush();
    settle();
    check("the next save fetches again, merges and uploads",
          {.link = "Ann",
           .remote = {{"Ann", Scores{{"L1", 4}, {"L2", 1}, {"L3", 2}}}},
           .served = {{"L1", 4}, {"L2", 1}, {"L3", 2}},
           .lastLevel = "remote-new",
           .received = true});

    // A copy that cannot be read is not merged; the local progress stays, and the next save replaces it.
    const std::string garbage = "bplist00 but not really";
    putRemoteBytes("Ann", {garbage.begin(), garbage.end()});
    {
        platform::LogCapture log;
        evt::publish("onPlusLogin");
        settle();
        EXPECT_TRUE(log.contains("Error during PlusBackend2::_onPlusReceivedUserData"));
    }
    check("remote copy corrupt", {.link = "Ann",
                                  .playerFiles = {{"Ann", {{"L1", 4}, {"L2", 1}, {"L3", 2}}}},
                                  .served = {{"L1", 4}, {"L2", 1}, {"L3", 2}},
                                  .lastLevel = "remote-new",
                                  .received = true,
                                  .pending = true});
    EXPECT_EQ(remoteBytes("Ann"), std::vector<unsigned char>(garbage.begin(), garbage.end()))
        << "nothing is sent before the next save";
    play({{"L1", 2}});
    check("the next save replaces the corrupt copy",
          {.link = "Ann",
           .playerFiles = {{"Ann", {{"L1", 2}, {"L2", 1}, {"L3", 2}}}},
           .remote = {{"Ann", Scores{{"L1", 2}, {"L2", 1}, {"L3", 2}}}},
           .served = {{"L1", 2}, {"L2", 1}, {"L3", 2}},
           .lastLevel = "remote-new",
           .received = true});

    putRemote("Ann", older, 1000);
    evt::publish("onPlusLogin");
    settle();
    check("a readable copy again", {.link = "Ann",
                                    .remote = {{"Ann", Scores{{"L1", 2}, {"L2", 1}, {"L3", 2}}}},
                                    .served = {{"L1", 2}, {"L2", 1}, {"L3", 2}},
                                    .lastLevel = "remote-new",
                                    .received = true});

    // An upload that fails stays owed until one succeeds.
    breakRequests("PUT");
    play({{"L4", 9}});
    check("upload fails", {.link = "Ann",
                           .playerFiles = {{"Ann", {{"L1", 2}, {"L2", 1}, {"L3", 2}, {"L4", 9}}}},
                           .remote = {{"Ann", Scores{{"L1", 2}, {"L2", 1}, {"L3", 2}}}},
                           .served = {{"L1", 2}, {"L2", 1}, {"L3", 2}, {"L4", 9}},
                           .lastLevel = "remote-new",
                           .received = true,
                           .pending = true});
    m_store->flush();
    settle();
    check("upload succeeds at the next save", {.link = "Ann",
                                               .remote = {{"Ann", Scores{{"L1", 2}, {"L2", 1}, {"L3", 2}, {"L4", 9}}}},
                                               .served = {{"L1", 2}, {"L2", 1}, {"L3", 2}, {"L4", 9}},
                                               .lastLevel = "remote-new",
                                               .received = true});

    // The network ended Ann's session on its own (her file stays active), then Bob logs in.
    kitLogout();
    reloads = 0;
    login("Bob");
    EXPECT_EQ(reloads, 1);
    check("another player logs in while Ann's file is active: hers is kept, his starts from his own",
          {.link = "Bob",
           .playerFiles = {{"Ann", {{"L1", 2}, {"L2", 1}, {"L3", 2}, {"L4", 9}}}, {"Bob", {}}},
           .remote = {{"Ann", Scores{{"L1", 2}, {"L2", 1}, {"L3", 2}, {"L4", 9}}}, {"Bob", Scores{}}},
           .served = {},
           .received = true});

    play({{"L1", 8}});
    m_store.reset();
    open(); // a restart with Bob's session and link in place
    check("restart while Bob is linked", {.link = "Bob",
                                          .playerFiles = {{"Bob", {{"L1", 8}}}},
                                          .remote = {{"Bob", Scores{{"L1", 8}}}},
                                          .served = {{"L1", 8}},
                                          .received = true});
    EXPECT_FALSE(m_store->anonymous());

    // Cid played on another computer; here he has never logged in, and someone played offline.
    logout();
    play({{"L6", 5}});
    Dictionary cids;
    cids["scores"] = Value::dictionary({{"L5", Value::int32(2)}, {"L6", Value::int32(9)}});
    putRemote("Cid", cids, now);
    login("Cid");
    check("a player with a remote copy logs in here for the first time",
          {.link = "Cid",
           .playerFiles = {{"Bob", {{"L1", 8}}}, {"Cid", {{"L5", 2}, {"L6", 5}}}},
           .remote = {{"Bob", Scores{{"L1", 8}}}, {"Cid", Scores{{"L5", 2}, {"L6", 5}}}},
           .served = {{"L5", 2}, {"L6", 5}},
           .received = true});
}

INSTANTIATE_TEST_SUITE_P(Kits, PlusBackend2States, ::testing::Values(KitKind::Local, KitKind::Http), kitKindName);

} // namespace
} // namespace plusdata_test
